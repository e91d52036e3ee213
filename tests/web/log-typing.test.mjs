// Typing into the log, whose page holds only the lines near the view: the
// same keys in the log and in a text area holding the same text, of the
// box's size and font, leave the same text with the caret at the same
// place (a "#" typed after them lands at the same place) and in view;
// Ctrl+A with Ctrl+C copies that text exactly; the box shows it as the text
// area lays it out; the next click on the drawing drops the edits.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { chromiumAvailable, openForSuite } from "./lib/browser.mjs";
import { logViewDifferences } from "./lib/log-check.mjs";
import { asLogFile, desktopLog } from "./lib/reference.mjs";
import { chord, clickRow, logText, openWindow, releaseFrames } from "./lib/window.mjs";

const rows = Array.from({ length: 60 }, (_, i) => [17, 350, 91, 263, 5, 408, 140][i % 7]);

async function press(page, key, times) {
  for (let i = 0; i < times; ++i)
    await page.keyboard.press(key);
}

// An input method's composition, as CDP makes one: two steps, then the
// text committed.
async function compose(page, steps, committed) {
  const cdp = await page.createCDPSession();
  for (const text of steps)
    await cdp.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
  await cdp.send("Input.insertText", { text: committed });
  await cdp.detach();
}

async function paste(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await chord(page, "Control", "KeyV");
}

// The caret to column `column` of line `line`, from the text's start.
async function goTo(page, line, column) {
  await chord(page, "Control", "Home");
  await press(page, "ArrowDown", line);
  await press(page, "ArrowRight", column);
}

// Whether the selection's focus in the log is inside its visible rows.
async function caretInView(page) {
  return page.$eval("#Memo1", (memo) => {
    const selection = document.getSelection();
    const range = document.createRange();
    range.setStart(selection.focusNode, selection.focusOffset);
    let rect = range.getBoundingClientRect();
    if (rect.height === 0)
      rect = (selection.focusNode.nodeType === Node.TEXT_NODE ? selection.focusNode.parentNode : selection.focusNode).getBoundingClientRect();
    const top = memo.getBoundingClientRect().top + memo.clientTop;
    return rect.top >= top - 0.5 && rect.bottom <= top + memo.clientHeight + 0.5;
  });
}

describe("typing into the log", { skip: !chromiumAvailable() && "no Chromium" }, () => {
  let site, browser;
  openForSuite((opened) => ({ site, browser } = opened));

  // What each case does in the focused box. The log has about 1,100
  // lines, of which the page holds about 100.
  const cases = [
    ["letters in a line's middle, far from the end", async (page) => {
      await goTo(page, 300, 3);
      await page.keyboard.type("xyz");
    }],
    ["Enter in a line's middle, then a letter", async (page) => {
      await goTo(page, 300, 5);
      await page.keyboard.press("Enter");
      await page.keyboard.type("n");
    }],
    ["Enter three times at the view's last row", async (page) => {
      await chord(page, "Control", "End");
      await press(page, "ArrowUp", 2);
      await press(page, "Enter", 3);
    }],
    ["Backspace twice across a line's start", async (page) => {
      await goTo(page, 300, 0);
      await press(page, "Backspace", 2);
    }],
    ["Delete at a line's end, twice", async (page) => {
      await goTo(page, 300, 0);
      await page.keyboard.press("End");
      await press(page, "Delete", 2);
    }],
    ["Backspace at the text's start, Delete at its end", async (page) => {
      await chord(page, "Control", "Home");
      await page.keyboard.press("Backspace");
      await chord(page, "Control", "End");
      await page.keyboard.press("Delete");
    }],
    ["Ctrl+Backspace and Ctrl+Delete in a line", async (page) => {
      await goTo(page, 301, 0);
      await page.keyboard.press("End");
      await chord(page, "Control", "Backspace");
      await page.keyboard.press("Home");
      await chord(page, "Control", "Delete");
    }],
    ["a paste of lines ending in CR LF, CR and LF", async (page) => {
      await goTo(page, 300, 4);
      await paste(page, "one\r\ntwo\rthree\nfour");
    }],
    ["a paste of a line that wraps, three times the box's width", async (page) => {
      await goTo(page, 200, 2);
      await paste(page, "wrapped ".repeat(40));
    }],
    ["a selection of 250 lines, past the lines on the page, typed over", async (page) => {
      await goTo(page, 100, 2);
      await page.keyboard.down("Shift");
      await press(page, "ArrowDown", 250);
      await page.keyboard.up("Shift");
      await page.keyboard.type("Q");
    }],
    ["letters typed at two places, the second above the first", async (page) => {
      await goTo(page, 600, 1);
      await page.keyboard.type("first");
      await press(page, "ArrowUp", 400);
      await page.keyboard.type("second");
      await page.keyboard.press("Enter");
    }],
    ["a composition at a caret", async (page) => {
      await goTo(page, 300, 3);
      await compose(page, ["k", "\u304b"], "\u6f22");
    }],
    ["a composition over a selection of three lines", async (page) => {
      await goTo(page, 300, 3);
      await page.keyboard.down("Shift");
      await press(page, "ArrowDown", 3);
      await page.keyboard.up("Shift");
      await compose(page, ["\u304b", "\u304b\u3093"], "\u6f22\u5b57");
    }],
    ["Ctrl+A, then Delete, then Enter", async (page) => {
      await chord(page, "Control", "KeyA");
      await page.keyboard.press("Delete");
      await page.keyboard.press("Enter");
    }],
  ];

  test("the keys leave the text and the caret where a text area leaves them; Ctrl+A and Ctrl+C copy it; the next click drops the edits", async () => {
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    for (const row of rows)
      await clickRow(page, row);
    await releaseFrames(page);
    let script = "activate\npaint\n" + rows.map((row) => `click ${row}\n`).join("") + "paint\n";
    await page.evaluate(() => {
      const area = document.createElement("textarea");
      area.id = "area";
      area.spellcheck = false;
      area.style.cssText = "left: 640px; top: 288px; width: 337px; height: 257px; border: 1px solid #7a7a7a;"
        + " padding: 1px 4px; resize: none; overflow-x: hidden; overflow-y: scroll; white-space: pre-wrap";
      document.querySelector("#Form1").append(area);
    });
    for (const [name, keys] of cases) {
      const log = await logText(page);
      await page.$eval("#area", (area, text) => { area.value = text; }, log);
      const results = [];
      for (const box of ["#area", "#Memo1"]) {
        await page.focus(box);
        await keys(page);
        const inView = box === "#area" || await caretInView(page);
        await page.keyboard.type("#");
        const text = box === "#area" ? await page.$eval("#area", (area) => area.value) : await logText(page);
        await page.evaluate(() => navigator.clipboard.writeText("-"));
        await chord(page, "Control", "KeyA");
        await chord(page, "Control", "KeyC");
        results.push({ text, inView, copied: await page.evaluate(() => navigator.clipboard.readText()) });
      }
      const [area, view] = results;
      assert.notEqual(area.text, log, `${name}: the keys change the text`);
      assert.equal(view.text, area.text, `${name}: the text with a "#" at the caret`);
      assert.equal(view.copied, area.text, `${name}: Ctrl+A, Ctrl+C`);
      assert.ok(view.inView, `${name}: the caret in view`);
      assert.deepEqual(await logViewDifferences(page, view.text), [], `${name}: what the box shows`);
      // Scrolled away, the edited lines are spacers of the rows they take.
      for (const where of ["top", "end"]) {
        await page.$eval("#Memo1", (memo, w) => { memo.scrollTop = w === "top" ? 0 : memo.scrollHeight; }, where);
        await releaseFrames(page);
        assert.deepEqual(await logViewDifferences(page, view.text), [], `${name}: what the box shows, scrolled to the ${where}`);
      }
      assert.ok(await page.$eval("#Memo1", (memo) => memo.getElementsByTagName("*").length) < 400, `${name}: the page holds the lines near the view only`);
      await clickRow(page, 222);
      await releaseFrames(page);
      script += "click 222\npaint\n";
      assert.equal(asLogFile(await logText(page)), desktopLog(script), `${name}: the next click`);
      assert.deepEqual(await logViewDifferences(page, await logText(page)), [], `${name}: the box after the next click`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The drag's source is deleted by the box and the drop inserted by it, in
  // two edits: the second goes where the first left the drop's place.
  test("a selection dragged with the mouse to a line below moves there, selected, as in a text area", async () => {
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    for (const row of rows)
      await clickRow(page, row);
    await releaseFrames(page);
    await page.evaluate(() => {
      const area = document.createElement("textarea");
      area.id = "area";
      area.spellcheck = false;
      area.style.cssText = "left: 640px; top: 288px; width: 337px; height: 257px; border: 1px solid #7a7a7a;"
        + " padding: 1px 4px; resize: none; overflow-x: hidden; overflow-y: scroll; white-space: pre-wrap";
      area.value = window.tovanel.log.text();
      document.querySelector("#Form1").append(area);
    });
    const original = (await logText(page)).split("\n");
    const texts = [];
    for (const box of ["#area", "#Memo1"]) {
      await page.$eval("#area", (area, onTop) => { area.style.zIndex = onTop ? "5" : "-5"; }, box === "#area");
      await page.focus(box);
      await goTo(page, 2, 5);
      await page.keyboard.down("Shift");
      await press(page, "ArrowRight", 8);
      await page.keyboard.up("Shift");
      const x = 640 + 1 + 4 + 60;
      const y = 288 + 1 + 1 + 2 * 15 + 7;
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + 10, y + 40, { steps: 10 });
      await page.mouse.move(x + 20, y + 4 * 15, { steps: 10 });
      await page.mouse.up();
      await page.keyboard.type("#");
      texts.push(box === "#area" ? await page.$eval("#area", (area) => area.value) : await logText(page));
    }
    // In the text area, the dragged text left line 2 and the "#" typed over
    // it lies lower down.
    const moved = texts[0].split("\n");
    assert.equal(moved[2], original[2].slice(0, 5) + original[2].slice(13), "the text area's line 2");
    assert.ok(moved.findIndex((line) => line.includes("#")) > 2, "the text area's drop");
    assert.equal(texts[1], texts[0]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // Undo and redo as a text area has them, after the edits of the cases
  // above that a text area undoes in one step each.
  test("Ctrl+Z undoes the edits one by one and Ctrl+Y makes them again, the text and the caret as in a text area", async () => {
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    for (const row of rows)
      await clickRow(page, row);
    await releaseFrames(page);
    await page.evaluate(() => {
      const area = document.createElement("textarea");
      area.id = "area";
      area.style.cssText = "left: 640px; top: 288px; width: 337px; height: 257px; padding: 1px 4px; white-space: pre-wrap";
      document.querySelector("#Form1").append(area);
    });
    const log = await logText(page);
    await page.$eval("#area", (area, text) => { area.value = text; }, log);
    const steps = [
      ["a word typed", (p) => p.keyboard.type("word")],
      ["a paste", (p) => paste(p, "pasted\r\nlines")],
      ["Enter", (p) => p.keyboard.press("Enter")],
      ["Ctrl+Z", (p) => chord(p, "Control", "KeyZ")],
      ["Ctrl+Z again", (p) => chord(p, "Control", "KeyZ")],
      ["Ctrl+Y", (p) => chord(p, "Control", "KeyY")],
      ["Ctrl+Z twice more", async (p) => {
        await chord(p, "Control", "KeyZ");
        await chord(p, "Control", "KeyZ");
      }],
      ["Ctrl+Shift+Z", (p) => chord(p, "Control", "Shift", "KeyZ")],
    ];
    const texts = [];
    for (const box of ["#area", "#Memo1"]) {
      await page.focus(box);
      await goTo(page, 500, 2);
      const after = [];
      for (const [, step] of steps) {
        await step(page);
        after.push(box === "#area" ? await page.$eval("#area", (area) => area.value) : await logText(page));
      }
      // The caret: a letter typed after the steps.
      await page.keyboard.type("#");
      after.push(box === "#area" ? await page.$eval("#area", (area) => area.value) : await logText(page));
      texts.push(after);
    }
    steps.forEach(([name], i) => assert.equal(texts[1][i], texts[0][i], name));
    assert.equal(texts[1][steps.length], texts[0][steps.length], "a letter after the steps");
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
