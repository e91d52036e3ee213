// Random input for the page from a seed: keys with every mix of modifiers
// and the standard shortcuts, typing, mouse presses, clicks, drags and the
// wheel over every control, touches, the clipboard filled with text, huge
// text, HTML, odd characters or nothing and pasted, and viewport resizes.
// The same seed gives the same events.

// xorshift32: a few lines, and the same numbers in every Node.js.
export function generator(seed) {
  let state = (seed >>> 0) || 0x9e3779b9;
  const next = () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state / 0x100000000;
  };
  const int = (n) => Math.floor(next() * n);
  return { next, int, pick: (list) => list[int(list.length)], chance: (p) => next() < p };
}

export const controls = [
  "#CreateBtn", "#SpinEdit1", ".spin-edit .up", ".spin-edit .down", "#Label2", "#Memo2", "#StaticText2",
  '#ShowLinesGrp input[value="0"]', '#ShowLinesGrp input[value="1"]', "#ShowLinesGrp", "#TangentBox", "#Verbose",
  "#Label1", "#PaintBox1", "#PaintBox1", "#Memo1", "#Memo1", "#StaticText1", "#report .buttons button",
];

// Keys that leave the page (reload, history, other tabs) or open the
// browser's own boxes are not pressed.
const keys = [
  ..."abcdefghijklmnopqrstuvwxyz0123456789".split("").map((c) => (c >= "a" ? `Key${c.toUpperCase()}` : `Digit${c}`)),
  "Enter", "Backspace", "Delete", "Tab", "Escape", "Space", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
  "Home", "End", "PageUp", "PageDown", "Insert", "Minus", "Equal", "Period", "Comma", "Slash", "Backslash",
  "BracketLeft", "Semicolon", "Quote", "Backquote", "F2", "F10", "F12", "ContextMenu", "NumpadAdd", "Numpad7",
];
const leaving = new Set(["Control+KeyR", "Control+KeyW", "Control+KeyT", "Control+KeyN", "Control+KeyQ",
  "Control+KeyP", "Control+KeyS", "Control+KeyO", "Control+KeyL", "Control+KeyF", "Control+KeyH", "Control+KeyJ",
  "Alt+ArrowLeft", "Alt+ArrowRight", "Alt+Home", "Alt+Enter", "Shift+Alt+Enter", "Control+Alt+Enter", "Control+Shift+KeyR", "Control+Shift+KeyT", "Control+Shift+KeyN",
  "Control+Shift+KeyW", "Control+Shift+KeyQ", "Control+Shift+KeyI", "Control+Shift+KeyJ", "Control+Shift+KeyC"]);
// Ctrl or Alt with a digit, Ctrl with Tab or a page key: the browser's own
// keys for its tabs.
function leaves(held, key) {
  const tabKey = ((held.includes("Control") || held.includes("Alt")) && key.startsWith("Digit"))
    || (held.includes("Control") && ["Tab", "PageUp", "PageDown"].includes(key));
  return tabKey || leaving.has([...held, key].join("+"));
}
const shortcuts = [
  ["Control", "KeyA"], ["Control", "KeyC"], ["Control", "KeyV"], ["Control", "KeyX"], ["Control", "KeyZ"],
  ["Control", "KeyY"], ["Control", "Shift", "KeyZ"], ["Control", "Home"], ["Control", "End"],
  ["Control", "Shift", "Home"], ["Control", "Shift", "End"], ["Shift", "End"], ["Shift", "Home"],
  ["Shift", "ArrowDown"], ["Shift", "PageUp"], ["Control", "Backspace"], ["Control", "Delete"],
  ["Shift", "Insert"], ["Control", "Insert"], ["Shift", "Delete"], ["Control", "ArrowLeft"], ["Shift", "Tab"],
  ["Alt", "KeyN"], ["Alt", "ArrowDown"], ["Control", "Alt", "KeyA"], ["Shift", "Enter"],
];
const typable = "0123456789+-.,e xyzABC\u00e9\u00b0\u03a9\u6f22\u{1f600}\t;:!?";

function clipboardContents(random) {
  switch (random.int(6)) {
    case 0: return { kind: "none" };
    case 1: return { kind: "text", text: String(random.int(3000) - 1000) };
    case 2: {
      const lines = [];
      for (let i = 0, n = 2000 + random.int(3000); i < n; ++i)
        lines.push(`line ${i} ${"x".repeat(random.int(60))}`);
      return { kind: "text", text: lines.join(random.chance(0.5) ? "\n" : "\r\n") };
    }
    case 3: return { kind: "html", html: `<b>bold</b> <i>${random.int(100)}</i><table><tr><td>cell</td><td>2</td></tr></table><p>para\ngraph</p>` };
    case 4: {
      let text = "";
      for (let i = 0, n = 1 + random.int(40); i < n; ++i)
        text += String.fromCharCode(random.chance(0.3) ? random.int(32) : random.chance(0.5) ? 0xd800 + random.int(0x800) : random.int(0x10000));
      return { kind: "text", text };
    }
    default: return { kind: "text", text: "12\n34\n\n56" };
  }
}

// One random event, as data: what act() below does with it.
export function randomEvent(random) {
  const roll = random.next();
  const control = random.pick(controls);
  const place = [random.next(), random.next()];
  // Alt with a click on a link saves its page: the browser's business.
  const modifiers = ["Control", "Shift", "Alt", "Meta"].filter((key) => random.chance(0.25) && !(key === "Alt" && control.startsWith("#StaticText")));
  if (roll < 0.28) {
    const key = random.pick(keys);
    const held = modifiers.filter((m) => m !== "Meta");
    return leaves(held, key) ? { kind: "key", keys: [key] } : { kind: "key", keys: [...held, key] };
  }
  if (roll < 0.38)
    return { kind: "key", keys: random.pick(shortcuts) };
  if (roll < 0.45)
    return { kind: "type", text: Array.from({ length: 1 + random.int(6) }, () => random.pick([...typable])).join("") };
  if (roll < 0.60)
    return { kind: "click", control, place, button: random.pick(["left", "left", "left", "right", "middle"]), count: 1 + random.int(3), modifiers };
  if (roll < 0.64)
    return { kind: "press", control, place, to: random.pick(controls), toPlace: [random.next(), random.next()] };
  if (roll < 0.70)
    return { kind: "drag", control, place, to: random.pick(controls), toPlace: [random.next(), random.next()], steps: 1 + random.int(8), modifiers };
  if (roll < 0.76)
    return { kind: "wheel", control, place, deltaX: random.int(3) === 0 ? random.int(400) - 200 : 0, deltaY: random.int(1200) - 600 };
  if (roll < 0.80)
    return { kind: "tap", control, place };
  if (roll < 0.83)
    return { kind: "touch", control, place, to: random.pick(controls), toPlace: [random.next(), random.next()], fingers: 1 + random.int(2), steps: 1 + random.int(5) };
  if (roll < 0.93)
    return { kind: "clipboard", contents: clipboardContents(random), paste: random.pick([["Control", "KeyV"], ["Shift", "Insert"], null]) };
  if (roll < 0.96)
    return { kind: "resize", width: 320 + random.int(1200), height: 240 + random.int(700) };
  return { kind: "frame" };
}

// A point of a control on the screen, or of the viewport when the control
// is not shown.
async function pointIn(page, selector, [fx, fy]) {
  const box = await page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return r.width > 0 ? [r.left, r.top, r.width, r.height] : null;
  }).catch(() => null);
  if (box)
    return { x: box[0] + fx * box[2], y: box[1] + fy * box[3] };
  const [width, height] = await page.evaluate(() => [innerWidth, innerHeight]);
  return { x: fx * width, y: fy * height };
}

async function withKeys(page, held, act) {
  for (const key of held)
    await page.keyboard.down(key);
  try {
    await act();
  } finally {
    for (const key of [...held].reverse())
      await page.keyboard.up(key);
  }
}

// The mouse and touches go through one DevTools session of the page's own,
// with touch input on. A drag of the page's text or a link is caught there
// before the browser starts its own drag, which would take the mouse until
// it ended, and is dropped where the mouse is let go.
export async function prepare(cdp) {
  cdp.dragged = null;
  cdp.at = { x: 0, y: 0 };
  cdp.buttons = 0;
  cdp.on("Input.dragIntercepted", (event) => { cdp.dragged = event.data; });
  await cdp.send("Input.setInterceptDrags", { enabled: true });
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
}

const buttonBits = { left: 1, right: 2, middle: 4 };

function mouse(cdp, type, { x = cdp.at.x, y = cdp.at.y, button = "left", clickCount = 1, modifiers = 0 } = {}) {
  cdp.at = { x, y };
  if (type === "mousePressed")
    cdp.buttons |= buttonBits[button];
  const buttons = cdp.buttons;
  if (type === "mouseReleased")
    cdp.buttons &= ~buttonBits[button];
  return cdp.send("Input.dispatchMouseEvent", {
    type, x, y, modifiers, clickCount, buttons, button: type === "mouseMoved" && buttons === 0 ? "none" : button,
  });
}

const modifierBits = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };
const bits = (keys) => keys.reduce((sum, key) => sum | (modifierBits[key] || 0), 0);

async function moveTo(cdp, to, steps, modifiers) {
  const from = cdp.at;
  for (let i = 1; i <= steps; ++i)
    await mouse(cdp, "mouseMoved", { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps, modifiers });
}

// The browser tells of a drag a little after the move that starts it.
async function release(cdp, at, modifiers) {
  await new Promise((done) => setTimeout(done, 30));
  if (cdp.dragged) {
    const data = cdp.dragged;
    cdp.dragged = null;
    for (const type of ["dragEnter", "dragOver", "drop"])
      await cdp.send("Input.dispatchDragEvent", { type, x: at.x, y: at.y, data, modifiers });
  }
  await mouse(cdp, "mouseReleased", { ...at, modifiers });
}

// Mouse buttons still down, from an act cut short, let go.
export async function releaseButtons(cdp) {
  for (const button of ["left", "right", "middle"]) {
    if (cdp.buttons & buttonBits[button])
      await mouse(cdp, "mouseReleased", { button });
  }
  if (cdp.dragged) {
    await cdp.send("Input.dispatchDragEvent", { type: "dragCancel", ...cdp.at, data: cdp.dragged });
    cdp.dragged = null;
  }
}

export async function act(page, cdp, event) {
  switch (event.kind) {
    case "key":
      await withKeys(page, event.keys.slice(0, -1), () => page.keyboard.press(event.keys[event.keys.length - 1]));
      break;
    case "type":
      await page.keyboard.type(event.text);
      break;
    case "click": {
      const at = await pointIn(page, event.control, event.place);
      const modifiers = bits(event.modifiers);
      await withKeys(page, event.modifiers, async () => {
        await mouse(cdp, "mouseMoved", { ...at, modifiers });
        for (let count = 1; count <= event.count; ++count) {
          await mouse(cdp, "mousePressed", { ...at, button: event.button, clickCount: count, modifiers });
          await mouse(cdp, "mouseReleased", { ...at, button: event.button, clickCount: count, modifiers });
        }
      });
      break;
    }
    case "press": {
      const from = await pointIn(page, event.control, event.place);
      const to = await pointIn(page, event.to, event.toPlace);
      await mouse(cdp, "mouseMoved", from);
      await mouse(cdp, "mousePressed", from);
      await moveTo(cdp, to, 1, 0);
      await release(cdp, to, 0);
      break;
    }
    case "drag": {
      const from = await pointIn(page, event.control, event.place);
      const to = await pointIn(page, event.to, event.toPlace);
      const modifiers = bits(event.modifiers);
      await withKeys(page, event.modifiers, async () => {
        await mouse(cdp, "mouseMoved", { ...from, modifiers });
        await mouse(cdp, "mousePressed", { ...from, modifiers });
        await moveTo(cdp, to, event.steps, modifiers);
        await release(cdp, to, modifiers);
      });
      break;
    }
    case "wheel": {
      const at = await pointIn(page, event.control, event.place);
      await mouse(cdp, "mouseMoved", at);
      await cdp.send("Input.dispatchMouseEvent", { type: "mouseWheel", x: at.x, y: at.y, deltaX: event.deltaX, deltaY: event.deltaY });
      break;
    }
    case "tap": {
      const at = await pointIn(page, event.control, event.place);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: at.x, y: at.y, id: 0 }] });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      break;
    }
    case "touch": {
      const from = await pointIn(page, event.control, event.place);
      const to = await pointIn(page, event.to, event.toPlace);
      const points = (t) => Array.from({ length: event.fingers }, (_, i) => ({
        x: from.x + (to.x - from.x) * t + i * 30, y: from.y + (to.y - from.y) * t, id: i,
      }));
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points(0) });
      for (let step = 1; step <= event.steps; ++step)
        await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points(step / event.steps) });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      break;
    }
    case "clipboard":
      await page.evaluate(async (contents) => {
        try {
          if (contents.kind === "none")
            await navigator.clipboard.write([]);
          else if (contents.kind === "html")
            await navigator.clipboard.write([new ClipboardItem({ "text/html": new Blob([contents.html], { type: "text/html" }) })]);
          else
            await navigator.clipboard.writeText(contents.text);
        } catch {
          // A page without the focus may not write the clipboard.
        }
      }, event.contents);
      if (event.paste)
        await withKeys(page, event.paste.slice(0, -1), () => page.keyboard.press(event.paste[event.paste.length - 1]));
      break;
    case "resize":
      await cdp.send("Emulation.setDeviceMetricsOverride", { width: event.width, height: event.height, deviceScaleFactor: 1, mobile: false });
      break;
    case "frame":
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
      break;
    default:
      throw new Error(`unknown event ${event.kind}`);
  }
}
