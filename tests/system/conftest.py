"""Fixtures of the real-window tests: an X server (Xvfb) for each test, an
optional window manager on it, and the program, each stopped at teardown.
A failing test's report shows the program's output, the window manager's
and the X server's logs, and names a screenshot taken at the failure."""
import os
import shutil

import pytest

from tovanel import Tovanel, exit_text
from xsession import Screen, WindowManager, Xvfb

DEFAULT_SCREEN = (1280, 1024)


def pytest_addoption(parser):
    parser.addoption("--program", default=os.environ.get("TOVANEL_PROGRAM"),
                     help="the tovanel executable (default: $TOVANEL_PROGRAM)")
    parser.addoption("--screenshot", default=None,
                     help="where the smoke test saves a PNG of the window with a few rays")


def pytest_configure(config):
    config.addinivalue_line("markers", "screen(width, height): the size of the test's X screen "
                            f"({DEFAULT_SCREEN[0]} x {DEFAULT_SCREEN[1]} without it)")


@pytest.fixture(scope="session")
def program_path(pytestconfig):
    path = pytestconfig.getoption("--program")
    if not path:
        raise pytest.UsageError("name the program with --program or TOVANEL_PROGRAM")
    path = os.path.abspath(path)
    if not os.access(path, os.X_OK):
        raise pytest.UsageError(f"{path} is not an executable")
    return path


@pytest.fixture
def xserver(request, tmp_path):
    if shutil.which("Xvfb") is None:
        pytest.skip("Xvfb is not installed")
    marker = request.node.get_closest_marker("screen")
    width, height = marker.args if marker else DEFAULT_SCREEN
    server = Xvfb(width, height, str(tmp_path / "xvfb.log"))
    request.node.tovanel_dir = str(tmp_path)
    request.node.tovanel_logs = [("Xvfb", server.log_path)]
    yield server
    server.stop()


@pytest.fixture
def screen(request, xserver):
    connection = Screen(xserver.name)
    request.node.tovanel_screen = connection
    yield connection
    request.node.tovanel_screen = None
    connection.close()


@pytest.fixture
def window_manager(request, screen, tmp_path):
    """None, or the window manager named by the test's parameter
    ("openbox"), running and managing the screen."""
    name = getattr(request, "param", "none")
    if name == "none":
        yield None
        return
    if shutil.which(name) is None:
        pytest.skip(f"{name} is not installed")
    log = str(tmp_path / f"{name}.log")
    request.node.tovanel_logs.append((name, log))
    manager = WindowManager(name, screen, str(tmp_path), log)
    yield manager
    manager.stop()


@pytest.fixture
def launch(request, program_path, screen, window_manager, tmp_path):
    """Starts the program (or a copy of it at `path`, under a limit on its
    address space in bytes) on the test's screen once its window is up;
    every program started is stopped at teardown."""
    started = []
    request.node.tovanel_programs = started

    def start(env=None, scale=1, path=None, address_space=None):
        label = f"program-{len(started) + 1}"
        # The record comes first, so that a program that fails to come up
        # still shows its output in the report.
        record = {"label": label, "path": str(tmp_path / f"{label}.log"), "program": None}
        started.append(record)
        program = Tovanel(path or program_path, screen, str(tmp_path), env=env, scale=scale, label=label,
                          on_start=lambda p: record.update(program=p), address_space=address_space)
        return program

    yield start
    for record in started:
        if record["program"] is not None:
            record["program"].stop()


@pytest.fixture
def tovanel(launch):
    return launch()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if not report.failed or call.when == "teardown":
        return
    for record in getattr(item, "tovanel_programs", []):
        program = record["program"]
        if program is None:
            state = ""
        elif program.process.poll() is None:
            state = ", running"
        else:
            state = f", {exit_text(program.process.poll())}"
        report.sections.append((f"{record['label']} output{state}", _read(record["path"]) or "(nothing)"))
    for name, path in getattr(item, "tovanel_logs", []):
        # Xvfb tells of every display number it found taken.
        text = "".join(line for line in _read(path).splitlines(keepends=True)
                       if "SocketCreateListener" not in line)
        if text:
            report.sections.append((f"{name} log", text[-4000:]))
    screen = getattr(item, "tovanel_screen", None)
    if screen is not None:
        try:
            path = os.path.join(item.tovanel_dir, "screen-at-failure.png")
            screen.capture(0, 0, screen.width, screen.height).save_png(path)
            report.sections.append(("screenshot", path))
        except Exception as error:  # the X server may be gone with the failure
            report.sections.append(("screenshot", f"none: {error}"))


def _read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""
