// Benchmarks of the web version, printing figures (no goals enforced by tests):
//   - the headless game in WebAssembly under node against the native game on the same work, in
//     one run (the autopilot playing whole levels, runs taken in turn): goal at most 1.5x native;
//   - the download: .wasm + .js + packaged content, gzip-compressed: goal under 3 MB;
//   - the time from opening the page to the game's first frame in headless Chromium: goal < 2 s;
//   - the gameplay frame in the browser (level 1 driven at quality 1): the main thread's time in
//     the game's frame per frame, beside the desktop's figure, and again with the CPU throttled
//     4 times (the DevTools protocol's CPU throttling, a mid-range phone): goal < 16.7 ms there.
//
//   node bench/web/bench_web.mjs [--web DIR] [--native EXE] [--desktop-bench EXE] [--only NAMES]
//                                [--runs N] [--json FILE]
//     --web DIR            the web build (default build-web/; tools/web/build.sh --node makes it)
//     --native EXE         the native game (default build-release/lifeline, else build/lifeline)
//     --desktop-bench EXE  bench_render of a release build, for the desktop's frame figure
//                          (default build-release/bench/bench_render when it is there)
//     --only NAMES         a comma-separated choice of: node, size, firstframe, frame
//     --runs N             runs of each side for the node comparison and the first frame (default 3)
//     --json FILE          also write the figures as JSON
// Exit status: 0 when every goal measured is met, 1 when one is missed, 2 on bad arguments.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { Browser, findChromium, sleep } from '../../tests/web/lib/browser.mjs';
import { startServer } from '../../tests/web/lib/server.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const opt = { web: path.join(ROOT, 'build-web'), native: null, desktopBench: null, only: null, runs: 3, json: null };
const argv = process.argv.slice(2);
const die = (m) => { console.error(`bench_web: ${m}`); process.exit(2); };
for (let i = 0; i < argv.length; i++) {
  const a = argv[i], v = () => (i + 1 < argv.length ? argv[++i] : die(`${a} needs a value`));
  if (a === '--web') opt.web = path.resolve(v());
  else if (a === '--native') opt.native = path.resolve(v());
  else if (a === '--desktop-bench') opt.desktopBench = path.resolve(v());
  else if (a === '--only') opt.only = v().split(',');
  else if (a === '--runs') { opt.runs = +v(); if (!(opt.runs >= 1)) die('--runs needs a whole number above 0'); }
  else if (a === '--json') opt.json = path.resolve(v());
  else if (a === '-h' || a === '--help') {
    console.log(fs.readFileSync(fileURLToPath(import.meta.url), 'utf8').split('\n').filter((l) => l.startsWith('//')).map((l) => l.slice(3)).join('\n'));
    process.exit(0);
  } else die(`unknown option ${a} (see --help)`);
}
for (const n of opt.only || []) if (!['node', 'size', 'firstframe', 'frame'].includes(n)) die(`--only: unknown benchmark ${n}`);
const wanted = (n) => !opt.only || opt.only.includes(n);
const firstExisting = (...ps) => ps.find((p) => p && fs.existsSync(p)) || null;
opt.native ||= firstExisting(path.join(ROOT, 'build-release', 'lifeline'), path.join(ROOT, 'build', 'lifeline'));
opt.desktopBench ||= firstExisting(path.join(ROOT, 'build-release', 'bench', 'bench_render'));

const rows = [];   // [figure, value, goal, result]
const figures = {};
let missed = false;
function report(key, what, value, unit, goal = null, note = '') {
  figures[key] = { value, unit, goal, note };
  let result = '';
  if (goal !== null && value !== null) {
    const ok = value < goal;
    result = ok ? 'pass' : 'MISSED';
    if (!ok) missed = true;
  }
  const fmt = (v) => (v === null ? '-' : v >= 100 ? v.toFixed(0) : v >= 10 ? v.toFixed(1) : v.toFixed(2));
  rows.push([what, value === null ? '-' : `${fmt(value)} ${unit}`, goal === null ? '' : `< ${fmt(goal)} ${unit}`, [result, note].filter(Boolean).join(': ')]);
  console.error(`bench_web: ${what}: ${value === null ? '-' : fmt(value) + ' ' + unit}${note ? ' (' + note + ')' : ''}`);
}
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };

function timed(cmd, args, env = {}) {
  return new Promise((resolve) => {
    const t0 = process.hrtime.bigint();
    const child = spawn(cmd, args, { cwd: ROOT, env: { ...process.env, ...env } });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (out += d));
    child.on('exit', (code) => resolve({ code, out, seconds: Number(process.hrtime.bigint() - t0) / 1e9 }));
  });
}

// --- the headless game under node against the native game -----------------------------------
async function benchNode() {
  const nodeGame = path.join(opt.web, 'node', 'lifeline.js');
  if (!fs.existsSync(nodeGame)) return report('node_ratio', 'WebAssembly under node / native, autoplay levels', null, 'x', 1.5, `no ${nodeGame} (tools/web/build.sh --node)`);
  if (!opt.native) return report('node_ratio', 'WebAssembly under node / native, autoplay levels', null, 'x', 1.5, 'no native game (--native)');
  // Whole levels by the autopilot: the truck downtown, the helicopter, the hill road. The two sides
  // run in turn, so that whatever else the machine does weighs on both alike.
  const levels = [0, 2, 7];
  const native = [], web = [];
  const env = { LIFELINE_CONTENT: path.join(ROOT, 'content') };
  for (let r = 0; r < opt.runs; r++)
    for (const level of levels) {
      const n = await timed(opt.native, ['--headless', '--autoplay', String(level)]);
      const w = await timed(process.execPath, ['--no-experimental-fetch', nodeGame, '--headless', '--autoplay', String(level)], env);
      if (n.code !== 0 && n.code !== 1) return report('node_ratio', 'node run', null, 'x', 1.5, `native autoplay ${level} ended with ${n.code}: ${n.out.slice(-300)}`);
      if (w.code !== 0 && w.code !== 1) return report('node_ratio', 'node run', null, 'x', 1.5, `node autoplay ${level} ended with ${w.code}: ${w.out.slice(-300)}`);
      native.push([level, n.seconds]);
      web.push([level, w.seconds]);
    }
  // The start-up alone (content read, scenes parsed, the module compiled): a scenario that only loads.
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-web-'));
  const sc = path.join(tmp, 'start.scenario');
  fs.writeFileSync(sc, 'echo started\n');
  const ns = [], ws = [];
  for (let r = 0; r < opt.runs; r++) {
    ns.push((await timed(opt.native, ['--headless', '--script', sc])).seconds);
    ws.push((await timed(process.execPath, ['--no-experimental-fetch', nodeGame, '--headless', '--script', sc], env)).seconds);
  }
  fs.rmSync(tmp, { recursive: true, force: true });
  let nt = 0, wt = 0;
  for (const level of levels) {
    const n = median(native.filter((x) => x[0] === level).map((x) => x[1]));
    const w = median(web.filter((x) => x[0] === level).map((x) => x[1]));
    nt += n; wt += w;
    report(`node_level${level}`, `autoplay level ${level + 1}: node / native`, w / n, 'x', null, `native ${n.toFixed(2)} s, node ${w.toFixed(2)} s`);
  }
  report('startup', 'start-up alone (a scenario that only echoes): node / native', median(ws) / median(ns), 'x', null, `native ${median(ns).toFixed(2)} s, node ${median(ws).toFixed(2)} s`);
  // The levels without the start-up each run pays (for node: compiling the module).
  const k = levels.length;
  report('node_ratio_play', 'the same without the start-up: node / native', (wt - k * median(ws)) / (nt - k * median(ns)), 'x', null,
    `native ${(nt - k * median(ns)).toFixed(2)} s, node ${(wt - k * median(ws)).toFixed(2)} s of play`);
  report('node_ratio', `WebAssembly under node / native, levels ${levels.map((l) => l + 1).join(', ')} (median of ${opt.runs})`, wt / nt, 'x', 1.5,
    `native ${nt.toFixed(2)} s, node ${wt.toFixed(2)} s`);
}

// --- the download ------------------------------------------------------------------------------
function benchSize() {
  const files = ['lifeline.wasm', 'lifeline.js', 'lifeline.data'];
  let total = 0, raw = 0;
  for (const f of files) {
    const p = path.join(opt.web, f);
    if (!fs.existsSync(p)) return report('download', 'download, gzip', null, 'MB', 3, `no ${p} (tools/web/build.sh)`);
    const body = fs.readFileSync(p);
    const gz = zlib.gzipSync(body, { level: 9 }).length;
    raw += body.length;
    total += gz;
    report(`size_${f}`, `${f}, gzip (raw ${(body.length / 1e6).toFixed(2)} MB)`, gz / 1e6, 'MB');
  }
  const page = ['index.html', 'sw.js', 'manifest.webmanifest'].map((f) => path.join(opt.web, f)).filter((p) => fs.existsSync(p));
  const pageGz = page.reduce((s, p) => s + zlib.gzipSync(fs.readFileSync(p), { level: 9 }).length, 0);
  report('download', `download: .wasm + .js + content, gzip (raw ${(raw / 1e6).toFixed(2)} MB; the page itself ${(pageGz / 1e3).toFixed(1)} kB more)`, total / 1e6, 'MB', 3);
}

// --- the page in headless Chromium ---------------------------------------------------------------
// One server for every page: the files are served gzip-compressed, as a real host would (each
// compressed once, before the first page opens).
let sharedServer = null;
async function server() {
  if (sharedServer) return sharedServer;
  sharedServer = await startServer({ root: opt.web, testsDir: path.join(ROOT, 'tests'), files: SCENARIOS, gzip: true });
  for (const f of ['lifeline.wasm', 'lifeline.data', 'lifeline.js', 'index.html'])
    await fetch(`${sharedServer.url}/${f}`, { headers: { 'accept-encoding': 'gzip' } }).then((r) => r.arrayBuffer()).catch(() => {});
  return sharedServer;
}

async function withPage(fn, { profile = null } = {}) {
  const srv = await server();
  const browser = await Browser.launch({ profile });
  try {
    return await fn(browser, srv);
  } finally {
    await browser.close();
  }
}

async function benchFirstFrame() {
  if (!findChromium()) return report('first_frame', 'page open to first frame', null, 'ms', 2000, 'no chromium');
  if (!fs.existsSync(path.join(opt.web, 'index.html'))) return report('first_frame', 'page open to first frame', null, 'ms', 2000, 'no web build');
  // Cold: a new browser profile each time (nothing cached). Warm: the same tab opened again.
  const cold = [], warm = [];
  for (let r = 0; r < opt.runs; r++)
    await withPage(async (browser, server) => {
      const page = await browser.newPage();
      for (const list of [cold, warm]) {
        const from = page.lines.length;
        const t0 = Date.now();
        await page.goto(`${server.url}/index.html`);
        const m = await page.waitForLine(/^lifeline: first frame after ([\d.]+) ms/, { from, timeout: 60000 });
        // Where the time goes: when the files had arrived (the rest is compiling and starting).
        const fetched = await page.evaluate(`Object.fromEntries(performance.getEntriesByType('resource')
          .filter((e) => /lifeline\\.(wasm|data|js)$/.test(e.name)).map((e) => [e.name.split('/').pop(), Math.round(e.responseEnd)]))`);
        list.push({ page: +m[1], wall: Date.now() - t0, fetched });
      }
    });
  report('first_frame_warm', 'page open to first frame, loaded before (median)', median(warm.map((x) => x.page)), 'ms', null,
    `wall clock from the navigation ${median(warm.map((x) => x.wall)).toFixed(0)} ms`);
  const arrived = (k) => median(cold.map((x) => x.fetched[k] ?? NaN)).toFixed(0);
  report('first_frame', `page open to first frame, cold (median of ${opt.runs}, the page's own clock)`, median(cold.map((x) => x.page)), 'ms', 2000,
    `wall clock from the navigation ${median(cold.map((x) => x.wall)).toFixed(0)} ms; files in at: js ${arrived('lifeline.js')}, wasm ${arrived('lifeline.wasm')}, data ${arrived('lifeline.data')} ms`);
}

// Level 1 at quality 1, the truck driven from the objective panel on, in the window at real speed:
// the intro's shots, then the truck under a steady throttle down the first street (the autopilot
// is not reachable from a scenario).
const SCENARIOS = {
  '/bench-frame.scenario': `
set PlayerPositionManager.currentLevel 0
load Gameplay
quality 1
until shown /Canvas/ObjectivePanel within 60
tap /Canvas/ObjectivePanel/Box/StartButton
wait 2
axis Vertical 0.6
wait 2
echo measure
wait 12
echo measured
`,
};

async function benchFrame() {
  if (!findChromium()) return report('frame_4x', 'gameplay frame in the browser, CPU 4x slower', null, 'ms', 16.7, 'no chromium');
  await withPage(async (browser, server) => {
    for (const rate of [1, 4]) {
      const page = await browser.newPage();
      await page.send('Emulation.setCPUThrottlingRate', { rate });
      await page.goto(`${server.url}/index.html?script=/bench-frame.scenario&window=1`);
      await page.waitForLine(/^measure$/, { timeout: 600000 });
      await page.evaluate('lifelineFrameStats()');
      await page.waitForLine(/^measured$/, { timeout: 600000 });
      const s = await page.evaluate('lifelineFrameStats()');
      await page.close();
      const key = rate === 1 ? 'frame' : `frame_${rate}x`;
      const what = rate === 1 ? 'gameplay frame in the browser, main thread (mean)' : `gameplay frame in the browser, CPU ${rate}x slower (mean)`;
      report(key, what, s.meanMs, 'ms', rate === 1 ? null : 16.7, `p95 ${s.p95Ms.toFixed(1)} ms, worst ${s.maxMs.toFixed(1)} ms, ${s.frames} frames`);
    }
  });
  // The desktop's figure: bench_render's level-1 frame at quality 1 (game, drawing and swap).
  if (!opt.desktopBench) return report('frame_desktop', 'gameplay frame on the desktop (bench_render)', null, 'ms', null, 'no build-release/bench/bench_render (bench/report builds it)');
  const cmd = [opt.desktopBench, '--benchmark_filter=^BM_GameplayFrame/1(/.*)?$', '--benchmark_format=json'];
  const run = process.env.DISPLAY ? spawnSync(cmd[0], cmd.slice(1), { encoding: 'utf8' })
    : spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1280x720x24', ...cmd], { encoding: 'utf8', env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1' } });
  try {
    const b = JSON.parse(run.stdout.slice(run.stdout.indexOf('{'))).benchmarks.find((x) => x.name.startsWith('BM_GameplayFrame/1'));
    const scale = { ns: 1e-6, us: 1e-3, ms: 1 }[b.time_unit];
    report('frame_desktop', 'gameplay frame on the desktop, CPU (bench_render, Mesa software)', b.cpu_time * scale, 'ms');
  } catch {
    report('frame_desktop', 'gameplay frame on the desktop (bench_render)', null, 'ms', null, `bench_render gave no figure: ${(run.stderr || '').slice(-200)}`);
  }
}

if (wanted('size')) benchSize();
if (wanted('firstframe')) await benchFirstFrame();
if (wanted('frame')) await benchFrame();
if (wanted('node')) await benchNode();

const head = ['figure', 'value', 'goal', 'result'];
const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => String(r[i]).length)));
const line = (r) => r.map((c, i) => String(c).padEnd(widths[i])).join('  ').trimEnd();
console.log('\n' + line(head));
console.log(widths.map((w) => '-'.repeat(w)).join('  '));
for (const r of rows) console.log(line(r));
if (sharedServer) await sharedServer.close();
if (opt.json) fs.writeFileSync(opt.json, JSON.stringify(figures, null, 2));
process.exit(missed ? 1 : 0);
