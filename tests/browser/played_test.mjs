// The game played in the page through real key presses, paced to the wall clock: each screen
// reaches the canvas, the sound starts with the first key, and the best score outlives a reload.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { canvasPicture, kAllButTheCursor, likeness, nativeRun, useSiteAndBrowser, waitForPicture,
         watchConsole } from './support.mjs';

const clock = '12:00:00';
const used = useSiteAndBrowser();

async function openGame(context) {
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 800, deviceScaleFactor: 2 });
  const log = watchConsole(page);
  await page.goto(`${used.site.url}index.html?clock=${clock}`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  return { page, log };
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The same keys on the native program, with screenshots of the screens they reach that do not
// depend on when exactly a key came: the prompt, the title, the menu, and minigame 2 at its end.
const nativeKeys = [`clock ${clock}`, '100 y', '+20 Enter', '2000 Enter', '2300 Down', '2400 Enter'];
const native = nativeRun(nativeKeys, [50, 1900, 2350, 19000]);
const [prompt, title, menu, gameOver] = native.pictures;

// The GAME-OVER line alone: the round itself depends on the moment it started.
function gameOverLine(picture) {
  const { width, height, indices } = picture;
  const line = [];
  for (let y = Math.floor(height * 0.4); y < height * 0.7; ++y) {
    for (let x = Math.floor(width * 0.3); x < width * 0.8; ++x) {
      if (indices[y * width + x] === 4) line.push(y * width + x);
    }
  }
  assert.ok(line.length > 100, 'the native round ends with GAME-OVER in red');
  return { ...picture, only: line };
}

// The menu the native program shows with `scores`, on minigame `game`.
function menuWith(scores, game) {
  const keys = [`clock ${clock}`, '100 n', '+20 Enter', '2000 Enter'];
  for (let i = 1; i < game; ++i) keys.push(`${2200 + i * 50} Down`);
  return nativeRun(keys, [2500], { scores }).pictures[0];
}

test('prompt, speed measurement, title, menu, a round to GAME-OVER and back, by key presses',
     async () => {
  const context = await used.browser.createBrowserContext();
  const { page } = await openGame(context);
  await waitForPicture(page, prompt, 'the sound prompt', 15000, kAllButTheCursor);
  const sound = await page.evaluate(() => Skordavane.audio?.state ?? 'none');
  assert.notEqual(sound, 'running', 'no sound before the first key');
  await page.keyboard.press('y');
  await page.keyboard.press('Enter');
  await waitForPicture(page, title, 'the title after the speed measurement');
  await page.keyboard.press('Enter');
  await waitForPicture(page, menu, 'the menu');
  await page.keyboard.press('ArrowDown');
  await pause(100);
  await page.keyboard.press('Enter');
  await waitForPicture(page, gameOverLine(gameOver), 'minigame 2 at GAME-OVER', 30000);
  await pause(500);
  const atGameOver = await canvasPicture(page);
  await page.keyboard.press('Enter');
  await pause(500);
  const menuAfter = await canvasPicture(page);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => Skordavane.state === 'ended');
  const stored = await page.evaluate(() => localStorage.getItem('skordavane.SPSav.dat'));
  assert.match(stored, /^0,[1-9]\d*,0,0,0,0,0,0\r\n$/, 'a survival time for minigame 2');
  assert.equal(likeness(menuAfter, menuWith(stored, 2)), 1, 'the menu with the new best score');
  // The whole round's end, as the native program shows it just before the Enter that left it,
  // from the keys the page recorded.
  const recording = (await page.evaluate(() => Skordavane.recording)).trimEnd().split('\n');
  const leftAt = Number(recording.findLast((line) => / Enter$/.test(line)).split(' ')[0]);
  const [roundEnd] = nativeRun(recording, [leftAt - 1]).pictures;
  assert.equal(likeness(atGameOver, roundEnd), 1, `the round's end, at machine time ${leftAt - 1} ms`);

  // After a reload the menu shows the best score kept in the browser.
  await page.reload();
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  await page.keyboard.press('n');
  await page.keyboard.press('Enter');
  await pause(1800);
  await page.keyboard.press('Enter');
  await waitForPicture(page, menuWith(stored, 1), 'the menu with the stored best score');
  await context.close();
});

test('a score file loaded into the page restarts the game with its best scores', async () => {
  const scores = '0,0,0,0,0,0,0,42\r\n';
  const file = join(mkdtempSync(join(tmpdir(), 'skordavane-load-')), 'SPSav.dat');
  writeFileSync(file, scores);
  const context = await used.browser.createBrowserContext();
  const { page } = await openGame(context);
  const input = await page.$('#load-scores');
  await input.uploadFile(file);
  await page.waitForFunction(() => /loaded/.test(document.getElementById('message').textContent));
  assert.equal(await page.evaluate(() => localStorage.getItem('skordavane.SPSav.dat')), scores);
  await waitForPicture(page, prompt, 'the sound prompt of the new game', 15000, kAllButTheCursor);
  await page.keyboard.press('n');
  await page.keyboard.press('Enter');
  await pause(1800);
  await page.keyboard.press('Enter');
  await waitForPicture(page, menuWith(scores, 1), 'the menu with the loaded best scores');
  await context.close();
});

test('F12 downloads the screen at its own resolution and 4:3 as PNGs', async () => {
  const downloads = mkdtempSync(join(tmpdir(), 'skordavane-shots-'));
  const session = await used.browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads,
                                                      eventsEnabled: true });
  const page = await used.browser.newPage();
  watchConsole(page);
  await page.goto(`${used.site.url}index.html?clock=${clock}`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  await page.keyboard.press('F12');
  for (const [name, size] of [['skordavane-0001.png', [640, 400]],
                              ['skordavane-0001-4x3.png', [3200, 2400]]]) {
    const file = join(downloads, name);
    for (let i = 0; i < 100 && !existsSync(file); ++i) await pause(100);
    const png = readFileSync(file);
    assert.equal(png.toString('latin1', 12, 16), 'IHDR');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], size, `the text screen: ${name}`);
  }
  await page.close();
});

test('on a touch screen the page\'s buttons type the keys', async () => {
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 400, height: 800, deviceScaleFactor: 2, hasTouch: true,
                           isMobile: true });
  watchConsole(page);
  await page.goto(`${used.site.url}index.html?clock=${clock}`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  assert.equal(await page.$eval('#touch', (touch) => touch.hidden), false);
  await page.tap('#touch button[data-key="y"]');
  await page.tap('#touch button[data-key="Enter"]');
  await waitForPicture(page, title, 'the title after the speed measurement');
  await page.tap('#touch button[data-key="Enter"]');
  await waitForPicture(page, menu, 'the menu');
  await context.close();
});

test('after the first key the audio context runs and the speaker\'s samples reach it', async () => {
  const context = await used.browser.createBrowserContext();
  const { page } = await openGame(context);
  await page.keyboard.press('y');
  await page.keyboard.press('Enter');
  // A context resting through the silence before the first sound takes a moment to wake.
  await page.waitForFunction(() => Skordavane.audioStats.loudSamples > 0 &&
                                   Skordavane.audio.state === 'running', { timeout: 10000 });
  const state = await page.evaluate(() => ({ audio: Skordavane.audio.state,
                                            sampleRate: Skordavane.audio.sampleRate }));
  assert.deepEqual(state, { audio: 'running', sampleRate: 48000 });
  // F9 and F10 move the volume as in the window; the page keeps it for the next visit.
  await page.keyboard.press('F9');
  await page.keyboard.press('F9');
  await page.keyboard.press('F10');
  const volume = await page.evaluate(() => [document.getElementById('message').textContent,
                                            localStorage.getItem('skordavane.volume')]);
  assert.deepEqual(volume, ['volume 90%', '90']);
  // Through a long silence the context rests; the next sound wakes it and reaches it.
  await page.waitForFunction(() => Skordavane.silenceHeld && Skordavane.audio.state === 'suspended',
                             { timeout: 30000 });
  const loud = await page.evaluate(() => Skordavane.audioStats.loudSamples);
  await page.keyboard.press('Enter');
  await pause(500);
  await page.keyboard.press('Enter');
  await pause(1000);
  await page.keyboard.press('Space');
  await page.keyboard.press('ArrowUp');
  await page.waitForFunction((before) => Skordavane.audioStats.loudSamples > before &&
                                         Skordavane.audio.state === 'running', { timeout: 10000 }, loud);
  await context.close();
});

test('stored best scores that cannot be read: the clear message, and the text left as it was',
     async () => {
  const bad = 'twelve,0,0\r\n';
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  await page.evaluateOnNewDocument((text) => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('skordavane.SPSav.dat', text);
      sessionStorage.setItem('seeded', '1');
    }
  }, bad);
  await page.goto(`${used.site.url}index.html?clock=${clock}`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  const expected = nativeRun([`clock ${clock}`, '100 n', '+20 Enter', '2000 Enter', '3000 Enter'],
                             [], { scores: bad });
  await page.keyboard.press('n');
  await page.keyboard.press('Enter');
  await pause(1800);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Skordavane.state === 'ended', { timeout: 10000 });
  const failure = await page.evaluate(() => document.getElementById('failure')?.textContent);
  // The native message, with the file named as the page names it.
  const message = expected.stderr.split('\n')[0].replace(/^skordavane: \/.*\//, '');
  assert.match(message, /^SPSav\.dat: .*twelve/);
  assert.equal(failure, message);
  assert.equal(await page.evaluate(() => localStorage.getItem('skordavane.SPSav.dat')), bad);
  await context.close();
});
