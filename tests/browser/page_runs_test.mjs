// The runs the page keeps: a game played in the page by key presses is kept in the browser's
// storage as it goes, listed in the Runs panel, and its downloaded file is a run the native
// program verifies.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { deflateRawSync } from 'node:zlib';

import { nativeBinary, pngIndices, useSiteAndBrowser, waitForPicture, watchConsole } from './support.mjs';

const used = useSiteAndBrowser();
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The runs in the page's storage, newest first.
const storedRuns = (page) => page.evaluate(() => KeptRuns.all());

test('a game played by key presses is kept as it goes, listed, and verifies natively', async () => {
  const downloads = mkdtempSync(join(tmpdir(), 'skordavane-runs-'));
  const session = await used.browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads,
                                                      eventsEnabled: true });
  const page = await used.browser.newPage();
  const log = watchConsole(page);
  await page.goto(`${used.site.url}index.html?clock=12:00:00`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  await page.keyboard.press('y');
  await page.keyboard.press('Enter');
  await pause(2000);
  await page.keyboard.press('Enter');
  await pause(500);
  await page.keyboard.press('ArrowDown');
  await pause(100);
  await page.keyboard.press('Enter');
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

  // The run outlives the page.
  await page.reload();
  await page.waitForFunction(() => document.querySelectorAll('#run-list .run').length >= 1);
  assert.ok(existsSync(file));
  await page.close();
});

test('the page keeps every run that set a best and the newest 50 others', async () => {
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  await page.goto(`${used.site.url}index.html?test`);
  await page.waitForFunction(() => window.Skordavane && Skordavane.state === 'test');
  const kept = await page.evaluate(async () => {
    const run = (id, best) => ({ id, text: `# skordavane run 1\n# played 2026-01-01T00:00:${id % 60}+00:00\n` +
      `# round 1 minigame 3 level 1 score 7 best ${best ? 'yes' : 'no'} start 10 end 20\n` +
      '# end 30 quit\n' });
    await KeptRuns.withStore('readwrite', (store) => {
      for (let id = 1; id <= 53; ++id) store.put(run(id, id === 2 || id === 9));
    });
    await KeptRuns.closed();
    return { ids: (await KeptRuns.all()).map((r) => r.id),
             listed: document.querySelectorAll('#run-list .run').length };
  });
  const expected = [];
  // Of the 51 others the oldest goes; both bests stay, however old.
  for (let id = 53; id >= 2; --id) expected.push(id);
  assert.deepEqual(kept, { ids: expected, listed: 52 });
  await context.close();
});

// A native run: the keys played headless and recorded, and the screens native --watch shows.
function nativeRecordedRun(keys, shots) {
  const dir = mkdtempSync(join(tmpdir(), 'skordavane-watch-'));
  writeFileSync(join(dir, 'played.keys'), keys.join('\n') + '\n');
  const record = spawnSync(nativeBinary, ['--headless', '--keys', join(dir, 'played.keys'),
                                          '--score-file', join(dir, 'SPSav.dat'),
                                          '--record', join(dir, 'run.keys')], { encoding: 'utf8' });
  assert.equal(record.status, 0, record.stderr);
  const args = ['--watch', join(dir, 'run.keys'), '--headless'];
  for (const ms of shots) args.push('--screenshot', `${ms}:${join(dir, `${ms}.png`)}`);
  const watch = spawnSync(nativeBinary, args, { encoding: 'utf8' });
  assert.equal(watch.status, 0, watch.stderr);
  return { file: join(dir, 'run.keys'), pictures: shots.map((ms) => pngIndices(join(dir, `${ms}.png`))) };
}

test('a native run loaded into the page plays to the native screens, keeping nothing', async () => {
  const run = nativeRecordedRun(['clock 12:00:00', '100 n', '+20 Enter', '2000 Enter', '2300 Down',
                                 '2400 Enter', '20000 Enter', '21000 Esc'], [2350, 19500]);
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
  // The run quits by its own Esc, at machine second 21.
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
                                 '2400 Enter', '20000 Enter', '20500 Enter', '38000 Enter',
                                 '39000 Esc'], [2350, 19500]);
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
