// Keys after typing into the log, the inputs that ended the desktop program
// (a letter typed into the log, then Ctrl+C): after each the page lives on,
// with no uncaught exception or console error, answers a click, keeps the
// typed text until the log changes, and after the next click on the drawing
// shows the desktop's log.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { chromiumAvailable, openForSuite } from "./lib/browser.mjs";
import { logViewDifferences } from "./lib/log-check.mjs";
import { asLogFile, desktopLog } from "./lib/reference.mjs";
import { chord, clickRow, logText, openWindow, pasteText, releaseFrames } from "./lib/window.mjs";

const rows = [17, 350, 91, 263, 5, 408, 140];

// Whether the page still runs its script and its core within a second.
async function answers(page) {
  const reply = page.evaluate(() => window.tovanel.session.focalLength());
  const timeout = new Promise((done) => setTimeout(() => done("no answer"), 1000));
  return Promise.race([reply, timeout]);
}

describe("keys after typing into the log", { skip: !chromiumAvailable() && "no Chromium" }, () => {
  let site, browser;
  openForSuite((opened) => ({ site, browser } = opened));

  // What each case does after the click into the log and the "a", and
  // whether the text then still holds the typed "a".
  const cases = [
    ["Ctrl+C", (page) => chord(page, "Control", "KeyC"), true],
    ["Ctrl+A", (page) => chord(page, "Control", "KeyA"), true],
    ["Ctrl+Z", (page) => chord(page, "Control", "KeyZ"), null],
    ["Ctrl+V", (page) => chord(page, "Control", "KeyV"), true],
    ["Shift+End", (page) => chord(page, "Shift", "End"), true],
    ["a capital letter", (page) => chord(page, "Shift", "KeyQ"), true],
    ["Ctrl+A, then Ctrl+C", async (page) => {
      await chord(page, "Control", "KeyA");
      await chord(page, "Control", "KeyC");
    }, true],
    ["Ctrl+A, then a letter", async (page) => {
      await chord(page, "Control", "KeyA");
      await page.keyboard.type("b");
    }, false],
  ];
  for (const [name, act, keepsA] of cases) {
    test(`a typed "a", then ${name}`, async () => {
      const page = await openWindow(browser, site.url, { holdFrames: true });
      await releaseFrames(page);
      for (const row of rows.concat(rows, rows))
        await clickRow(page, row);
      await releaseFrames(page);
      const script = "activate\npaint\n" + rows.concat(rows, rows).map((row) => `click ${row}\n`).join("") + "paint\n";
      const log = desktopLog(script).slice(0, -1);
      await page.evaluate(() => navigator.clipboard.writeText("pasted\ntext"));
      await page.mouse.click(700, 400);
      await page.keyboard.type("a");
      const typed = await logText(page);
      assert.equal(typed.length, log.length + 1, "the a is typed");
      await act(page);
      assert.equal(await answers(page), 100, name);
      assert.deepEqual(page.errors, [], name);
      const text = await logText(page);
      if (keepsA === true)
        assert.ok(text.length > log.length, `${name}: the typed text stays`);
      else if (keepsA === false)
        assert.equal(text, "b", name);
      await clickRow(page, 222);
      await releaseFrames(page);
      assert.equal(asLogFile(await logText(page)), desktopLog(script + "click 222\npaint\n"), `${name}: the next click`);
      assert.deepEqual(page.errors, [], name);
      await page.close();
    });
  }

  // Found by the monkey: the text went into the lines on the page behind
  // the view's back, and stayed there past the next click.
  test("input while a button has the focus and the selection is in the log: a character no key makes goes into the log, until the next click", async () => {
    // What the input is, and whether it goes into the log: a key press goes
    // to the button.
    const inputs = [
      ["a letter", (page) => page.keyboard.type("q"), false],
      ["a character no key makes", (page) => page.keyboard.type("\u6f22"), true],
      ["a paste", (page) => pasteText(page, "pasted"), false],
    ];
    for (const [name, input, typed] of inputs) {
      const page = await openWindow(browser, site.url, { holdFrames: true });
      await releaseFrames(page);
      for (const row of rows)
        await clickRow(page, row);
      await releaseFrames(page);
      const script = "activate\npaint\n" + rows.map((row) => `click ${row}\n`).join("") + "paint\n";
      const log = desktopLog(script).slice(0, -1);
      await page.mouse.click(700, 400);
      await page.$eval("#CreateBtn", (button) => button.focus());
      await input(page);
      assert.equal(await logText(page) !== log, typed, `${name}: the log holds it`);
      assert.deepEqual(page.errors, [], name);
      await clickRow(page, 222);
      await releaseFrames(page);
      const next = await logText(page);
      assert.equal(asLogFile(next), desktopLog(script + "click 222\npaint\n"), `${name}: the next click`);
      assert.deepEqual(await logViewDifferences(page, next), [], `${name}: what the box shows`);
      await page.close();
    }
  });

  test("text pasted into the log, then Ctrl+A and Ctrl+C: the whole text with the paste is copied", async () => {
    const page = await openWindow(browser, site.url, { holdFrames: true });
    await releaseFrames(page);
    for (const row of rows.concat(rows))
      await clickRow(page, row);
    await releaseFrames(page);
    const script = "activate\npaint\n" + rows.concat(rows).map((row) => `click ${row}\n`).join("") + "paint\n";
    await page.focus("#Memo1");
    await pasteText(page, "one\ntwo");
    const log = desktopLog(script).slice(0, -1);
    assert.equal(await logText(page), log + "one\ntwo");
    await chord(page, "Control", "KeyA");
    await page.evaluate(() => navigator.clipboard.writeText("-"));
    await chord(page, "Control", "KeyC");
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), log + "one\ntwo");
    assert.equal(await answers(page), 100);
    await clickRow(page, 222);
    await releaseFrames(page);
    assert.equal(asLogFile(await logText(page)), desktopLog(script + "click 222\npaint\n"));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
