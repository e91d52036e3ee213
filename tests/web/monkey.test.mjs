// The page under random input from fixed seeds (lib/monkey.mjs): after each
// burst of events the page is alive and answers, has thrown nothing and
// logged no error, and its log is the log of a windowless session fed the
// events the page's session received (recorded as a session script with
// "?record" and replayed by tovanel-render), byte for byte; the log box
// shows that log line for line. Text typed into the log is replaced first by
// a rebuild (the tangent option off and on), as its next change would.
//
// TOVANEL_MONKEY_SEED (a number, or several joined by commas) replaces the
// seeds, TOVANEL_MONKEY_BURSTS the bursts per seed (8).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { describe, test } from "node:test";
import { chromiumAvailable, openForSuite } from "./lib/browser.mjs";
import { logViewDifferences } from "./lib/log-check.mjs";
import { act, generator, prepare, randomEvent, releaseButtons } from "./lib/monkey.mjs";
import { asLogFile, renderPath } from "./lib/reference.mjs";
import { closeReports, openWindow } from "./lib/window.mjs";

const seeds = process.env.TOVANEL_MONKEY_SEED
  ? process.env.TOVANEL_MONKEY_SEED.split(",").map(Number)
  : [1, 2, 3, 4];
const bursts = Number(process.env.TOVANEL_MONKEY_BURSTS ?? 8);
const eventsPerBurst = 25;

// The log of a windowless session after the script.
function replayedLog(script) {
  const run = spawnSync(renderPath, ["--script", "-", "--log", "-"], { input: script, maxBuffer: 1 << 30 });
  if (run.status !== 0 && run.status !== 1)
    throw new Error(`tovanel-render: ${run.stderr}`);
  return run.stdout.toString("utf8");
}

async function answers(page) {
  const reply = page.evaluate(() => window.tovanel.session.focalLength()).catch((error) => `no answer: ${error.message}`);
  return Promise.race([reply, new Promise((done) => setTimeout(() => done("no answer in 5 s"), 5000))]);
}

// The page brought back to rest: tabs that links opened closed, keys and
// buttons up, report boxes closed, the paint asked for done.
async function toFront(browser, page) {
  for (const other of await browser.pages()) {
    if (other !== page)
      await other.close();
  }
  await page.bringToFront();
}

const delay = (ms) => new Promise((done) => setTimeout(done, ms));

// A link may open a tab at any time, and a page in the background gets no
// frames and holds its input: an event not done in 2 s is given the page
// back in front, and then 15 s.
async function acted(browser, page, cdp, event) {
  const done = act(page, cdp, event).then(() => true);
  if (await Promise.race([done, delay(2000)]))
    return;
  await toFront(browser, page);
  if (!await Promise.race([done, delay(15000)]))
    throw new Error(`the page took no input for 17 s: ${JSON.stringify(event)}`);
}

async function settle(browser, page, cdp) {
  await toFront(browser, page);
  for (const key of ["Control", "Shift", "Alt", "Meta"])
    await page.keyboard.up(key);
  await releaseButtons(cdp);
  for (let i = 0; i < 3; ++i) {
    await closeReports(page);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  }
}

describe("the page under random input", { skip: !chromiumAvailable() && "no Chromium" }, () => {
  let site, browser;
  openForSuite((opened) => ({ site, browser } = opened));

  for (const seed of seeds) {
    test(`seed ${seed}: ${bursts} bursts of ${eventsPerBurst} events`, async () => {
      const random = generator(seed);
      const page = await openWindow(browser, `${site.url}?record`);
      const cdp = await page.createCDPSession();
      await prepare(cdp);
      let opened = false;
      const onOpen = () => { opened = true; };
      browser.on("targetcreated", onOpen);
      for (let burst = 0; burst < bursts; ++burst) {
        const events = Array.from({ length: eventsPerBurst }, () => randomEvent(random));
        const where = `seed ${seed}, burst ${burst}`;
        for (const event of events) {
          await acted(browser, page, cdp, event);
          if (opened) {
            opened = false;
            await toFront(browser, page);
          }
        }
        await settle(browser, page, cdp);
        assert.equal(page.url(), `${site.url}?record`, `${where}: the page stays: ${JSON.stringify(events)}`);
        assert.equal(await answers(page), await page.evaluate(() => window.tovanel.session.focalLength()), where);
        assert.deepEqual(page.errors.map(String), [], `${where}: ${JSON.stringify(events)}`);
        if (await page.evaluate(() => window.tovanel.log.editor !== null)) {
          for (let i = 0; i < 2; ++i)
            await page.$eval("#TangentBox input", (input) => input.click());
          await settle(browser, page, cdp);
        }
        const [text, script] = await page.evaluate(() => [window.tovanel.log.text(), window.tovanel.session.script.join("\n") + "\n"]);
        assert.equal(asLogFile(text), replayedLog(script), `${where}: the log against the replay`);
        assert.deepEqual(await logViewDifferences(page, text), [], `${where}: what the log box shows`);
      }
      browser.off("targetcreated", onOpen);
      await page.close();
    });
  }
});
