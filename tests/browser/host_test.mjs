// The browser host itself: a game played in the page by real key presses at known wall times,
// paced to the wall clock, recorded by the page, is the native program's game of the recorded
// keys, screen for screen and to the score file.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { nativeRun, sha256, times, useSiteAndBrowser, watchConsole } from './support.mjs';

const clock = '12:00:00';
const used = useSiteAndBrowser();
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('a round of minigame 2 played by key presses is the native game of its recording', async () => {
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  await page.setViewport({ width: 1000, height: 800 });
  const wanted = times(200, 40000, 400);
  await page.evaluateOnNewDocument((at) => { window.skordavaneScreensAt = at; }, wanted);
  await page.goto(`${used.site.url}index.html?clock=${clock}`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  // The keys at set moments of the wall clock from here.
  const started = Date.now();
  const at = async (ms, key) => {
    await pause(Math.max(0, started + ms - Date.now()));
    await page.keyboard.press(key);
  };
  await at(300, 'n');
  await at(400, 'Enter');
  await at(2500, 'Enter');
  await at(3000, 'ArrowDown');
  await at(3400, 'Enter');
  for (let ms = 4500; ms < 9000; ms += 700) await at(ms, ms % 1400 < 700 ? 'ArrowUp' : 'Space');
  // GAME-OVER with a new best; Enter back to the menu, Esc quits and saves.
  await page.waitForFunction(() => Skordavane.latestScores, { timeout: 40000 });
  await pause(1500);
  await page.keyboard.press('Enter');
  await pause(500);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => Skordavane.state === 'ended', { timeout: 10000 });
  const played = await page.evaluate(() => ({
    recording: Skordavane.recording,
    stored: localStorage.getItem('skordavane.SPSav.dat'),
    screens: Skordavane.screens.map(({ ms, mode, width, height, indices }) =>
      ({ ms, mode, width, height, indices: Array.from(indices) })),
  }));
  assert.match(played.recording, /^clock 12:00:00\n/);
  assert.ok(played.screens.length >= 20, `screens across the round: ${played.screens.length}`);
  const native = nativeRun(played.recording.trimEnd().split('\n'), played.screens.map((s) => s.ms));
  assert.equal(native.exitCode, 0, native.stderr);
  for (const [i, shown] of played.screens.entries()) {
    const { ms, mode, width, height } = shown;
    assert.deepEqual({ ms, mode, width, height, sha256: sha256(Buffer.from(shown.indices)) },
                     native.frames[i], `the screen at machine time ${ms} ms`);
  }
  assert.equal(played.stored, native.scores, 'the score file');
  assert.match(played.stored, /^0,[1-9]\d*,0,0,0,0,0,0\r\n$/);
  await context.close();
});
