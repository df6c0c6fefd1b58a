// Game controllers through the Gamepad API, mapped as in the window: the d-pad and the left stick
// are the arrows, the south button is Space (fire), Start is Enter, Back is Esc and the right
// shoulder is k. They type through the keyboard, so that a held button repeats as a held key.
'use strict';

const Gamepads = {
  // The standard mapping's buttons the game uses, and the keys they type.
  buttons: { 12: 'ArrowUp', 13: 'ArrowDown', 14: 'ArrowLeft', 15: 'ArrowRight', 0: ' ',
             9: 'Enter', 8: 'Escape', 5: 'k' },
  // The stick counts as pushed beyond this share of its way, and as let go again within the
  // smaller one, as in the window.
  pushed: 16000 / 32767,
  released: 8000 / 32767,
  pollMs: 16,
  held: new Map(),  // code -> key, of what is down now
  timer: null,

  codeOf(pad, what) { return `Gamepad${pad}${what}`; },

  press(code, key, down) {
    if (down === this.held.has(code)) return;
    if (down) this.held.set(code, key);
    else this.held.delete(code);
    window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', { key, code }));
  },

  // One axis of the left stick: the arrow it pushes, with the window's hysteresis.
  stick(pad, value, name, negative, positive) {
    const less = this.codeOf(pad, `${name}-`), more = this.codeOf(pad, `${name}+`);
    let wanted = null;
    if (this.held.has(less)) wanted = value < -this.released ? less : null;
    else if (this.held.has(more)) wanted = value > this.released ? more : null;
    if (!wanted && value < -this.pushed) wanted = less;
    if (!wanted && value > this.pushed) wanted = more;
    this.press(less, negative, wanted === less);
    this.press(more, positive, wanted === more);
  },

  poll() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const present = new Set();
    for (const pad of pads) {
      if (!pad || !pad.connected) continue;
      present.add(pad.index);
      for (const [button, key] of Object.entries(this.buttons)) {
        const state = pad.buttons[button];
        this.press(this.codeOf(pad.index, `Button${button}`), key, !!state && state.pressed);
      }
      this.stick(pad.index, pad.axes[0] || 0, 'X', 'ArrowLeft', 'ArrowRight');
      this.stick(pad.index, pad.axes[1] || 0, 'Y', 'ArrowUp', 'ArrowDown');
    }
    // A controller unplugged lets go of all it held.
    for (const [code, key] of this.held) {
      const pad = Number(/^Gamepad(\d+)/.exec(code)[1]);
      if (!present.has(pad)) this.press(code, key, false);
    }
    // Polled only while a controller is there: nothing is due otherwise.
    if (present.size === 0 && this.held.size === 0) this.stop();
  },

  start() {
    if (this.timer === null) this.timer = setInterval(() => this.poll(), this.pollMs);
  },

  stop() {
    clearInterval(this.timer);
    this.timer = null;
  },

  wire() {
    window.addEventListener('gamepadconnected', () => this.start());
    window.addEventListener('gamepaddisconnected', () => this.poll());
    this.start();
  },
};

Gamepads.wire();
