// The page's behaviour through its controls, as a user works them: the
// first showing, clicks on the drawing, the paints they ask for, the focal
// length's edit, the report box and its once-until-the-user-acts rule, and
// what the page keeps (nothing) when it is loaded again.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { chromiumAvailable, openForSuite } from "./lib/browser.mjs";
import { asLogFile, desktopRaster, pixelDifferences, session } from "./lib/reference.mjs";
import {
  afterNextPaint, canvasPixels, clickRow, closeReports, drawingBox, drawingName, enterFocalText, focalText,
  logText, openWindow, pasteText, releaseFrames, reportOpen, waitingFrames,
} from "./lib/window.mjs";

const rays = async (page) => Number((await drawingName(page)).match(/(\d+) rays?$/)?.[1] ?? 0);

describe("the page's behaviour", { skip: !chromiumAvailable() && "no Chromium" }, () => {
  let site, browser;
  openForSuite((opened) => ({ site, browser } = opened));

  test("the first showing draws the mirror for 100 and writes its log; the button has the focus", async () => {
    const page = await openWindow(browser, site.url);
    const expected = session("startup");
    assert.equal(asLogFile(await logText(page)), expected.log);
    const raster = desktopRaster(expected.script);
    assert.equal(pixelDifferences(await canvasPixels(page), raster.rgba, raster.width).count, 0);
    assert.equal(await page.evaluate(() => document.activeElement.id), "CreateBtn");
    assert.equal(await reportOpen(page), false);
    await page.close();
  });

  test("a double click adds one ray, a triple click two; a right click or a press and release on either side of the edge adds none", async () => {
    const cases = [
      ["a click", async (page, box) => page.mouse.click(box.x + 300.5, box.y + 100.5), 1],
      ["a double click", async (page, box) => page.mouse.click(box.x + 300.5, box.y + 100.5, { count: 2 }), 1],
      ["a triple click", async (page, box) => page.mouse.click(box.x + 300.5, box.y + 100.5, { count: 3 }), 2],
      ["a right click", async (page, box) => page.mouse.click(box.x + 300.5, box.y + 100.5, { button: "right" }), 0],
      ["pressed inside, released outside", async (page, box) => {
        await page.mouse.move(box.x + 300.5, box.y + 100.5);
        await page.mouse.down();
        await page.mouse.move(box.x + 300.5, box.y - 20);
        await page.mouse.up();
      }, 0],
      ["pressed outside, released inside", async (page, box) => {
        await page.mouse.move(box.x + 300.5, box.y - 20);
        await page.mouse.down();
        await page.mouse.move(box.x + 300.5, box.y + 100.5);
        await page.mouse.up();
      }, 0],
    ];
    for (const [name, act, expected] of cases) {
      const page = await openWindow(browser, site.url);
      await act(page, await drawingBox(page));
      await afterNextPaint(page);
      assert.equal(await rays(page), expected, name);
      if (expected === 1)
        assert.equal(asLogFile(await logText(page)), session("one_ray").log, name);
      await page.close();
    }
  });

  test("the row is the drawing pixel under the pointer, also at device pixel ratio 2", async () => {
    const cases = [
      // device pixel ratio, pointer offset from the drawing's top, row
      [1, 100.5, 100], [1, 0.5, 0], [1, 408.5, 408],
      [2, 100.25, 100], [2, 100.75, 100], [2, 99.75, 99], [2, 408.75, 408],
    ];
    for (const [deviceScaleFactor, offset, row] of cases) {
      const page = await openWindow(browser, site.url, { deviceScaleFactor });
      const box = await drawingBox(page);
      await page.mouse.click(box.x + 300.5, box.y + offset);
      await afterNextPaint(page);
      const log = await logText(page);
      assert.match(log, new RegExp(`^Ray at y=${row} intersects`, "m"), `${offset} at ${deviceScaleFactor}`);
      assert.equal(await rays(page), 1);
      await page.close();
    }
  });

  test("clicks before a paint all appear in one paint; each option change asks for one paint, the selected line option and the edits for none", async () => {
    const page = await openWindow(browser, site.url, { holdFrames: true });
    assert.equal(await releaseFrames(page), 1, "the first showing paints once");
    for (const row of [50, 150, 250])
      await clickRow(page, row);
    assert.equal(await waitingFrames(page), 1);
    assert.equal(await releaseFrames(page), 1);
    assert.equal(await rays(page), 3);

    const asks = [
      ["untick the tangents", () => page.click("#TangentBox input"), 1],
      ["select the incoming ray only", () => page.click('input[name="ShowLines"][value="0"]'), 1],
      ["select it again", () => page.click('input[name="ShowLines"][value="0"]'), 0],
      ["the other item by the arrow keys", () => page.keyboard.press("ArrowDown"), 1],
      ["untick the calculations with the space key", async () => { await page.focus("#Verbose input"); await page.keyboard.press("Space"); }, 1],
      ["New Parabola", () => page.click("#CreateBtn"), 1],
      ["a new focal length", () => enterFocalText(page, "80"), 0],
      ["text typed into the description", async () => { await page.click("#Memo2"); await page.keyboard.type("x"); }, 0],
      ["text typed into the log", async () => { await page.click("#Memo1"); await page.keyboard.type("y"); }, 0],
    ];
    for (const [name, act, paints] of asks) {
      await act();
      assert.equal(await waitingFrames(page), paints, name);
      await releaseFrames(page);
    }
    await page.close();
  });

  test("the focal length's arrows, Up and Down keys and wheel step the value its text reads as by 1, wrapping at 32 bits, and paint nothing", async () => {
    const wheel = (deltaY) => async (page) => {
      const box = await (await page.$("#SpinEdit1")).boundingBox();
      await page.mouse.move(box.x + 10, box.y + 10);
      await page.mouse.wheel({ deltaY });
    };
    const actions = {
      up: (page) => page.keyboard.press("ArrowUp"),
      down: (page) => page.keyboard.press("ArrowDown"),
      upArrow: (page) => page.click(".spin-edit .up"),
      downArrow: (page) => page.click(".spin-edit .down"),
      wheelUp: wheel(-100),
      wheelDown: wheel(100),
      touchpadUp: async (page) => { for (let i = 0; i < 4; ++i) await wheel(-25)(page); },
    };
    const cases = [
      ["100", "up", "101"],
      ["100", "down", "99"],
      ["100", "upArrow", "101"],
      ["100", "downArrow", "99"],
      ["100", "wheelUp", "101"],
      ["100", "wheelDown", "99"],
      ["100", "touchpadUp", "101"],
      ["2147483647", "up", "-2147483648"],
      ["2147483647", "upArrow", "-2147483648"],
      ["-2147483648", "down", "2147483647"],
      ["-2147483648", "wheelDown", "2147483647"],
      ["abc", "up", "1"],
      ["", "down", "-1"],
      ["1.5", "wheelUp", "1"],
      ["  -$1F", "downArrow", "-32"],
      ["0x7fffffff", "up", "-2147483648"],
      ["2147483648", "up", "1"],
    ];
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    const log = await logText(page);
    for (const [start, action, expected] of cases) {
      await page.click("#SpinEdit1");
      await page.$eval("#SpinEdit1", (input, text) => { input.value = text; }, start);
      await actions[action](page);
      assert.equal(await focalText(page), expected, `${JSON.stringify(start)} ${action}`);
      assert.equal(await waitingFrames(page), 0, `${action} paints nothing`);
    }
    assert.equal(await logText(page), log);
    assert.equal(await page.evaluate(() => document.activeElement.id), "SpinEdit1", "the arrows leave the focus in the edit");
    await page.close();
  });

  test("typing into the focal length refuses all but digits, signs and the browser's decimal separator; pasting is not filtered", async () => {
    const cases = [
      // locale, typed, text, pasted after it, text
      ["en-US", "1a2.3,-+ x", "12.3-+", "0x1F", "12.3-+0x1F"],
      ["de-DE", "1a2.3,-+ x", "123,-+", " $a", "123,-+ $a"],
    ];
    for (const [locale, typed, afterTyping, pasted, afterPasting] of cases) {
      const page = await openWindow(browser, site.url, { locale });
      await page.click("#SpinEdit1", { count: 3 });
      await page.keyboard.press("Backspace");
      await page.keyboard.type(typed);
      assert.equal(await focalText(page), afterTyping, locale);
      await pasteText(page, pasted);
      assert.equal(await focalText(page), afterPasting, locale);
      await page.close();
    }
  });

  test("a failing paint shows one report box, and again only after a mouse or key press outside it", async () => {
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    await enterFocalText(page, "0");
    // A key held since before the failure, so that its repeats can follow.
    await page.keyboard.down("Shift");
    await clickRow(page, 100);
    await clickRow(page, 140);
    await releaseFrames(page);
    assert.equal(await reportOpen(page), true);
    const box = await page.$eval("#report", (dialog) => ({
      caption: dialog.querySelector("#report-caption").textContent,
      text: dialog.querySelector("#report-text").textContent,
      buttons: [...dialog.querySelectorAll("button")].map((button) => button.textContent),
      focused: document.activeElement.textContent,
    }));
    assert.deepEqual(box, { caption: "Tovanel", text: "Floating point division by zero.", buttons: ["OK"], focused: "OK" });

    // The box is modal: the drawing takes no click meanwhile.
    await clickRow(page, 200);
    assert.equal(await waitingFrames(page), 0);
    assert.deepEqual(await closeReports(page), ["Floating point division by zero."]);

    // A screen reader's action clicks without a mouse or key press: its
    // paint fails again and is not reported again, nor after a key repeat.
    const toggleWithoutInput = () => page.$eval("#TangentBox input", (input) => input.click());
    const attempts = [
      ["after OK", async () => {}, false],
      ["after a key repeat", () => page.keyboard.down("Shift"), false],
      ["after a key press", async () => { await page.keyboard.up("Shift"); await page.keyboard.press("Control"); }, true],
      ["with no press since", async () => {}, false],
      ["after a mouse press", () => page.mouse.click(5, 5), true],
    ];
    for (const [name, act, reported] of attempts) {
      await act();
      await toggleWithoutInput();
      assert.equal(await releaseFrames(page), 1, name);
      assert.equal(await reportOpen(page), reported, name);
      await closeReports(page);
    }
    assert.equal(await rays(page), 2);
    await page.close();
  });

  test("a swipe or a sideways wheel past the page's edge keeps the page and its rays", async () => {
    const page = await openWindow(browser, site.url);
    await clickRow(page, 100);
    await clickRow(page, 200);
    await afterNextPaint(page);
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 2 });
    const swipe = async (from, to) => {
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: from, y: 560, id: 0 }] });
      for (let step = 1; step <= 8; ++step)
        await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: from + (to - from) * step / 8, y: 560, id: 0 }] });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    };
    await swipe(60, 900);
    await swipe(900, 60);
    await page.mouse.move(300, 560);
    for (const deltaX of [-2000, 2000])
      await page.mouse.wheel({ deltaX });
    await page.evaluate(() => new Promise((done) => setTimeout(done, 1500)));
    assert.equal(page.url(), site.url);
    assert.equal(await rays(page), 2);
    await page.close();
  });

  test("text typed into the log stays until the log changes; nothing of the window is kept when the page is loaded again", async () => {
    const page = await openWindow(browser, site.url);
    await page.click("#Memo1");
    await page.keyboard.type("typed");
    assert.match(await logText(page), /typed/);
    await clickRow(page, 100);
    await afterNextPaint(page);
    assert.equal(asLogFile(await logText(page)), session("one_ray").log);

    await enterFocalText(page, "50");
    await page.click("#Verbose input");
    await page.click('input[name="ShowLines"][value="0"]');
    await page.click("#Memo2");
    await page.keyboard.type("more");
    await page.reload({ waitUntil: "domcontentloaded" });
    await page.waitForFunction(() => !document.querySelector("#Form1").inert, { polling: 50 });
    await afterNextPaint(page);
    const state = await page.evaluate(() => [
      document.querySelector("#SpinEdit1").value,
      document.querySelector("#Verbose input").checked,
      document.querySelector('input[name="ShowLines"]:checked').value,
      document.querySelector("#Memo2").value.endsWith("go to\n\n  "),
    ]);
    assert.deepEqual(state, ["100", true, "1", true]);
    assert.equal(asLogFile(await logText(page)), session("startup").log);
    await page.close();
  });
});
