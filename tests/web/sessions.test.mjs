// Every session script that the page can be made to play, played on the page
// with the mouse and the keyboard: the log against the exact reference
// model's, the reports against its reports, and the drawing against the
// desktop window's raster for the same script, pixel for pixel.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { chromiumAvailable, openForSuite } from "./lib/browser.mjs";
import { asLogFile, desktopRaster, pixelDifferences, session, sessionNames } from "./lib/reference.mjs";
import { parseScript, replay, unfitReason } from "./lib/replay.mjs";
import { canvasPixels, logText } from "./lib/window.mjs";

describe("session scripts on the page", { skip: !chromiumAvailable() && "no Chromium" }, () => {
  let site, browser;
  openForSuite((opened) => ({ site, browser } = opened));

  for (const name of sessionNames()) {
    const expected = session(name);
    const reason = unfitReason(parseScript(expected.script));
    test(name, { skip: reason ? `the page cannot play it: ${reason}` : false }, async () => {
      const { page, reports } = await replay(browser, site.url, expected.script);
      try {
        assert.equal(asLogFile(await logText(page)), expected.log);
        assert.deepEqual(reports, expected.reports.split("\n").filter((line) => line !== ""));
        const raster = desktopRaster(expected.script);
        const differences = pixelDifferences(await canvasPixels(page), raster.rgba, raster.width);
        assert.equal(differences.count, 0, `pixels differ from the desktop's: ${differences.first.join("; ")}`);
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    });
  }
});
