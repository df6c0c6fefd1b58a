// The runs the page keeps: a game played in the page by key presses is kept in the browser's
// storage as it goes, listed in the Runs panel, its downloaded file is a run the native program
// verifies, and its shared link plays it in anyone's browser to the native program's screens.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { deflateRawSync } from 'node:zlib';

import { canvasPicture, launchBrowser, likeness, nativeBinary, nativeRecord, nativeRun, pngIndices,
         startMinigame2, useSiteAndBrowser, waitForPicture, watchConsole } from './support.mjs';

const used = useSiteAndBrowser();
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The runs in the page's storage, newest first.
const storedRuns = (page) => page.evaluate(() => KeptRuns.all());

test('a game played by key presses is kept, verifies natively, and its shared link plays in a new profile',
     async () => {
  const downloads = mkdtempSync(join(tmpdir(), 'skordavane-runs-'));
  const session = await used.browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads,
                                                      eventsEnabled: true });
  const page = await used.browser.newPage();
  const log = watchConsole(page);
  await startMinigame2(page, `${used.site.url}index.html?clock=12:00:00`);
  await pause(1500);

  // In the middle of the round the run is stored already, up to its keys so far.
  const during = await storedRuns(page);
  assert.equal(during.length, 1, log.join('\n'));
  assert.match(during[0].text, /^# skordavane run \d+\n# program /);
  assert.match(during[0].text, /\n\d+ Enter\n$/, 'the round\'s Enter is kept already');
  assert.doesNotMatch(during[0].text, /# round 1 /, 'no summary before the round ends');

  // Minigame 2 ends by itself; back on the menu, Esc quits.
  await pause(20000);
  await page.keyboard.press('Enter');
  await pause(500);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => Skordavane.state === 'ended');
  await page.waitForFunction(() => document.querySelectorAll('#run-list .run').length === 1,
                             { timeout: 5000 });
  const [kept] = await storedRuns(page);
  assert.match(kept.text, /\n# round 1 minigame 2 level 1 score \S+ best yes start \d+ end \d+\n# end \d+ quit\n$/);
  const line = await page.$eval('#run-list .run', (item) => item.textContent);
  assert.match(line, /1 round: game 2 level 1 \S+ ★ best/);

  await page.click('#run-list .run-download');
  let name;
  for (let i = 0; i < 100 && !name; ++i) {
    await pause(100);
    name = readdirSync(downloads).find((file) => file.endsWith('.keys'));
  }
  assert.ok(name, 'the run is downloaded');
  assert.match(name, /^\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.keys$/);
  const file = join(downloads, name);
  assert.equal(readFileSync(file, 'utf8'), kept.text);
  const verify = spawnSync(nativeBinary, ['--verify', file], { encoding: 'utf8' });
  assert.equal(verify.status, 0, verify.stdout + verify.stderr);
  assert.match(verify.stdout, /^\{"round":1,"minigame":2,"level":1,.*"best":true/);
  assert.match(verify.stdout, /\{"verified":true,"rounds":1,/);

  // Share: with the clipboard refused the page shows the link, and with it allowed it copies
  // the same link.
  await page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new DOMException('refused', 'NotAllowedError'));
  });
  await page.click('#run-list .run-share');
  await page.waitForFunction(() => /^The link to this run: /.test(document.getElementById('message').textContent));
  const shown = await page.$eval('#message', (message) => message.textContent.replace('The link to this run: ', ''));
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
            'the link shown wraps within the page');
  const origin = new URL(used.site.url).origin;
  await used.browser.defaultBrowserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write',
                                                                          'clipboard-sanitized-write']);
  await page.evaluate(() => { delete navigator.clipboard.writeText; });
  await page.click('#run-list .run-share');
  await page.waitForFunction(() => /is copied/.test(document.getElementById('message').textContent));
  const link = await page.evaluate(() => navigator.clipboard.readText());
  console.log(`# the page's run of ${Buffer.byteLength(kept.text)} bytes: a link of ${link.length} characters`);
  assert.equal(link, shown);
  assert.match(link, new RegExp(`^${used.site.url}index\\.html#run=[A-Za-z0-9_-]+$`));
  assert.equal(await page.$eval('#message', (message) => message.textContent),
               `The link to this run is copied (${link.length} characters).`);
  await watchedInFreshProfile(link, file, JSON.parse(verify.stdout.trim().split('\n').at(-1)).machine_ms);

  // The run outlives the page.
  await page.reload();
  await page.waitForFunction(() => document.querySelectorAll('#run-list .run').length >= 1);
  assert.ok(existsSync(file));
  await page.close();
});

// A friend's browser, never used before (its own new profile folder), opens the shared link: it
// plays to the screen native --watch of the run's file ends on, every pixel, and the friend's
// stored scores and runs stay empty.
async function watchedInFreshProfile(link, file, endMs) {
  const dir = mkdtempSync(join(tmpdir(), 'skordavane-friend-'));
  const shot = join(dir, 'end.png');
  const watch = spawnSync(nativeBinary, ['--headless', '--watch', file, '--screenshot', `${endMs - 1}:${shot}`],
                          { encoding: 'utf8' });
  assert.equal(watch.status, 0, watch.stderr);
  const browser = await launchBrowser({ userDataDir: join(dir, 'profile') });
  try {
    const page = await browser.newPage();
    const log = watchConsole(page);
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(link);
    await page.waitForFunction(() => Skordavane.state === 'ended', { timeout: 90000 });
    assert.equal(await page.$eval('#notice', (box) => box.textContent), 'The run has ended.Start again',
                 log.join('\n'));
    const end = await canvasPicture(page);
    assert.equal(likeness(end, pngIndices(shot)), 1, 'the native --watch\'s last screen');
    assert.ok(end.known.every((known) => known), 'every pixel of the screen shown unblended');
    assert.equal(await page.evaluate(() => localStorage.length), 0, 'nothing in the friend\'s storage');
    assert.deepEqual(await storedRuns(page), [], 'no run kept by watching');
  } finally {
    await browser.close();
  }
}

test('the page keeps every run that set a best and the newest 50 others', async () => {
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  await page.goto(`${used.site.url}index.html?test`);
  await page.waitForFunction(() => window.Skordavane && Skordavane.state === 'test');
  const kept = await page.evaluate(async () => {
    const header = (id) => `# skordavane run 1\n# played 2026-01-01T00:00:${id % 60}+00:00\n`;
    const summary = (best) => `# round 1 minigame 3 level 1 score 7 best ${best ? 'yes' : 'no'} start 10 end 20\n`;
    const run = (id, best) => ({ id, text: header(id) + summary(best) + '# end 30 quit\n' });
    await KeptRuns.withStore('readwrite', (store) => {
      for (let id = 2; id <= 54; ++id) store.put(run(id, id === 2 || id === 9));
      // Cut by a close: its best is said only by the summary kept as its round ended.
      store.put({ id: 1, text: header(1) });
    });
    await KeptRuns.withStore('readwrite', (store) => store.put({ id: 1, lines: summary(true) }), 'rounds');
    await KeptRuns.closed();
    return { ids: (await KeptRuns.all()).map((r) => r.id),
             listed: document.querySelectorAll('#run-list .run').length };
  });
  // Of the 51 others the oldest goes; the three bests stay, however old.
  const expected = [];
  for (let id = 54; id >= 4; --id) expected.push(id);
  assert.deepEqual(kept, { ids: [...expected, 2, 1], listed: 53 });
  await context.close();
});

test('the runs an earlier page kept, before its database held rounds, are listed still', async () => {
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  // A document of the site's that runs none of the page's scripts.
  await page.goto(`${used.site.url}manifest.webmanifest`);
  await page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('skordavane-runs', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('runs', { keyPath: 'id' });
    request.onsuccess = () => {
      const transaction = request.result.transaction('runs', 'readwrite');
      transaction.objectStore('runs').put({ id: 1, text: '# skordavane run 2\n# played 2026-01-01T00:00:00+00:00\n' +
        '# round 1 minigame 3 level 1 score 7 best yes start 10 end 20\n# end 30 quit\n' });
      transaction.oncomplete = () => { request.result.close(); resolve(); };
      transaction.onabort = () => reject(transaction.error);
    };
    request.onerror = () => reject(request.error);
  }));
  await page.goto(`${used.site.url}index.html?test`);
  await page.waitForFunction(() => document.querySelectorAll('#run-list .run').length === 1, { timeout: 5000 });
  assert.match(await page.$eval('#run-list .run', (line) => line.textContent), /1 round: game 3 level 1 7 ★ best/);
  await context.close();
});

test('a run cut by closing the tab keeps its rounds: listed, downloaded, and verified natively as cut short',
     async () => {
  const downloads = mkdtempSync(join(tmpdir(), 'skordavane-cut-'));
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  const url = `${used.site.url}index.html?clock=12:00:00`;
  await startMinigame2(page, url);
  // Minigame 2 ends by itself with a best; Enter ends the round, whose summary is kept then.
  await page.waitForFunction(() => Skordavane.latestScores, { timeout: 40000 });
  await page.keyboard.press('Enter');
  await page.waitForFunction(async () => /\n# round 1 /.test((await KeptRuns.all())[0]?.text),
                             { timeout: 10000 })
    .catch(() => assert.fail('the round\'s summary is not kept as the round ends'));
  await page.close();

  const next = await context.newPage();
  const log = watchConsole(next);
  const session = await used.browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads,
                                                      browserContextId: context.id });
  await next.goto(url);
  // The cut run is the older of the two once the next game is kept too.
  const cut = '#run-list .run:last-child';
  await next.waitForFunction((cut) => /^.* 1 round: game 2 level 1 \S+ ★ best /.test(
    document.querySelector(cut)?.textContent ?? ''), { timeout: 10000 }, cut);
  await next.click(`${cut} .run-download`);
  let name;
  for (let i = 0; i < 100 && !name; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    name = readdirSync(downloads).find((file) => file.endsWith('.keys'));
  }
  assert.ok(name, `the run is downloaded: ${log.join('\n')}`);
  const text = readFileSync(join(downloads, name), 'utf8');
  assert.match(text, /\n\d+ Enter\n# round 1 minigame 2 level 1 score \S+ best yes start \d+ end \d+\n$/,
               'the keys, then the round\'s summary, and no end');
  const verify = spawnSync(nativeBinary, ['--verify', join(downloads, name)], { encoding: 'utf8' });
  assert.equal(verify.status, 3, `cut short: ${verify.stdout}${verify.stderr}`);
  const lines = verify.stdout.trim().split('\n');
  assert.match(lines[0], /^\{"round":1,"minigame":2,"level":1,"score":[^,]+,"best":true,/);
  assert.equal(lines.at(-1), '{"verified":false,"unfinished":true}');
  await context.close();
});

// A native run: the keys played headless and recorded, and the screens native --watch shows
// (at times where a screen stays a second or more, for the canvas to be caught on it).
function nativeRecordedRun(keys, shots) {
  const file = nativeRecord(keys);
  const args = ['--watch', file, '--headless'];
  for (const ms of shots) args.push('--screenshot', `${ms}:${file}-${ms}.png`);
  const watch = spawnSync(nativeBinary, args, { encoding: 'utf8' });
  assert.equal(watch.status, 0, watch.stderr);
  return { file, pictures: shots.map((ms) => pngIndices(`${file}-${ms}.png`)) };
}

test('a native run loaded into the page plays to the native screens, keeping nothing', async () => {
  const run = nativeRecordedRun(['clock 12:00:00', '100 n', '+20 Enter', '2000 Enter', '2300 Down',
                                 '4400 Enter', '22000 Enter', '23000 Esc'], [3400, 21500]);
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  const log = watchConsole(page);
  await page.goto(`${used.site.url}index.html?clock=08:00:00`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  const input = await page.$('#watch-file');
  await input.uploadFile(run.file);
  await waitForPicture(page, run.pictures[0], 'the run\'s menu');
  // The player's keys do not reach the watched game.
  await page.keyboard.press('ArrowUp');
  await waitForPicture(page, run.pictures[1], 'minigame 2 at GAME-OVER', 30000);
  // The run quits by its own Esc, at machine second 23.
  await page.waitForFunction(() => Skordavane.state === 'ended', { timeout: 30000 });
  assert.equal(await page.$eval('#notice', (box) => box.textContent), 'The run has ended.Start again',
               log.join('\n'));
  // The run beat the empty best of minigame 2; the page's stored scores and runs never saw it.
  assert.equal(await page.evaluate(() => localStorage.getItem('skordavane.SPSav.dat')), null);
  const runs = await storedRuns(page);
  assert.ok(runs.every((kept) => !kept.text.includes('# round ')), 'no watched run kept');
  await context.close();
});

test('a run the page cannot play gets its message, and the page plays on', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'skordavane-bad-'));
  const file = join(dir, 'other.keys');
  writeFileSync(file, '# skordavane run 1\n# program 9.9.9\n# rules 999\n# played 2026-01-01T00:00:00+00:00\n' +
                      '# sound on\n# best-scores 0 0 0 0 0 0 0 0\nclock 12:00:00\n100 n\n');
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  await page.goto(`${used.site.url}index.html?clock=12:00:00`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  await (await page.$('#watch-file')).uploadFile(file);
  await page.waitForFunction(() => document.getElementById('failure'), { timeout: 10000 });
  const said = await page.$eval('#notice', (box) => box.textContent);
  assert.match(said, /^This run cannot be watched here\.the run:3: .*played under rules 999/);
  await page.click('#start-again');
  await page.waitForFunction(() => Skordavane.state === 'running' && !Skordavane.watching);
  await context.close();
});

test('a link to a native run plays it to the native screens, from the round it names', async () => {
  const run = nativeRecordedRun(['clock 12:00:00', '100 n', '+20 Enter', '2000 Enter', '2300 Down',
                                 '4400 Enter', '22000 Enter', '22500 Enter', '40000 Enter',
                                 '41000 Esc'], [3400, 21500]);
  const code = deflateRawSync(readFileSync(run.file)).toString('base64url');
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  await page.goto(`${used.site.url}index.html#run=${code}`);
  await waitForPicture(page, run.pictures[0], 'the run\'s menu');
  await waitForPicture(page, run.pictures[1], 'minigame 2 at GAME-OVER', 30000);
  // The page's own link to the run is the same run.
  const link = await page.evaluate((text) => RunLinks.linkOf(text), readFileSync(run.file, 'utf8'));
  const back = await page.evaluate((fragment) => RunLinks.runOf(fragment), new URL(link).hash);
  assert.deepEqual(back, { text: readFileSync(run.file, 'utf8'), fromRound: 1 });
  console.log(`# a link to a run of ${readFileSync(run.file).length} bytes: ${link.length} characters`);

  // The same link from round 2 (a new fragment on the open page): watched again, and the
  // stored scores still untouched by either watch.
  await page.goto(`${used.site.url}index.html#run=${code}&round=2`);
  await page.waitForFunction(() => Skordavane.watching, { timeout: 10000 });
  assert.equal(await page.evaluate(() => localStorage.getItem('skordavane.SPSav.dat')), null);
  await context.close();
});

// `run` (a Buffer ending in a line feed) padded to exactly `size` bytes with blank lines, which a
// run may hold anywhere after its first line, each of 1023 spaces at most.
function paddedRun(run, size) {
  const padding = Buffer.alloc(size - run.length, ' ');
  for (let at = 1023; at < padding.length; at += 1024) padding[at] = 0x0a;
  padding[padding.length - 1] = 0x0a;
  return Buffer.concat([run, padding]);
}

test('a run of the largest size the game reads is watched from a file and from a link; one byte more is refused',
     async () => {
  const run = readFileSync(nativeRecordedRun(['clock 12:00:00', '100 n', '+20 Enter', '2000 Enter',
                                              '3000 Esc'], []).file);
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  const log = watchConsole(page);
  await page.goto(`${used.site.url}index.html?clock=12:00:00`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  const largest = await page.evaluate(() => GameLimits.largestRun);

  // The page's limit is the game's own: the native program watches the run at that size and
  // refuses it one byte larger.
  const dir = mkdtempSync(join(tmpdir(), 'skordavane-largest-'));
  const atLimit = join(dir, 'largest.keys');
  const overLimit = join(dir, 'larger.keys');
  writeFileSync(atLimit, paddedRun(run, largest));
  writeFileSync(overLimit, paddedRun(run, largest + 1));
  const native = (file) => spawnSync(nativeBinary, ['--headless', '--watch', file], { encoding: 'utf8' });
  const watched = native(atLimit);
  assert.equal(watched.status, 0, watched.stderr);
  const refused = native(overLimit);
  assert.notEqual(refused.status, 0);
  assert.match(refused.stderr, new RegExp(`larger than ${largest} bytes`));

  const linkTo = (file) => `${used.site.url}index.html?clock=12:00:00#run=` +
    deflateRawSync(readFileSync(file)).toString('base64url');
  const ways = [
    { how: 'a run file', open: async (file) => (await page.$('#watch-file')).uploadFile(file),
      refusal: ['#message', `larger.keys is not watched: a run file is at most ${largest} bytes.`] },
    { how: 'a run link', open: (file) => page.goto(linkTo(file)),
      refusal: ['#failure', `the link's run inflates past ${largest} bytes, more than a run can be.`] },
  ];
  try {
    for (const { how, open, refusal: [where, said] } of ways) {
      await open(overLimit);
      await page.waitForFunction((where) => document.querySelector(where)?.textContent, { timeout: 20000 },
                                 where);
      assert.equal(await page.$eval(where, (line) => line.textContent), said, how);
      assert.ok(await page.evaluate(() => !Skordavane.watching), `${how}: nothing is watched`);
      await open(atLimit);
      await page.waitForFunction(() => Skordavane.watching, { timeout: 20000 });
      await page.waitForFunction(() => Skordavane.state === 'ended', { timeout: 30000 });
      assert.equal(await page.$eval('#notice', (box) => box.textContent), 'The run has ended.Start again',
                   `${how}: ${log.join('\n')}`);
    }
  } finally {
    await context.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

// The page keeps a copy of the first picture it is shown, in window.firstPicture, for
// canvasPicture: the canvas as it was then, and the picture's place.
function keepFirstPicture() {
  let page;
  Object.defineProperty(window, 'Skordavane', { configurable: true, get: () => page, set(value) {
    page = value;
    const present = page.present;
    page.present = function (...args) {
      present.apply(this, args);
      if (window.firstPicture) return;
      const screen = document.getElementById('screen');
      const canvas = document.createElement('canvas');
      canvas.width = screen.width;
      canvas.height = screen.height;
      canvas.getContext('2d').drawImage(screen, 0, 0);
      window.firstPicture = { canvas, picture: { ...this.picture } };
    };
  } });
}

test('a link with &round=N shows nothing before round N: its first screen is round N\'s start',
     async () => {
  const run = nativeRecordedRun(['clock 12:00:00', '100 n', '+20 Enter', '2000 Enter', '2300 Down',
                                 '2400 Enter', '20000 Enter', '20500 Enter', '38000 Enter',
                                 '39000 Esc'], []);
  const text = readFileSync(run.file, 'utf8');
  const starts = [...text.matchAll(/^# round \d+ .* start (\d+) end \d+$/gm)].map((m) => +m[1]);
  assert.equal(starts.length, 2, text);
  const watched = spawnSync(nativeBinary, ['--headless', '--watch', run.file,
                                           ...starts.flatMap((ms) => ['--screenshot', `${ms}:${run.file}-${ms}.png`])],
                            { encoding: 'utf8' });
  assert.equal(watched.status, 0, watched.stderr);
  const [firstStart, secondStart] = starts.map((ms) => pngIndices(`${run.file}-${ms}.png`));
  const code = deflateRawSync(text).toString('base64url');
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  await page.setViewport({ width: 1280, height: 720 });
  await page.evaluateOnNewDocument(keepFirstPicture);
  await page.goto(`${used.site.url}index.html#run=${code}&round=2`);
  await page.waitForFunction(() => window.firstPicture, { timeout: 20000 });
  const first = await canvasPicture(page, 'firstPicture');
  assert.equal(likeness(first, secondStart), 1, `the screen at round 2's start, machine time ${starts[1]} ms`);
  assert.ok(first.known.every((known) => known), 'every pixel of the screen shown unblended');
  assert.ok(likeness(first, firstStart) < 1, 'round 1\'s start, before round 1\'s best, is another screen');
  await context.close();
});

test('a bad link gets its message and the page plays on', async () => {
  const bomb = deflateRawSync(Buffer.alloc(80 * 1024 * 1024, 0x20), { level: 9 }).toString('base64url');
  const cases = [
    ['#run=!!!', /not base64url/],
    ['#run=' + Buffer.from('not deflated at all').toString('base64url'), /does not inflate/],
    ['#run=' + deflateRawSync('# skordavane run 1\nclock 12:00:00\n').toString('base64url'), /the run:/],
    ['#run=' + bomb, /inflates past/],
    ['#run=' + 'A'.repeat(1.5 * 1024 * 1024 + 4), /more than/],
    ['#run=AAAA&round=0', /not a round number/],
  ];
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  for (const [fragment, message] of cases) {
    await page.goto(`${used.site.url}index.html?clock=12:00:00${fragment}`);
    await page.waitForFunction(() => document.getElementById('failure'), { timeout: 20000 });
    const said = await page.$eval('#failure', (line) => line.textContent);
    assert.match(said, message, fragment.slice(0, 40));
  }
  await page.click('#start-again');
  await page.waitForFunction(() => Skordavane.state === 'running' && !Skordavane.watching);
  await context.close();
});

test('without IndexedDB the page says its runs are not kept, and the game plays on', async () => {
  const menu = nativeRun(['clock 12:00:00', '100 n', '+20 Enter', '2000 Enter'], [2500]).pictures[0];
  const unavailable = [
    ['refused, as in some private windows', () => {
      IDBFactory.prototype.open = () => { throw new DOMException('The user denied permission.', 'SecurityError'); };
    }],
    ['missing', () => { Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }); }],
    ['failing to open', () => {
      IDBFactory.prototype.open = () => {
        const request = { error: new DOMException('Internal error opening backing store.', 'UnknownError') };
        setTimeout(() => request.onerror?.(), 10);
        return request;
      };
    }],
  ];
  for (const [how, plant] of unavailable) {
    const context = await used.browser.createBrowserContext();
    const page = await context.newPage();
    const log = watchConsole(page);
    await page.evaluateOnNewDocument(plant);
    await page.goto(`${used.site.url}index.html?clock=12:00:00`);
    await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
    const notKept = /^Runs are not kept in this browser: .*IndexedDB.* The game plays on\.$/;
    await page.waitForFunction(() => /not kept/.test(document.getElementById('message').textContent),
                               { timeout: 5000 }).catch(() => {});
    assert.match(await page.$eval('#message', (line) => line.textContent), notKept, `${how}: ${log.join('\n')}`);
    assert.match(await page.$eval('#runs-empty', (line) => line.textContent), notKept, how);
    await page.keyboard.press('n');
    await page.keyboard.press('Enter');
    await pause(1800);
    await page.keyboard.press('Enter');
    await waitForPicture(page, menu, `${how}: the menu`);
    // The run's pieces written as the game went were let be, not failed one by one.
    assert.match(await page.$eval('#message', (line) => line.textContent), notKept, `${how}, on the menu`);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => Skordavane.state === 'ended', { timeout: 10000 });
    assert.deepEqual(await page.evaluate(() => [Skordavane.exitCode, Skordavane.failure]), [0, ''], how);
    await context.close();
  }
});
