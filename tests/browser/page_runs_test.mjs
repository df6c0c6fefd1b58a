// The runs the page keeps: a game played in the page by key presses is kept in the browser's
// storage as it goes, listed in the Runs panel, and its downloaded file is a run the native
// program verifies.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { nativeBinary, useSiteAndBrowser, watchConsole } from './support.mjs';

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
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 }).catch((e) => { throw new Error(log.join("\n") + e); });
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
