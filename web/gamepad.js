// Game controllers through the Gamepad API, mapped as in the window: the d-pad and the left stick
// are the arrows, the south button is Space (fire), Start is Enter, Back is Esc and the right
// shoulder is k. They type through the keyboard, so that a held button repeats as a held key.
// The browser polls every controller some 250 times a second for as long as a page listens for
// them or reads them, a few percent of a core, and shows the page a controller only at a button
// pressed while it listens. So the page listens all the time while the game moves (a round being
// played, where the first press counts and the cost is small beside the round's) and once a
// controller has been seen; while the game stands still (the title, the menu, paused, hidden) it
// only looks now and then, and the first press on a controller plugged in meanwhile may be lost.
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
  // While no controller is known, a look of lookMs every lookEveryMs.
  lookMs: 500,
  lookEveryMs: 2000,
  held: new Map(),  // code -> key, of what is down now
  timer: null,  // polling, while a controller is there
  listening: false,
  seen: false,  // a controller was there once in this page's life
  still: true,  // the game stands still, as it told at its last wait (game_waits.js)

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
    if (present.size > 0) {
      this.seen = true;
      this.start();
    }
    // Polled only while a controller is there: nothing is due otherwise.
    else if (this.held.size === 0) this.stop();
  },

  start() {
    if (this.timer === null) this.timer = setInterval(() => this.poll(), this.pollMs);
  },

  stop() {
    clearInterval(this.timer);
    this.timer = null;
  },

  // The browser watches the controllers while the page listens for them, and only then.
  listen(on) {
    if (on === this.listening) return;
    this.listening = on;
    for (const type of ['gamepadconnected', 'gamepaddisconnected']) {
      if (on) window.addEventListener(type, this.changed);
      else window.removeEventListener(type, this.changed);
    }
  },
  changed: () => Gamepads.poll(),

  // The game's wait: the page listens at once when the game moves, and stops at the end of a
  // look once it stands still again.
  gameWaits(still) {
    this.still = still;
    if (!still) this.listen(true);
  },

  lookingAlways() { return this.seen || !this.still; },

  // A look for a controller: listening for a while, read at its start and its end.
  look() {
    this.listen(true);
    this.poll();
    setTimeout(() => {
      if (this.timer !== null) return;
      this.poll();
      if (this.timer === null && !this.lookingAlways()) this.listen(false);
    }, this.lookMs);
  },

  wire() {
    setInterval(() => { if (this.timer === null) this.look(); }, this.lookEveryMs);
    this.look();
  },
};

Gamepads.wire();
