// The program's own pages, the home page and the description of the
// mathematics, as the site serves them: no console error, nothing loaded
// from another host, the formulas laid out as MathML, no axe-core
// violation, and each page's link leading to the other.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { describe, test } from "node:test";
import { chromiumAvailable, newWindowPage, openForSuite } from "./lib/browser.mjs";

const axePath = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

describe("the site's pages", { skip: !chromiumAvailable() && "Chromium is not installed" }, () => {
  let site, browser;
  openForSuite((opened) => ({ site, browser } = opened), { clipboard: false });

  // The page loaded with every request it made, and its errors.
  async function openPage(name) {
    const page = await newWindowPage(browser, { width: 1000, height: 800 });
    const requests = [];
    page.on("request", (request) => requests.push(request.url()));
    const response = await page.goto(new URL(name, site.url).href, { waitUntil: "load" });
    assert.equal(response.status(), 200, name);
    return { page, requests };
  }

  for (const name of ["home.html", "description.html"]) {
    test(`${name}: no console error, nothing from another host, no axe-core violation`, async () => {
      const { page, requests } = await openPage(name);
      const origin = new URL(site.url).origin;
      assert.deepEqual(requests.filter((url) => new URL(url).origin !== origin), []);
      // The page's policy would refuse the injected checker.
      await page.setBypassCSP(true);
      await page.reload({ waitUntil: "load" });
      await page.addScriptTag({ path: axePath });
      const results = await page.evaluate(async () => globalThis.axe.run(document));
      assert.deepEqual(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`), []);
      assert.ok(results.passes.length > 10, "axe-core ran its rules");
      assert.deepEqual(page.errors.map(String), []);
      await page.close();
    });
  }

  test("description.html: the formulas are laid out as MathML", async () => {
    const { page } = await openPage("description.html");
    const layout = await page.$$eval("math mfrac", (fractions) => fractions.map((fraction) => {
      const [top, bottom] = [...fraction.children].map((child) => child.getBoundingClientRect());
      return { above: top.bottom <= bottom.top + 1, stacked: top.height > 0 && bottom.height > 0 };
    }));
    assert.ok(layout.length >= 5, `${layout.length} fractions`);
    for (const [i, { above, stacked }] of layout.entries())
      assert.ok(above && stacked, `fraction ${i}: numerator over denominator`);
    // A square root has its radical sign's room: wider than its contents.
    const roots = await page.$$eval("math msqrt", (nodes) => nodes.map((node) =>
      node.getBoundingClientRect().width - node.firstElementChild.getBoundingClientRect().width));
    assert.ok(roots.length > 0 && roots.every((room) => room > 2), `room of the radicals: ${roots}`);
    assert.deepEqual(page.errors.map(String), []);
    await page.close();
  });

  test("the pages' links lead to each other on the site", async () => {
    for (const [from, to] of [["description.html", "home.html"], ["home.html", "description.html"]]) {
      const { page } = await openPage(from);
      await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.click(`a[href="${to}"]`)]);
      assert.equal(page.url(), new URL(to, site.url).href);
      assert.match(await page.title(), /^Tovanel/);
      await page.close();
    }
  });
});
