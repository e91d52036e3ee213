// The calculation log as the page shows it, in chunks that the browser lays
// out only in view: what clicks append and what a rebuilt log replaces, each
// against the desktop window's log for the same events; the view at the end
// after every change; the text drawn as the text area it replaces draws it;
// copies of selections across chunks; the caret and the view when the log
// is focused.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { chromiumAvailable, openSiteWithClipboard } from "./lib/browser.mjs";
import { decodePng } from "./lib/png.mjs";
import { asLogFile, desktopLog, pixelDifferences } from "./lib/reference.mjs";
import { clickRow, logText, openWindow, releaseFrames } from "./lib/window.mjs";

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
  before(async () => {
    ({ site, browser } = await openSiteWithClipboard());
  });
  after(async () => {
    await browser?.close();
    site?.server.close();
  });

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
    assert.ok(await page.$eval("#Memo1", (memo) => memo.children.length) >= 4, "the log fills several chunks");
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
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    // A paint for each click; the axis ray first and last: wrapped lines in
    // the first chunk and at the end.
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
          element.scrollTop = w === "top" ? 0 : element.scrollHeight;
        }
      }, shown, hidden, where);
      await nextFrame(page);
      await nextFrame(page);
      return decodePng(Buffer.from(await page.screenshot({ clip: { x: 640, y: 288, width: 337, height: 257 }, type: "png" })));
    };
    const heights = () => page.evaluate(() => ["#Memo1", "#area"].map((selector) => document.querySelector(selector).scrollHeight));
    const [viewHeight, areaHeight] = await heights();
    assert.equal(viewHeight, areaHeight, "the whole log's height, with the chunks away from the end not laid out");
    for (const where of ["end", "top"]) {
      const area = await shot("#area", "#Memo1", where);
      const view = await shot("#Memo1", "#area", where);
      const differences = pixelDifferences(view.rgba, area.rgba, area.width);
      assert.equal(differences.count, 0, `${where}: ${differences.first.join("; ")}`);
    }
    await page.close();
  });

  test("a selection, within a chunk or across chunks, copies exactly the log's text between its ends", async () => {
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    const script = "activate\npaint\n" + await clickAndPaint(page, unwrappedRows(30));
    const log = desktopLog(script).slice(0, -1);
    assert.equal(await logText(page), log);
    const chunks = await page.$eval("#Memo1", (memo) => [...memo.children].map((chunk) => chunk.textContent.length));
    assert.ok(chunks.length >= 3, "the log fills three chunks");
    // Where chunk i starts in the log; a chunk is a block of whole lines.
    const starts = chunks.map((_, i) => chunks.slice(0, i).reduce((sum, length) => sum + length + 1, 0));

    // A point is [chunk, offset in its text]; "text" places it in the chunk's
    // text, "block" at the chunk's block edge, as a mouse or the keyboard
    // may leave it.
    const cases = [
      ["within the first chunk", [0, 10, "text"], [0, 300, "text"]],
      ["across the first chunk's end, mid-line", [0, chunks[0] - 7, "text"], [1, 12, "text"]],
      ["the line break between two chunks", [0, chunks[0], "text"], [1, 0, "text"]],
      ["from one chunk over a whole one into a third", [0, 40, "text"], [2, 25, "text"]],
      ["whole chunks by their block edges", [1, 0, "block"], [2, chunks[2], "block"]],
      ["from a block's start to the log's end", [0, 0, "block"], [chunks.length - 1, chunks[chunks.length - 1], "text"]],
    ];
    await page.focus("#Memo1");
    for (const [name, from, to] of cases) {
      await page.$eval("#Memo1", (memo, a, b) => {
        const point = ([chunk, offset, kind]) => {
          const block = memo.children[chunk];
          if (kind === "text")
            return [block.firstChild, offset];
          return offset === 0 ? [block, 0] : [block, block.childNodes.length];
        };
        document.getSelection().setBaseAndExtent(...point(a), ...point(b));
      }, from, to);
      assert.equal(await copied(page, ["KeyC"]), log.slice(starts[from[0]] + from[1], starts[to[0]] + to[1]), name);
    }

    // Selected with the keyboard: everything, and 250 lines down from the
    // start (no line wraps).
    assert.equal(await copied(page, ["KeyA", "KeyC"]), log, "Ctrl+A");
    await page.keyboard.down("Control");
    await page.keyboard.press("Home");
    await page.keyboard.up("Control");
    await page.keyboard.down("Shift");
    for (let i = 0; i < 250; ++i)
      await page.keyboard.press("ArrowDown");
    await page.keyboard.up("Shift");
    const lines = log.split("\n");
    assert.equal(await copied(page, ["KeyC"]), lines.slice(0, 250).join("\n") + "\n", "Shift+Down from the start");

    // A cut takes the same text out of the log, which the next click restores.
    await page.$eval("#Memo1", (memo) => document.getSelection().setBaseAndExtent(memo.children[0].firstChild, 5, memo.children[1].firstChild, 3));
    assert.equal(await copied(page, ["KeyX"]), log.slice(5, starts[1] + 3), "Ctrl+X");
    assert.equal(await logText(page), log.slice(0, 5) + log.slice(starts[1] + 3));
    await clickRow(page, 77);
    await releaseFrames(page);
    assert.equal(asLogFile(await logText(page)), desktopLog(script + "click 77\npaint\n"));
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
    const lineHeight = await page.$eval("#Memo1", (memo) => {
      const chunk = memo.lastElementChild;
      return chunk.getBoundingClientRect().height / chunk.textContent.split("\n").length;
    });
    await page.mouse.click(640 + 6, 288 + 257 - 2 - 2.5 * lineHeight);
    await page.keyboard.type("z");
    const lines = (log + "xy").split("\n");
    lines[lines.length - 3] = "z" + lines[lines.length - 3];
    assert.equal(await logText(page), lines.join("\n"));
    await page.close();
  });
});
