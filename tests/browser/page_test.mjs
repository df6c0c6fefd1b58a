// The page around the game: what it says while loading and when loading fails, where the
// keyboard's focus goes, the help, and the picture and buttons on screens from a phone's up.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { canvasPicture, decodePng, likeness, nativeRun, useSiteAndBrowser, waitForPicture,
         watchConsole } from './support.mjs';

const clock = '12:00:00';
const used = useSiteAndBrowser();

// The game on a page of 1280 x 720, once it shows its first picture.
async function openGame(context) {
  const page = await context.newPage();
  watchConsole(page);
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(`${used.site.url}index.html?clock=${clock}`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  return page;
}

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
  await page.goto(`${used.site.url}index.html?clock=${clock}`);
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
    const context = await used.browser.createBrowserContext();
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
  const context = await used.browser.createBrowserContext();
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  const page = await context.newPage();
  await page.setRequestInterception(true);
  page.on('request', async (request) => {
    if (request.url().endsWith('/skordavane.wasm')) await held;
    request.continue();
  });
  await page.goto(`${used.site.url}index.html?clock=${clock}`);
  assert.match(await noticeText(page), /Loading/);
  release();
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  assert.equal(await noticeText(page), '');
  await context.close();
});

test('a browser without WebAssembly is told so', async () => {
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await page.goto(`${used.site.url}index.html?clock=${clock}`);
  await page.waitForSelector('#load-failure', { timeout: 10000 });
  assert.match(await noticeText(page), /no WebAssembly/);
  assert.ok(await page.$('#retry'));
  await context.close();
});

test('when the game ends, Start again has the focus and Enter starts the next game', async () => {
  const context = await used.browser.createBrowserContext();
  const page = await openGame(context);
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

// The title screen as the native program shows it.
const title = nativeRun([`clock ${clock}`, '100 n', '+20 Enter'], [1900]).pictures[0];

const layouts = [
  { name: 'a phone upright', width: 360, height: 640, touch: true },
  { name: 'a phone on its side', width: 640, height: 360, touch: true },
  { name: 'a phone upright at two device pixels a pixel', width: 360, height: 640, scale: 2, touch: true },
  { name: 'a phone on its side at two device pixels a pixel', width: 640, height: 360, scale: 2, touch: true },
  { name: 'a phone upright at three device pixels a pixel', width: 360, height: 640, scale: 3, touch: true },
  { name: 'a phone on its side at three device pixels a pixel', width: 640, height: 360, scale: 3, touch: true },
  { name: '1280 x 720', width: 1280, height: 720 },
  { name: '1280 x 720 at two device pixels a pixel', width: 1280, height: 720, scale: 2 },
  { name: '1920 x 1080', width: 1920, height: 1080 },
  { name: '1920 x 1080 at two device pixels a pixel', width: 1920, height: 1080, scale: 2 },
  { name: '2560 x 1440 at two device pixels a pixel', width: 2560, height: 1440, scale: 2 },
];

// The page's own controls, each of which must be on screen (Help in one place or the other),
// Update ready and Send to the board as when a new build waits and a round set a best.
const pageControls = ['#take-update', '#board-send', '.help', '#fullscreen', '#screenshot', '#download-scores',
                      'label:has(#load-scores)', 'label:has(#watch-file)', 'label:has(#speaker)',
                      'label:has(#whole-numbers)'];

// What the page shows: its size, the picture's and the monitor's boxes, every button and
// control the player can see, and which of the page's controls are among them.
function layoutSeen(page) {
  return page.evaluate((controls) => {
    const box = (e) => e.getBoundingClientRect().toJSON();
    const visible = (e) => e.checkVisibility({ visibilityProperty: true });
    const buttons = [...document.querySelectorAll('#stage button, #stage .button')].filter(visible);
    // What a tap at its middle would reach: itself, unless something covers or clips it.
    const reachable = (b) => {
      const r = b.getBoundingClientRect();
      return document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)?.closest('button, .button') === b;
    };
    return { view: [innerWidth, innerHeight], scroll: [document.documentElement.scrollWidth],
             touchShown: !document.getElementById('touch').hidden,
             landscape: matchMedia('(orientation: landscape)').matches,
             canvas: box(document.getElementById('screen')),
             monitor: box(document.getElementById('monitor')),
             buttons: buttons.map((b) => ({ name: b.textContent.trim(), touch: !!b.closest('#touch'),
                                            rect: box(b), reachable: reachable(b) })),
             controlsShown: controls.filter((c) => [...document.querySelectorAll(c)].some(visible)) };
  }, pageControls);
}

// The page after a tap on `selector`.
async function tapAndSee(page, selector) {
  await page.tap(selector);
  return layoutSeen(page);
}

// Nothing to scroll across, every button the player can see lies wholly on the screen of
// `layout`, and the touch buttons are squares a thumb can take. A phone's browser shows a page
// wider than the screen zoomed out (its window then grows): that counts as off screen too.
function assertAllOnScreen(seen, layout, what) {
  const [vw, vh] = [layout.width, layout.height];
  assert.deepEqual(seen.view, [vw, vh], `${what}: the page in the screen, not zoomed out`);
  assert.ok(seen.scroll[0] <= vw, `${what}: nothing to scroll across (${seen.scroll[0]} px)`);
  for (const { name, rect, reachable } of seen.buttons) {
    assert.ok(rect.left >= 0 && rect.top >= 0 && rect.right <= vw && rect.bottom <= vh,
              `${what}: ${name} on screen: ${JSON.stringify(rect)}`);
    assert.ok(reachable, `${what}: ${name} neither covered nor cut off`);
  }
  for (const { name, rect } of seen.buttons.filter((b) => b.touch)) {
    assert.ok(rect.width >= 44 && rect.width <= 72 && rect.width === rect.height,
              `${what}: ${name} a square of 44 to 72 px: ${rect.width} x ${rect.height}`);
  }
}

// Screen pixels whose device pixels, lying wholly inside them, show another colour than theirs
// in the page's screenshot `shot` (the canvas at `rect`, in device pixels).
function unlikePixels(shot, rect, picture) {
  const { width, height, channels, data } = shot;
  const inside = (d, n, size) => {
    const first = Math.floor((d * n) / size), last = Math.ceil(((d + 1) * n) / size) - 1;
    return first === last ? first : -1;
  };
  const wrong = new Set();
  for (let dy = 0; dy < rect.height; ++dy) {
    const row = inside(dy, picture.height, rect.height);
    if (row < 0) continue;
    for (let dx = 0; dx < rect.width; ++dx) {
      const column = inside(dx, picture.width, rect.width);
      if (column < 0) continue;
      const at = ((rect.y + dy) * width + rect.x + dx) * channels;
      if (rect.y + dy >= height || rect.x + dx >= width) throw new Error('the picture lies off the page');
      const colour = picture.indices[row * picture.width + column] * 3;
      for (let c = 0; c < 3; ++c) {
        if (data[at + c] !== picture.palette[colour + c]) wrong.add(row * picture.width + column);
      }
    }
  }
  return wrong.size;
}

for (const layout of layouts) {
  test(`on ${layout.name} the picture is 4:3, large and sharp, and every button is on screen`,
       async () => {
    const scale = layout.scale || 1;
    const context = await used.browser.createBrowserContext();
    const page = await context.newPage();
    watchConsole(page);
    await page.setViewport({ width: layout.width, height: layout.height, deviceScaleFactor: scale,
                             hasTouch: !!layout.touch, isMobile: !!layout.touch });
    await page.goto(`${used.site.url}index.html?clock=${clock}`);
    await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
    // A picture smaller than the screen blends every pixel: there the title is only waited for.
    const sharp = await page.evaluate((w, h) => {
      const canvas = document.getElementById('screen');
      return canvas.width >= w && canvas.height >= h;
    }, title.width, title.height);
    await page.keyboard.press('n');
    await page.keyboard.press('Enter');
    if (sharp) await waitForPicture(page, title, 'the title');
    else await pause(2500);
    // Shown however the page hides them meanwhile (a new game hides Send to the board).
    await page.addStyleTag({ content: '#take-update, #board-send { display: block !important; }' });
    const seen = await layoutSeen(page);
    const [vw, vh] = [layout.width, layout.height];
    assert.equal(seen.touchShown, !!layout.touch);
    assertAllOnScreen(seen, layout, 'as the page opens');
    if (layout.touch) {
      assert.equal(seen.buttons.filter((b) => b.touch).length, seen.landscape ? 20 : 19,
                   'every touch button, and ⋯ where the page\'s controls need it');
    }
    const c = seen.canvas, m = seen.monitor;
    assert.ok(Math.abs(c.width / c.height - 4 / 3) < 0.01, `4:3: ${c.width} x ${c.height}`);
    assert.ok(c.left >= 0 && c.top >= 0 && c.right <= vw && c.bottom <= vh, 'the picture on screen');
    assert.ok(Math.abs(c.width - m.width) < 1 || Math.abs(c.height - m.height) < 1,
              'the picture fills the monitor one way');
    if (layout.touch && seen.landscape) assert.ok(vh - c.height < 1, 'as tall as the screen');
    if (layout.touch && !seen.landscape) assert.ok(vw - c.width < 1, 'as wide as the screen');
    // Sharp: the page's own screenshot shows every wholly covered device pixel in its colour.
    const shot = decodePng(Buffer.from(await page.screenshot({ type: 'png' })));
    const rect = { x: Math.round(c.left * scale), y: Math.round(c.top * scale),
                   width: Math.round(c.width * scale), height: Math.round(c.height * scale) };
    if (sharp) assert.equal(unlikePixels(shot, rect, title), 0, 'screen pixels shown in other colours');
    // A phone on its side has room for the picture and the touch buttons: ⋯ puts the page's own
    // controls in the touch buttons' place, and Keys brings those back.
    const sideways = layout.touch && seen.landscape;
    const withControls = sideways ? await tapAndSee(page, '#more') : seen;
    assertAllOnScreen(withControls, layout, 'with the page\'s controls');
    const shown = new Set([...seen.controlsShown, ...withControls.controlsShown]);
    assert.deepEqual(pageControls.filter((c) => !shown.has(c)), [], 'the page\'s controls off screen');
    if (sideways) {
      assert.deepEqual(withControls.canvas, seen.canvas, 'the picture stays as it was');
      assert.equal(withControls.buttons.filter((b) => b.touch).length, 0, 'no touch button under them');
      await page.waitForFunction(() => Skordavane.paused, { timeout: 3000 });
      const back = await tapAndSee(page, '#keys');
      assert.deepEqual(back.buttons, seen.buttons, 'the touch buttons back in their places');
    }
    await context.close();
  });
}

test('on a touch screen fullscreen takes the touch buttons along, and the page\'s own', async () => {
  const layout = layouts.find((each) => each.touch && each.width > each.height);
  const context = await used.browser.createBrowserContext();
  const page = await context.newPage();
  watchConsole(page);
  await page.setViewport({ width: layout.width, height: layout.height, hasTouch: true, isMobile: true });
  await page.goto(`${used.site.url}index.html?clock=${clock}`);
  await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
  await page.tap('#more');
  await page.tap('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement, { timeout: 5000 });
  assert.equal(await page.evaluate(() => document.fullscreenElement.id), 'stage');
  assertAllOnScreen(await layoutSeen(page), layout, 'fullscreen');
  await page.tap('#keys');
  const seen = await layoutSeen(page);
  assertAllOnScreen(seen, layout, 'fullscreen, the keys');
  assert.equal(seen.buttons.filter((b) => b.touch).length, 20, 'every touch button, and ⋯');
  await context.close();
});

test('stored scores that cannot be read: the ways out are whole on the picture, a phone\'s too',
     async () => {
  for (const layout of layouts.filter((each) => !each.scale)) {
    const context = await used.browser.createBrowserContext();
    const page = await context.newPage();
    watchConsole(page);
    await page.setViewport({ width: layout.width, height: layout.height, hasTouch: !!layout.touch,
                             isMobile: !!layout.touch });
    await page.evaluateOnNewDocument(() => localStorage.setItem('skordavane.SPSav.dat', '1,2,3\r\n'));
    await page.goto(`${used.site.url}index.html?clock=${clock}`);
    await page.waitForFunction(() => Skordavane.picture, { timeout: 10000 });
    await page.keyboard.press('n');
    await page.keyboard.press('Enter');
    await pause(1800);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('start-empty'), { timeout: 10000 });
    const seen = await layoutSeen(page);
    assertAllOnScreen(seen, layout, layout.name);
    const names = seen.buttons.map((b) => b.name);
    for (const way of ['Start again', 'Download the damaged scores', 'Start with empty scores']) {
      assert.ok(names.includes(way), `${layout.name}: ${way}`);
    }
    assert.ok(await page.$eval('#notice', (box) => box.scrollHeight <= box.clientHeight),
              `${layout.name}: the whole message in sight`);
    await context.close();
  }
});

test('Help opens over the page and pauses the game; Esc closes it without reaching the game',
     async () => {
  const context = await used.browser.createBrowserContext();
  const page = await openGame(context);
  await page.click('#controls .help');
  assert.ok(await page.$eval('#help', (help) => help.open));
  assert.match(await noticeText(page), /Paused/);
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#help', (help) => help.open), false);
  // The game did not take the Esc: it waits, paused, and goes on with the next key.
  await pause(300);
  assert.equal(await page.evaluate(() => Skordavane.state), 'running');
  await page.keyboard.press('Space');
  assert.equal(await noticeText(page), '');
  // A tap closes it too.
  await page.click('#controls .help');
  await page.mouse.click(640, 360);
  assert.equal(await page.$eval('#help', (help) => help.open), false);
  await context.close();
});

test('Whole pixels: the picture is the screen enlarged by whole numbers only', async () => {
  const context = await used.browser.createBrowserContext();
  const page = await openGame(context);
  const size = () => page.evaluate(() => [Skordavane.picture.width, Skordavane.picture.height]);
  assert.notEqual((await size())[0] % 640, 0, 'reduced smoothly to fill the monitor');
  await page.click('#whole-numbers');
  await page.waitForFunction(() => Skordavane.picture.width % 640 === 0, { timeout: 5000 });
  const [width, height] = await size();
  assert.equal(height % 400, 0, `${width} x ${height}`);
  await context.close();
});

// A controller of the standard mapping that the test presses, plugged in after the page loaded.
async function plugInController(page) {
  await page.evaluate(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
    window.fakePad = { index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons };
    navigator.getGamepads = () => [window.fakePad.connected ? window.fakePad : null];
    window.dispatchEvent(new Event('gamepadconnected'));
  });
  // Unless it listened just then, the page finds it at its next look.
  await page.waitForFunction(() => Gamepads.timer !== null, { timeout: 5000 });
}
const padButton = (page, button, pressed) =>
  page.evaluate((b, p) => { window.fakePad.buttons[b].pressed = p; }, button, pressed);
async function padPress(page, button) {
  await padButton(page, button, true);
  await pause(80);
  await padButton(page, button, false);
  await pause(80);
}

// A button pressed on a controller plugged in just now: as in the browser, the page is shown the
// controller only when it listened at that press. True when it was shown.
const pressOnNewController = (page) => page.evaluate(() => {
  if (!Gamepads.listening) return false;
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
  window.fakePad = { index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons };
  navigator.getGamepads = () => [window.fakePad.connected ? window.fakePad : null];
  window.dispatchEvent(new Event('gamepadconnected'));
  return true;
});
const unplugController = (page) => page.evaluate(() => {
  window.fakePad.connected = false;
  window.dispatchEvent(new Event('gamepaddisconnected'));
});
// Whether the page listened for controllers, sampled every 50 ms for `ms`: [ever, always].
async function listenedDuring(page, ms) {
  const samples = [];
  for (let at = 0; at < ms; at += 50) {
    samples.push(await page.evaluate(() => Gamepads.listening));
    await pause(50);
  }
  return [samples.some((on) => on), samples.every((on) => on)];
}

// The sound prompt answered yes, then the title: the menu.
async function toTheMenu(page) {
  await page.keyboard.press('Enter');
  await waitForPicture(page, title, 'the title');
  await page.keyboard.press('Enter');
  await waitForPicture(page, menuAfterYes(1), 'the menu');
}

test('a controller plugged in: looked for now and then at the menu, all the time in a round and once seen',
     async () => {
  const context = await used.browser.createBrowserContext();
  const page = await openGame(context);
  await toTheMenu(page);
  // The menu stands still: the page listens for half a second in two, and a player pressing a
  // button on and on is found within a look or two.
  assert.deepEqual(await listenedDuring(page, 2500), [true, false], 'the menu: now and then');
  let found = false;
  for (let tries = 0; !found && tries < 40; ++tries) {
    found = await pressOnNewController(page);
    if (!found) await pause(100);
  }
  assert.ok(found, 'a look at the menu shows the controller');
  await page.waitForFunction(() => Gamepads.timer !== null, { timeout: 200 });
  // Once seen, unplugged or not, the page listens all the time.
  await unplugController(page);
  await page.waitForFunction(() => Gamepads.timer === null, { timeout: 1000 });
  assert.deepEqual(await listenedDuring(page, 2500), [true, true], 'the menu after a controller');
  await context.close();

  // In a round the first press on a controller plugged in then counts.
  const fresh = await used.browser.createBrowserContext();
  const playing = await openGame(fresh);
  await toTheMenu(playing);
  await playing.keyboard.press('Enter');
  await pause(700);
  assert.deepEqual(await listenedDuring(playing, 1500), [true, true], 'a round: all the time');
  assert.ok(await pressOnNewController(playing), 'a round listens at the first press');
  await playing.waitForFunction(() => Gamepads.timer !== null, { timeout: 200 });
  await fresh.close();
});

// The menu as the native program shows it after the sound prompt answered yes, on `game`.
function menuAfterYes(game) {
  const keys = [`clock ${clock}`, '100 y', '+20 Enter', '2000 Enter'];
  for (let i = 1; i < game; ++i) keys.push(`${4500 + i * 50} Down`);
  return nativeRun(keys, [5500]).pictures[0];
}

test('a game controller plays: Start, the stick, the d-pad held, the shoulder, Back', async () => {
  const context = await used.browser.createBrowserContext();
  const page = await openGame(context);
  await plugInController(page);
  const [start, down, south, back, shoulder] = [9, 13, 0, 8, 5];
  await padPress(page, start);  // the prompt: any key but n is yes
  await waitForPicture(page, title, 'the title');
  await padPress(page, start);
  await waitForPicture(page, menuAfterYes(1), 'the menu');
  // The stick pushed down and held within its margin is one press.
  await page.evaluate(() => { window.fakePad.axes[1] = 0.9; });
  await pause(100);
  await page.evaluate(() => { window.fakePad.axes[1] = 0.3; });
  await pause(100);
  await page.evaluate(() => { window.fakePad.axes[1] = 0; });
  await waitForPicture(page, menuAfterYes(2), 'the menu on minigame 2', 5000);
  // Held past the repeat delay, the d-pad moves on more than once.
  await padButton(page, down, true);
  await pause(500 + 3 * 33);
  await padButton(page, down, false);
  await pause(300);
  const shown = await canvasPicture(page);
  for (const game of [2, 3]) {
    assert.ok(likeness(shown, menuAfterYes(game)) < 1, `moved on from minigame ${game}`);
  }
  // A round, fire, and the right shoulder resets to the menu on minigame 1.
  await padPress(page, start);
  await pause(500);
  await padPress(page, south);
  await padPress(page, shoulder);
  await waitForPicture(page, menuAfterYes(1), 'the menu after the reset', 5000);
  // Unplugged while holding fire: the key comes up.
  await padButton(page, south, true);
  await pause(100);
  await page.evaluate(() => {
    window.fakePad.connected = false;
    window.dispatchEvent(new Event('gamepaddisconnected'));
  });
  await pause(100);
  assert.equal(await page.evaluate(() => Gamepads.held.size), 0);
  // Plugged in again, Back quits.
  await padButton(page, south, false);
  await plugInController(page);
  await padPress(page, back);
  await page.waitForFunction(() => Skordavane.state === 'ended', { timeout: 5000 });
  await context.close();
});
