// The project's scenarios run inside the page (?script=URL), headless as on the desktop: each must
// end with the same "N passed, N failed" and exit status as the native game's run of the same file,
// scenarios written to fail must fail as they say, and a scenario address that does not load is
// reported on the page and in the console.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { Browser } from './lib/browser.mjs';
import { startServer } from './lib/server.mjs';
import { requireAll, WEB_BUILD, TESTS, TEST_SCENES, NATIVE, scenarioUrl, scenarioResult, readScenario } from './lib/game.mjs';

requireAll({ native: true });

let browser, server;
before(async () => {
  server = await startServer({ root: WEB_BUILD, testsDir: TESTS });
  browser = await Browser.launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function runInPage(scenarioPath, opts = {}) {
  const page = await browser.newPage();
  try {
    await page.goto(scenarioUrl(server.url, scenarioPath, opts));
    const r = await scenarioResult(page);
    r.exit = await page.evaluate('window.lifelineExit');
    return r;
  } finally {
    await page.close();
  }
}

function runNative(file) {
  const r = spawnSync(NATIVE, ['--headless', '--scenes', TEST_SCENES, '--script', file], { encoding: 'utf8', timeout: 600000 });
  const m = r.stdout.match(/^(\d+) passed, (\d+) failed\s*$/m);
  return { status: r.status, passed: m ? +m[1] : null, failed: m ? +m[2] : null, output: r.stdout + r.stderr };
}

// One of each kind of work: the runner's own input and store commands, the menus and the shop
// writing progress, a level's objective and start (the gameplay scene, loaded as the game does),
// a driven truck on the physics, the steering schemes (tilt and wheel), the sandbox ads.
const PASSING = [
  'runner_input', 'runner_store', 'front_shop_purchases', 'level_objective_and_play', 'drive_truck',
  'drive_control_schemes', 'ads_interstitial_events',
];

for (const name of PASSING) {
  test(`scenario ${name} passes in the page as it does natively`, async () => {
    const native = runNative(path.join(TESTS, 'scenarios', `${name}.scenario`));
    assert.equal(native.status, 0, `the native run fails:\n${native.output}`);
    const web = await runInPage(`/tests/scenarios/${name}.scenario`);
    const report = web.lines.join('\n');
    assert.equal(web.status, 0, `the page's run reports exit ${web.status}:\n${report}`);
    assert.equal(web.exit, 0, 'window.lifelineExit');
    assert.deepEqual([web.passed, web.failed], [native.passed, native.failed],
      `the page counted ${web.passed} passed, ${web.failed} failed; the native run ${native.passed}, ${native.failed}:\n${report}`);
  });
}

// Scenarios written to fail: the exit status on their first line and the lines they must print.
const FAILING = ['runner_failed_expectations', 'runner_unknown_command', 'drive_wrong_place', 'ads_journal_mismatch'];

for (const name of FAILING) {
  test(`failing scenario ${name} fails in the page as it says`, async () => {
    const text = readScenario(`scenarios/failing/${name}.scenario`);
    const want = +(text.match(/^# exit (\d+)/) || [0, 1])[1];
    const outputs = [...text.matchAll(/^# output (.*)$/gm)].map((m) => m[1]);
    const web = await runInPage(`/tests/scenarios/failing/${name}.scenario`);
    const report = web.lines.join('\n');
    assert.equal(web.status, want, `exit status in the console:\n${report}`);
    assert.equal(web.exit, want, 'window.lifelineExit');
    for (const o of outputs) assert.ok(report.includes(o), `the page's output lacks "${o}":\n${report}`);
  });
}

test('a scenario address that does not load is reported, and the page ends with status 2', async () => {
  const page = await browser.newPage();
  try {
    await page.goto(scenarioUrl(server.url, '/tests/scenarios/no_such_file.scenario'));
    const m = await page.waitForLine(/^lifeline: error: (.*)/, { timeout: 60000 });
    assert.match(m[1], /no_such_file\.scenario/, 'the message names the address');
    assert.match(m[1], /404|not found|could not|cannot|failed/i, 'the message says what went wrong');
    const shown = await page.evaluate('document.body.innerText');
    assert.ok(shown.includes('no_such_file.scenario'), `the page shows the error; it reads:\n${shown}`);
    assert.equal(await page.waitFor('window.lifelineExit', { timeout: 10000 }), 2, 'window.lifelineExit');
  } finally {
    await page.close();
  }
});
