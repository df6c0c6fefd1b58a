// The page around the game: what it says while loading and when loading fails, where the
// keyboard's focus goes, and the help.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, serveSite, watchConsole } from './support.mjs';

const clock = '12:00:00';
let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  site?.close();
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const noticeText = (page) => page.$eval('#notice', (box) => (box.hidden ? '' : box.textContent));

// A page whose requests for the game's WebAssembly `answer(n)` answers, n counting from 1:
// a response for puppeteer's request.respond, or null to let it through.
async function openWithWasm(context, answer) {
  const page = await context.newPage();
  watchConsole(page);
  await page.setRequestInterception(true);
  let wasmRequests = 0;
  page.on('request', (request) => {
    if (!request.url().endsWith('/skordavane.wasm')) { request.continue(); return; }
    const response = answer(++wasmRequests);
    if (response) request.respond(response);
    else request.continue();
  });
  await page.goto(`${site.url}index.html?clock=${clock}`);
  return page;
}

test('a game file that does not arrive or does not compile: the message, and Try again loads it',
     async () => {
  const failures = [
    { what: 'missing', response: { status: 404, body: 'not here' } },
    { what: 'not WebAssembly', response: { status: 200, contentType: 'application/wasm',
                                           body: Buffer.from('this is no game') } },
  ];
  for (const { what, response } of failures) {
    const context = await browser.createBrowserContext();
    const page = await openWithWasm(context, (n) => (n <= 2 ? response : null));
    await page.waitForSelector('#load-failure', { timeout: 10000 });
    assert.match(await noticeText(page), /could not be loaded/, what);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'retry', what);
    await page.click('#retry');
    await page.waitForFunction(() => window.Skordavane && Skordavane.picture, { timeout: 10000 });
    assert.equal(await noticeText(page), '', `${what}: the game after the retry`);
    await context.close();
  }
});

test('while the game loads the page says so', async () => {
  const context = await browser.createBrowserContext();
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const page = await context.newPage();
  await page.setRequestInterception(true);
  page.on('request', async (request) => {
    if (request.url().endsWith('/skordavane.wasm')) await held;
    request.continue();
  });
  await page.goto(`${site.url}index.html?clock=${clock}`);
  assert.match(await noticeText(page), /Loading/);
  release();
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  assert.equal(await noticeText(page), '');
  await context.close();
});

test('a browser without WebAssembly is told so', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await page.goto(`${site.url}index.html?clock=${clock}`);
  await page.waitForSelector('#load-failure', { timeout: 10000 });
  assert.match(await noticeText(page), /no WebAssembly/);
  assert.ok(await page.$('#retry'));
  await context.close();
});

test('when the game ends, Start again has the focus and Enter starts the next game', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  await page.goto(`${site.url}index.html?clock=${clock}`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  assert.equal(await page.$eval('#notice', (box) => box.getAttribute('aria-live')), 'polite');
  await page.keyboard.press('n');
  await page.keyboard.press('Enter');
  await pause(1800);
  await page.keyboard.press('Enter');
  await pause(300);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => Skordavane.state === 'ended', { timeout: 10000 });
  assert.equal(await page.evaluate(() => document.activeElement.id), 'start-again');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => Skordavane.state === 'running', { timeout: 5000 });
  assert.equal(await noticeText(page), '');
  await context.close();
});
