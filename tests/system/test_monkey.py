"""Random real input (a monkey) from fixed seeds, without and with a window
manager: after every burst the program is alive, has reported no fault,
answers, and its log is the log that tovanel-render replays from the
events the window recorded.

TOVANEL_MONKEY_SEED replaces the fixed seeds by one, TOVANEL_MONKEY_EVENTS
the number of events of each run and TOVANEL_MONKEY_BURST the events between
checks (100); TOVANEL_MONKEY_AVOID_LOG=1 keeps the input away from the
calculation log. A failure names the seed, the burst and the last events."""
import os
import stat
import traceback
from pathlib import Path

import pytest

import monkey_check
from monkey import Monkey
from tovanel import ProgramExited, exit_text

SEEDS = [int(os.environ["TOVANEL_MONKEY_SEED"])] if os.environ.get("TOVANEL_MONKEY_SEED") else [1, 2]
EVENTS = int(os.environ.get("TOVANEL_MONKEY_EVENTS", "800"))
BURST = int(os.environ.get("TOVANEL_MONKEY_BURST", "100"))
AVOID_LOG = os.environ.get("TOVANEL_MONKEY_AVOID_LOG") == "1"


@pytest.fixture
def render(program_path):
    """tovanel-render of the same build as the program."""
    path = os.environ.get("TOVANEL_RENDER") or str(Path(program_path).parents[1] / "render" / "tovanel-render")
    if not os.access(path, os.X_OK):
        pytest.skip(f"no tovanel-render at {path}")
    return path


def recorded_window(launch, tmp_path):
    """The program recording its session into a file that was there before
    (with other text and mode 0644), with links opened by a stand-in that
    only notes them."""
    record = tmp_path / "session.script"
    record.write_text("not a session\n" * 100)
    record.chmod(0o644)
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    opener = bin_dir / "xdg-open"
    opener.write_text(f"#!/bin/sh\necho \"$@\" >> '{tmp_path / 'opened'}'\n")
    opener.chmod(0o755)
    tovanel = launch(env={"TOVANEL_SESSION_RECORD": str(record),
                          "PATH": f"{bin_dir}:{os.environ.get('PATH', '/usr/bin:/bin')}"})
    return tovanel, str(record)


def failure_text(seed, wm, burst, m, error, record, state):
    with open(record, encoding="utf-8", errors="replace") as f:
        tail = f.read().splitlines()[-15:]
    return "\n".join([
        f"monkey seed {seed} ({wm}), burst {burst}, after {m.events} events: {type(error).__name__}: {error}",
        f"replay: TOVANEL_MONKEY_SEED={seed} TOVANEL_MONKEY_EVENTS={EVENTS} TOVANEL_MONKEY_BURST={BURST}"
        f"{' TOVANEL_MONKEY_AVOID_LOG=1' if AVOID_LOG else ''} scripts/system-test.sh build/ui/tovanel "
        f"test_monkey.py -k {wm}",
        "raised at: " + " <- ".join(f"{Path(f.filename).name}:{f.lineno} {f.name}"
                                    for f in reversed(traceback.extract_tb(error.__traceback__)[-4:])),
        f"state: {state}",
        f"events so far: {dict(m.counts)}",
        "the last events:", *("  " + e for e in m.recent),
        "the last recorded session lines:", *("  " + line for line in tail)])


@pytest.mark.parametrize("seed", SEEDS)
@pytest.mark.parametrize("window_manager", ["none", "openbox"], indirect=True)
def test_random_input_leaves_the_window_alive_with_the_replayed_log(launch, window_manager, tmp_path, render,
                                                                   seed):
    tovanel, record = recorded_window(launch, tmp_path)
    mode = stat.S_IMODE(os.stat(record).st_mode)
    assert mode == 0o600, f"the session record has mode {mode:o}"
    with open(record, encoding="utf-8") as f:
        assert "not a session" not in f.read(), "the session record was not truncated"
    wm = "openbox" if window_manager is not None else "none"
    m = Monkey(tovanel, seed, window_manager, avoid_log=AVOID_LOG)
    lines, failure = 0, None
    try:
        for burst in range((EVENTS + BURST - 1) // BURST):
            try:
                for _ in range(min(BURST, EVENTS - burst * BURST)):
                    m.step()
                monkey_check.settle(m, record)
                lines = monkey_check.check(tovanel, record, render)
            except Exception as error:  # any failure gets the seed and the last events
                status = tovanel.process.poll()
                if status is not None and not isinstance(error, ProgramExited):
                    # A request about its window failed first.
                    error = ProgramExited(f"the program ended ({exit_text(status)}); "
                                          f"{type(error).__name__}: {str(error)[:200]}")
                failure = failure_text(seed, wm, burst, m, error, record, monkey_check.describe(tovanel))
                break
    finally:
        m.close()
    if failure:
        pytest.fail(failure, pytrace=False)
    print(f"monkey seed {seed} ({wm}): {m.events} events {dict(m.counts)}, {lines} log lines at the end")
