// What the browser tests share: the site on a local static server, headless Chromium, the
// native program's screenshots read back as colour indices, and key scripts.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { inflateSync } from 'node:zlib';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';
import { existsSync } from 'node:fs';

export const sourceDir = process.env.SKORDAVANE_SOURCE_DIR;
export const siteDir = process.env.SKORDAVANE_SITE_DIR;
export const nativeBinary = process.env.SKORDAVANE_BINARY;
if (!siteDir || !existsSync(join(siteDir, 'skordavane.wasm'))) {
  throw new Error(`no web site in ${siteDir}: build it first with ` +
                  '`cmake --preset web && cmake --build --preset web`');
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };

// Serves the site's files (or those of `root`), and nothing outside them, on a free local port;
// with `lastModified`, each with its file's time as most static hosts send it, by which the
// browser's HTTP cache holds a file that is a day old fresh for hours.
export async function serveSite(root = siteDir, { lastModified = false } = {}) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(root, path.endsWith('/') ? path + 'index.html' : path);
    if (!file.startsWith(root)) { response.writeHead(403).end(); return; }
    try {
      const body = readFileSync(file);
      const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream' };
      if (lastModified) headers['Last-Modified'] = statSync(file).mtime.toUTCString();
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// The site served and a browser, for the tests of one file: started before them, closed after.
export function useSiteAndBrowser() {
  const used = {};
  before(async () => {
    used.site = await serveSite();
    used.browser = await launchBrowser();
  });
  after(async () => {
    await used.browser?.close();
    used.site?.close();
  });
  return used;
}

// Headless Chromium; with `userDataDir`, on that profile folder.
export async function launchBrowser({ userDataDir } = {}) {
  const args = ['--mute-audio', '--disable-gpu'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                            headless: true, args, userDataDir });
}

// The page's messages on the console, kept for a failure's explanation.
export function watchConsole(page) {
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(String(e)));
  return lines;
}

export async function openTestMode(browser, url) {
  const page = await browser.newPage();
  watchConsole(page);
  await page.goto(url + 'index.html?test');
  await page.waitForFunction(() => window.Skordavane && Skordavane.state === 'test');
  return page;
}

// An 8-bit PNG's pixels, unfiltered: `channels` bytes a pixel (1 for indexed, with `palette`).
export function decodePng(png) {
  let width = 0, height = 0, channels = 0, palette = null;
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[data[9]];
      if (data[8] !== 8 || data[12] !== 0) throw new Error('not an 8-bit PNG without interlace');
    }
    if (type === 'PLTE') palette = Buffer.from(data);
    if (type === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictors = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c];
      out[y * stride + x] = (row[x] + predictors[filter]) & 0xff;
    }
  }
  return { width, height, channels, data: out, palette };
}

// The colour indices of an 8-bit indexed PNG as the native program writes its screenshots.
export function pngIndices(file) {
  const { width, height, channels, data, palette } = decodePng(readFileSync(file));
  if (channels !== 1 || !palette) throw new Error(`${file}: not 8-bit indexed`);
  return { width, height, indices: data, palette };
}

export const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The screen mode a native screenshot's size tells.
export const modeOfSize = (width, height) =>
  width === 320 ? 13 : height === 480 ? 12 : 0;

// Runs the native program headless; returns its exit code, the screenshots' modes and hashes,
// the score file's text and the sound's hash.
export function nativeRun(keys, shots, { scores = null, audio = false, stopAt = -1 } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'skordavane-browser-'));
  // A file, or the lines of a script.
  let keysFile = keys;
  if (Array.isArray(keys)) {
    keysFile = join(dir, 'run.keys');
    writeFileSync(keysFile, keys.join('\n') + '\n');
  }
  const scoreFile = join(dir, 'SPSav.dat');
  if (scores !== null) writeFileSync(scoreFile, scores);
  const args = ['--headless', '--keys', keysFile, '--score-file', scoreFile];
  for (const ms of shots) args.push('--screenshot', `${ms}:${join(dir, `${ms}.png`)}`);
  if (audio) args.push('--audio-out', join(dir, 'run.wav'));
  if (stopAt >= 0) args.push('--stop-at', String(stopAt));
  const started = performance.now();
  const run = spawnSync(nativeBinary, args, { encoding: 'utf8' });
  const wallMs = performance.now() - started;
  const frames = shots.map((ms) => {
    const { width, height, indices } = pngIndices(join(dir, `${ms}.png`));
    return { ms, mode: modeOfSize(width, height), width, height, sha256: sha256(indices) };
  });
  const pictures = shots.map((ms) => pngIndices(join(dir, `${ms}.png`)));
  let scoreText = null;
  try { scoreText = readFileSync(scoreFile, 'utf8'); } catch {}
  return { exitCode: run.status, frames, pictures, stderr: run.stderr, wallMs, scores: scoreText,
           audioSha256: audio ? sha256(readFileSync(join(dir, 'run.wav'))) : null };
}

// A run the native program records of the key script `keys` (lines), played headless: its file.
export function nativeRecord(keys) {
  const dir = mkdtempSync(join(tmpdir(), 'skordavane-recorded-'));
  writeFileSync(join(dir, 'played.keys'), keys.join('\n') + '\n');
  const record = spawnSync(nativeBinary, ['--headless', '--keys', join(dir, 'played.keys'),
                                          '--score-file', join(dir, 'SPSav.dat'),
                                          '--record', join(dir, 'run.keys')], { encoding: 'utf8' });
  if (record.status !== 0) throw new Error(`the native program did not record the run: ${record.stderr}`);
  return join(dir, 'run.keys');
}

// A game in the page at `url` (with ?clock=12:00:00) by real key presses, up to minigame 2 at
// level 1 just begun: the sound answered, the speed measured, the title passed, and Enter on the
// menu's second row.
export async function startMinigame2(page, url) {
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  await page.goto(url);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  await page.keyboard.press('y');
  await page.keyboard.press('Enter');
  await pause(2000);
  await page.keyboard.press('Enter');
  await pause(500);
  await page.keyboard.press('ArrowDown');
  await pause(100);
  await page.keyboard.press('Enter');
}

// Every `step` machine milliseconds from `from` to `to`.
export const times = (from, to, step) =>
  Array.from({ length: Math.floor((to - from) / step) + 1 }, (_, i) => from + i * step);

// The screen's pixels as the page's canvas shows them, as RGB: the canvas holds the picture in
// device pixels, and each screen pixel is read from a device pixel lying wholly inside it
// (`known` is 0 where none does: a picture smaller than the screen only blends there). With
// `kept`, the name of a global { canvas, picture } that the test keeps, from that canvas.
export async function canvasPicture(page, kept = null) {
  return page.evaluate((kept) => {
    const { canvas, picture: p } = kept ? window[kept]
      : { canvas: document.getElementById('screen'), picture: Skordavane.picture };
    const all = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    // The device pixel wholly inside screen pixel i of n across `size` device pixels, or -1.
    const inside = (i, n, size) => {
      const k = Math.ceil((i * size) / n);
      return (k + 1) * n <= (i + 1) * size ? k : -1;
    };
    const rgb = new Uint8Array(p.columns * p.rows * 3);
    const known = new Uint8Array(p.columns * p.rows);
    for (let row = 0; row < p.rows; ++row) {
      const y = inside(row, p.rows, canvas.height);
      for (let column = 0; column < p.columns; ++column) {
        const x = inside(column, p.columns, canvas.width);
        if (x < 0 || y < 0) continue;
        const at = row * p.columns + column;
        known[at] = 1;
        for (let c = 0; c < 3; ++c) rgb[at * 3 + c] = all[(y * canvas.width + x) * 4 + c];
      }
    }
    return { columns: p.columns, rows: p.rows, rgb: Array.from(rgb), known: Array.from(known) };
  }, kept);
}

// The text screen's cursor blinks by the wall clock and no screenshot shows it: on the text
// screen the canvas is compared in all but that. Every other screen is the game's, the same
// pixel for pixel.
export const kAllButTheCursor = 0.999;

// The share of the screen's pixels (or of those listed in picture.only) that the canvas shows in
// the native screenshot's colours, of those it shows unblended.
export function likeness(canvas, picture) {
  if (canvas.columns !== picture.width || canvas.rows !== picture.height) return 0;
  let same = 0;
  const pixels = picture.only || picture.indices.keys();
  let count = 0;
  for (const i of pixels) {
    if (!canvas.known[i]) continue;
    ++count;
    const colour = picture.indices[i] * 3;
    let equal = true;
    for (let c = 0; c < 3; ++c) equal &&= canvas.rgb[i * 3 + c] === picture.palette[colour + c];
    if (equal) ++same;
  }
  return count ? same / count : 0;
}

// Waits until the canvas shows `picture` in every pixel it shows unblended, or in the share
// `alike` of them.
export async function waitForPicture(page, picture, what, timeoutMs = 15000, alike = 1) {
  const deadline = Date.now() + timeoutMs;
  let best = 0;
  while (Date.now() < deadline) {
    const shown = await page.evaluate(() => !!Skordavane.picture);
    if (shown) {
      best = Math.max(best, likeness(await canvasPicture(page), picture));
      if (best >= alike) return best;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`the canvas never showed ${what} (closest: ${(best * 100).toFixed(1)} % alike)`);
}
