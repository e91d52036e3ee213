// The page opened as the window, and the means to look at it and act on it
// as a user would: the mouse, the keyboard, the report box.
import { newWindowPage } from "./browser.mjs";

// Animation frames held back: while held, the page's requests for a frame
// wait until releaseFrames() runs them all in one real frame. The page paints
// only in animation frames, so a test decides where its paints fall.
function holdAnimationFrames() {
  const realRequest = window.requestAnimationFrame.bind(window);
  const waiting = [];
  let held = true;
  window.requestAnimationFrame = (callback) => {
    if (!held)
      return realRequest(callback);
    waiting.push(callback);
    return waiting.length;
  };
  window.__frames = {
    waiting: () => waiting.length,
    // From now on the frames come as the browser makes them.
    letGo: () => { held = false; },
    release: () => new Promise((done) => {
      const callbacks = waiting.splice(0);
      realRequest((time) => {
        for (const callback of callbacks)
          callback(time);
        done(callbacks.length);
      });
    }),
  };
}

// Opens the site. beforeActivation(page) runs after the document is loaded
// and before the core is, that is before the window's first showing: what it
// types into the controls is there at the activation.
export async function openWindow(browser, url, options = {}) {
  const { holdFrames = false, beforeActivation = null, ...pageOptions } = options;
  const page = await newWindowPage(browser, pageOptions);
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(String(error)));
  page.on("requestfailed", (request) => pageErrors.push(`${request.url()}: ${request.failure()?.errorText}`));
  if (holdFrames)
    await page.evaluateOnNewDocument(holdAnimationFrames);
  let releaseCore = () => {};
  if (beforeActivation) {
    const coreMayLoad = new Promise((done) => { releaseCore = done; });
    await page.setRequestInterception(true);
    page.on("request", (request) => {
      if (request.url().endsWith(".wasm"))
        coreMayLoad.then(() => request.continue());
      else
        request.continue();
    });
  }
  await page.goto(url, { waitUntil: "domcontentloaded" });
  if (beforeActivation)
    await beforeActivation(page);
  releaseCore();
  // The core compiles while the page loads: slow on a loaded machine. The
  // wait polls on a timer: polling on animation frames would wait for ever
  // on a page whose frames are held, once the first look came too early.
  const shown = () => !document.querySelector("#Form1").inert;
  await page.waitForFunction(shown, { polling: 50, timeout: 120000 }).catch((error) => {
    throw new Error(`the page never showed its window: ${error.message}; page errors: ${pageErrors.join("; ") || "none"}`);
  });
  if (!holdFrames)
    await afterNextPaint(page);
  return page;
}

// Resolves once the page's pending frames, if any, have run.
export async function afterNextPaint(page) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
}

export async function releaseFrames(page) {
  return page.evaluate(() => window.__frames.release());
}

export async function letFramesGo(page) {
  await page.evaluate(() => window.__frames.letGo());
}

export async function waitingFrames(page) {
  return page.evaluate(() => window.__frames.waiting());
}

// The log's text as the page shows it: the log's, or the text typed into
// it. The page holds only the lines near the view; log.test.mjs checks
// that the lines it shows are this text's.
export async function logText(page) {
  return page.evaluate(() => window.tovanel.log.text());
}

export async function drawingName(page) {
  return page.$eval("#PaintBox1", (canvas) => canvas.getAttribute("aria-label"));
}

// The canvas's pixels as R, G, B, A bytes.
export async function canvasPixels(page) {
  const bytes = await page.$eval("#PaintBox1", (canvas) => {
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000)
      text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(bytes, "base64");
}

export async function drawingBox(page) {
  return (await page.$("#PaintBox1")).boundingBox();
}

// A left click on row y of the drawing, in the middle of its pixel.
export async function clickRow(page, y, { x = 300, clickCount = 1 } = {}) {
  const box = await drawingBox(page);
  await page.mouse.click(box.x + x + 0.5, box.y + y + 0.5, { count: clickCount });
}

export async function reportOpen(page) {
  return page.$eval("#report", (dialog) => dialog.open);
}

// Closes every report that is open or waiting, with its OK button, and
// returns their texts in order.
export async function closeReports(page) {
  const texts = [];
  while (await reportOpen(page)) {
    texts.push(await page.$eval("#report-text", (text) => text.textContent));
    await page.click("#report .buttons button");
  }
  return texts;
}

// Replaces the focal length's text: a click into the edit, the text selected
// with the keyboard and typed over, or pasted where the edit would refuse
// some of its characters as typed.
export async function enterFocalText(page, text) {
  await page.click("#SpinEdit1");
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyA");
  await page.keyboard.up("Control");
  if (text === "") {
    await page.keyboard.press("Backspace");
  } else if (/^[0-9+-]*$/.test(text)) {
    await page.keyboard.type(text);
  } else {
    await pasteText(page, text);
  }
}

// Text from the clipboard with Ctrl+V.
export async function pasteText(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyV");
  await page.keyboard.up("Control");
}

export async function focalText(page) {
  return page.$eval("#SpinEdit1", (input) => input.value);
}

// Keys pressed together: the modifiers held down, the last key pressed, the
// modifiers let go in the reverse order.
export async function chord(page, ...keys) {
  const held = keys.slice(0, -1);
  for (const key of held)
    await page.keyboard.down(key);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const key of held.reverse())
    await page.keyboard.up(key);
}
