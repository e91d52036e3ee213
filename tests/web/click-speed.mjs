// How long a click takes with many rays stored, in headless Chromium: the
// rays are clicked in with the frames held (one paint for all of them), then
// each measured click adds one more with the frames as the browser makes
// them. Times per click, from the click event:
//   handled: the page's click handler has stored the ray;
//   painted: the paint in the next animation frame has drawn the picture,
//            written the log and put both on the page;
//   rendered: the browser has laid out and drawn that frame.
// paint alone is the frame's start to the end of the paint.
//   node click-speed.mjs [RAYS] [CLICKS]
import { chromiumAvailable, launchBrowser, serveSite } from "./lib/browser.mjs";
import { clickRow, drawingName, letFramesGo, logText, openWindow, releaseFrames } from "./lib/window.mjs";

const rays = Number(process.argv[2] ?? 1000);
const clicks = Number(process.argv[3] ?? 30);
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
    const canvas = document.querySelector("#PaintBox1");
    window.__timings = [];
    let start = 0;
    window.addEventListener("click", () => { start = performance.now(); }, true);
    // Registered after the page's own handler: its frame request comes
    // after the page's, so it runs right after the paint.
    canvas.addEventListener("click", () => {
      const handled = performance.now();
      requestAnimationFrame((frameStart) => {
        const painted = performance.now();
        setTimeout(() => {
          window.__timings.push({
            handled: handled - start, paint: painted - frameStart, painted: painted - start,
            rendered: performance.now() - start,
          });
        }, 0);
      });
    });
  });
  for (let i = 0; i < clicks; ++i) {
    await clickRow(page, (i * 53) % 409);
    await page.waitForFunction((n) => window.__timings.length === n, {}, i + 1);
  }
  const timings = await page.evaluate(() => window.__timings);
  const name = await drawingName(page);
  const median = (key) => {
    const values = timings.map((t) => t[key]).sort((a, b) => a - b);
    return values[Math.floor(values.length / 2)];
  };
  const worst = (key) => Math.max(...timings.map((t) => t[key]));
  console.log(`${name}; log of ${logLines} lines before the clicks; ${clicks} clicks, median (worst) in ms:`);
  for (const key of ["handled", "paint", "painted", "rendered"])
    console.log(`  ${key.padEnd(9)} ${median(key).toFixed(2)} (${worst(key).toFixed(2)})`);
  await page.close();
} finally {
  await browser.close();
  site.server.close();
}
