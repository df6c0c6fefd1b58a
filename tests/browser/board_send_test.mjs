// The page and a score board of its own: the game's site names a local board in its board.json;
// a round played by key presses sets a best, "Send to the board" sends it under a typed name,
// the board ranks it, and its board page's watch link plays it in the game's page to the screens
// native --watch shows of the run the board keeps. A board that refuses or has stopped is said,
// and the game plays on.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, test } from 'node:test';

import { launchBrowser, nativeBinary, pngIndices, serveSite, siteDir, startMinigame2,
         waitForPicture, watchConsole } from './support.mjs';

const boardProgram = process.env.SKORDAVANE_BOARD_BINARY;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Letters, punctuation and a space that markup would take for its own.
const name = '&lt;i&gt; "Ada"';
let folder, site, board, boardUrl, browser;

// The board on a free loopback port with a scratch SQLite file, its watch links going to the
// test's game site; stopped after the tests, or when the tests' process ends however it ends.
async function startBoard(gameUrl) {
  const started = spawn(boardProgram, ['--listen', '127.0.0.1:0', '--database',
                                       join(folder, 'board.sqlite'), '--game', nativeBinary,
                                       '--game-url', gameUrl],
                        { stdio: ['ignore', 'pipe', 'inherit'] });
  process.on('exit', () => started.kill('SIGKILL'));
  const lines = createInterface({ input: started.stdout })[Symbol.asyncIterator]();
  const first = await Promise.race([lines.next(), new Promise((resolve) => started.once('exit', resolve))]);
  const url = first?.value?.match(/http:\/\/127\.0\.0\.1:\d+\//)?.[0];
  if (!url) throw new Error('the board did not start');
  return { process: started, url };
}

function stopBoard() {
  if (!board || board.process.exitCode !== null) return Promise.resolve();
  const stopped = new Promise((resolve) => board.process.once('exit', resolve));
  board.process.kill();
  return stopped;
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'skordavane-board-send-'));
  // The built site as it is, and beside its index.html the board.json that names the board.
  const served = join(folder, 'site');
  mkdirSync(served);
  for (const file of readdirSync(siteDir)) symlinkSync(join(siteDir, file), join(served, file));
  site = await serveSite(served);
  board = await startBoard(`${site.url}index.html`);
  boardUrl = board.url;
  writeFileSync(join(served, 'board.json'), JSON.stringify({ url: boardUrl }));
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await stopBoard();
  site?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// Minigame 2 at level 1 from the title, played by real key presses: it ends by itself, and its
// round end (over an empty best) announces a best; Enter goes back to the menu.
async function playABest(page) {
  await startMinigame2(page, `${site.url}index.html?clock=12:00:00`);
  await pause(1000);
  assert.equal(await page.$eval('#board-send', (b) => b.hidden), true, 'nothing offered before a best');
  await pause(19000);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('board-send').hidden, { timeout: 5000 });
}

// The board's status line in the dialog once it holds the answer.
async function boardAnswer(page) {
  await page.waitForFunction(() => !/^Sending/.test(document.getElementById('board-status').textContent)
                             && document.getElementById('board-status').textContent !== '',
                             { timeout: 60000 });
  return page.$eval('#board-status', (line) => line.textContent);
}

// The page's game takes keys again once the dialog is closed: the first ends the pause it
// left, the next reaches the game's keyboard.
async function gamePlaysOn(page) {
  await page.waitForFunction(() => !document.getElementById('board-dialog').open);
  const downs = () => page.evaluate(() => Skordavane.recording.match(/ Down$/gm)?.length ?? 0);
  const before = await downs();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction((count) => (Skordavane.recording.match(/ Down$/gm)?.length ?? 0) > count,
                             { timeout: 5000 }, before);
  assert.equal(await page.evaluate(() => Skordavane.state), 'running');
  assert.ok(await downs() > before);
}

let stored;  // the board's entry and the run it keeps

test('a best sent from the page is ranked on the board; another name for it is refused', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const log = watchConsole(page);
  await playABest(page);

  // The button is the player's to press: nothing went to the board before.
  const empty = await (await fetch(`${boardUrl}api/board?minigame=2&level=1`)).json();
  assert.deepEqual(empty.entries, []);
  // Sent once the menu stands drawn, the screen the run ends on.
  await pause(1500);
  await page.click('#board-send');
  await page.waitForFunction(() => document.getElementById('board-dialog').open
                             && document.activeElement?.id === 'board-name');
  // Typed keys are the name's, not the game's.
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  assert.equal(await boardAnswer(page), `The board took the run from ${name}.`, log.join('\n'));
  const cells = await page.$$eval('#board-entries td', (tds) => tds.map((td) => td.textContent));
  assert.deepEqual(cells, ['1', '2', '1', cells[3], '1']);
  assert.equal(await page.evaluate(() => localStorage.getItem('skordavane.boardName')), name);
  assert.equal(await page.$eval('#board-send', (b) => b.hidden), true, 'a sent best is offered no more');

  // The board has it, under the name as typed, with the score the page showed.
  const ranked = await (await fetch(`${boardUrl}api/board?minigame=2&level=1`)).json();
  assert.equal(ranked.entries.length, 1);
  const [entry] = ranked.entries;
  assert.equal(entry.name, name);
  assert.equal(String(entry.score), cells[3]);
  const run = await (await fetch(`${boardUrl}api/runs/${entry.run}`)).text();
  stored = { entry, run };

  // The same run under another name is another's: the board's 409 is said, and the game plays on.
  await page.click('#board-change-name');
  await page.$eval('#board-name', (input) => { input.value = ''; });
  await page.type('#board-name', 'Someone else');
  await page.keyboard.press('Enter');
  assert.match(await boardAnswer(page), /^The board refused the run \(409\): .+\.$/);
  await page.keyboard.press('Escape');
  await gamePlaysOn(page);
  await context.close();
});

// What native --watch shows of a run at machine times `shots`.
function nativeWatch(run, shots) {
  const dir = mkdtempSync(join(folder, 'watch-'));
  writeFileSync(join(dir, 'run.keys'), run);
  const args = ['--watch', join(dir, 'run.keys'), '--headless'];
  for (const ms of shots) args.push('--screenshot', `${ms}:${join(dir, `${ms}.png`)}`);
  const watch = spawnSync(nativeBinary, args, { encoding: 'utf8' });
  assert.equal(watch.status, 0, watch.stderr);
  return shots.map((ms) => pngIndices(join(dir, `${ms}.png`)));
}

test('the board page\'s watch link plays the run in the game\'s page to the native screens', async () => {
  assert.ok(stored, 'the run was sent');
  // The round end, with the score, and the moment the run was sent, where it ends.
  const roundEnd = Number(/^# round 1 .* end (\d+)$/m.exec(stored.run)[1]);
  const sentAt = Number(/^# end (\d+) closed$/m.exec(stored.run)[1]);
  const [atRoundEnd, atEnd] = nativeWatch(stored.run, [roundEnd - 300, sentAt]);

  // Anyone may watch: a browser of no player's.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const log = watchConsole(page);
  await page.goto(boardUrl);
  await page.waitForSelector('#minigames button');
  await page.click('#minigames button:nth-child(2)');
  await page.waitForFunction((who) => [...document.querySelectorAll('#board tbody td')]
    .some((td) => td.textContent === who), { timeout: 10000 }, name);
  await Promise.all([page.waitForNavigation(), page.click('#board tbody button')]);
  assert.equal(new URL(page.url()).pathname, '/index.html');
  await page.waitForFunction(() => window.Skordavane?.watching, { timeout: 20000, polling: 100 });
  await waitForPicture(page, atRoundEnd, 'the round end with the score', 40000);
  await page.waitForFunction(() => Skordavane.state === 'ended', { timeout: 20000 });
  await waitForPicture(page, atEnd, 'the screen the run was sent from', 2000);
  assert.equal(await page.$eval('#notice', (box) => box.textContent), 'The run has ended.Start again',
               log.join('\n'));
  await context.close();
});

test('a board that has stopped is said, and the game plays on', async () => {
  await stopBoard();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  await playABest(page);
  // A name given before is not asked again.
  await page.evaluate(() => localStorage.setItem('skordavane.boardName', 'Ada'));
  await page.click('#board-send');
  assert.equal(await boardAnswer(page), 'The run was not sent: the board could not be reached.');
  assert.equal(await page.$eval('#board-name-form', (form) => form.hidden), true);
  assert.equal(await page.$eval('#board-send', (b) => b.hidden), false, 'still offered, to try again');
  await page.keyboard.press('Enter');  // on Close
  await gamePlaysOn(page);
  await context.close();
});
