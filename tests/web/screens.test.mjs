// What the page draws: the start menu and level 1's objective over the frozen city, taken from the
// canvas in headless Chromium (WebGL2 on SwiftShader) and compared with the native game's own
// screenshots of the same screens (a 1280x720 window on Mesa): not blank, and every panel's
// colour where the desktop draws it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs';
import { Browser } from './lib/browser.mjs';
import { startServer } from './lib/server.mjs';
import { decodePng, distinctColours } from './lib/png.mjs';
import {
  requireAll, WEB_BUILD, TESTS, scenarioUrl, scenarioResult, runNativeWindowed, compareScreens, describeCells, readPng,
} from './lib/game.mjs';

requireAll({ native: true, xvfb: true });

// The same way to both screens for both builds; SHOT NAME is a screenshot: the native run saves
// it, the page says so in the console and holds still while the test takes it.
const SCREENS = ['menu', 'level1'];
const WAY = `
launch
until scene startMenu within 30
wait 2
expect shown /Canvas/StartMenuPanel
SHOT menu
set PlayerPositionManager.currentLevel 0
load Gameplay
until shown /Canvas/ObjectivePanel within 60
wait 1
SHOT level1
`;
const nativeScript = WAY.replace(/^SHOT (\w+)$/gm, 'screenshot $1.png');
const webScript = WAY.replace(/^SHOT (\w+)$/gm, 'echo shot $1\nwait 5');

let browser, server, native;
before(async () => {
  server = await startServer({ root: WEB_BUILD, testsDir: TESTS, files: { '/screens.scenario': webScript } });
  [browser, native] = await Promise.all([Browser.launch(), runNativeWindowed(nativeScript)]);
});
after(async () => {
  await browser?.close();
  await server?.close();
  if (native) fs.rmSync(native.dir, { recursive: true, force: true });
});

test('the menu and level 1 are drawn on the canvas as on the desktop', async () => {
  assert.equal(native.status, 0, `the native run (the pictures to compare with) failed:\n${native.output}`);
  const page = await browser.newPage({ width: 1280, height: 720 });
  await page.goto(scenarioUrl(server.url, '/screens.scenario', { window: true }));
  const shots = {}, files = {};
  for (const name of SCREENS) {
    await page.waitForLine(new RegExp(`^shot ${name}$`), { timeout: 400000 });
    files[name] = await page.screenshot();
    shots[name] = decodePng(files[name]);
  }
  const r = await scenarioResult(page);
  assert.equal(r.status, 0, `the page's run failed:\n${r.lines.join('\n')}`);

  const problems = [];
  for (const name of SCREENS) {
    const web = shots[name];
    const nat = readPng(path.join(native.dir, `${name}.png`));
    // LIFELINE_WEB_KEEP=DIR keeps both pictures of each screen for a look.
    if (process.env.LIFELINE_WEB_KEEP) {
      fs.mkdirSync(process.env.LIFELINE_WEB_KEEP, { recursive: true });
      fs.copyFileSync(path.join(native.dir, `${name}.png`), path.join(process.env.LIFELINE_WEB_KEEP, `${name}-native.png`));
      fs.writeFileSync(path.join(process.env.LIFELINE_WEB_KEEP, `${name}-web.png`), files[name]);
    }
    // A blank or cleared canvas has a colour or two; these screens have text, panels and the city.
    const colours = distinctColours(web);
    if (colours < 64) problems.push(`${name}: the canvas is blank or nearly (${colours} colours)`);
    const c = compareScreens(web, nat);
    // Flat cells are the panels, the buttons' faces and the backgrounds; a few may differ where a
    // cell only just misses an edge the other build draws a pixel further.
    if (c.flatBad.length > c.flat * 0.03)
      problems.push(`${name}: ${c.flatBad.length} of ${c.flat} flat cells differ in colour from the desktop's:\n${describeCells(c.flatBad)}`);
    if (c.edgeBad.length > c.edge * 0.1)
      problems.push(`${name}: ${c.edgeBad.length} of ${c.edge} cells with text or edges differ from the desktop's:\n${describeCells(c.edgeBad)}`);
  }
  await page.close();
  assert.deepEqual(problems, [], problems.join('\n'));
});
