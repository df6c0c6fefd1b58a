// The site installed by its service worker: after one visit the game plays offline, and a new
// build served is offered as an update, with exactly its own files, and taken.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';

import { decodePng, launchBrowser, nativeBinary, nativeRun, pngIndices, serveSite, sha256, siteDir,
         sourceDir, waitForPicture, watchConsole } from './support.mjs';

const clock = '12:00:00';
let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// The service worker of the site in `dir`: its version, and its files with their SHA-256.
function workerOf(dir) {
  const text = readFileSync(join(dir, 'service-worker.js'), 'utf8');
  return { version: /const version = '(\w+)';/.exec(text)[1],
           files: JSON.parse(/const files = (\{[^;]*\});/.exec(text)[1]) };
}

// The service worker of the site in `dir` written again, as the build writes it for its files.
function writeWorker(dir) {
  execFileSync(process.execPath, [join(sourceDir, 'web/write_service_worker.mjs'),
                                  join(sourceDir, 'web/service-worker.js.in'), dir,
                                  ...Object.keys(workerOf(dir).files).filter((f) => f !== './')]);
}

// A page of the site at `url`, once its service worker keeps the files and serves the page.
async function visit(context, url) {
  const page = await context.newPage();
  watchConsole(page);
  await page.goto(`${url}index.html?clock=${clock}`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 10000 });
  return page;
}

test('the manifest names the game and its icons, the window\'s icon of the player\'s figure',
     async () => {
  const manifest = JSON.parse(readFileSync(join(siteDir, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.name, 'Skordavane');
  assert.equal(manifest.display, 'standalone');
  // The native build's 16-pixel icon, its colour 0 clear.
  const native = pngIndices(join(dirname(nativeBinary), 'icons/skordavane-16.png'));
  for (const icon of [...manifest.icons, { src: 'icon-32.png', sizes: '32x32' }]) {
    const { width, height, data } = decodePng(readFileSync(join(siteDir, icon.src)));
    assert.equal(`${width}x${height}`, icon.sizes, icon.src);
    const factor = width / 16;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const index = native.indices[Math.floor(y / factor) * 16 + Math.floor(x / factor)];
        const pixel = Array.from(data.subarray((y * width + x) * 4, (y * width + x + 1) * 4));
        const expected = index === 0 ? [0, 0, 0, 0] : [...native.palette.subarray(index * 3, index * 3 + 3), 255];
        if (index === 0) pixel[0] = pixel[1] = pixel[2] = 0;
        assert.deepEqual(pixel, expected, `${icon.src} at ${x}, ${y}`);
      }
    }
  }
});

test('after one visit the game plays with the network cut', async () => {
  const site = await serveSite();
  const context = await browser.createBrowserContext();
  const page = await visit(context, site.url);
  site.close();
  await page.setOfflineMode(true);
  await page.reload();
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  await page.keyboard.press('n');
  await page.keyboard.press('Enter');
  const title = nativeRun([`clock ${clock}`, '100 n', '+20 Enter'], [1900]).pictures[0];
  await waitForPicture(page, title, 'the title, offline');
  await context.close();
});

test('a new build served: the page says an update is ready and takes it', async () => {
  const copy = mkdtempSync(join(tmpdir(), 'skordavane-site-'));
  cpSync(siteDir, copy, { recursive: true });
  const site = await serveSite(copy);
  const context = await browser.createBrowserContext();
  const page = await visit(context, site.url);
  assert.equal(await page.$eval('#take-update', (button) => button.hidden), true);
  // The next build: another page script, and the service worker that the build writes for it.
  writeFileSync(join(copy, 'page.js'), readFileSync(join(copy, 'page.js'), 'utf8') +
                '\nwindow.nextBuild = true;\n');
  writeWorker(copy);
  await page.reload();
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  assert.equal(await page.evaluate(() => window.nextBuild), undefined, 'the old build until taken');
  await page.waitForSelector('#take-update:not([hidden])', { timeout: 10000 });
  assert.match(await page.$eval('#message', (m) => m.textContent), /update/);
  await Promise.all([page.waitForNavigation(), page.click('#take-update')]);
  await page.waitForFunction(() => window.nextBuild === true && Skordavane.picture, { timeout: 10000 });
  await context.close();
  site.close();
});

// A WebAssembly custom section: a module with one more is the same program.
function customSection(name, payload) {
  const body = Buffer.concat([Buffer.from([name.length]), Buffer.from(name), Buffer.from(payload)]);
  if (body.length > 127) throw new Error('a longer section needs a longer size');
  return Buffer.concat([Buffer.from([0, body.length]), body]);
}

// What the page's service worker makes of the site as it is served now: the browser looks for a
// new worker, and resolves with 'installed' or 'redundant' (an install that failed).
const installOutcome = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  const found = new Promise((resolve) => registration.addEventListener('updatefound', () => {
    const worker = registration.installing;
    const settled = () => {
      if (worker.state === 'installed' || worker.state === 'redundant') resolve(worker.state);
    };
    worker.addEventListener('statechange', settled);
    settled();
  }, { once: true }));
  await registration.update();
  return found;
});

// The SHA-256 of every file a cache of the page's origin keeps, by the file's path.
const cachedFiles = (page, name) => page.evaluate(async (name) => {
  const cache = await caches.open(name);
  const kept = {};
  for (const request of await cache.keys()) {
    const bytes = await (await cache.match(request)).arrayBuffer();
    kept[new URL(request.url).pathname.slice(1) || './'] = Array.from(
      new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)),
      (b) => b.toString(16).padStart(2, '0')).join('');
  }
  return kept;
}, name);

test('an update keeps exactly the new build\'s files, past the HTTP cache, and only once the host ' +
     'serves them all', async () => {
  const copy = mkdtempSync(join(tmpdir(), 'skordavane-site-'));
  cpSync(siteDir, copy, { recursive: true });
  const dayAgo = new Date(Date.now() - 24 * 3600 * 1000);
  for (const file of readdirSync(copy)) utimesSync(join(copy, file), dayAgo, dayAgo);
  const site = await serveSite(copy, { lastModified: true });
  const context = await browser.createBrowserContext();
  const page = await visit(context, site.url);
  // The player's next visit, served by the worker.
  await page.reload();
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  const first = workerOf(copy).version;

  // The next build: another style and another game; first served by a host midway through the
  // update, its new worker and game beside the old style.
  const oldStyle = readFileSync(join(copy, 'page.css'));
  const style = Buffer.concat([oldStyle, Buffer.from('\n/* the next build */\n')]);
  const game = Buffer.concat([readFileSync(join(copy, 'skordavane.wasm')), customSection('next', 'build')]);
  writeFileSync(join(copy, 'skordavane.wasm'), game);
  writeFileSync(join(copy, 'page.css'), style);
  writeWorker(copy);
  writeFileSync(join(copy, 'page.css'), oldStyle);
  const { version, files } = workerOf(copy);
  assert.deepEqual([files['page.css'], files['skordavane.wasm']], [sha256(style), sha256(game)]);
  assert.equal(await installOutcome(page), 'redundant', 'an install with the old style fails');
  assert.deepEqual(await page.evaluate(() => caches.keys()), [`skordavane-${first}`], 'nothing of it kept');
  assert.equal(await page.$eval('#take-update', (button) => button.hidden), true, 'no update offered');

  // The host has all of the next build: tried again, it is installed, every file as it is built.
  writeFileSync(join(copy, 'page.css'), style);
  assert.equal(await installOutcome(page), 'installed');
  assert.deepEqual(await cachedFiles(page, `skordavane-${version}`), files);
  await page.waitForSelector('#take-update:not([hidden])', { timeout: 10000 });
  await Promise.all([page.waitForNavigation(), page.click('#take-update')]);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  assert.deepEqual(await page.evaluate(() => caches.keys()), [`skordavane-${version}`], 'one build\'s files');
  assert.match(await page.evaluate(async () => (await fetch('page.css')).text()), /the next build/);
  await context.close();
  site.close();
});
