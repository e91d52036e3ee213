"""Waiting on conditions: a predicate polled until it holds or a deadline
passes. Nothing here sleeps for a fixed time to let something happen."""
import time


class Timeout(AssertionError):
    pass


def wait_until(predicate, timeout=10.0, what="the condition", interval=0.005, check=None):
    """Polls predicate() until it returns a true value, which is returned.
    check(), when given, runs before each poll and raises to give up early
    (the program exited). Raises Timeout after `timeout` seconds; `what` may
    be a callable so that the message can show the last state."""
    deadline = time.monotonic() + timeout
    while True:
        if check is not None:
            check()
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            text = what() if callable(what) else what
            raise Timeout(f"{text}: not reached within {timeout:g} s")
        time.sleep(interval)
