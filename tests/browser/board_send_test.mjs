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

import { asBoardUser } from '../board/board_user.mjs';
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
                                       '--game-url', gameUrl, ...asBoardUser(folder)],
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
  // The button's key, which the game leaves to the page.
  await page.keyboard.down('Alt');
  await page.keyboard.press('b');
  await page.keyboard.up('Alt');
  assert.equal(await boardAnswer(page), 'The run was not sent: the board could not be reached.');
  assert.equal(await page.$eval('#board-name-form', (form) => form.hidden), true);
  assert.equal(await page.$eval('#board-send', (b) => b.hidden), false, 'still offered, to try again');
  await page.keyboard.press('Enter');  // on Close
  await gamePlaysOn(page);
  await context.close();
});

// The page in test mode with `config` as its board.json (none for null), once it has read it.
async function pageWithBoardJson(context, config, viewport = null) {
  const file = join(folder, 'site', 'board.json');
  rmSync(file, { force: true });
  if (config !== null) writeFileSync(file, config);
  const page = await context.newPage();
  watchConsole(page);
  if (viewport) await page.setViewport(viewport);
  await page.goto(`${site.url}index.html?test`);
  await page.waitForFunction(() => typeof ScoreBoard === 'object' && ScoreBoard.found
                             && Skordavane.state === 'test');
  await page.evaluate(() => ScoreBoard.found);
  return page;
}

test('only an http or https address in board.json names a board; anything else is said', async () => {
  const cases = [
    [null, null, ''],
    ['{"url": "https://board.example/b"}', 'https://board.example/b/', ''],
    ['{"url": "http://127.0.0.1:8080/", "other": "never read"}', 'http://127.0.0.1:8080/', ''],
    ['a board', null, /it is not JSON/],
    ['[]', null, /no "url"/],
    ['{"url": 5}', null, /no "url"/],
    ['{"url": "board.example"}', null, /is not an address/],
    ['{"url": "ftp://board.example/"}', null, /not an http or https address/],
    ['{"url": "javascript:alert(1)"}', null, /not an http or https address/],
    ['{"url": "https://who:secret@board.example/"}', null, /more than the board's address/],
    ['{"url": "https://board.example/?to=elsewhere"}', null, /more than the board's address/],
  ];
  const context = await browser.createBrowserContext();
  for (const [config, address, said] of cases) {
    const page = await pageWithBoardJson(context, config);
    const seen = await page.evaluate(() => {
      ScoreBoard.roundPlayed(true);
      return { address: ScoreBoard.address?.href ?? null, offered: !$('board-send').hidden,
               said: $('message').textContent };
    });
    assert.equal(seen.address, address, config);
    assert.equal(seen.offered, address !== null, config);
    if (typeof said === 'string') assert.equal(seen.said, said, config);
    else assert.match(seen.said, said, config);
    await page.close();
  }
  await context.close();
  // A host that answers for a missing board.json with its own page has none. (A browser of its
  // own: the site's service worker would fetch board.json past the page's interception.)
  const other = await browser.createBrowserContext();
  const page = await other.newPage();
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (request.url().endsWith('/board.json')) {
      request.respond({ status: 200, contentType: 'text/html', body: '<!DOCTYPE html><p>Not here</p>' });
    } else request.continue();
  });
  await page.goto(`${site.url}index.html?test`);
  await page.waitForFunction(() => typeof ScoreBoard === 'object' && !!ScoreBoard.found);
  assert.deepEqual(await page.evaluate(async () => {
    await ScoreBoard.found;
    return [ScoreBoard.address, $('message').textContent];
  }), [null, '']);
  await other.close();
});

test('a name is taken as the board takes it, and every answer of the board is shown as text', async () => {
  const context = await browser.createBrowserContext();
  // A phone held upright.
  const page = await pageWithBoardJson(context, '{"url": "https://board.example/"}',
                                       { width: 412, height: 915, hasTouch: true, isMobile: true });
  const names = await page.evaluate(() => {
    const check = (typed) => { try { return boardNameOf(typed); } catch (e) { return e.message; } };
    return ['  Ada  ', '', '\u3000 ', 'A'.repeat(16), 'A'.repeat(17), '𝔸'.repeat(16), 'tab\there',
            'a<b', 'zero\u200bwidth', 'Øre 1.5!'].map(check);
  });
  assert.deepEqual(names, ['Ada', 'Type the name to show on the board.',
                           'Type the name to show on the board.', 'A'.repeat(16),
                           'A name has at most 16 characters.', '𝔸'.repeat(16),
                           'A name may have only letters, digits, punctuation and spaces.',
                           'A name may have only letters, digits, punctuation and spaces.',
                           'A name may have only letters, digits, punctuation and spaces.',
                           'Øre 1.5!']);

  // A game that ended by itself is offered as it was closed; one switched off has no end that
  // a board would replay, and is offered no more.
  const offers = await page.evaluate(() => {
    const played = '# skordavane run 1\n100 Enter\n# round 1 minigame 2 level 1 score 7 best yes start 1 end 2\n';
    const seen = () => ({ offered: !$('board-send').hidden, run: ScoreBoard.runNow() });
    ScoreBoard.roundPlayed(true);
    ScoreBoard.runClosed(played + '# end 30 quit\n');
    const ended = seen();
    ScoreBoard.runClosed(played);
    return [ended, seen()];
  });
  assert.deepEqual(offers, [
    { offered: true, run: '# skordavane run 1\n100 Enter\n# round 1 minigame 2 level 1 score 7 best yes start 1 end 2\n# end 30 quit\n' },
    { offered: false, run: null }]);

  // The board stood in for by the browser: each row is its answer to the POST.
  const entries = [{ round: 1, minigame: 2, level: 1, score: 7, best: true, rank: 3 }];
  const rows = [
    [201, { run: 'r', name: '<i>Ada</i>', entries }, 'The board took the run from <i>Ada</i>.'],
    [200, { run: 'r', name: 'Ada', entries }, 'The board had this run from Ada already.'],
    [400, { error: 'round 1 scores 7 where the run says 8' },
     'The board refused the run (400): round 1 scores 7 where the run says 8.'],
    [409, { error: '<b>another</b> name sent this run' },
     'The board refused the run (409): <b>another</b> name sent this run.'],
    [413, { error: 'the body is larger than 4 MB' }, 'The board refused the run (413): the body is larger than 4 MB.'],
    [429, { error: 'too many runs from this address' }, 'The board refused the run (429): too many runs from this address.'],
    [503, { error: 'the verification queue is full' },
     'The board cannot take the run now (503): the verification queue is full.'],
    [502, '<html>Bad gateway</html>', 'The board cannot take the run now (502): it gave no reason.'],
    ['abort', null, 'The run was not sent: the board could not be reached.'],
  ];
  let row, sent;
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (!request.url().startsWith('https://board.example/')) { request.continue(); return; }
    const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': 'Content-Type',
                   'Access-Control-Allow-Methods': 'POST' };
    if (request.method() === 'OPTIONS') { request.respond({ status: 204, headers: cors }); return; }
    const [status, body] = row;
    assert.equal(request.url(), 'https://board.example/api/runs');
    assert.deepEqual(JSON.parse(request.postData()), { name: 'Ada', run: sent });
    if (status === 'abort') request.abort('connectionrefused');
    else request.respond({ status, headers: cors, contentType: 'application/json',
                           body: typeof body === 'string' ? body : JSON.stringify(body) });
  });
  // A touch on the button, as on a phone: the name is asked the first time, and the game that
  // ended goes as it was closed.
  [row] = rows;
  sent = offers[0].run;
  await page.evaluate((run) => { ScoreBoard.roundPlayed(true); ScoreBoard.runClosed(run); }, sent);
  await page.tap('#board-send');
  await page.waitForFunction(() => $('board-dialog').open && document.activeElement?.id === 'board-name');
  await page.keyboard.type('Ada');
  await page.keyboard.press('Enter');
  await page.waitForFunction((said) => $('board-status').textContent === said, {}, row[2]);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !$('board-dialog').open);

  sent = 'the run';
  for (row of rows) {
    const shown = await page.evaluate(async () => {
      $('board-answer').replaceChildren();
      ScoreBoard.run = 'the run';
      await ScoreBoard.sendAs('Ada');
      return { status: $('board-status').textContent, message: $('message').textContent,
               cells: [...document.querySelectorAll('#board-answer td')].map((td) => td.textContent),
               markup: document.querySelectorAll('#board-status *, #board-answer td *').length };
    });
    assert.equal(shown.status, row[2], String(row[0]));
    assert.equal(shown.message, row[2], 'said on the page too');
    assert.equal(shown.markup, 0);
    assert.deepEqual(shown.cells, typeof row[0] === 'number' && row[0] < 300 ? ['1', '2', '1', '7', '3'] : []);
  }
  await context.close();
});
