// The calculation log as the page shows it, with page elements only for the
// lines near the view: what clicks append and what a rebuilt log replaces,
// each against the desktop window's log for the same events; the view at the
// end after every change; the text drawn as the text area it replaces draws
// it, wrapped lines and all; copies, cuts and edits of selections that reach
// past the lines on the page; the caret and the view when the log is focused.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { chromiumAvailable, openForSuite } from "./lib/browser.mjs";
import { decodePng } from "./lib/png.mjs";
import { asLogFile, desktopLog, pixelDifferences } from "./lib/reference.mjs";
import { clickRow, logText, openWindow, pasteText, releaseFrames } from "./lib/window.mjs";

// The pages here hold their frames; this lets one real frame pass, with no
// paint waiting.
const nextFrame = (page) => releaseFrames(page);

// Rows clicked in turn, the first of them from the given one on. Row 204 is
// the mirror's axis: its ray writes lines too long for the box, which wrap;
// no line of the others does.
const axis = 204;
const rows = (count, first = 0) => Array.from({ length: count }, (_, i) => [axis, 17, 350, 91, 263, 5, 408, 140][(first + i) % 8]);
const unwrappedRows = (count) => Array.from({ length: count }, (_, i) => [17, 350, 91, 263, 5, 408, 140][i % 7]);

// Clicks the rows and paints them in one frame; returns the script lines.
async function clickAndPaint(page, clicked) {
  for (const row of clicked)
    await clickRow(page, row);
  await releaseFrames(page);
  return clicked.map((row) => `click ${row}\n`).join("") + "paint\n";
}

// Whether the view shows the end of the log: scrolled to the bottom, with
// the log's last character inside the box.
async function viewAtEnd(page) {
  return page.$eval("#Memo1", (memo) => {
    const walker = document.createTreeWalker(memo, NodeFilter.SHOW_TEXT, { acceptNode: (node) => (node.length > 0 ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP) });
    let last = null;
    while (walker.nextNode())
      last = walker.currentNode;
    const box = memo.getBoundingClientRect();
    const scrolledDown = Math.abs(memo.scrollHeight - memo.clientHeight - memo.scrollTop) < 1;
    if (last === null)
      return scrolledDown;
    const range = document.createRange();
    range.setStart(last, last.length - 1);
    range.setEnd(last, last.length);
    const character = range.getBoundingClientRect();
    return scrolledDown && character.top >= box.top && character.bottom <= box.top + memo.clientTop + memo.clientHeight;
  });
}

async function scrollLogTo(page, where) {
  await page.$eval("#Memo1", (memo, w) => { memo.scrollTop = w === "top" ? 0 : memo.scrollHeight / 2; }, where);
  await nextFrame(page);
}

async function copied(page, keys) {
  await page.evaluate(() => navigator.clipboard.writeText("-"));
  await page.keyboard.down("Control");
  for (const key of keys)
    await page.keyboard.press(key);
  await page.keyboard.up("Control");
  return page.evaluate(() => navigator.clipboard.readText());
}

describe("the calculation log", { skip: !chromiumAvailable() && "no Chromium" }, () => {
  let site, browser;
  openForSuite((opened) => ({ site, browser } = opened));

  test("clicks append their lines: after every paint the page shows the desktop's log, scrolled to its end", async () => {
    // Clicks per paint: one, a paint's lines across a chunk's end, more
    // than two chunks at once, and the view scrolled away before some.
    const steps = [[1, null], [1, "top"], [12, null], [1, "middle"], [25, "top"], [3, null], [1, "middle"]];
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    let script = "activate\npaint\n";
    let clicked = 0;
    for (const [count, scrolled] of steps) {
      if (scrolled)
        await scrollLogTo(page, scrolled);
      script += await clickAndPaint(page, rows(count, clicked));
      clicked += count;
      const name = `${clicked} rays`;
      assert.equal(asLogFile(await logText(page)), desktopLog(script), name);
      assert.ok(await viewAtEnd(page), `${name}: the view is at the end`);
      await nextFrame(page);
      assert.ok(await viewAtEnd(page), `${name}: the view is at the end a frame later`);
    }
    assert.ok((await logText(page)).split("\n").length > 600, "the log has more lines than the page holds");
    assert.ok(await page.$eval("#Memo1", (memo) => memo.getElementsByTagName("*").length) < 300, "the page holds the lines near the view only");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("text typed into the log, at its end or its start, is replaced when the log is rebuilt", async () => {
    const rebuilds = [
      ["an option toggled", "tangent off\npaint\n", (page) => page.click("#TangentBox input")],
      ["an option toggled and back before the paint, the log the same", "tangent off\ntangent on\npaint\n", async (page) => {
        await page.click("#TangentBox input");
        await page.click("#TangentBox input");
      }],
      ["New Parabola", "new\npaint\n", (page) => page.click("#CreateBtn")],
      ["a click", "click 300\npaint\n", (page) => clickRow(page, 300)],
    ];
    const typings = [
      ["at the end", (log) => log + "typed\nhere", async (page) => {
        await page.focus("#Memo1");
        await page.keyboard.type("typed\nhere");
      }],
      ["at the start", (log) => "typed\n" + log, async (page) => {
        await page.focus("#Memo1");
        await page.keyboard.down("Control");
        await page.keyboard.press("Home");
        await page.keyboard.up("Control");
        await page.keyboard.type("typed");
        await page.keyboard.press("Enter");
      }],
    ];
    for (const [rebuild, events, act] of rebuilds)
      for (const [where, typed, type] of typings) {
        const name = `typed ${where}, then ${rebuild}`;
        const page = await openWindow(browser, site.url, { holdFrames: true });
        await releaseFrames(page);
        const script = "activate\npaint\n" + await clickAndPaint(page, rows(30));
        await type(page);
        assert.equal(await logText(page), typed(desktopLog(script).slice(0, -1)), name);
        await act(page);
        await releaseFrames(page);
        assert.equal(asLogFile(await logText(page)), desktopLog(script + events), name);
        assert.ok(await viewAtEnd(page), `${name}: the view is at the end`);
        await page.close();
      }
  });

  test("the log is drawn as the text area it replaces: the same lines, wrapped at the same places, in the same font and colours, as high", async () => {
    // Decimal separators below U+0100 are measured by the core, the Arabic
    // one is not; the focal lengths make long lines of other kinds.
    const cases = [
      ["en-US", "100"],
      ["de-DE", "100"],
      ["ar-EG", "100"],
      ["en-US", "-2147483648"],
      ["en-US", "3"],
    ];
    for (const [locale, focal] of cases) {
      const name = `${locale}, focal length ${focal}`;
      const page = await openWindow(browser, site.url, { holdFrames: true, locale, beforeActivation: async (p) => {
        await p.$eval("#SpinEdit1", (input, f) => { input.value = f; }, focal);
      } });
      await releaseFrames(page);
      // A paint for each click; the axis ray first and last: wrapped lines
      // at the log's start and at its end.
      for (const row of [axis, ...unwrappedRows(20), axis])
        await clickAndPaint(page, [row]);
      await page.evaluate((text) => {
        const area = document.createElement("textarea");
        area.id = "area";
        area.spellcheck = false;
        area.style.cssText = "left: 640px; top: 288px; width: 337px; height: 257px; background: #fff; border: 1px solid #7a7a7a;"
          + " padding: 1px 4px; resize: none; overflow-x: hidden; overflow-y: scroll; white-space: pre-wrap; visibility: hidden";
        area.value = text;
        document.querySelector("#Form1").append(area);
      }, await logText(page));
      const shot = async (shown, hidden, where) => {
        await page.evaluate((s, h, w) => {
          for (const [selector, visibility] of [[s, "visible"], [h, "hidden"]]) {
            const element = document.querySelector(selector);
            element.style.visibility = visibility;
            element.scrollTop = w === "top" ? 0 : w === "middle" ? Math.round(element.scrollHeight * 0.45) : element.scrollHeight;
          }
        }, shown, hidden, where);
        await nextFrame(page);
        await nextFrame(page);
        return decodePng(Buffer.from(await page.screenshot({ clip: { x: 640, y: 288, width: 337, height: 257 }, type: "png" })));
      };
      const heights = () => page.evaluate(() => ["#Memo1", "#area"].map((selector) => document.querySelector(selector).scrollHeight));
      const [viewHeight, areaHeight] = await heights();
      assert.equal(viewHeight, areaHeight, `${name}: the whole log's height, with only the lines near the view on the page`);
      for (const where of ["end", "top", "middle"]) {
        const area = await shot("#area", "#Memo1", where);
        const view = await shot("#Memo1", "#area", where);
        const differences = pixelDifferences(view.rgba, area.rgba, area.width);
        assert.equal(differences.count, 0, `${name}, ${where}: ${differences.first.join("; ")}`);
      }
      await page.close();
    }
  });

  test("a selection made with the keyboard or the mouse, reaching past the lines on the page, copies exactly the log's text between its ends", async () => {
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    const script = "activate\npaint\n" + await clickAndPaint(page, unwrappedRows(60));
    const log = desktopLog(script).slice(0, -1);
    const lines = log.split("\n");
    assert.equal(await logText(page), log);
    const lineStart = (i) => lines.slice(0, i).reduce((sum, line) => sum + line.length + 1, 0);
    const long = lines.findIndex((line, i) => i >= 40 && line.length >= 3);
    const keys = async (...names) => {
      const held = names.slice(0, -1);
      for (const name of held)
        await page.keyboard.down(name);
      await page.keyboard.press(names[names.length - 1]);
      for (const name of held.reverse())
        await page.keyboard.up(name);
    };
    const press = async (key, times) => {
      for (let i = 0; i < times; ++i)
        await page.keyboard.press(key);
    };
    await page.focus("#Memo1");
    const cases = [
      ["Ctrl+A", async () => keys("Control", "KeyA"), log],
      ["Ctrl+Home, then Shift+Down 250 times", async () => {
        await keys("Control", "Home");
        await page.keyboard.down("Shift");
        await press("ArrowDown", 250);
        await page.keyboard.up("Shift");
      }, log.slice(0, lineStart(250))],
      ["Ctrl+End, Home, then Shift+Up 120 times", async () => {
        await keys("Control", "End");
        await page.keyboard.press("Home");
        await page.keyboard.down("Shift");
        await press("ArrowUp", 120);
        await page.keyboard.up("Shift");
      }, log.slice(lineStart(lines.length - 121), lineStart(lines.length - 1))],
      [`Shift+Ctrl+End from line ${long}, column 3`, async () => {
        await keys("Control", "Home");
        await press("ArrowDown", long);
        await press("ArrowRight", 3);
        await keys("Shift", "Control", "End");
      }, log.slice(lineStart(long) + 3)],
      ["Shift+Ctrl+Home from the end, then Shift+PageDown twice", async () => {
        await keys("Control", "End");
        await keys("Shift", "Control", "Home");
        await page.keyboard.down("Shift");
        await press("PageDown", 2);
        await page.keyboard.up("Shift");
      }, null],
    ];
    for (const [name, select, expected] of cases) {
      await select();
      const text = await copied(page, ["KeyC"]);
      if (expected === null) {
        assert.ok(text.length > 0 && log.endsWith(text) && text.length < log.length, name);
      } else {
        assert.equal(text, expected, name);
      }
    }

    // The mouse: a click on a row's start near the end, the view scrolled
    // to the top, and a shift-click on a row's start there. No line wraps:
    // row r of the box shows the line its scroll position gives.
    const rowPoint = async (row) => page.$eval("#Memo1", (memo, r) => {
      const box = memo.getBoundingClientRect();
      const style = getComputedStyle(memo);
      const y = memo.clientTop + parseFloat(style.paddingTop) + r * 15 + 7;
      const line = Math.floor((memo.scrollTop + y - memo.clientTop - parseFloat(style.paddingTop)) / 15);
      return { x: box.left + memo.clientLeft + parseFloat(style.paddingLeft) + 0.5, y: box.top + y, line };
    }, row);
    await keys("Control", "End");
    const near = await rowPoint(5);
    await page.mouse.click(near.x, near.y);
    await scrollLogTo(page, "top");
    const top = await rowPoint(2);
    await page.keyboard.down("Shift");
    await page.mouse.click(top.x, top.y);
    await page.keyboard.up("Shift");
    assert.equal(await copied(page, ["KeyC"]), log.slice(lineStart(top.line), lineStart(near.line)), "a click and a shift-click");

    // A press on the text and a drag past the box's bottom: the box
    // scrolls on, and the selection goes from the press on.
    await scrollLogTo(page, "top");
    const pressed = await rowPoint(1);
    await page.mouse.move(pressed.x, pressed.y);
    await page.mouse.down();
    const box = await (await page.$("#Memo1")).boundingBox();
    await page.mouse.move(box.x + 60, box.y + box.height + 40, { steps: 5 });
    await page.evaluate(() => new Promise((done) => setTimeout(done, 1500)));
    await page.mouse.up();
    const dragged = await copied(page, ["KeyC"]);
    assert.ok(dragged.split("\n").length > 120, `the drag scrolled past the lines first on the page: ${dragged.split("\n").length} lines`);
    assert.equal(dragged, log.slice(lineStart(pressed.line), lineStart(pressed.line) + dragged.length), "a drag");

    // A cut takes the same text out of the log, which the next click restores.
    await keys("Control", "Home");
    await page.keyboard.down("Shift");
    await press("ArrowDown", 300);
    await page.keyboard.up("Shift");
    assert.equal(await copied(page, ["KeyX"]), log.slice(0, lineStart(300)), "Ctrl+X");
    assert.equal(await logText(page), log.slice(lineStart(300)));
    await clickRow(page, 77);
    await releaseFrames(page);
    assert.equal(asLogFile(await logText(page)), desktopLog(script + "click 77\npaint\n"));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("an edit of a selection reaching past the lines on the page replaces exactly that text", async () => {
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    const script = "activate\npaint\n" + await clickAndPaint(page, unwrappedRows(40));
    const log = desktopLog(script).slice(0, -1);
    const lines = log.split("\n");
    const lineStart = (i) => lines.slice(0, i).reduce((sum, line) => sum + line.length + 1, 0);
    const selectLines = async (from, count) => {
      await page.focus("#Memo1");
      await page.keyboard.down("Control");
      await page.keyboard.press("Home");
      await page.keyboard.up("Control");
      for (let i = 0; i < from; ++i)
        await page.keyboard.press("ArrowDown");
      await page.keyboard.down("Shift");
      for (let i = 0; i < count; ++i)
        await page.keyboard.press("ArrowDown");
      await page.keyboard.up("Shift");
    };
    const edits = [
      ["typed over 200 lines", () => selectLines(10, 200), () => page.keyboard.type("Q"), log.slice(0, lineStart(10)) + "Q" + log.slice(lineStart(210))],
      ["deleted with Backspace", () => selectLines(5, 150), () => page.keyboard.press("Backspace"), log.slice(0, lineStart(5)) + log.slice(lineStart(155))],
      ["deleted with Delete, all of it", async () => {
        await page.focus("#Memo1");
        await page.keyboard.down("Control");
        await page.keyboard.press("KeyA");
        await page.keyboard.up("Control");
      }, () => page.keyboard.press("Delete"), ""],
      ["pasted over, two lines", () => selectLines(100, 130), () => pasteText(page, "one\r\ntwo"), log.slice(0, lineStart(100)) + "one\ntwo" + log.slice(lineStart(230))],
      ["Enter at a line's start", () => selectLines(7, 0), () => page.keyboard.press("Enter"), log.slice(0, lineStart(7)) + "\n" + log.slice(lineStart(7))],
      ["Backspace at a line's start", () => selectLines(7, 0), () => page.keyboard.press("Backspace"), log.slice(0, lineStart(7) - 1) + log.slice(lineStart(7))],
    ];
    // A letter typed into a short line changes no line's rows: the box
    // keeps its height and its scroll position, and keeps its height when
    // scrolled away from the edit.
    const box = () => page.$eval("#Memo1", (memo) => [memo.scrollHeight, memo.scrollTop]);
    const short = lines.findIndex((line, i) => i > 20 && line.length > 3 && line.length < 20);
    await selectLines(short, 0);
    const before = await box();
    await page.keyboard.type("Q");
    assert.equal(await logText(page), log.slice(0, lineStart(short)) + "Q" + log.slice(lineStart(short)));
    assert.deepEqual(await box(), before, "typed");
    await scrollLogTo(page, "top");
    await page.$eval("#Memo1", (memo) => { memo.scrollTop = memo.scrollHeight; });
    await nextFrame(page);
    assert.equal((await box())[0], before[0], "scrolled to the top and to the end");
    await clickRow(page, 77);
    await releaseFrames(page);
    await page.click("#CreateBtn");
    await releaseFrames(page);
    for (const row of unwrappedRows(40))
      await clickRow(page, row);
    await releaseFrames(page);

    for (const [name, select, edit, expected] of edits) {
      await select();
      await edit();
      assert.equal(await logText(page), expected, name);
      await clickRow(page, 77);
      await releaseFrames(page);
      assert.equal(asLogFile(await logText(page)), desktopLog(script + "click 77\npaint\n"), `${name}: the next click restores the log`);
      await page.click("#CreateBtn");
      await releaseFrames(page);
      for (const row of unwrappedRows(40))
        await clickRow(page, row);
      await releaseFrames(page);
      assert.equal(await logText(page), log, `${name}: the log rebuilt`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("focused by the keyboard, the log shows its caret, at the end after a change of the log, as a text area does; a click places the caret", async () => {
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    const script = "activate\npaint\n" + await clickAndPaint(page, unwrappedRows(30));
    const log = desktopLog(script).slice(0, -1);
    const tabIntoLog = async () => {
      await page.focus("#Verbose input");
      await page.keyboard.press("Tab");
      assert.equal(await page.evaluate(() => document.activeElement.id), "Memo1");
    };
    // Scrolled away by the user, then tabbed into; then again after typing.
    for (const typed of ["x", "y"]) {
      await scrollLogTo(page, "top");
      await tabIntoLog();
      assert.ok(await viewAtEnd(page), `before ${typed}`);
      await page.keyboard.type(typed);
    }
    assert.equal(await logText(page), log + "xy");

    // A click on the text puts the caret under the pointer, at the start of
    // the third line from the end, and there the typed text goes.
    await page.focus("#Verbose input");
    const lineHeight = await page.$eval("#Memo1", (memo) => [...memo.children].find((line) => line.isContentEditable).getBoundingClientRect().height);
    await page.mouse.click(640 + 6, 288 + 257 - 2 - 2.5 * lineHeight);
    await page.keyboard.type("z");
    const lines = (log + "xy").split("\n");
    lines[lines.length - 3] = "z" + lines[lines.length - 3];
    assert.equal(await logText(page), lines.join("\n"));
    await page.close();
  });
});
