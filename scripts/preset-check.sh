#!/usr/bin/env bash
# Checks that scripts/test.sh, through the scripts it runs, configures every
# configure preset of CMakePresets.json, so that no preset goes unbuilt.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 - <<'END'
import json
import re
import sys

presets = {p["name"] for p in json.load(open("CMakePresets.json"))["configurePresets"] if not p.get("hidden")}
seen, used, todo = set(), set(), ["scripts/test.sh"]
while todo:
    script = todo.pop()
    if script in seen:
        continue
    seen.add(script)
    # Comments name scripts that the stage does not run.
    text = "\n".join(re.sub(r"(^|\s)#.*", "", line) for line in open(script).read().splitlines())
    used |= set(re.findall(r"^\s*cmake --preset ([\w-]+)", text, re.M))
    todo += [s for s in re.findall(r"(?<![\w/])(scripts/[\w-]+\.sh)", text) if s != "scripts/preset-check.sh"]
missing = sorted(presets - used)
if missing:
    sys.exit(f"preset-check: FAIL: no stage of scripts/test.sh configures the preset(s) {', '.join(missing)}")
unknown = sorted(used - presets)
if unknown:
    sys.exit(f"preset-check: FAIL: the scripts configure unknown preset(s) {', '.join(unknown)}")
print(f"preset-check: the {len(presets)} configure presets are each built by a stage of scripts/test.sh")
END
