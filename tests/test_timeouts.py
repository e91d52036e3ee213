#!/usr/bin/env python3
"""Every test of the build has a TIMEOUT, so that none can hang the run.

    test_timeouts.py CTEST BUILD_DIR
"""
import json
import subprocess
import sys


def tests_without_timeout(ctest: str, build_dir: str, configuration: str):
    shown = subprocess.run([ctest, "--test-dir", build_dir, "--show-only=json-v1", "-C", configuration],
                           check=True, capture_output=True, text=True, timeout=60).stdout
    missing = []
    for test in json.loads(shown)["tests"]:
        names = {p["name"] for p in test.get("properties", [])}
        if "TIMEOUT" not in names:
            missing.append(test["name"])
    return missing, len(json.loads(shown)["tests"])


def main():
    ctest, build_dir = sys.argv[1], sys.argv[2]
    failed = False
    # The package's test shows only in its own configuration.
    for configuration in ("", "Package"):
        missing, total = tests_without_timeout(ctest, build_dir, configuration)
        if total == 0:
            print(f"no tests listed for configuration {configuration!r}")
            failed = True
        for name in missing:
            print(f"no TIMEOUT: {name}")
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
