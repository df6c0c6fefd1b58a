// The game's waits: Skordavane's piece that gives the browser its turn while the game waits for
// time or input, holds it paused, and switches it off when the page needs it stopped.
'use strict';

const GameWaits = {
  switchOff: false,
  afterEnd: null,

  // Whether the page wants the running game switched off (whenStopped).
  switchOffRequested() { return this.switchOff; },

  // The game's wait: `ms` milliseconds, or less when the player's input comes first (then 1);
  // `still` while the game stands still (idle, paused or hidden).
  waitForInput(ms, still) {
    Gamepads.gameWaits(still);
    return new Promise((resolve) => {
      const done = (input) => {
        clearTimeout(timer);
        this.inputCame = null;
        resolve(input);
      };
      const timer = setTimeout(() => done(0), ms);
      this.inputCame = () => done(1);
    });
  },

  // The game paused by its Pause key, or going on again.
  showPaused(paused) {
    this.paused = paused;
    this.notice(paused ? 'Paused: press a key to go on' : null);
  },

  // Ends a running game as if the computer were switched off, then runs `next`. The game saves
  // nothing then: its latest best scores are stored first, as a closed window saves them.
  whenStopped(next) {
    if (this.state !== 'running') { next(); return; }
    this.storeLatestScores();
    this.afterEnd = next;
    this.switchOff = true;
    this.inputCame?.();
  },
};
