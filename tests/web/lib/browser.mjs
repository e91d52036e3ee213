// Headless Chromium from Debian, driven through the DevTools protocol, and a
// static server for the built site on the loopback interface.
import { mkdtempSync, readFileSync, rmSync, statSync, existsSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { after, before } from "node:test";
import puppeteer from "puppeteer-core";

export const repoDir = resolve(new URL("../../..", import.meta.url).pathname);
export const siteDir = process.env.WEB_SITE_DIR ? resolve(process.env.WEB_SITE_DIR) : join(repoDir, "build-web");
export const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm" };

// Serves the site folder and nothing else; returns the server and its address.
export async function serveSite(dir = siteDir) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://127.0.0.1").pathname;
    const file = normalize(join(dir, path === "/" ? "index.html" : path));
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// A fresh browser with a profile of its own. Every host name but the
// loopback address resolves to nothing, so that no page (the links open
// real web addresses) reaches the network.
export async function launchBrowser({ extraArgs = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "tovanel-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile}`,
    "--no-default-browser-check",
    "--password-store=basic",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    ...extraArgs,
  ];
  if (process.getuid?.() === 0)
    args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: chromiumPath,
    ignoreDefaultArgs: true,
    args,
    defaultViewport: null,
    pipe: true,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A page with the window's client area as its viewport, at a device pixel
// ratio of 1 and in American English unless told otherwise.
// The window's design size, from the file the page is built from.
const [designWidth, designHeight] = JSON.parse(readFileSync(join(repoDir, "ui", "form", "window.json"), "utf8")).window.size;

export async function newWindowPage(browser, { width = designWidth, height = designHeight, deviceScaleFactor = 1, locale = "en-US" } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor });
  const session = await page.createCDPSession();
  await session.send("Emulation.setLocaleOverride", { locale });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("console", (message) => {
    if (message.type() === "error")
      errors.push(new Error(message.text()));
  });
  page.errors = errors;
  return page;
}

export function chromiumAvailable() {
  return existsSync(chromiumPath);
}

// The site served and a browser launched that may read and write the
// clipboard: what the tests of the page that copy and paste start with.
export async function openSiteWithClipboard() {
  const site = await serveSite();
  const browser = await launchBrowser();
  await browser.defaultBrowserContext().overridePermissions(site.url.replace(/\/$/, ""),
    ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  return { site, browser };
}

// For a suite: serves the site and launches a browser (one that may use the
// clipboard, unless told otherwise) before its tests, hands both to `take`,
// and closes them after the tests.
export function openForSuite(take, { clipboard = true } = {}) {
  let opened;
  before(async () => {
    opened = clipboard ? await openSiteWithClipboard() : { site: await serveSite(), browser: await launchBrowser() };
    take(opened);
  });
  after(async () => {
    await opened?.browser?.close();
    opened?.site?.server.close();
  });
}
