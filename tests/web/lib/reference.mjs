// The expected results: the session scripts with their logs and reports from
// the exact reference model, and the desktop window's raster for a script
// from tovanel-render.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repoDir } from "./browser.mjs";
import { decodePng } from "./png.mjs";

export const sessionsDir = join(repoDir, "tests/data/sessions");
export const renderPath = process.env.TOVANEL_RENDER
  ?? join(repoDir, process.env.BUILD_DIR ?? "build", "render/tovanel-render");

export function sessionNames() {
  return readdirSync(sessionsDir).filter((name) => name.endsWith(".script")).map((name) => name.slice(0, -7)).sort();
}

export function session(name) {
  const read = (extension) => readFileSync(join(sessionsDir, name + extension), "utf8");
  return { script: read(".script"), log: read(".log"), reports: read(".reports") };
}

// What the desktop window shows after the script: tovanel-render's output
// file of the given kind ("png", "log").
function desktopOutput(scriptText, kind) {
  if (!existsSync(renderPath))
    throw new Error(`${renderPath} is missing: build the project first (scripts/build.sh)`);
  const dir = mkdtempSync(join(tmpdir(), "tovanel-render-"));
  try {
    writeFileSync(join(dir, "s.script"), scriptText);
    const output = join(dir, `s.${kind}`);
    try {
      execFileSync(renderPath, ["--script", join(dir, "s.script"), `--${kind}`, output], { stdio: "pipe" });
    } catch (error) {
      // Status 1: the script's paints fail, and the outputs are written all the same.
      if (error.status !== 1)
        throw error;
    }
    return readFileSync(output);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The drawing the desktop window shows after the script, as R, G, B, A bytes.
export function desktopRaster(scriptText) {
  return decodePng(desktopOutput(scriptText, "png"));
}

// The desktop window's log after the script, as the session files hold it.
export function desktopLog(scriptText) {
  return desktopOutput(scriptText, "log").toString("utf8");
}

// Where two pictures of the same size differ: the count and the first few.
export function pixelDifferences(actual, expected, width) {
  let count = 0;
  const first = [];
  for (let i = 0; i < expected.length; i += 4) {
    if (actual[i] !== expected[i] || actual[i + 1] !== expected[i + 1] || actual[i + 2] !== expected[i + 2]
        || actual[i + 3] !== expected[i + 3]) {
      ++count;
      if (first.length < 5) {
        const p = i / 4;
        first.push(`(${p % width},${Math.floor(p / width)}): ${[...actual.subarray(i, i + 4)]} instead of ${[...expected.subarray(i, i + 4)]}`);
      }
    }
  }
  return { count, first };
}

// The log as the session files hold it: one line a line, each ended.
export function asLogFile(text) {
  return text === "" ? "" : text + "\n";
}
