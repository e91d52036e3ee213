// The page's costs in headless Chromium, as scripts/web-bench.sh prints them:
//   clicks:  the main thread's time for a click on the drawing with 300,
//            3,000 and 10,000 rays stored, from the mouse's press to the
//            frame that shows the new ray and its log lines;
//   re-tick: the same for ticking "Show calculations" on again at 3,000
//            rays, after unticking it (the log comes back whole);
//   typing:  at 10,000 and 100,000 rays, the first key typed into the log
//            (after a click on the drawing and one into the log's text), the
//            keys after it, and Ctrl+A then Ctrl+C before any typing and
//            while the typed text stays;
//   memory:  the renderer process's resident size at 1,000 and 25,000 rays
//            after a garbage collection, and its growth per ray; again with
//            the accessibility tree built, as a screen reader has it.
// The main thread's time is Chromium's TaskDuration for the page: every
// task the event and its frame took, the page's script, style, layout and
// paint. The rays before the measured clicks are clicked in with events sent
// by the page itself, 100 to each paint.
//   node bench.mjs [clicks|typing|memory|all] [CLICKS]
import { readFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { chromiumAvailable, launchBrowser, serveSite } from "./lib/browser.mjs";
import { clickRow, openWindow } from "./lib/window.mjs";

const what = process.argv[2] ?? "all";
const clicks = Number(process.argv[3] ?? 30);
if (!chromiumAvailable()) {
  console.log("bench: SKIP: no Chromium");
  process.exit(0);
}

// Rays added through the drawing's click handler, a paint after each 100.
async function addRays(page, count) {
  await page.evaluate(async (n) => {
    const canvas = document.querySelector("#PaintBox1");
    const box = canvas.getBoundingClientRect();
    for (let i = 0; i < n; ++i) {
      const y = box.top + ((i * 37) % 409) + 0.5;
      canvas.dispatchEvent(new MouseEvent("click", { clientX: box.left + 300.5, clientY: y, detail: 1, bubbles: true }));
      if (i % 100 === 99 || i === n - 1)
        await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    }
  }, count);
}

async function mainThreadTime(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((metric) => metric.name === "TaskDuration").value * 1000;
}

// The main thread's time for each act, up to the frame after its paint;
// prepare(i), if given, runs before each act, untimed.
async function timed(page, cdp, count, act, prepare = null) {
  const times = [];
  for (let i = 0; i < count; ++i) {
    if (prepare) {
      await prepare(i);
      await afterFrame(page);
    }
    await page.evaluate(() => new Promise((done) => setTimeout(done, 20)));
    const before = await mainThreadTime(cdp);
    await act(i);
    await afterFrame(page);
    times.push(await mainThreadTime(cdp) - before);
  }
  return times;
}

// Two frames: the one the act asked for and the next, so that the first
// has been drawn.
function afterFrame(page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 0)))));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The resident size of the page's renderer in kilobytes: the largest
// renderer process under the browser (any other is a spare).
function rendererKilobytes(browser) {
  const processes = execFileSync("ps", ["-e", "-o", "pid=,ppid=,args="]).toString().split("\n")
    .filter((line) => line.trim() !== "")
    .map((line) => {
      const [pid, ppid, ...args] = line.trim().split(/\s+/);
      return { pid: Number(pid), ppid: Number(ppid), renderer: args.includes("--type=renderer") };
    });
  const under = new Set([browser.process().pid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const p of processes) {
      if (!under.has(p.pid) && under.has(p.ppid)) {
        under.add(p.pid);
        grown = true;
      }
    }
  }
  let largest = 0;
  for (const p of processes.filter((q) => q.renderer && under.has(q.pid))) {
    try {
      const status = readFileSync(`/proc/${p.pid}/status`, "utf8");
      largest = Math.max(largest, Number(status.match(/VmRSS:\s+(\d+)/)[1]));
    } catch {
      // The process has ended.
    }
  }
  return largest;
}

async function collectGarbage(page, cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  await page.evaluate(() => new Promise((done) => setTimeout(done, 200)));
  await cdp.send("HeapProfiler.collectGarbage");
}

const site = await serveSite();
try {
  if (what === "clicks" || what === "all") {
    const clickTimes = {};
    for (const rays of [300, 3000, 10000]) {
      const browser = await launchBrowser();
      const page = await openWindow(browser, site.url);
      const cdp = await page.createCDPSession();
      await cdp.send("Performance.enable");
      await addRays(page, rays);
      const times = await timed(page, cdp, clicks, (i) => clickRow(page, (i * 53) % 409));
      clickTimes[rays] = median(times);
      console.log(`click at ${rays} rays: ${median(times).toFixed(2)} ms median, ${Math.min(...times).toFixed(2)} to ${Math.max(...times).toFixed(2)} (${clicks} clicks)`);
      if (rays === 3000) {
        const toggle = () => page.click("#Verbose input");
        const ticks = await timed(page, cdp, 10, toggle, toggle);
        clickTimes.tick = median(ticks);
        console.log(`"Show calculations" ticked on again at 3000 rays: ${median(ticks).toFixed(2)} ms median, ${Math.min(...ticks).toFixed(2)} to ${Math.max(...ticks).toFixed(2)} (10 ticks)`);
      }
      await browser.close();
    }
    console.log(`ratios: re-tick at 3000 / click at 300 = ${(clickTimes.tick / clickTimes[300]).toFixed(2)} (target <= 4), `
      + `click at 10000 / click at 300 = ${(clickTimes[10000] / clickTimes[300]).toFixed(2)} (target <= 1.5)`);
  }
  if (what === "typing" || what === "all") {
    const typingTimes = {};
    for (const rays of [10000, 100000]) {
      const browser = await launchBrowser();
      const page = await openWindow(browser, site.url);
      const cdp = await page.createCDPSession();
      await cdp.send("Performance.enable");
      await addRays(page, rays);
      const report = (name, times) => {
        typingTimes[`${name} ${rays}`] = median(times);
        console.log(`${name} at ${rays} rays: ${median(times).toFixed(2)} ms median, ${Math.min(...times).toFixed(2)} to ${Math.max(...times).toFixed(2)} (${times.length})`);
      };
      const intoLog = async (i) => {
        await clickRow(page, (i * 53) % 409);
        await afterFrame(page);
        await page.mouse.click(700, 400);
      };
      const selectAndCopy = async () => {
        await page.keyboard.down("Control");
        await page.keyboard.press("KeyA");
        await page.keyboard.press("KeyC");
        await page.keyboard.up("Control");
      };
      report("Ctrl+A, Ctrl+C with no typed text", await timed(page, cdp, 5, selectAndCopy, () => page.mouse.click(700, 400)));
      report("first key typed", await timed(page, cdp, 10, () => page.keyboard.type("a"), intoLog));
      report("next key typed", await timed(page, cdp, clicks, () => page.keyboard.type("b")));
      report("Ctrl+A, Ctrl+C with typed text", await timed(page, cdp, 5, selectAndCopy, () => page.mouse.click(700, 400)));
      await browser.close();
    }
    console.log(`first key at 100000 rays: ${typingTimes["first key typed 100000"].toFixed(2)} ms (target <= 16)`);
  }
  if (what === "memory" || what === "all") {
    for (const accessible of [false, true]) {
      const browser = await launchBrowser();
      const page = await openWindow(browser, site.url);
      const cdp = await page.createCDPSession();
      if (accessible)
        await cdp.send("Accessibility.enable");
      // At each count the log is also rebuilt (the tangent option off and
      // on) and scrolled to its top and back, as a reader does.
      const settle = async () => {
        for (let i = 0; i < 2; ++i) {
          await page.click("#TangentBox input");
          await afterFrame(page);
        }
        await page.$eval("#Memo1", (memo) => { memo.scrollTop = 0; });
        await afterFrame(page);
        await page.$eval("#Memo1", (memo) => { memo.scrollTop = memo.scrollHeight; });
        await afterFrame(page);
        if (accessible)
          await cdp.send("Accessibility.getFullAXTree");
        await collectGarbage(page, cdp);
        return rendererKilobytes(browser);
      };
      await addRays(page, 1000);
      const atThousand = await settle();
      await addRays(page, 24000);
      const atMany = await settle();
      const perRay = (atMany - atThousand) * 1024 / 24000;
      console.log(`renderer resident size${accessible ? " with the accessibility tree" : ""}: ${(atThousand / 1024).toFixed(1)} MB at 1000 rays, `
        + `${(atMany / 1024).toFixed(1)} MB at 25000: ${(perRay / 1024).toFixed(2)} KB a ray (target <= 3)`);
      await browser.close();
    }
  }
} finally {
  site.server.close();
}
