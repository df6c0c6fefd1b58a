// The site installed by its service worker: after one visit the game plays offline, and a new
// build served is offered as an update and taken.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';

import { decodePng, launchBrowser, nativeBinary, nativeRun, pngIndices, serveSite, siteDir,
         sourceDir, waitForPicture, watchConsole } from './support.mjs';

const clock = '12:00:00';
let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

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
  const files = JSON.parse(/const files = (\[.*\]);/.exec(readFileSync(join(copy, 'service-worker.js'),
                                                                        'utf8'))[1]);
  execFileSync(process.execPath, [join(sourceDir, 'web/write_service_worker.mjs'),
                                  join(sourceDir, 'web/service-worker.js.in'), copy,
                                  ...files.filter((f) => f !== './')]);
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
