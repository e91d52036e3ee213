// The core's full paint pass in WebAssembly, in headless Chromium: with
// 1,000 and 3,000 rays stored and every option on, "Show tangent and normal
// lines" is turned off and on again through the page's core, and the paint
// after turning it on, which draws every ray and writes the whole log, is
// timed with performance.now() around the core's call alone (the copy of the
// pixels to RGBA included, the canvas and the log view not). Prints one JSON
// object: {"rays": {"1000": [ms, ...], "3000": [...]}}.
//   node bench/web-pass.mjs [PASSES]
import { chromiumAvailable, launchBrowser, serveSite } from "../tests/web/lib/browser.mjs";
import { openWindow } from "../tests/web/lib/window.mjs";

const passes = Number(process.argv[2] ?? 10);
if (!chromiumAvailable()) {
  console.log(JSON.stringify({ skipped: "no Chromium" }));
  process.exit(0);
}

const site = await serveSite();
const result = { rays: {} };
try {
  const browser = await launchBrowser();
  try {
    const page = await openWindow(browser, site.url);
    let stored = 0;
    for (const rays of [1000, 3000]) {
      result.rays[rays] = await page.evaluate((from, to, count) => {
        for (let i = from; i < to; ++i)
          Module._tovanel_click((i * 37) % 409 === 204 ? 205 : (i * 37) % 409);
        Module._tovanel_paint();
        const times = [];
        for (let i = 0; i < count; ++i) {
          Module._tovanel_set_tangent(0);
          Module._tovanel_paint();
          Module._tovanel_set_tangent(1);
          const start = performance.now();
          Module._tovanel_paint();
          times.push(performance.now() - start);
        }
        if (Module._tovanel_ray_count() !== to)
          throw new Error(`${Module._tovanel_ray_count()} rays stored, not ${to}`);
        return times;
      }, stored, rays, passes);
      stored = rays;
    }
  } finally {
    await browser.close();
  }
} finally {
  site.server.close();
}
console.log(JSON.stringify(result));
