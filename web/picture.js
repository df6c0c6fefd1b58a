// The game's picture on the page's canvas, its screenshots and fullscreen: Skordavane's piece
// that shows what the game draws.
'use strict';

const ScreenPicture = {
  firstFrameAt: null,
  screenshots: 0,

  // The picture in device pixels, made by the game as the window makes it, shown pixel for pixel
  // at its place on the monitor's black. Picture rows first .. first + count - 1 changed: only
  // they are drawn again.
  present(picture, first, count, x, y, width, height, columns, rows) {
    const screen = $('screen');
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
    }
    const place = [x, y, width, height, window.devicePixelRatio].join();
    if (place !== this.place) {
      this.place = place;
      this.placePicture(x, y, width, height);
    }
    this.screenContext ??= screen.getContext('2d', { alpha: false });
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, picture + first * width * 4, width * count * 4);
    this.screenContext.putImageData(new ImageData(pixels, width, count), 0, first);
    this.picture = { columns, rows, x, y, width, height };
    if (this.firstFrameAt === null) this.firstFrameAt = performance.now();
  },

  // The canvas on whole device pixels, wherever the monitor lies on the page, so that the
  // browser shows it without scaling it again.
  placePicture(x, y, width, height) {
    const ratio = window.devicePixelRatio || 1;
    const monitor = $('monitor').getBoundingClientRect();
    const snap = (at, offset) => (Math.round(at * ratio) + offset) / ratio - at;
    Object.assign($('screen').style, { left: `${snap(monitor.left, x)}px`, top: `${snap(monitor.top, y)}px`,
                                        width: `${width / ratio}px`, height: `${height / ratio}px` });
  },

  // Whether the player chose whole-number enlargement only (no smooth reduction).
  wholeNumbersOnly() { return this.setting(wholeNumbersKey, 'no') === 'yes'; },

  canvasOf(name, width, height) {
    this.canvases = this.canvases || {};
    let c = this.canvases[name];
    if (!c) {
      const canvas = document.createElement('canvas');
      c = this.canvases[name] = { canvas, ctx: canvas.getContext('2d') };
    }
    if (c.canvas.width !== width || c.canvas.height !== height) {
      c.canvas.width = width;
      c.canvas.height = height;
    }
    return c;
  },

  // The screen at its own resolution, then the same screenshot 4:3 (`fourByThree`), named as
  // the window names them.
  offerScreenshot(frame, width, height, fourByThree) {
    const c = this.canvasOf('shot', width, height);
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, frame, width * height * 4);
    c.ctx.putImageData(new ImageData(pixels.slice(), width, height), 0, 0);
    if (!fourByThree) ++this.screenshots;
    const number = String(this.screenshots).padStart(4, '0');
    const name = `skordavane-${number}${fourByThree ? '-4x3' : ''}.png`;
    c.canvas.toBlob((blob) => download(blob, name), 'image/png');
    if (!fourByThree) this.say(`Screenshot ${name}`);
  },

  // The picture alone fills the screen; on a touch screen the touch buttons come with it, or
  // nothing could be played there.
  toggleFullscreen() {
    const shown = document.documentElement.classList.contains('touch-screen') ? $('stage') : $('monitor');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (shown.requestFullscreen) shown.requestFullscreen().catch(() => {});
    $('screen').focus();
  },
};
