// How long a click takes with many rays stored, in headless Chromium: the
// rays are clicked in with the frames held (one paint for all of them), then
// each measured click adds one more with the frames as the browser makes
// them. Then the tangent option is toggled a few times: each paint draws
// everything and rebuilds the log. Times per event, from the mouse's click:
//   handled: the page's handler has stored the ray or the option;
//   painted: the paint in the next animation frame has drawn the picture,
//            written the log and put both on the page;
//   rendered: the browser has laid out and drawn that frame.
// paint alone is the frame's start to the end of the paint, of which
//   core: the core's paint pass with the copy of its pixels,
//   canvas: the pixels put on the canvas,
//   log: the log put into its view, laid out up to its scroll height.
//   node click-speed.mjs [RAYS] [CLICKS] [TOGGLES]
import { chromiumAvailable, launchBrowser, serveSite } from "./lib/browser.mjs";
import { clickRow, drawingName, letFramesGo, logText, openWindow, releaseFrames } from "./lib/window.mjs";

const rays = Number(process.argv[2] ?? 1000);
const clicks = Number(process.argv[3] ?? 30);
const toggles = Number(process.argv[4] ?? 10);
if (!chromiumAvailable()) {
  console.log("click-speed: SKIP: no Chromium");
  process.exit(0);
}

const site = await serveSite();
const browser = await launchBrowser();
try {
  const page = await openWindow(browser, site.url, { holdFrames: true });
  await releaseFrames(page);
  for (let i = 0; i < rays; ++i)
    await clickRow(page, (i * 37) % 409);
  await releaseFrames(page);
  await letFramesGo(page);
  const logLines = (await logText(page)).split("\n").length;

  await page.evaluate(() => {
    window.__timings = [];
    let start = 0;
    window.addEventListener("click", () => { start = performance.now(); }, true);
    // Registered after the page's own handlers: their frame request comes
    // after the page's, so it runs right after the paint.
    const time = (target, type) => target.addEventListener(type, () => {
      const handled = performance.now();
      requestAnimationFrame((frameStart) => {
        const painted = performance.now();
        const parts = { ...window.__parts };
        setTimeout(() => {
          window.__timings.push({
            handled: handled - start, paint: painted - frameStart, ...parts, painted: painted - start,
            rendered: performance.now() - start,
          });
        }, 0);
      });
    });
    time(document.querySelector("#PaintBox1"), "click");
    time(document.querySelector("#TangentBox input"), "change");

    // The parts of the paint, each the last of its kind before the timing
    // above is taken.
    window.__parts = {};
    const timePart = (prototype, method, key) => {
      const call = prototype[method];
      prototype[method] = function (...args) {
        const begin = performance.now();
        const result = call.apply(this, args);
        window.__parts[key] = performance.now() - begin;
        return result;
      };
    };
    timePart(Session.prototype, "paint", "core");
    timePart(Drawing.prototype, "show", "canvas");
    const update = LogView.prototype.update;
    LogView.prototype.update = function (log, rebuilt) {
      const begin = performance.now();
      update.call(this, log, rebuilt);
      if (rebuilt)
        window.__parts.log = performance.now() - begin;
    };
  });
  const timed = async (count, act) => {
    await page.evaluate(() => { window.__timings = []; });
    for (let i = 0; i < count; ++i) {
      await act(i);
      await page.waitForFunction((n) => window.__timings.length === n, {}, i + 1);
    }
    return page.evaluate(() => window.__timings);
  };
  const report = (title, timings) => {
    const median = (key) => {
      const values = timings.map((t) => t[key]).sort((a, b) => a - b);
      return values[Math.floor(values.length / 2)];
    };
    const worst = (key) => Math.max(...timings.map((t) => t[key]));
    console.log(`  ${title}, median (worst) in ms:`);
    for (const key of ["handled", "paint", "core", "canvas", "log", "painted", "rendered"])
      console.log(`    ${key.padEnd(9)} ${median(key).toFixed(2)} (${worst(key).toFixed(2)})`);
  };
  const clickTimes = await timed(clicks, (i) => clickRow(page, (i * 53) % 409));
  console.log(`${await drawingName(page)}; log of ${logLines} lines before the clicks:`);
  report(`${clicks} clicks`, clickTimes);
  const toggleTimes = await timed(toggles, () => page.click("#TangentBox input"));
  report(`${toggles} toggles of the tangent option`, toggleTimes);
  await page.close();
} finally {
  await browser.close();
  site.server.close();
}
