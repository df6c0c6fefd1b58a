// The best scores in the browser: a score file is read by the game's own reader before the page
// takes it, a stored copy that cannot be read never locks the game, and a new best outlives
// whatever ends the game without a quit.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { deflateRawSync } from 'node:zlib';

import { launchBrowser, nativeRecord, nativeRun, useSiteAndBrowser, watchConsole } from './support.mjs';

const clock = '12:00:00';
const scoreKey = 'skordavane.SPSav.dat';
const used = useSiteAndBrowser();

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Score files the game refuses, as bytes.
const badFiles = [
  { name: 'garbage', bytes: Buffer.from('garbage\r\n') },
  { name: 'empty', bytes: Buffer.alloc(0) },
  { name: 'three numbers', bytes: Buffer.from('1,2,3\r\n') },
  { name: 'NaN', bytes: Buffer.from('NaN,0,0,0,0,0,0,0\r\n') },
  { name: 'a byte-order mark', bytes: Buffer.from('\ufeff0,0,0,0,0,0,0,0\r\n') },
  { name: 'a 3 MB text', bytes: Buffer.alloc(3 * 1024 * 1024, 'x') },
  { name: 'a NUL', bytes: Buffer.from('0,0\0,0,0,0,0,0,0\r\n', 'latin1') },
];

// The native program's message on the score file `bytes`, the file named as the page names it.
function nativeMessage(bytes) {
  const run = nativeRun([`clock ${clock}`, '100 n', '+20 Enter', '2000 Enter', '2500 Esc'], [],
                        { scores: bytes });
  assert.notEqual(run.exitCode, 0);
  return run.stderr.split('\n')[0].replace(/^skordavane: /, '').replaceAll(/\/[^ :]*\//g, '');
}

async function openGame(context, planted) {
  const page = await context.newPage();
  watchConsole(page);
  if (planted !== undefined) {
    await page.evaluateOnNewDocument((key, text) => {
      if (!sessionStorage.getItem('planted')) {
        localStorage.setItem(key, text);
        sessionStorage.setItem('planted', '1');
      }
    }, scoreKey, planted);
  }
  await page.goto(`${used.site.url}index.html?clock=${clock}`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  return page;
}

// A character a byte, as the page keeps the text.
const asStored = (bytes) => bytes.toString('latin1');

test('score files the game cannot read are refused on load with its reader\'s message, ' +
     'the stored scores left as they were', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'skordavane-bad-'));
  const context = await used.browser.createBrowserContext();
  const kept = '0,0,0,0,0,0,0,42\r\n';
  const page = await openGame(context, kept);
  for (const { name, bytes } of badFiles) {
    const file = join(dir, 'SPSav.dat');
    writeFileSync(file, bytes);
    await page.evaluate(() => { document.getElementById('message').textContent = ''; });
    await (await page.$('#load-scores')).uploadFile(file);
    await page.waitForFunction(() => document.getElementById('message').textContent !== '');
    const said = await page.$eval('#message', (m) => m.textContent);
    assert.equal(said, `SPSav.dat was not loaded: ${nativeMessage(bytes)}`, name);
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), scoreKey), kept, name);
    assert.equal(await page.evaluate(() => Skordavane.state), 'running', `${name}: the game goes on`);
  }
  await context.close();
});

test('stored scores the game cannot read: the message, the damaged text, and a start with ' +
     'empty scores', async () => {
  for (const { name, bytes } of badFiles) {
    const context = await used.browser.createBrowserContext();
    const downloads = mkdtempSync(join(tmpdir(), 'skordavane-damaged-'));
    const page = await openGame(context, asStored(bytes));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.keyboard.press('n');
    await page.keyboard.press('Enter');
    await pause(1800);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => Skordavane.state === 'ended', { timeout: 10000 });
    assert.ok(await page.$('#scores-damaged'), `${name}: the page says what is wrong`);
    // Read as the native program reads it, a NUL too.
    assert.equal(await page.$eval('#failure', (f) => f.textContent), nativeMessage(bytes), name);
    const offered = await page.evaluate(() => Array.from(Skordavane.storedScoreBytes()));
    assert.deepEqual(Buffer.from(offered), bytes, `${name}: the damaged text as it was`);
    assert.ok(await page.$('#download-damaged'));
    // Refused once, accepted the second time.
    let answer = false;
    page.on('dialog', (dialog) => (answer ? dialog.accept() : dialog.dismiss()));
    await page.click('#start-empty');
    assert.equal(await page.evaluate(() => Skordavane.state), 'ended', `${name}: asked first`);
    answer = true;
    await page.click('#start-empty');
    await page.waitForFunction(() => Skordavane.state === 'running', { timeout: 5000 });
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), scoreKey), null);
    // The game goes past the menu now.
    await page.keyboard.press('n');
    await page.keyboard.press('Enter');
    await pause(1800);
    await page.keyboard.press('Enter');
    await pause(500);
    assert.equal(await page.evaluate(() => Skordavane.state), 'running', name);
    await context.close();
  }
});

// A new best of minigame 2 (a survival time) in a game left running, as the page learnt it.
async function newBest(page) {
  await page.keyboard.press('n');
  await page.keyboard.press('Enter');
  await pause(1800);
  await page.keyboard.press('Enter');
  await pause(300);
  await page.keyboard.press('ArrowDown');
  await pause(100);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /^0,[1-9]\d*,0,0,0,0,0,0\r\n$/.test(Skordavane.latestScores || ''),
                             { timeout: 40000 });
  return page.evaluate(() => Skordavane.latestScores);
}

for (const { how, leave } of [
  { how: 'a reload', leave: (page) => page.reload() },
  { how: 'the tab closed', leave: (page) => page.close() },
]) {
  test(`a new best outlives ${how} without a quit`, async () => {
    const context = await used.browser.createBrowserContext();
    const page = await openGame(context);
    const best = await newBest(page);
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), scoreKey), null,
                 'not stored while the game runs in sight');
    await leave(page);
    const next = await openGame(context);
    assert.equal(await next.evaluate((key) => localStorage.getItem(key), scoreKey), best);
    await context.close();
  });
}

test('a new best is stored when the page is hidden', async () => {
  const context = await used.browser.createBrowserContext();
  const page = await openGame(context);
  const best = await newBest(page);
  const stored = await page.evaluate((key) => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    return localStorage.getItem(key);
  }, scoreKey);
  assert.equal(stored, best);
  await context.close();
});

const storedScores = (page) => page.evaluate((key) => localStorage.getItem(key), scoreKey);

// The ways to watch a run while a game is played: each switches the game off.
const watches = [
  { how: 'Watch in the Runs panel', watch: async (page, file) => {
    await page.evaluate(async (text) => {
      await KeptRuns.withStore('readwrite', (store) => store.put({ id: 1, text }));
      await KeptRuns.show();
    }, readFileSync(file, 'utf8'));
    // The oldest run, listed last.
    await page.click('#run-list .run:last-child .run-watch');
  } },
  { how: 'a run link put into the open tab', watch: (page, file) => page.goto(
    `${used.site.url}index.html?clock=${clock}#run=${deflateRawSync(readFileSync(file)).toString('base64url')}`) },
  { how: '"Watch a run" with a file',
    watch: async (page, file) => (await page.$('#watch-file')).uploadFile(file) },
];

for (const { how, watch } of watches) {
  test(`a new best outlives ${how}, and a reload after it`, async () => {
    const run = nativeRecord([`clock ${clock}`, '100 n', '+20 Enter', '2000 Enter', '3000 Esc']);
    const context = await used.browser.createBrowserContext();
    const page = await openGame(context);
    const best = await newBest(page);
    // Back on the menu.
    await page.keyboard.press('Enter');
    assert.equal(await storedScores(page), null, 'not stored while the game runs in sight');
    await watch(page, run);
    await page.waitForFunction(() => Skordavane.watching, { timeout: 10000 });
    assert.equal(await storedScores(page), best, 'stored before the game was switched off');
    await page.reload();
    await page.waitForFunction(() => Skordavane.state !== 'loading', { timeout: 10000 });
    assert.equal(await storedScores(page), best, 'after a reload');
    await context.close();
  });
}

test('a new best stored as the page is hidden outlives the browser killed right after', async () => {
  const profile = join(mkdtempSync(join(tmpdir(), 'skordavane-killed-')), 'profile');
  const browser = await launchBrowser({ userDataDir: profile });
  const killed = new Promise((resolve) => browser.process().once('exit', resolve));
  let best;
  try {
    const page = await openGame(browser);
    best = await newBest(page);
    const storedBefore = await page.evaluate(() => Skordavane.stored);
    // Another tab to the front hides the game's; a hidden page is polled by time, not by frames.
    await (await browser.newPage()).bringToFront();
    await page.waitForFunction((before) => Skordavane.stored > before, { polling: 50, timeout: 10000 },
                               storedBefore);
  } finally {
    browser.process().kill('SIGKILL');
    await killed;
  }
  const next = await launchBrowser({ userDataDir: profile });
  try {
    const page = await openGame(next);
    assert.equal(await storedScores(page), best);
  } finally {
    await next.close();
  }
});
