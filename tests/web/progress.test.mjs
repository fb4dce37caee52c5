// Progress in the browser outlives the page: what a run saved (a vehicle bought in the garage, a
// level opened) is found again after the page is reloaded, and after the browser itself is killed
// straight after the game was told the write was done, as a phone kills a browser in the
// background. Each run uses the player's saved progress (&store=saved).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Browser } from './lib/browser.mjs';
import { startServer } from './lib/server.mjs';
import { requireAll, WEB_BUILD, TESTS, scenarioUrl, scenarioResult } from './lib/game.mjs';

requireAll();

const FILES = {
  // A first session: 12000 cash, the second vehicle (10000) bought in the garage.
  '/buy.scenario': `
expect store playerCash absent
store set playerCash 12000
load shop
frames 1
tap /Canvas/ShopPanel/Showroom/Slot2/BuyButton
expect store playerCash 2000
expect store secondLocked 1
`,
  // The next visit: the purchase is there, in the store and on the garage's screen.
  '/bought.scenario': `
expect store playerCash 2000
expect store secondLocked 1
load shop
frames 1
expect text /Canvas/ShopPanel/CashBox/Amount "2000"
expect hidden /Canvas/ShopPanel/Showroom/Slot2/BuyButton
expect shown /Canvas/ShopPanel/Showroom/Slot2/PlayButton
`,
  // Level 2 opened, then the browser is killed as soon as the run has ended.
  '/unlock.scenario': `
store set levelTwo 1
expect store levelTwo 1
`,
  '/unlocked.scenario': `
expect store levelTwo 1
expect store secondLocked 1
load startMenu
frames 1
tap /Canvas/StartMenuPanel/PlayButton
expect shown /Canvas/LevelSelectionPanel
frames 1
expect interactable /Canvas/LevelSelectionPanel/Grid/Level2Button true
expect interactable /Canvas/LevelSelectionPanel/Grid/Level3Button false
`,
  // A run without the saved store starts empty and leaves the saved one alone.
  '/fresh.scenario': `
expect store playerCash absent
expect store levelTwo absent
store set playerCash 1
`,
};

let server, profile;
before(async () => {
  server = await startServer({ root: WEB_BUILD, testsDir: TESTS, files: FILES });
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lifeline-profile-'));
});
after(async () => {
  await server?.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

async function run(page, scenario, saved = true) {
  const from = page.lines.length;
  await page.goto(scenarioUrl(server.url, scenario, { extra: saved ? '&store=saved' : '' }));
  const r = await scenarioResult(page, { from });
  assert.equal(r.status, 0, `${scenario} failed in the page:\n${r.lines.join('\n')}`);
}

test('a purchase is found again after a reload, and after the browser is killed', async () => {
  let browser = await Browser.launch({ profile });
  try {
    const page = await browser.newPage();
    await run(page, '/buy.scenario');
    // A new page load: the game starts again from nothing but what the browser kept.
    await run(page, '/bought.scenario');
    // A scenario run on a fresh store sees none of it, and does not touch it.
    await run(page, '/fresh.scenario', false);
    await run(page, '/bought.scenario');
    await run(page, '/unlock.scenario');
  } finally {
    // Killed, not closed: nothing gets the chance to write on the way out.
    await browser.close({ kill: true });
  }
  browser = await Browser.launch({ profile });
  try {
    const page = await browser.newPage();
    await run(page, '/unlocked.scenario');
  } finally {
    await browser.close();
  }
});
