// A session script (tests/data/sessions/*.script, one event a line) played
// on the page as a user would: clicks on the drawing and the controls, the
// focal length typed or pasted into its edit. Frames are held, so that the
// page paints exactly where the script says "paint". Every report box is
// read and closed with its OK button right after the event that opened it.
//
// A script fits the page when everything before "activate" is a focal
// length or a decimal separator (which the browser's language gives: "," in
// German, "." in American English), each click is on a row of the drawing,
// each option event changes its control, and each "paint" follows the
// activation or an event that asks for a repaint: the page paints only when
// asked. "size" does not fit: the drawing is 601 x 409.
import {
  clickRow, closeReports, enterFocalText, openWindow, releaseFrames, waitingFrames,
} from "./window.mjs";

export function parseScript(text) {
  const events = [];
  text.split("\n").forEach((raw, index) => {
    const line = raw.replace(/\r$/, "");
    if (line.trim() === "" || line.trim().startsWith("#"))
      return;
    const words = line.trim().split(/\s+/);
    const event = { kind: words[0], line: index + 1 };
    if (event.kind === "focal")
      event.text = line.replace(/^\s*focal ?/, "");
    else
      event.argument = words[1];
    events.push(event);
  });
  return events;
}

// Why the script does not fit the page, or null when it does.
export function unfitReason(events) {
  const activation = events.findIndex((event) => event.kind === "activate");
  if (activation < 0)
    return "no activation";
  const early = events.slice(0, activation).find((event) =>
    event.kind !== "focal" && !(event.kind === "separator" && event.argument in localeOfSeparator));
  if (early)
    return `line ${early.line}: "${early.kind}" before the activation`;
  let asked = true;
  for (const event of events.slice(activation + 1)) {
    if (event.kind === "size" || event.kind === "separator")
      return `line ${event.line}: "${event.kind}"`;
    if (event.kind === "click" && !(Number(event.argument) >= 0 && Number(event.argument) < 409))
      return `line ${event.line}: a click outside the drawing`;
    if (event.kind === "paint") {
      if (!asked)
        return `line ${event.line}: a paint that nothing asked for`;
      asked = false;
    } else if (event.kind !== "focal" && event.kind !== "activate") {
      asked = true;
    }
  }
  return null;
}

// A browser language whose decimal symbol is the separator.
export const localeOfSeparator = { ".": "en-US", ",": "de-DE" };

// The browser language a script asks for.
export function scriptLocale(events) {
  const separators = events.filter((event) => event.kind === "separator");
  return separators.length === 0 ? "en-US" : localeOfSeparator[separators[separators.length - 1].argument];
}

const optionControls = {
  tangent: { on: "#TangentBox input", off: "#TangentBox input", checked: { on: true, off: false } },
  calculations: { on: "#Verbose input", off: "#Verbose input", checked: { on: true, off: false } },
  lines: {
    incoming: 'input[name="ShowLines"][value="0"]',
    reflected: 'input[name="ShowLines"][value="1"]',
    checked: { incoming: true, reflected: true },
  },
};

async function setOption(page, event) {
  const control = optionControls[event.kind];
  const selector = control[event.argument];
  if (!selector)
    throw new Error(`line ${event.line}: bad option value "${event.argument}"`);
  const wanted = control.checked[event.argument];
  if ((await page.$eval(selector, (input) => input.checked)) === wanted)
    throw new Error(`line ${event.line}: "${event.kind} ${event.argument}" changes nothing on the page`);
  await page.click(selector);
}

// Plays the script and returns the reports in order; the log and the
// drawing are then on the page.
export async function replay(browser, url, scriptText, pageOptions = {}) {
  const events = parseScript(scriptText);
  const reason = unfitReason(events);
  if (reason)
    throw new Error(`the script does not fit the page: ${reason}`);
  const activation = events.findIndex((event) => event.kind === "activate");
  const early = events.slice(0, activation).filter((event) => event.kind === "focal");
  const page = await openWindow(browser, url, {
    locale: scriptLocale(events),
    ...pageOptions,
    holdFrames: true,
    beforeActivation: early.length === 0 ? null : async (p) => {
      const text = early[early.length - 1].text;
      await p.$eval("#SpinEdit1", (input, t) => { input.value = t; }, text);
    },
  });
  const reports = await closeReports(page);
  for (const event of events.slice(activation + 1)) {
    switch (event.kind) {
      case "click":
        await clickRow(page, Number(event.argument));
        break;
      case "new":
        await page.click("#CreateBtn");
        break;
      case "focal":
        await enterFocalText(page, event.text);
        break;
      case "tangent":
      case "calculations":
      case "lines":
        await setOption(page, event);
        break;
      case "activate":
        // The window is shown once; a later activation does nothing.
        break;
      case "paint":
        if (await waitingFrames(page) === 0)
          throw new Error(`line ${event.line}: no paint is pending`);
        await releaseFrames(page);
        break;
      default:
        throw new Error(`line ${event.line}: unknown event "${event.kind}"`);
    }
    reports.push(...await closeReports(page));
  }
  return { page, reports };
}
