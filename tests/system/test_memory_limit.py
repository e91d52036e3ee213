"""The program under a limit on its address space (as ulimit -v sets it):
30,000 fast clicks within 700 MB; clicks past a limit just above what it
uses at start-up, which are refused with one report while the window goes
on answering and, once the memory is back, adds rays again; a paint whose
log the limit cannot hold, reported once; and clicks up to a limit, as fast
at the end as at the start."""
import functools
import os
import resource
import time

import pytest

import expected

OUT_OF_MEMORY = "Not enough memory to add another ray."
MB = 1 << 20


def headroom():
    """What the program keeps free for Qt (ui/MemoryHeadroom.h): a thread's
    stack and guard page for each core (the C library's default stack: the
    stack limit, 2 MB without one), 16 MB more, and 64 MB at least."""
    limit = resource.getrlimit(resource.RLIMIT_STACK)[0]
    stack = 2 * MB if limit == resource.RLIM_INFINITY else limit
    return max(64 * MB, len(os.sched_getaffinity(0)) * (stack + 4096) + 16 * MB)


# The headroom, and the room for rays a limit leaves above it.
HEADROOM = headroom()
ROOM = 24 * MB
# Left of where the report's box opens over the window.
COLUMN = 60
FOCAL = 100


@pytest.fixture(autouse=True)
def without_sanitizers(program_path):
    with open(program_path, "rb") as f:
        if b"__asan_init" in f.read():
            pytest.skip("AddressSanitizer reserves more address space than a limit leaves")


def row(n):
    """The row of the n-th burst of clicks."""
    return 20 + (n * 37) % 370


@functools.lru_cache(maxsize=None)
def ray_text(y):
    """A ray's lines as they follow the lines before them in the log."""
    return "\n" + "\n".join(expected.ray_block(FOCAL, y))


MODEL_TEXT = "\n".join(expected.session(FOCAL)[0])


def expect_log_of(tovanel, rows, what):
    """The log as a full pass writes it for rays on these rows: its length,
    and its last ray's lines at its end. (Tens of megabytes of log are too
    slow to read whole through AT-SPI.)"""
    text = tovanel.control("text", "Calculation log").queryText()
    length = len(MODEL_TEXT) + sum(len(ray_text(y)) for y in rows)
    tail = ray_text(rows[-1])

    def matches():
        return text.characterCount == length and text.getText(length - len(tail), length) == tail
    tovanel.wait(matches, what=lambda: f"{what}: the log of {len(rows)} rays, {length} characters "
                 f"(it has {text.characterCount})")


def burst(tovanel, n, count):
    """Clicks on the row of burst n, as fast as the X server takes them, and
    waits until the program has had them. A ray takes the row where the
    cursor is when its click is handled, which for fast clicks is where a
    later one went: all of them are on one row. Every other click is 40
    columns to the right, too far for two to make a double click."""
    ox, oy, _, _ = tovanel.drawing_rect()
    tovanel.screen.clicks([(ox + COLUMN + 40 * (i % 2), oy + row(n)) for i in range(count)])
    tovanel.sync(timeout=60)


def test_thirty_thousand_fast_clicks_within_700_mb(launch):
    t = launch(address_space=700 * MB)
    bursts, size = 30, 1000
    for n in range(bursts):
        burst(t, n, size)
        assert not t.boxes(), f"a report after {(n + 1) * size} clicks: {t.boxes()}"
    t.wait_drawn(focal=FOCAL, rays=bursts * size, what=f"{bursts * size} fast clicks")
    rows = [row(n) for n in range(bursts) for _ in range(size)]
    expect_log_of(t, rows, f"{bursts * size} fast clicks")
    print(f"{len(rows)} rays in {t.address_space() // MB} MB of address space")

    burst(t, bursts, 1)
    t.wait_drawn(rays=len(rows) + 1, what="one click more")
    expect_log_of(t, rows + [row(bursts)], "one click more")
    t.expect_quiet("30,001 rays within 700 MB")


def test_clicks_past_the_memory_are_refused_with_one_report(launch):
    t = launch()
    t.expect_quiet("start-up")
    start = t.address_space()
    t.limit_address_space(start + HEADROOM + ROOM)

    # Bursts of fast clicks until the report comes; the clicks of a burst
    # that come after it find the window blocked by the box.
    size, n = 200, 0
    while not t.boxes():
        assert n < 1000, f"{n * size} clicks, {t.address_space() // MB} MB mapped, and no report"
        burst(t, n, size)
        n += 1
    caption = t.expect_report(f"{n * size} clicks past the memory", OUT_OF_MEMORY)
    assert caption == "tovanel"
    t.expect_quiet("the report closed")
    focal, rays = t.drawing_name()
    assert focal == FOCAL and 0 < rays < n * size, f"{rays} rays drawn after {n * size} clicks"
    print(f"{rays} rays of {n * size} clicks, from {start // MB} MB at start-up to {t.address_space() // MB} MB")

    # The window answers the next click: short of memory it is refused the
    # same way, or, with what the box took free again, it adds its ray.
    rows = [row(i // size) for i in range(rays)]
    burst(t, n, 1)
    t.wait(lambda: t.boxes() or t.drawing_name()[1] != rays,
           what=lambda: f"a click after the report: a box or a ray (drawn: {t.drawing_name()})")
    if t.boxes():
        t.expect_report("a click after the report", OUT_OF_MEMORY)
        assert t.drawing_name() == (FOCAL, rays), "a refused click added a ray"
    else:
        rows.append(row(n))
        t.wait_drawn(rays=len(rows), what="a click after the report")
    t.expect_quiet("a click after the report")

    # With the memory back a click adds its ray, and the log has every ray
    # added before as a full pass writes them.
    t.limit_address_space(None)
    burst(t, n + 1, 1)
    rows.append(row(n + 1))
    t.wait_drawn(rays=len(rows), what="a click with the memory back")
    expect_log_of(t, rows, "a click with the memory back")
    t.expect_quiet("a ray added with the memory back")


def test_a_paint_past_the_memory_is_reported_once(launch):
    """"Show calculations" ticked again over rays clicked without it: the
    paint must write every ray's lines, which a limit just above what the
    program uses cannot hold. One report, the drawing stays, the window
    answers, and once the memory is back a click gets the whole log."""
    t = launch()
    t.expect_quiet("start-up")
    t.toggle("Show calculations")
    bursts, size = 40, 1000
    for n in range(bursts):
        burst(t, n, size)
    rows = [row(n) for n in range(bursts) for _ in range(size)]
    t.wait_drawn(focal=FOCAL, rays=len(rows), what=f"{len(rows)} clicks without the calculations")
    t.expect_quiet("the clicks without the calculations")
    before = t.capture_drawing().image.pixels()

    t.limit_address_space(t.address_space() + HEADROOM + 8 * MB)
    t.toggle("Show calculations")
    caption = t.expect_report("the calculations of every ray past the memory", OUT_OF_MEMORY)
    assert caption == "tovanel"
    # Closing the box uncovers the drawing; its paint fails the same way and
    # is not reported again until the user acts in the window.
    t.expect_quiet("the report closed")
    assert t.capture_drawing().image.pixels() == before, "the failed paint changed the drawing"

    t.limit_address_space(None)
    burst(t, bursts, 1)
    rows.append(row(bursts))
    t.wait_drawn(rays=len(rows), what="a click with the memory back")
    expect_log_of(t, rows, "a click with the memory back")
    t.expect_quiet("the whole log with the memory back")


def test_clicks_up_to_the_memory_stay_as_fast_as_the_first(launch):
    """Clicks with the calculations on under a limit that the log reaches
    after some 60,000 rays: a log that could not double grew by one ray's
    lines at a time and copied all of itself each time, so that the clicks
    before the report took ever longer. No burst of clicks may take much
    longer than the first."""
    t = launch()
    t.expect_quiet("start-up")
    t.limit_address_space(t.address_space() + HEADROOM + 96 * MB)
    size, n, first, slowest = 1000, 0, None, 0.0
    while not t.boxes():
        assert n < 200, f"{n * size} clicks, {t.address_space() // MB} MB mapped, and no report"
        start = time.monotonic()
        burst(t, n, size)
        took = time.monotonic() - start
        first = took if first is None else first
        slowest = max(slowest, took)
        n += 1
    t.expect_report(f"{n * size} clicks up to the memory", OUT_OF_MEMORY)
    t.expect_quiet("the report closed")
    print(f"{n} bursts of {size} clicks: the first took {first:.2f} s, the slowest {slowest:.2f} s")
    assert slowest < max(2.0, 4 * first), f"a burst took {slowest:.2f} s, the first {first:.2f} s"
