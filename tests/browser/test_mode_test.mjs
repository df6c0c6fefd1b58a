// The browser's test mode runs the committed key scripts exactly as the native program runs
// them headless: the same framebuffers at the same machine times, the same score file.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { launchBrowser, nativeRun, openTestMode, serveSite, sourceDir, times } from './support.mjs';

let site, browser, page;
before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
  page = await openTestMode(browser, site.url);
});
after(async () => {
  await browser?.close();
  site?.close();
});

const browserRun = (keys, shots, options = {}) =>
  page.evaluate((run) => Skordavane.testRun(run), { keys, shots, ...options });

const tours = [
  // The README's tour: title, menu and a round of each minigame, sound off.
  { name: 'docs tour', keys: 'docs/tour.keys', shots: times(100, 34100, 200) },
  // Every minigame at level 3 with sound on, ending on the credits.
  { name: 'eight games with sound', keys: 'tests/data/eight-games.keys', shots: times(100, 136000, 500) },
];

for (const tour of tours) {
  test(`${tour.name}: the framebuffers and the score file are the native ones`, async () => {
    const keysFile = join(sourceDir, tour.keys);
    const native = nativeRun(keysFile, tour.shots);
    const web = await browserRun(readFileSync(keysFile, 'utf8'), tour.shots);
    assert.equal(web.exitCode, native.exitCode);
    for (let i = 0; i < tour.shots.length; ++i) {
      const { mode, width, height, sha256 } = web.frames[i];
      assert.deepEqual({ ms: tour.shots[i], mode, width, height, sha256 }, native.frames[i],
                       `the screen at machine time ${tour.shots[i]} ms`);
    }
    assert.equal(web.scores, native.scores);
  });
}

test('a tour that sets best scores starts from a score file and ends with the same one', async () => {
  const keysFile = join(sourceDir, 'tests/data/eight-games.keys');
  const scores = '5,0,17,0,0,3,0,0\r\n';
  const native = nativeRun(keysFile, [], { scores });
  const web = await browserRun(readFileSync(keysFile, 'utf8'), [], { scores });
  assert.notEqual(native.scores, scores);
  assert.equal(web.scores, native.scores);
});

test('the sound of the eight games is the native sound, sample for sample', async () => {
  const keysFile = join(sourceDir, 'tests/data/eight-games.keys');
  const native = nativeRun(keysFile, [], { audio: true });
  const web = await browserRun(readFileSync(keysFile, 'utf8'), [], { audio: true });
  assert.equal(web.audioSha256, native.audioSha256);
});

test('a malformed key script is refused as the command line refuses it', async () => {
  const web = await browserRun('100 n\nsoon Enter\n', []);
  assert.equal(web.exitCode, 2);
});
