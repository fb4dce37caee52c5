// What the browser tests share: where the web build, the source tree and the native game are,
// the skip rule, a scenario run inside the page, and the native game's screenshots to compare with.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumWorks } from './browser.mjs';
import { decodePng, meanColour, colourDistance } from './png.mjs';

export const SOURCE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const TESTS = path.join(SOURCE, 'tests');
// The tests' scenes, beside the game's own: --scenes natively, scenes= in the page.
export const TEST_SCENES = path.join(TESTS, 'scenes', 'build_list.json');
// The web build (tools/web/build.sh puts it in build-web/), and the native game to compare with.
export const WEB_BUILD = path.resolve(process.env.LIFELINE_WEB_BUILD || path.join(SOURCE, 'build-web'));
export const NATIVE = process.env.LIFELINE_NATIVE || path.join(SOURCE, 'build', 'lifeline');

// The exit status CTest reads as "skipped" (SKIP_RETURN_CODE).
export const SKIP = 77;

export function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(SKIP);
}

// Skips the test (exit 77, with the reason) unless what it needs is there.
export function requireAll({ browser = true, web = true, native = false, xvfb = false } = {}) {
  if (web && !fs.existsSync(path.join(WEB_BUILD, 'index.html')))
    skip(`no web build at ${WEB_BUILD} (tools/web/build.sh makes it; it needs Debian's emscripten)`);
  if (browser) {
    const c = chromiumWorks();
    if (!c.ok) skip(c.why);
  }
  if (native && !fs.existsSync(NATIVE)) skip(`no native game at ${NATIVE} (set LIFELINE_NATIVE)`);
  if (xvfb && !process.env.DISPLAY && spawnSync('sh', ['-c', 'command -v xvfb-run']).status !== 0)
    skip('no display and no xvfb-run for the native game\'s screenshots (Debian package xvfb)');
}

// The page's address for a scenario at `scenarioPath` (served from the same origin), with the
// tests' scenes the test server serves at /tests/scenes/.
export function scenarioUrl(base, scenarioPath, { window = false, extra = '' } = {}) {
  return `${base}/index.html?script=${encodeURIComponent(scenarioPath)}` +
    `&scenes=${encodeURIComponent('/tests/scenes/build_list.json')}${window ? '&window=1' : ''}${extra}`;
}

// Runs the scenario the page was sent to and waits for its end. Returns the runner's counts,
// the exit status it reports and the console lines of the run.
export async function scenarioResult(page, { timeout = 300000, from = 0 } = {}) {
  const m = await page.waitForLine(/^(?:\w+: )?(\d+) passed, (\d+) failed\b/, { timeout, from });
  const status = await page.waitForLine(/^lifeline: exit (\d+)\b/, { timeout: 30000, from });
  return { passed: +m[1], failed: +m[2], status: +status[1], lines: page.lines.slice(from) };
}

// A scenario file's text with the lines the native runner and the page both understand; the
// tests write variants of their own into the server's `files`.
export function readScenario(rel) {
  return fs.readFileSync(path.join(TESTS, rel), 'utf8');
}

// Runs the native game in a 1280x720 window on a virtual display (or the display there is) with
// a scenario; returns its exit status, output and the folder it ran in (its screenshots).
export function runNativeWindowed(scenarioText, { timeout = 300000, args = [] } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lifeline-native-'));
  const file = path.join(dir, 'run.scenario');
  fs.writeFileSync(file, scenarioText);
  const cmd = process.env.DISPLAY ? [NATIVE, '--scenes', TEST_SCENES, '--script', file, ...args]
    : ['xvfb-run', '-a', '-s', '-screen 0 1280x720x24', NATIVE, '--scenes', TEST_SCENES, '--script', file, ...args];
  return new Promise((resolve) => {
    const child = spawn(cmd[0], cmd.slice(1), { cwd: dir, env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1' } });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (out += d));
    const t = setTimeout(() => child.kill('SIGKILL'), timeout);
    child.on('exit', (code) => {
      clearTimeout(t);
      resolve({ status: code, output: out, dir });
    });
  });
}

// Compares two pictures of the same screen cell by cell (`cell` pixels square). A cell whose
// native picture is one flat colour (a panel, a button's face, the background) must match
// closely; cells with text or edges only roughly, as the two builds' rasterisers smooth edges
// differently. Returns the cells that differ, for the message.
export function compareScreens(web, native, { cell = 40, flatTolerance = 20, edgeTolerance = 56 } = {}) {
  if (web.width !== native.width || web.height !== native.height)
    throw new Error(`the pictures differ in size: web ${web.width}x${web.height}, native ${native.width}x${native.height}`);
  const flatBad = [], edgeBad = [];
  let flat = 0, edge = 0;
  for (let y = 0; y + cell <= native.height; y += cell)
    for (let x = 0; x + cell <= native.width; x += cell) {
      const n = meanColour(native, x, y, cell, cell), w = meanColour(web, x, y, cell, cell);
      const d = colourDistance(n, w);
      const isFlat = spread(native, x, y, cell) <= 6;
      const entry = { x, y, native: n.map(Math.round), web: w.map(Math.round), d: Math.round(d) };
      if (isFlat) {
        flat++;
        if (d > flatTolerance) flatBad.push(entry);
      } else {
        edge++;
        if (d > edgeTolerance) edgeBad.push(entry);
      }
    }
  return { flat, edge, flatBad, edgeBad };
}

// The largest difference of a channel from the cell's mean (0 for one flat colour).
function spread(img, x0, y0, cell) {
  const m = meanColour(img, x0, y0, cell, cell);
  let worst = 0;
  for (let y = y0; y < y0 + cell; y++)
    for (let x = x0; x < x0 + cell; x++) {
      const i = (y * img.width + x) * 4;
      worst = Math.max(worst, Math.abs(img.rgba[i] - m[0]), Math.abs(img.rgba[i + 1] - m[1]), Math.abs(img.rgba[i + 2] - m[2]));
    }
  return worst;
}

export function describeCells(cells, n = 12) {
  return cells.slice(0, n).map((c) => `  cell at ${c.x},${c.y}: native rgb(${c.native}) web rgb(${c.web}) (off by ${c.d})`).join('\n')
    + (cells.length > n ? `\n  ... and ${cells.length - n} more` : '');
}

export function readPng(file) {
  return decodePng(fs.readFileSync(file));
}
