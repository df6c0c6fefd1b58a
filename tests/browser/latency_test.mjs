// A key while the page sits idle: the game waits for it on a long timer (the machine runs far
// ahead while nothing shows), and the key must end that wait at once, not at the timer's end.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { useSiteAndBrowser, watchConsole } from './support.mjs';

const used = useSiteAndBrowser();
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Keys pressed, each after the page has sat still a while, so that each falls somewhere in a
// long wait.
const presses = 6;
// Far above what a loaded machine takes to show a moved arrow, far below a wait of a second
// polled or sat out.
const boundMs = 400;
const medianBoundMs = 200;

test('a key on the idle menu shows at once', async (t) => {
  const page = await used.browser.newPage();
  const log = watchConsole(page);
  await page.setViewport({ width: 1280, height: 720 });
  await page.evaluateOnNewDocument(() => {
    // When each key reached the page, when the picture changed next, and how long the wait
    // then under way was asked to last.
    window.latency = { keyAt: null, shownAt: null, waitMs: null, asked: 0 };
    addEventListener('keydown', () => {
      Object.assign(latency, { keyAt: performance.now(), shownAt: null, waitMs: latency.asked });
    }, true);
  });
  await page.goto(`${used.site.url}index.html?clock=12:00:00`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  await page.evaluate(() => {
    const present = Skordavane.present.bind(Skordavane);
    Skordavane.present = (...args) => {
      if (latency.keyAt !== null && latency.shownAt === null) latency.shownAt = performance.now();
      present(...args);
    };
    const wait = Skordavane.waitForInput.bind(Skordavane);
    Skordavane.waitForInput = (ms, still) => { latency.asked = ms; return wait(ms, still); };
  });
  // No sound, the title, the speed measurement, then the menu, which waits for a key.
  await page.keyboard.press('n');
  await pause(300);
  await page.keyboard.press('Enter');
  await pause(4000);
  await page.keyboard.press('Enter');
  const figures = [];
  for (let i = 0; i < presses; ++i) {
    await pause(1500 + i * 173);
    await page.keyboard.press(i % 2 ? 'ArrowUp' : 'ArrowDown');
    await page.waitForFunction(() => latency.shownAt !== null, { timeout: 5000 })
      .catch(() => assert.fail(`press ${i + 1}: the arrow never moved\n${log.join('\n')}`));
    figures.push(await page.evaluate(() => ({ ms: latency.shownAt - latency.keyAt, waitMs: latency.waitMs })));
  }
  await page.close();
  const ms = figures.map((f) => f.ms).sort((a, b) => a - b);
  const median = (ms[presses / 2 - 1] + ms[presses / 2]) / 2;
  t.diagnostic(`key to changed picture on the idle menu: median ${median.toFixed(1)} ms, at most ` +
               `${ms[presses - 1].toFixed(1)} ms of ${presses} (the waits they ended were asked ` +
               `for ${figures.map((f) => f.waitMs).join(', ')} ms)`);
  assert.ok(ms[presses - 1] < boundMs, `a key shown after ${ms[presses - 1].toFixed(0)} ms`);
  assert.ok(median < medianBoundMs, `keys shown after ${median.toFixed(0)} ms in the median`);
});
