// The window as laid out on the page: places and sizes, texts, fonts and
// colours, the drawing pixel for pixel at device pixel ratios 1 and 2, the
// tab order, the accessible names, the links, and nothing loaded from
// anywhere but the site. The places, texts, fonts, colours and the tab order
// are the window's form (ui/form/window.json), which the desktop window is
// built from too.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { describe, test } from "node:test";
import { chromiumAvailable, newWindowPage, openForSuite, siteDir } from "./lib/browser.mjs";
import { decodePng } from "./lib/png.mjs";
import { asLogFile, desktopRaster, pixelDifferences, session } from "./lib/reference.mjs";
import { canvasPixels, clickRow, drawingName, enterFocalText, logText, openWindow, afterNextPaint } from "./lib/window.mjs";

const form = JSON.parse(readFileSync(new URL("../../ui/form/window.json", import.meta.url), "utf8"));
const [designWidth, designHeight] = form.window.size;
const named = (name) => form.controls.find((control) => control.name === name);
const selector = (control) => (control.kind === "spinEdit" ? ".spin-edit" : `#${control.name}`);
const text = (control) => (control.lines ? control.lines.join("\n") : control.text ?? "");

// A control's box in a client area of the given size: a docked one spans
// the width at the bottom edge.
function place(control, width = designWidth, height = designHeight) {
  return control.rect ?? [0, height - control.height, width, control.height];
}

// The content's size: the right edge of the controls, their bottom with the
// docked ones below it.
const placed = form.controls.filter((control) => control.rect).map((control) => control.rect);
const contentSize = [
  Math.max(...placed.map(([left, , width]) => left + width)),
  Math.max(...placed.map(([, top, , height]) => top + height))
    + form.controls.filter((control) => control.dock).reduce((sum, control) => sum + control.height, 0),
];

const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`;

// What the focus is on, as the tab order test names it: a control's id, or
// "group:value" for a radio item.
function tabStops() {
  return form.controls.filter((control) => form.kinds[control.kind].tabStop)
    .map((control) => (control.items ? `${control.name}:${control.value}` : control.name));
}

async function box(page, selector) {
  return page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
}

describe("the window on the page", { skip: !chromiumAvailable() && "no Chromium" }, () => {
  let site, browser;
  openForSuite((opened) => ({ site, browser } = opened), { clipboard: false });

  test("every control at its place and size in the client area of the design size", async () => {
    const page = await openWindow(browser, site.url);
    for (const control of form.controls)
      assert.deepEqual(await box(page, selector(control)), place(control), control.name);
    assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight, scrollX, scrollY,
      document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight]),
      [designWidth, designHeight, 0, 0, designWidth, designHeight]);
    await page.close();
  });

  test("a larger window moves the footer link to the bottom and stretches it; a smaller one scrolls", async () => {
    const page = await openWindow(browser, site.url);
    await page.setViewport({ width: 1200, height: 700 });
    for (const control of form.controls)
      assert.deepEqual(await box(page, selector(control)), place(control, 1200, 700), control.name);
    await page.setViewport({ width: 900, height: 500 });
    const scrolled = await page.evaluate(() => [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight]);
    assert.deepEqual(scrolled, contentSize);
    await page.close();
  });

  test("the texts, the initial states and the window's title", async () => {
    const page = await openWindow(browser, site.url);
    // What the page shows of each control, by its kind; Memo1 holds the log.
    const shown = await page.evaluate((controls) => controls.map((control) => {
      const element = document.getElementById(control.name);
      switch (control.kind) {
        case "spinEdit": return element.value;
        case "memo": return element.value.split("\n");
        case "radioGroup": return [document.getElementById(control.itemName + "Caption").textContent,
          [...element.querySelectorAll("label")].map((label) => label.textContent),
          Number(element.querySelector(`input[name="${control.itemName}"]:checked`).value)];
        case "checkBox": return [element.textContent, element.querySelector("input").checked];
        case "paintBox": return [element.width, element.height];
        case "logView": return null;
        default: return element.textContent;
      }
    }), form.controls);
    const expected = form.controls.map((control) => {
      switch (control.kind) {
        case "spinEdit": return String(control.value);
        case "memo": return control.lines;
        case "radioGroup": return [control.text, control.items, control.value];
        case "checkBox": return [control.text, Boolean(control.value)];
        case "paintBox": return control.rect.slice(2);
        case "logView": return null;
        default: return control.text;
      }
    });
    for (const [i, control] of form.controls.entries())
      assert.deepEqual(shown[i], expected[i], control.name);
    assert.equal(await page.$eval("title", (title) => title.textContent), form.window.caption);
    await page.close();
  });

  test("fonts and colours: the window's font (or its substitute), the links underlined, the fixed colours", async () => {
    const page = await openWindow(browser, site.url);
    const style = (selector) => page.$eval(selector, (element) => {
      const s = getComputedStyle(element);
      return [s.fontFamily.split(",")[0].trim(), s.fontSize, s.fontWeight, s.textDecorationLine, s.color, s.backgroundColor];
    });
    const { family, substitutes, pixelSize } = form.window.font;
    const plain = [family, `${pixelSize}px`, "400", "none", "rgb(0, 0, 0)"];
    // The page's own faces for the controls that take the desktop's colours.
    const table = [
      ["body", [...plain, rgb(form.window.face)]],
      ["#CreateBtn", [...plain, "rgb(225, 225, 225)"]],
      ["#SpinEdit1", [...plain, "rgba(0, 0, 0, 0)"]],
      ["#Memo1", [...plain, "rgb(255, 255, 255)"]],
      ["#ShowLinesGrp", [...plain, "rgba(0, 0, 0, 0)"]],
      ["#Verbose", [...plain, "rgba(0, 0, 0, 0)"]],
    ];
    for (const control of form.controls.filter((c) => c.paper))
      table.push([`#${control.name}`, [family, `${pixelSize}px`, control.bold ? "700" : "400",
        control.kind === "link" ? "underline" : "none", rgb(control.ink), rgb(control.paper)]]);
    for (const [selector, expected] of table)
      assert.deepEqual(await style(selector), expected, selector);
    const faces = [family, ...substitutes];

    // The font the text is really drawn with.
    const cdp = await page.createCDPSession();
    await cdp.send("DOM.enable");
    await cdp.send("CSS.enable");
    const { root } = await cdp.send("DOM.getDocument", { depth: -1 });
    for (const selector of ["#CreateBtn", "#Label1", "#Label2", "#ShowLinesCaption", "#Verbose", "#StaticText1", "#StaticText2"]) {
      const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
      const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
      assert.ok(fonts.length > 0 && fonts.every((font) => faces.includes(font.familyName)),
        `${selector} is drawn with ${fonts.map((font) => font.familyName).join(", ")}`);
    }
    await page.close();
  });

  test("the site is index.html, one script and one WebAssembly module, the two pages, and loads nothing from elsewhere", async () => {
    assert.deepEqual(readdirSync(siteDir).sort(), ["description.html", "home.html", "index.html", "tovanel.js", "tovanel.wasm"]);
    const page = await newWindowPage(browser);
    const requested = [];
    page.on("request", (request) => requested.push(request.url()));
    await page.goto(site.url);
    await page.waitForFunction(() => !document.querySelector("#Form1").inert, { polling: 50 });
    await afterNextPaint(page);
    assert.deepEqual(requested.sort(), [site.url, site.url + "tovanel.js", site.url + "tovanel.wasm"]);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("the drawing on the screen is the desktop raster, at device pixel ratio 1 and as sharp 2 x 2 blocks at 2", async () => {
    const script = "activate\nclick 60\nclick 250\npaint\n";
    const raster = desktopRaster(script);
    const [left, top, width, height] = named("PaintBox1").rect;
    for (const deviceScaleFactor of [1, 2]) {
      const page = await openWindow(browser, site.url, { deviceScaleFactor });
      await clickRow(page, 60);
      await afterNextPaint(page);
      await clickRow(page, 250);
      await afterNextPaint(page);
      const canvas = pixelDifferences(await canvasPixels(page), raster.rgba, raster.width);
      assert.equal(canvas.count, 0, `canvas at ${deviceScaleFactor}: ${canvas.first.join("; ")}`);
      const shot = decodePng(Buffer.from(await page.screenshot({
        clip: { x: left, y: top, width, height }, type: "png", captureBeyondViewport: false,
      })));
      assert.deepEqual([shot.width, shot.height], [width * deviceScaleFactor, height * deviceScaleFactor]);
      // Every screen pixel has the colour of the raster pixel it belongs to.
      const scaled = Buffer.alloc(shot.rgba.length);
      for (let y = 0; y < shot.height; ++y)
        for (let x = 0; x < shot.width; ++x) {
          const from = (Math.floor(y / deviceScaleFactor) * raster.width + Math.floor(x / deviceScaleFactor)) * 4;
          raster.rgba.copy(scaled, (y * shot.width + x) * 4, from, from + 4);
        }
      const screen = pixelDifferences(shot.rgba, scaled, shot.width);
      assert.equal(screen.count, 0, `screen at ${deviceScaleFactor}: ${screen.first.join("; ")}`);
      await page.close();
    }
  });

  test("Tab goes through the button, the focal length, the description, the selected line option, both check boxes and the log, never to a link", async () => {
    const page = await openWindow(browser, site.url);
    const focused = () => page.evaluate(() => {
      const element = document.activeElement;
      if (!element || element === document.body)
        return null;
      return element.id || element.closest("[id]").id + (element.name ? `:${element.value}` : "");
    });
    const [first, ...rest] = tabStops();
    assert.equal(await focused(), first);
    const forward = [];
    for (let i = 0; i < rest.length; ++i) {
      await page.keyboard.press("Tab");
      forward.push(await focused());
    }
    assert.deepEqual(forward, rest);
    // Past the log the focus leaves the page, and comes back to the button.
    await page.keyboard.press("Tab");
    assert.equal(await focused(), null);
    await page.keyboard.press("Tab");
    assert.equal(await focused(), first);
    // Backwards from the button, past the page's edge if the browser stops
    // there, to the log.
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    if (await focused() === null)
      await page.keyboard.press("Tab");
    const backward = [await focused()];
    for (let i = 0; i < rest.length; ++i) {
      await page.keyboard.press("Tab");
      backward.push(await focused());
    }
    await page.keyboard.up("Shift");
    assert.deepEqual(backward, tabStops().reverse());

    // Within the line options the arrow keys move the selection, and the
    // selected item is the group's tab stop.
    await page.click('input[name="ShowLines"][value="0"]');
    await page.click("#CreateBtn");
    for (let i = 0; i < 3; ++i)
      await page.keyboard.press("Tab");
    assert.equal(await focused(), "ShowLinesGrp:0");
    await page.close();
  });

  test("accessible names: the controls by their texts, the log, the drawing with what it shows", async () => {
    const page = await openWindow(browser, site.url);
    const tree = async () => {
      const snapshot = await page.accessibility.snapshot({ interestingOnly: false });
      const nodes = [];
      const walk = (node) => {
        nodes.push([node.role, node.name, node]);
        for (const child of node.children ?? [])
          walk(child);
      };
      walk(snapshot);
      return nodes;
    };
    const nodes = await tree();
    // Each control by its text, the name the form gives it, or the label
    // that names it; the drawing's name says what it shows.
    const labelOf = (control) => form.controls.find((c) => c.buddy === control.name)?.text;
    const names = form.controls.flatMap((control) => {
      switch (control.kind) {
        case "button": return [["button", control.text]];
        case "spinEdit": return [["spinbutton", labelOf(control)]];
        case "memo": case "logView": return [["textbox", control.accessibleName]];
        case "link": return [["link", control.text]];
        case "radioGroup": return [["radiogroup", control.text], ...control.items.map((item) => ["radio", item])];
        case "checkBox": return [["checkbox", control.text]];
        case "paintBox":
          return [["image", `${control.accessibleName}, focal length ${named("SpinEdit1").value}, no rays`]];
        default: return [];
      }
    });
    for (const expected of names)
      assert.ok(nodes.some(([role, name]) => role === expected[0] && name === expected[1]), `${expected} in ${JSON.stringify(nodes.map(([role, name]) => [role, name]))}`);
    // Both text boxes hold lines and take typing.
    for (const { accessibleName: name } of form.controls.filter((c) => c.kind === "memo" || c.kind === "logView")) {
      const [, , box] = nodes.find(([role, n]) => role === "textbox" && n === name);
      assert.deepEqual([box.multiline, box.readonly], [true, false], name);
    }

    // The drawing's name follows the paints: a ray, then a new focal length
    // with the next paint.
    await clickRow(page, 100);
    await afterNextPaint(page);
    assert.equal(await drawingName(page), "Mirror drawing, focal length 100, 1 ray");
    await clickRow(page, 120);
    await afterNextPaint(page);
    assert.equal(await drawingName(page), "Mirror drawing, focal length 100, 2 rays");
    await enterFocalText(page, "50");
    await afterNextPaint(page);
    assert.equal(await drawingName(page), "Mirror drawing, focal length 100, 2 rays");
    await page.click("#CreateBtn");
    await afterNextPaint(page);
    assert.equal(await drawingName(page), "Mirror drawing, focal length 50, no rays");
    await page.close();
  });

  test("the links open the site's own pages in a new tab without access to this one", async () => {
    const page = await openWindow(browser, site.url);
    const links = await page.$$eval("a", (anchors) => anchors.map((a) => [a.id, a.target, a.rel, a.tabIndex, a.href]));
    const pages = { StaticText1: "home.html", StaticText2: "description.html" };
    assert.deepEqual(links.map(([id]) => id).sort(), Object.keys(pages));
    for (const [id, target, rel, tabIndex, href] of links) {
      assert.deepEqual([target, rel, tabIndex], ["_blank", "noopener", -1], id);
      assert.equal(href, new URL(pages[id], site.url).href, id);
    }
    const cdp = await browser.target().createCDPSession();
    for (const [id, , , , href] of links) {
      const opened = new Promise((done) => browser.once("targetcreated", done));
      await page.click(`#${id}`);
      const target = await opened;
      assert.equal(target.url(), href);
      const { targetInfos } = await cdp.send("Target.getTargets");
      const info = targetInfos.find((t) => t.type === "page" && t.url === href);
      assert.equal(info?.canAccessOpener, false, `${id} leaves the new page its opener`);
      await (await target.page())?.close();
    }
    assert.equal(page.url(), site.url);
    assert.equal(asLogFile(await logText(page)), session("startup").log);
    await page.close();
  });
});
