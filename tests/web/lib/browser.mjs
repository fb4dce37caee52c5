// Headless Chromium driven through the DevTools protocol over a pipe (--remote-debugging-pipe):
// the browser reads commands from its file descriptor 3 and writes answers and events to 4, each
// message JSON ended by a NUL byte. No client library and no port: nothing but Debian's chromium.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The chromium to run: $CHROMIUM, else the first of the usual names on PATH; null when none.
export function findChromium() {
  const named = process.env.CHROMIUM;
  if (named) return fs.existsSync(named) ? named : whichSync(named);
  for (const name of ['chromium', 'chromium-browser']) {
    const found = whichSync(name);
    if (found) return found;
  }
  return null;
}

function whichSync(name) {
  if (name.includes('/')) return fs.existsSync(name) ? name : null;
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir || '.', name);
    try {
      fs.accessSync(p, fs.constants.X_OK);
      return p;
    } catch {}
  }
  return null;
}

export class ProtocolError extends Error {}

// One browser process. `profile` keeps the user data folder between launches (a browser killed
// and started again on the same profile); without it a new empty one is made and removed on close.
export class Browser {
  static async launch({ profile = null, width = 1280, height = 720, args = [], log = null } = {}) {
    const exe = findChromium();
    if (!exe) throw new Error('chromium not found (install Debian\'s chromium or set CHROMIUM)');
    const ownProfile = !profile;
    const dir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'lifeline-chromium-'));
    const argv = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows', '--disable-features=Translate,MediaRouter',
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
      `--user-data-dir=${dir}`, `--window-size=${width},${height}`, '--remote-debugging-pipe',
      // Chromium refuses to start as root with its sandbox; the project's users are not root.
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
      ...args, 'about:blank',
    ];
    const child = spawn(exe, argv, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const b = new Browser(child, dir, ownProfile, log);
    await b.ready;
    return b;
  }

  constructor(child, dir, ownProfile, log) {
    this.child = child;
    this.profile = dir;
    this.ownProfile = ownProfile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Map(); // "sessionId|method" -> [fn]
    this.stderr = '';
    this.exited = false;
    this.out = child.stdio[3];
    let buf = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buf = Buffer.concat([buf, chunk]);
      let end;
      while ((end = buf.indexOf(0)) >= 0) {
        const text = buf.subarray(0, end).toString('utf8');
        buf = buf.subarray(end + 1);
        this.dispatch(JSON.parse(text));
      }
    });
    child.stderr.on('data', (d) => {
      this.stderr += d;
      if (this.stderr.length > 200000) this.stderr = this.stderr.slice(-100000);
      if (log) log(String(d));
    });
    this.closed = new Promise((resolve) => child.on('exit', (code, signal) => {
      this.exited = true;
      for (const { reject, method } of this.pending.values())
        reject(new ProtocolError(`chromium exited (${signal || code}) before answering ${method}`));
      this.pending.clear();
      resolve({ code, signal });
    }));
    this.ready = Promise.race([
      this.send('Browser.getVersion').then((v) => { this.version = v.product; }),
      this.closed.then(() => { throw new Error(`chromium did not start:\n${this.stderr.slice(-2000)}`); }),
    ]);
  }

  dispatch(msg) {
    if (msg.id !== undefined) {
      const p = this.pending.get(msg.id);
      if (!p) return;
      this.pending.delete(msg.id);
      if (msg.error) p.reject(new ProtocolError(`${p.method}: ${msg.error.message}${msg.error.data ? ' (' + msg.error.data + ')' : ''}`));
      else p.resolve(msg.result);
      return;
    }
    const key = `${msg.sessionId || ''}|${msg.method}`;
    for (const fn of this.listeners.get(key) || []) fn(msg.params);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.exited) return Promise.reject(new ProtocolError(`chromium is not running (${method})`));
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.out.write(JSON.stringify(msg) + '\0');
    });
  }

  on(method, fn, sessionId = '') {
    const key = `${sessionId}|${method}`;
    if (!this.listeners.has(key)) this.listeners.set(key, []);
    this.listeners.get(key).push(fn);
  }

  // The tab Chromium opened at start, attached.
  async firstPage() {
    const { targetInfos } = await this.send('Target.getTargets');
    const t = targetInfos.find((i) => i.type === 'page');
    if (!t) throw new Error('chromium opened no page');
    return Page.attach(this, t.targetId);
  }

  // A new tab, attached, with a viewport of that size.
  async newPage({ width = 1280, height = 720 } = {}) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const p = await Page.attach(this, targetId);
    p.targetId = targetId;
    await p.setViewport(width, height);
    return p;
  }

  // Ends the browser: politely, then by force. `kill` ends it at once, as a crash or a phone
  // killing the app would, leaving whatever it had not written behind.
  async close({ kill = false } = {}) {
    if (!this.exited) {
      if (kill) this.child.kill('SIGKILL');
      else {
        this.send('Browser.close').catch(() => {});
        const t = setTimeout(() => this.child.kill('SIGKILL'), 5000);
        await this.closed;
        clearTimeout(t);
      }
      await this.closed;
    }
    if (this.ownProfile) fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// One tab: console lines collected, page errors kept, and the few operations the tests need.
export class Page {
  static async attach(browser, targetId) {
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    const p = new Page(browser, sessionId);
    await p.send('Runtime.enable');
    await p.send('Page.enable');
    await p.send('Log.enable');
    return p;
  }

  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.lines = [];       // console and log lines, in order
    this.errors = [];      // uncaught exceptions
    this.waiters = [];
    browser.on('Runtime.consoleAPICalled', (e) => {
      const text = e.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || a.type)).join(' ');
      for (const line of text.split('\n')) this.addLine(line);
    }, sessionId);
    browser.on('Runtime.exceptionThrown', (e) => {
      const d = e.exceptionDetails;
      const text = (d.exception && d.exception.description) || d.text;
      this.errors.push(text);
      this.addLine(`[page error] ${text}`);
    }, sessionId);
    browser.on('Log.entryAdded', (e) => {
      if (e.entry.level === 'error') this.addLine(`[browser ${e.entry.source}] ${e.entry.text}${e.entry.url ? ' ' + e.entry.url : ''}`);
    }, sessionId);
  }

  addLine(line) {
    this.lines.push(line);
    if (process.env.LIFELINE_WEB_VERBOSE) process.stderr.write(`  page: ${line}\n`);
    for (const w of [...this.waiters]) w();
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async close() {
    if (this.targetId && !this.browser.exited) await this.browser.send('Target.closeTarget', { targetId: this.targetId }).catch(() => {});
  }

  // Polls a JavaScript expression until it is neither undefined nor false; returns its value.
  async waitFor(expression, { timeout = 60000, interval = 100, what = expression } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const v = await this.evaluate(expression);
      if (v !== undefined && v !== null && v !== false) return v;
      if (Date.now() > end) throw new Error(`${what}: not so within ${timeout} ms\n${this.tail()}`);
      await sleep(interval);
    }
  }

  on(method, fn) {
    this.browser.on(method, fn, this.sessionId);
  }

  // Navigates and waits for the load event.
  async goto(url, { timeout = 60000 } = {}) {
    const loaded = this.once('Page.loadEventFired', timeout, `loading ${url}`);
    const r = await this.send('Page.navigate', { url });
    if (r.errorText) throw new Error(`loading ${url}: ${r.errorText}`);
    await loaded;
  }

  async reload({ timeout = 60000 } = {}) {
    const loaded = this.once('Page.loadEventFired', timeout, 'reloading');
    await this.send('Page.reload', { ignoreCache: false });
    await loaded;
  }

  once(method, timeout, what) {
    return new Promise((resolve, reject) => {
      let done = false;
      const t = setTimeout(() => { if (!done) { done = true; reject(new Error(`${what}: no ${method} within ${timeout} ms`)); } }, timeout);
      this.on(method, (p) => { if (!done) { done = true; clearTimeout(t); resolve(p); } });
    });
  }

  // The value of a JavaScript expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(`in the page: ${(d.exception && d.exception.description) || d.text}`);
    }
    return r.result.value;
  }

  // Waits until a console line matches `re` (a line printed before the call counts, from index
  // `from` on) and returns its match. Fails after `timeout` ms, quoting the last lines.
  waitForLine(re, { timeout = 60000, from = 0 } = {}) {
    return new Promise((resolve, reject) => {
      const check = () => {
        for (let i = from; i < this.lines.length; i++) {
          const m = this.lines[i].match(re);
          if (m) {
            finish();
            resolve(m);
            return true;
          }
        }
        if (this.browser.exited) {
          finish();
          reject(new Error(`chromium exited while waiting for ${re}\n${this.tail()}`));
          return true;
        }
        return false;
      };
      const finish = () => {
        clearTimeout(t);
        this.waiters = this.waiters.filter((w) => w !== check);
      };
      const t = setTimeout(() => { finish(); reject(new Error(`no console line matching ${re} within ${timeout} ms\n${this.tail()}`)); }, timeout);
      if (!check()) this.waiters.push(check);
    });
  }

  tail(n = 30) {
    return this.lines.slice(-n).map((l) => `  | ${l}`).join('\n');
  }

  // A PNG of the viewport, as a Buffer.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png', fromSurface: true });
    return Buffer.from(data, 'base64');
  }

  // `landscape`: the screen reports a phone turned to landscape (orientation angle 90).
  async setViewport(width, height, { mobile = false, touch = false, scale = 1, landscape = false } = {}) {
    await this.send('Emulation.setDeviceMetricsOverride', {
      width, height, deviceScaleFactor: scale, mobile,
      ...(landscape ? { screenOrientation: { type: 'landscapePrimary', angle: 90 } } : {}),
    });
    await this.send('Emulation.setTouchEmulationEnabled', { enabled: touch, maxTouchPoints: touch ? 5 : 1 });
  }

  // One finger's touch events, as the browser's own input pipeline delivers them.
  async touch(type, points) {
    await this.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y], i) => ({ x, y, id: i, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  async tap(x, y) {
    await this.touch('touchStart', [[x, y]]);
    await sleep(60);
    await this.touch('touchEnd', []);
  }
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Whether the current user can run chromium at all (for a clear skip message).
export function chromiumWorks() {
  const exe = findChromium();
  if (!exe) return { ok: false, why: 'chromium is not installed (apt-get install chromium, or set CHROMIUM)' };
  const r = spawnSync(exe, ['--version'], { encoding: 'utf8', timeout: 20000 });
  if (r.status !== 0) return { ok: false, why: `${exe} --version failed: ${r.stderr || r.error}` };
  return { ok: true, exe, version: r.stdout.trim() };
}
