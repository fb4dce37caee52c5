// The same level played with the same inputs gives the same result on the desktop and on the web:
// the autopilot plays a level in the native game and in the WebAssembly build (under node, the
// same program linked for node), and both must report the same outcome, time left and stars.
//   node tests/web/same_result.test.mjs LEVEL...     (default: every level, 0 to 9)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { requireAll, WEB_BUILD, NATIVE, SOURCE } from './lib/game.mjs';

requireAll({ browser: false, web: false, native: true });
const NODE_GAME = path.join(WEB_BUILD, 'node', 'lifeline.js');
if (!fs.existsSync(NODE_GAME)) {
  console.log(`skipped: no ${NODE_GAME} (tools/web/build.sh --node makes it)`);
  process.exit(77);
}

const levels = process.argv.slice(2).length ? process.argv.slice(2).map(Number) : [...Array(10).keys()];

function run(cmd, args) {
  return new Promise((resolve) => {
    const child = spawn(cmd, args, { cwd: SOURCE, env: { ...process.env, LIFELINE_CONTENT: path.join(SOURCE, 'content') } });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (out += d));
    const t = setTimeout(() => child.kill('SIGKILL'), 900000);
    child.on('exit', (code, signal) => {
      clearTimeout(t);
      resolve({ status: code ?? signal, out });
    });
  });
}

// The autopilot's report: "level N: complete in T s of play, L s left of M, S stars" or
// "level N: failed (WHY) after T s of play, L s left of M".
function outcome(out, level) {
  const line = out.split('\n').find((l) => l.startsWith(`level ${level}: `));
  return line ? line.trim() : null;
}

for (const level of levels) {
  test(`level ${level + 1}: the autopilot's run ends the same natively and in WebAssembly`, async () => {
    const [native, web] = await Promise.all([
      run(NATIVE, ['--headless', '--autoplay', String(level)]),
      run(process.execPath, ['--no-experimental-fetch', NODE_GAME, '--headless', '--autoplay', String(level)]),
    ]);
    const n = outcome(native.out, level), w = outcome(web.out, level);
    assert.ok(n, `the native run printed no outcome (status ${native.status}):\n${native.out.slice(-3000)}`);
    assert.ok(w, `the WebAssembly run printed no outcome (status ${web.status}):\n${web.out.slice(-3000)}`);
    assert.equal(w, n, 'outcome, time left and stars');
    assert.equal(web.status, native.status, 'exit status');
    console.log(`# ${n}`);
  });
}
