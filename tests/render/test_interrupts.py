"""tovanel-render ended by a signal while it writes a large log: the output
folder then holds the old file or the complete new one and nothing else.
Where unnamed temporary files are refused (NO_UNNAMED_FILES, a preloaded
library, stands for such a file system) the named temporary is removed on
SIGINT, SIGTERM and SIGHUP; SIGKILL cannot be caught, so it is tried where
the temporary has no name."""

import filecmp
import os
import signal
import subprocess
import time

import pytest

PROGRAM = os.environ["TOVANEL_RENDER"]
NO_UNNAMED_FILES = os.environ["NO_UNNAMED_FILES"]
CLICKS = 150_000
OLD = b"the old log\n"
CLEANED = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]


@pytest.fixture(scope="module")
def script(tmp_path_factory):
    path = tmp_path_factory.mktemp("script") / "clicks.txt"
    lines = ["activate"] + [f"click {50 + i % 300}" for i in range(CLICKS)] + ["paint"]
    path.write_text("\n".join(lines) + "\n")
    return path


@pytest.fixture(scope="module")
def complete(script, tmp_path_factory):
    path = tmp_path_factory.mktemp("complete") / "log.txt"
    subprocess.run([PROGRAM, "--script", str(script), "--log", str(path)], check=True)
    return path


def environment(named):
    env = dict(os.environ)
    if named:
        env["LD_PRELOAD"] = NO_UNNAMED_FILES
        # The sanitizers' runtime need not come first for a preloaded library
        # that only refuses O_TMPFILE.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    return env


def dispositions(ignored):
    def set_them():
        for number in CLEANED:
            signal.signal(number, signal.SIG_IGN if number == ignored else signal.SIG_DFL)

    return set_them


def open_output(pid, folder, least):
    """The name of a file the program has open in the folder with at least
    `least` bytes written to it, or None."""
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
            if target.startswith(f"{folder}/") and os.stat(f"/proc/{pid}/fd/{fd}").st_size >= least:
                return target
    except FileNotFoundError:
        pass
    return None


def write_and_signal(script, folder, number, named, ignored=None):
    """Runs the program on a fresh old log and sends the signal once it is a
    few megabytes into the new one; the status and the name the file being
    written had, or None when the write was over before the program could be
    caught in it."""
    output = folder / "log.txt"
    output.write_bytes(OLD)
    process = subprocess.Popen(
        [PROGRAM, "--script", str(script), "--log", str(output)],
        env=environment(named),
        preexec_fn=dispositions(ignored),
        stderr=subprocess.PIPE,
    )
    temporary = None
    while process.poll() is None and temporary is None:
        temporary = open_output(process.pid, folder, 4 << 20)
        if temporary is not None:
            process.send_signal(number)
        time.sleep(0.0005)
    process.communicate(timeout=60)
    return None if temporary is None else (process.returncode, temporary)


def run_until_caught(script, folder, number, named, ignored=None):
    for _ in range(5):
        caught = write_and_signal(script, folder, number, named, ignored)
        if caught is not None:
            status, temporary = caught
            # The write went the way the case is about.
            name = os.path.basename(temporary)
            assert name.startswith(".tovanel-") if named else name.endswith(" (deleted)"), temporary
            return status
    pytest.fail("the program was never caught writing its output")


CASES = [(number, False) for number in CLEANED + [signal.SIGKILL]] + [(number, True) for number in CLEANED]


@pytest.mark.parametrize("number, named", CASES, ids=[f"{n.name}-{'named' if m else 'unnamed'}" for n, m in CASES])
def test_signal_mid_write_leaves_the_old_file_or_the_new_one(script, complete, tmp_path, number, named):
    status = run_until_caught(script, tmp_path, number, named)
    assert status == -number
    assert sorted(os.listdir(tmp_path)) == ["log.txt"]
    output = tmp_path / "log.txt"
    assert output.read_bytes() == OLD or filecmp.cmp(output, complete, shallow=False)


@pytest.mark.parametrize("named", [False, True], ids=["unnamed", "named"])
def test_an_ignored_signal_stays_ignored(script, complete, tmp_path, named):
    status = run_until_caught(script, tmp_path, signal.SIGHUP, named, ignored=signal.SIGHUP)
    assert status == 0
    assert sorted(os.listdir(tmp_path)) == ["log.txt"]
    assert filecmp.cmp(tmp_path / "log.txt", complete, shallow=False)
