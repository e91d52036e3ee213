// The window as laid out on the page: places and sizes, texts, fonts and
// colours, the drawing pixel for pixel at device pixel ratios 1 and 2, the
// tab order, the accessible names, the links, and nothing loaded from
// anywhere but the site.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { chromiumAvailable, launchBrowser, newWindowPage, serveSite, siteDir } from "./lib/browser.mjs";
import { decodePng } from "./lib/png.mjs";
import { asLogFile, desktopRaster, pixelDifferences, session } from "./lib/reference.mjs";
import { canvasPixels, clickRow, drawingName, enterFocalText, logText, openWindow, afterNextPaint } from "./lib/window.mjs";

const places = [
  // selector, left, top, width, height
  ["#CreateBtn", 24, 64, 145, 25],
  [".spin-edit", 112, 24, 57, 26],
  ["#Label2", 24, 32, 71, 16],
  ["#Memo2", 632, 24, 337, 241],
  ["#StaticText2", 656, 216, 165, 20],
  ["#ShowLinesGrp", 352, 16, 265, 57],
  ["#TangentBox", 352, 80, 257, 17],
  ["#Verbose", 352, 104, 201, 17],
  ["#Label1", 24, 112, 250, 16],
  ["#PaintBox1", 16, 136, 601, 409],
  ["#Memo1", 640, 288, 337, 257],
  ["#StaticText1", 0, 558, 992, 20],
];

async function box(page, selector) {
  return page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
}

describe("the window on the page", { skip: !chromiumAvailable() && "no Chromium" }, () => {
  let site, browser;
  before(async () => {
    site = await serveSite();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    site?.server.close();
  });

  test("every control at its place and size in the 992 x 578 client area", async () => {
    const page = await openWindow(browser, site.url);
    for (const [selector, ...expected] of places)
      assert.deepEqual(await box(page, selector), expected, selector);
    assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight, scrollX, scrollY,
      document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight]), [992, 578, 0, 0, 992, 578]);
    await page.close();
  });

  test("a larger window moves the footer link to the bottom and stretches it; a smaller one scrolls", async () => {
    const page = await openWindow(browser, site.url);
    await page.setViewport({ width: 1200, height: 700 });
    assert.deepEqual(await box(page, "#StaticText1"), [0, 680, 1200, 20]);
    for (const [selector, ...expected] of places.filter(([selector]) => selector !== "#StaticText1"))
      assert.deepEqual(await box(page, selector), expected, selector);
    await page.setViewport({ width: 900, height: 500 });
    const scrolled = await page.evaluate(() => [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight]);
    assert.deepEqual(scrolled, [977, 565]);
    await page.close();
  });

  test("the texts, the initial states and the window's title", async () => {
    const page = await openWindow(browser, site.url);
    const texts = await page.evaluate(() => {
      const text = (selector) => document.querySelector(selector).textContent;
      return {
        title: document.querySelector("title").textContent,
        button: text("#CreateBtn"),
        focalLabel: text("#Label2"),
        focal: document.querySelector("#SpinEdit1").value,
        drawingLabel: text("#Label1"),
        group: text("#ShowLinesCaption"),
        items: [...document.querySelectorAll("#ShowLinesGrp label")].map((label) => label.textContent),
        checkedItem: document.querySelector('input[name="ShowLines"]:checked').value,
        tangent: [text("#TangentBox"), document.querySelector("#TangentBox input").checked],
        verbose: [text("#Verbose"), document.querySelector("#Verbose input").checked],
        description: document.querySelector("#Memo2").value.split("\n"),
        link: text("#StaticText2"),
        footer: text("#StaticText1"),
      };
    });
    assert.deepEqual(texts, {
      title: "Tovanel  Version 3.1 ",
      button: "New Parabola",
      focalLabel: "Focal length",
      focal: "100",
      drawingLabel: "Click  to display  a ray at that vertical offset",
      group: "Lines to draw when image is clicked",
      items: ["Incoming Ray", "Ray + Reflected"],
      checkedItem: "1",
      tangent: ["Show tangent and normal lines", true],
      verbose: ["Show calculations", true],
      description: [
        "Parabolas have the characteristic of reflecting ",
        "sounds or light to a common point.  The focal ",
        "length of the mirror is determined by how rapidly is ",
        "width (diameter) increases with increasing ",
        "distance from the vertex. ",
        "",
        "This program was written to explore the ",
        "mathematics of parallel rays reflecting to a ",
        "common focal point. ",
        "",
        "For a complete description of the math, go to",
        "",
        "  ",
      ],
      link: "this Kestrova web page",
      footer: "Tovanel by the Tovanel developers - visit the home page",
    });
    await page.close();
  });

  test("fonts and colours: Arial 13 pixels (Liberation Sans in its place), the links blue, the memo pale yellow", async () => {
    const page = await openWindow(browser, site.url);
    const style = (selector) => page.$eval(selector, (element) => {
      const s = getComputedStyle(element);
      return [s.fontFamily.split(",")[0].trim(), s.fontSize, s.fontWeight, s.textDecorationLine, s.color, s.backgroundColor];
    });
    const plain = ["Arial", "13px", "400", "none", "rgb(0, 0, 0)"];
    const table = [
      ["body", [...plain, "rgb(240, 240, 240)"]],
      ["#CreateBtn", [...plain, "rgb(225, 225, 225)"]],
      ["#SpinEdit1", [...plain, "rgba(0, 0, 0, 0)"]],
      ["#Memo2", [...plain, "rgb(255, 255, 221)"]],
      ["#Memo1", [...plain, "rgb(255, 255, 255)"]],
      ["#ShowLinesGrp", [...plain, "rgba(0, 0, 0, 0)"]],
      ["#Verbose", [...plain, "rgba(0, 0, 0, 0)"]],
      ["#StaticText2", ["Arial", "13px", "400", "underline", "rgb(0, 0, 255)", "rgb(255, 255, 221)"]],
      ["#StaticText1", ["Arial", "13px", "700", "underline", "rgb(0, 0, 255)", "rgba(0, 0, 0, 0)"]],
    ];
    for (const [selector, expected] of table)
      assert.deepEqual(await style(selector), expected, selector);

    // The font the text is really drawn with.
    const cdp = await page.createCDPSession();
    await cdp.send("DOM.enable");
    await cdp.send("CSS.enable");
    const { root } = await cdp.send("DOM.getDocument", { depth: -1 });
    for (const selector of ["#CreateBtn", "#Label1", "#Label2", "#ShowLinesCaption", "#Verbose", "#StaticText1", "#StaticText2"]) {
      const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
      const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
      assert.ok(fonts.length > 0 && fonts.every((font) => /^(Arial|Liberation Sans)$/.test(font.familyName)),
        `${selector} is drawn with ${fonts.map((font) => font.familyName).join(", ")}`);
    }
    await page.close();
  });

  test("the site is index.html, one script and one WebAssembly module, and loads nothing from elsewhere", async () => {
    assert.deepEqual(readdirSync(siteDir).sort(), ["index.html", "tovanel.js", "tovanel.wasm"]);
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
    for (const deviceScaleFactor of [1, 2]) {
      const page = await openWindow(browser, site.url, { deviceScaleFactor });
      await clickRow(page, 60);
      await afterNextPaint(page);
      await clickRow(page, 250);
      await afterNextPaint(page);
      const canvas = pixelDifferences(await canvasPixels(page), raster.rgba, raster.width);
      assert.equal(canvas.count, 0, `canvas at ${deviceScaleFactor}: ${canvas.first.join("; ")}`);
      const shot = decodePng(Buffer.from(await page.screenshot({
        clip: { x: 16, y: 136, width: 601, height: 409 }, type: "png", captureBeyondViewport: false,
      })));
      assert.deepEqual([shot.width, shot.height], [601 * deviceScaleFactor, 409 * deviceScaleFactor]);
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
    assert.equal(await focused(), "CreateBtn");
    const forward = [];
    for (let i = 0; i < 6; ++i) {
      await page.keyboard.press("Tab");
      forward.push(await focused());
    }
    assert.deepEqual(forward, ["SpinEdit1", "Memo2", "ShowLinesGrp:1", "TangentBox", "Verbose", "Memo1"]);
    // Past the log the focus leaves the page, and comes back to the button.
    await page.keyboard.press("Tab");
    assert.equal(await focused(), null);
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "CreateBtn");
    // Backwards from the button, past the page's edge if the browser stops
    // there, to the log.
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    if (await focused() === null)
      await page.keyboard.press("Tab");
    const backward = [await focused()];
    for (let i = 0; i < 6; ++i) {
      await page.keyboard.press("Tab");
      backward.push(await focused());
    }
    await page.keyboard.up("Shift");
    assert.deepEqual(backward, ["Memo1", "Verbose", "TangentBox", "ShowLinesGrp:1", "Memo2", "SpinEdit1", "CreateBtn"]);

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
    for (const expected of [
      ["button", "New Parabola"],
      ["spinbutton", "Focal length"],
      ["textbox", "Description"],
      ["link", "this Kestrova web page"],
      ["radiogroup", "Lines to draw when image is clicked"],
      ["radio", "Incoming Ray"],
      ["radio", "Ray + Reflected"],
      ["checkbox", "Show tangent and normal lines"],
      ["checkbox", "Show calculations"],
      ["image", "Mirror drawing, focal length 100, no rays"],
      ["textbox", "Calculation log"],
      ["link", "Tovanel by the Tovanel developers - visit the home page"],
    ])
      assert.ok(nodes.some(([role, name]) => role === expected[0] && name === expected[1]), `${expected} in ${JSON.stringify(nodes.map(([role, name]) => [role, name]))}`);
    // Both text boxes hold lines and take typing.
    for (const name of ["Description", "Calculation log"]) {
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

  test("the links open their pages in a new tab without access to this one", async () => {
    const page = await openWindow(browser, site.url);
    const links = await page.$$eval("a", (anchors) => anchors.map((a) => [a.id, a.target, a.rel, a.tabIndex, a.href]));
    for (const [id, target, rel, tabIndex, href] of links) {
      assert.deepEqual([target, rel, tabIndex], ["_blank", "noopener", -1], id);
      assert.match(href, /^https:\/\//, id);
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
