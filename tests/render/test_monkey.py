"""tovanel-render under random command lines and scripts: whatever it is
given, it ends by itself with 0, 1 or 2, says why on standard error when it
refuses, writes every output it was asked for when it does not, and gives
the same log for the same input.

The scripts are the session scripts of tests/data/sessions/, cut, shuffled
and mutated: numbers at and past the 32-bit range, stray words, control
characters, bytes that are not UTF-8, long lines. TOVANEL_MONKEY_SEED
replaces the fixed seeds, TOVANEL_MONKEY_RUNS the number of runs a seed."""
import glob
import os
import random
import subprocess

import pytest

PROGRAM = os.environ["TOVANEL_RENDER"]
SESSIONS = sorted(glob.glob(os.path.join(os.path.dirname(__file__), "..", "data", "sessions", "*.script")))
SEEDS = [int(os.environ["TOVANEL_MONKEY_SEED"])] if "TOVANEL_MONKEY_SEED" in os.environ else [1, 2, 3]
RUNS = int(os.environ.get("TOVANEL_MONKEY_RUNS", "100"))
# Generous: a sanitizer build under load; a run takes milliseconds.
TIMEOUT = 60

NUMBERS = ["0", "1", "-1", "100", "-100", "2147483647", "-2147483648", "2147483648", "-2147483649",
           "99999999999999999999", "0x20", "$7f", "+5", "1a", "", " ", "1.5", "1e3", "10000", "10001"]
WORDS = ["size", "focal", "tangent", "calculations", "lines", "separator", "activate", "click", "new",
         "paint", "on", "off", "incoming", "reflected", "#", "SIZE", "clik"]
ODD = ["\x00", "\x1b]0;title\x07", "\x1b[2J", "\t", "\r", "\xff\xfe", "\u00b0", "\U0001F52D", "\\", '"']


def odd_text(rng):
    return "".join(rng.choice(ODD + NUMBERS + WORDS) for _ in range(rng.randint(1, 4)))


def mutate_line(rng, line):
    words = line.split(" ")
    choice = rng.randrange(7)
    if choice == 0 and words:
        words[rng.randrange(len(words))] = rng.choice(NUMBERS)
    elif choice == 1:
        words.insert(rng.randrange(len(words) + 1), rng.choice(WORDS))
    elif choice == 2 and len(words) > 1:
        del words[rng.randrange(len(words))]
    elif choice == 3:
        words.append(odd_text(rng))
    elif choice == 4:
        return rng.choice(WORDS) + " " + rng.choice(NUMBERS) + " " + rng.choice(NUMBERS)
    elif choice == 5:
        return line * rng.randint(2, 2000)
    return " ".join(words)


def random_script(rng):
    lines = []
    for _ in range(rng.randint(0, 3)):
        with open(rng.choice(SESSIONS), encoding="utf-8") as script:
            lines += script.read().split("\n")
    if rng.random() < 0.3:
        rng.shuffle(lines)
    out = lines[: rng.randint(0, 400)]
    # Half the scripts keep valid lines only, in a new order and number.
    if out and rng.random() < 0.5:
        for _ in range(rng.randint(1, 3)):
            at = rng.randrange(len(out))
            out[at] = mutate_line(rng, out[at])
    text = "\n".join(out)
    if rng.random() < 0.2:
        text = text.replace("\n", rng.choice(["\r\n", "\r", "\n\n"]))
    data = text.encode("utf-8", "surrogatepass")
    if rng.random() < 0.1 and data:
        at = rng.randrange(len(data))
        data = data[:at] + bytes(rng.randrange(256) for _ in range(rng.randint(1, 8))) + data[at:]
    return data


VALID = ["0", "1", "-1", "37", "100", "-100", "2147483647", "-2147483648", "10000", "204"]


def output_groups(rng, folder, outputs, chaos):
    groups = []
    for kind in ("--log", "--png", "--svg"):
        if rng.random() < 0.5:
            where = rng.choice(["file", "file", "stdout", "folder", "missing"] if chaos else ["file", "stdout"])
            path = {"file": os.path.join(folder, kind[2:] + ".out"), "stdout": "-", "folder": folder,
                    "missing": os.path.join(folder, "no", "such", "place")}[where]
            groups.append([kind, path])
            if where == "file":
                outputs.append(path)
    return groups


def random_command(rng, folder):
    """The arguments, the standard input, and the files asked for: a
    mutated script, a short form of valid values, or anything at all."""
    groups, outputs, stdin = [], [], b""
    mode = rng.random()
    chaos = mode >= 0.85
    if mode < 0.6 or (chaos and rng.random() < 0.5):
        data = random_script(rng)
        if rng.random() < 0.2:
            groups.append(["--script", "-"])
            stdin = data
        else:
            path = os.path.join(folder, "s.script")
            with open(path, "wb") as script:
                script.write(data)
            groups.append(["--script", path])
    elif not chaos:
        groups.append(["--focal", rng.choice(VALID)])
        groups.append(["--rays", ",".join(rng.choice(VALID) for _ in range(rng.randint(1, 30)))])
        if rng.random() < 0.5:
            groups.append(["--size", rng.choice(["601x409", "1x1", "0x0", "10000x3", "240x160", "3x10000"])])
        for flag in ("--no-tangent", "--no-calculations", "--incoming-only"):
            if rng.random() < 0.3:
                groups.append([flag])
    if not chaos and rng.random() < 0.2:
        groups.append(["--separator", rng.choice([",", ".", "\u00b7"])])
    if chaos:
        options = [
            lambda: ["--focal", rng.choice(NUMBERS)],
            lambda: ["--rays", ",".join(rng.choice(NUMBERS) for _ in range(rng.randint(0, 30)))],
            lambda: ["--size", f"{rng.choice(NUMBERS)}x{rng.choice(NUMBERS)}"],
            lambda: ["--no-tangent"], lambda: ["--no-calculations"], lambda: ["--incoming-only"],
            lambda: ["--separator", rng.choice([",", ".", "", "ab", "\u00b7", "5", " ", "\x1b"])],
            lambda: [rng.choice(["--help", "--version", "--bogus", "-", "--", "--focal"])],
            lambda: [odd_text(rng)],
        ]
        for _ in range(rng.randint(0, 6)):
            groups.append(rng.choice(options)())
    groups += output_groups(rng, folder, outputs, chaos)
    if rng.random() < 0.5:
        rng.shuffle(groups)
    arguments = [word for group in groups for word in group]
    return [a.replace("\x00", "") for a in arguments], stdin, outputs


def run(arguments, stdin, folder):
    return subprocess.run([PROGRAM, *arguments], input=stdin, capture_output=True, timeout=TIMEOUT, cwd=folder)


@pytest.mark.parametrize("seed", SEEDS)
def test_any_command_line_ends_as_documented(seed, tmp_path):
    rng = random.Random(seed)
    for number in range(RUNS):
        folder = tmp_path / str(number)
        folder.mkdir()
        arguments, stdin, outputs = random_command(rng, str(folder))
        what = f"seed {seed}, run {number}: tovanel-render {arguments!r}"
        done = run(arguments, stdin, folder)
        errors = done.stderr.decode("utf-8", "replace")
        assert done.returncode in (0, 1, 2), f"{what} ended with {done.returncode}: {errors[-2000:]}"
        assert "internal error" not in errors, f"{what}: {errors[-2000:]}"
        if done.returncode == 2:
            assert errors.startswith("tovanel-render: "), f"{what} refused without saying why: {errors[:500]!r}"
            continue
        if "--help" in arguments or "--version" in arguments:
            continue
        for path in outputs:
            assert os.path.isfile(path), f"{what} exited {done.returncode} without writing {path}"
        if rng.random() < 0.2:
            again = run(arguments, stdin, folder)
            assert again.returncode == done.returncode and again.stdout == done.stdout, \
                f"{what} gave another result the second time"
