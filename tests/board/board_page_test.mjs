// The board page in headless Chromium, on a board of its own with a real run proved by the game:
// the minigames and levels, a name shown as the text it is, and a watch link that opens the
// game's page with that run at that round.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, test } from 'node:test';
import { inflateRawSync } from 'node:zlib';

import { asBoardUser } from './board_user.mjs';

// The browser tests' driver, installed by tools/install-deps beside them. Without it the test
// skips (exit code 77), which require-tools turns into a failure under CI=true.
let puppeteer;
try {
  ({ default: puppeteer } =
    await import('../browser/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));
} catch (error) {
  if (error.code !== 'ERR_MODULE_NOT_FOUND') throw error;
  console.log('skipped: the browser tests\' driver is not installed (tools/install-deps installs it)');
  process.exit(77);
}

const [boardProgram, game, tour] = process.argv.slice(2);
const gameUrl = 'http://game.invalid/skordavane/index.html';
// Letters, punctuation and spaces that markup would take for its own.
const name = 'A&B "q" \'x\'';
let folder, board, baseUrl, browser, run;

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'board-page-'));
  spawnSync(game, ['--headless', '--keys', tour, '--record', join(folder, 'run.keys'),
                   '--score-file', join(folder, 'SPSav.dat')], { stdio: 'ignore' });
  run = readFileSync(join(folder, 'run.keys'), 'utf8');
  board = spawn(boardProgram, ['--listen', '127.0.0.1:0', '--database', join(folder, 'b.sqlite'),
                               '--game', game, '--game-url', gameUrl, ...asBoardUser(folder)],
                { stdio: ['ignore', 'pipe', 'inherit'] });
  const [line] = await createInterface({ input: board.stdout })[Symbol.asyncIterator]().next()
    .then((first) => [first.value]);
  baseUrl = line.match(/http:\/\/127\.0\.0\.1:\d+\//)[0];
  const answer = await fetch(`${baseUrl}api/runs`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ name, run }) });
  assert.equal(answer.status, 201, await answer.text());
  const args = ['--disable-gpu'];
  if (process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                     headless: true, args });
});

after(async () => {
  await browser?.close();
  board?.kill();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

// The first round of the run that decided a score: its minigame, level and number.
function firstScoredRound(text) {
  const line = text.split('\n').find((l) => l.startsWith('# round ') && l.includes(' score '));
  const words = line.split(' ');
  const after = (word) => Number(words[words.indexOf(word) + 1]);
  return { round: after('round'), minigame: after('minigame'), level: after('level') };
}

test('the board shows the name as text and its watch link opens the run at its round', async () => {
  const page = await browser.newPage();
  const messages = [];
  page.on('console', (m) => messages.push(m.text()));
  page.on('pageerror', (e) => messages.push(String(e)));
  await page.goto(baseUrl);
  await page.waitForSelector('#minigames button');
  const labels = await page.$$eval('#minigames button', (buttons) => buttons.map((b) => b.textContent));
  assert.deepEqual(labels, ['1) Vurorud Ovodizi', '2) Zazada Deveraz', '3) Zoriraz Evazod', '4) Reraver',
                           '5) Zizevad Oraza!', '6) Vidida Duzu', '7) Dareze zod uv Odaz', '8) Div Iruzuv?']);
  assert.deepEqual(await page.$$eval('#levels button', (buttons) => buttons.map((b) => b.textContent)),
                   ['Level 1', 'Level 2', 'Level 3']);

  const { round, minigame, level } = firstScoredRound(run);
  await page.click(`#minigames button:nth-child(${minigame})`);
  await page.click(`#levels button:nth-child(${level})`);
  await page.waitForFunction(() => document.querySelectorAll('#board tbody tr').length === 1);
  const cells = await page.$$eval('#board tbody td', (tds) => tds.map((td) => td.textContent));
  assert.equal(cells[1], name, messages.join('\n'));
  assert.equal(await page.$$eval('#board tbody td:nth-child(2) *', (e) => e.length), 0);

  // The game's page is elsewhere: the link is caught on its way there.
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (request.url().startsWith('http://game.invalid/')) {
      request.respond({ status: 200, contentType: 'text/html', body: '<p>the game</p>' });
    } else request.continue();
  });
  await Promise.all([page.waitForNavigation(), page.click('#board tbody button')]);
  const opened = new URL(page.url());
  assert.equal(`${opened.origin}${opened.pathname}`, gameUrl);
  const hash = new URLSearchParams(opened.hash.slice(1));
  assert.equal(hash.get('round'), String(round));
  const inflated = inflateRawSync(Buffer.from(hash.get('run'), 'base64url')).toString('utf8');
  assert.equal(inflated, run);
  await page.close();
});

test('an empty board says so', async () => {
  const page = await browser.newPage();
  await page.goto(baseUrl);
  await page.waitForSelector('#minigames button');
  await page.click('#minigames button:nth-child(8)');
  await page.waitForFunction(() => document.getElementById('status').textContent !== '');
  assert.equal(await page.$eval('#status', (s) => s.textContent), 'No entries yet.');
  await page.close();
});
