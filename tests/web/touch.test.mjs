// A finger and the device's tilt in the browser: touch events and device orientation go through
// Chromium's own input pipeline (the DevTools protocol's Input.dispatchTouchEvent and its device
// orientation override, with touch emulation on, as on a phone), and the game inside the page,
// running a scenario in the window at real speed, must see them: the tapped button changes the
// screen, the dragged steering wheel turns, and the tilted phone steers.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Browser, sleep } from './lib/browser.mjs';
import { startServer } from './lib/server.mjs';
import { decodePng, findColour } from './lib/png.mjs';
import { requireAll, WEB_BUILD, TESTS, scenarioUrl, scenarioResult } from './lib/game.mjs';

requireAll();

// Each scenario says "ready ..." once the screen is up, then waits (`until`) for what the finger or
// the tilt must do; a run whose input never reached the game fails its `until`.
const FILES = {
  '/tap.scenario': `
launch
until scene startMenu within 60
wait 1
expect shown /Canvas/StartMenuPanel
echo ready tap
until shown /Canvas/LevelSelectionPanel within 120
echo saw tap
`,
  '/drag.scenario': `
load DriveTest
frames 2
tap /PlayerHolder/TruckRig/TruckPanel/SchemeWheel
frames 2
expect shown /DrvCanvas/Wheel
expect value DrivingControls.wheelAngle 0
echo ready drag
# The wheel's centre is at 170, 570 on the 1280x720 screen: a finger from its top a quarter round
# to the right turns it 90 degrees and steers right (past the dead zone, bent by the curve).
until value DrivingControls.wheelAngle 90 ~3 within 120
expect value DrivingControls.steer 0.2963 ~0.03
echo saw drag
until value DrivingControls.wheelAngle 0 ~0.5 within 60
expect value DrivingControls.steer 0 ~0.001
`,
  '/tilt.scenario': `
load DriveTest
frames 2
tap /DrvCanvas/ShowControls
wait 0.5
tap /DrvCanvas/ControlChooser/UseTilt
frames 2
expect value VehicleSettings.useTilt true
expect shown /DrvCanvas/Tilt
echo ready tilt
until value DrivingControls.steer 1 ~0.05 within 120
echo saw right
until value DrivingControls.steer -1 ~0.05 within 120
echo saw left
until value DrivingControls.steer 0 ~0.05 within 120
`,
};

let browser, server;
before(async () => {
  server = await startServer({ root: WEB_BUILD, testsDir: TESTS, files: FILES });
  browser = await Browser.launch();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function openOnPhone(scenario) {
  const page = await browser.newPage();
  // A phone turned to landscape, with touch: the page sees touch events and no mouse, and an
  // Android phone's page listens to the device's orientation.
  await page.setViewport(1280, 720, { mobile: true, touch: true, landscape: true });
  await page.goto(scenarioUrl(server.url, scenario, { window: true, extra: '&platform=Android' }));
  return page;
}

async function finish(page) {
  const r = await scenarioResult(page, { timeout: 400000 });
  await page.close();
  assert.equal(r.status, 0, `the scenario in the page failed:\n${r.lines.join('\n')}`);
}

test('a tap on the menu\'s Play button opens the level selection', async () => {
  const page = await openOnPhone('/tap.scenario');
  await page.waitForLine(/^ready tap$/, { timeout: 400000 });
  // The Play button is the menu's one big green face: find it on the canvas rather than assume
  // the layout.
  const shot = decodePng(await page.screenshot());
  const play = findColour(shot, [46, 160, 72], 24);
  assert.ok(play.count > 5000, `no green Play button on the menu (${play.count} green pixels)`);
  const [x, y] = play.centre;
  await page.tap(x, y);
  await page.waitForLine(/^saw tap$/, { timeout: 60000 });
  await finish(page);
});

test('a finger dragged round the steering wheel turns it and steers', async () => {
  const page = await openOnPhone('/drag.scenario');
  await page.waitForLine(/^ready drag$/, { timeout: 400000 });
  await page.touch('touchStart', [[170, 470]]);
  // A quarter round in small steps, as a finger moves, frames apart.
  for (let i = 1; i <= 10; i++) {
    const a = (Math.PI / 2) * (i / 10);
    await sleep(20);
    await page.touch('touchMove', [[170 + 100 * Math.sin(a), 570 - 100 * Math.cos(a)]]);
  }
  await page.waitForLine(/^saw drag$/, { timeout: 60000 });
  await page.touch('touchEnd', []);
  await finish(page);
});

test('tilting the phone steers right, left and straight again', async () => {
  const page = await openOnPhone('/tilt.scenario');
  await page.waitForLine(/^ready tilt$/, { timeout: 400000 });
  // The page asks for the motion sensors on the player's first tap (the browser has the
  // permission prompt); the test's browser says yes. A tap on the street above the controls.
  await browser.send('Browser.grantPermissions', { origin: server.url, permissions: ['sensors'] });
  await page.tap(640, 120);
  // Held upright in landscape (the phone's top to the left: gamma -90), turned like a steering
  // wheel 30 degrees to the right (beta 30: gravity half along the screen's width, as the native
  // scenario's "tilt 0.5 -0.866 0"), then to the left, then level.
  const orient = (beta, gamma) => page.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta, gamma });
  await orient(0, -90);
  await orient(30, -90);
  await page.waitForLine(/^saw right$/, { timeout: 60000 });
  await orient(-30, -90);
  await page.waitForLine(/^saw left$/, { timeout: 60000 });
  await orient(0, -90);
  await finish(page);
});
