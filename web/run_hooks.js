// What the game tells the page of its run as it goes: Skordavane's piece that passes the key
// recording, the run's text and its rounds on to the kept runs and the score board, and keeps the
// screens the browser tests ask for.
'use strict';

const RunHooks = {
  // The game's key recording, a key script, since the game started.
  recording: '',
  recorded(lines) { this.recording += lines; },

  // The game's run, as it is written, each round's end with the summaries of the rounds so far,
  // and its end (runs.js keeps it, and send_to_board.js offers it to a score board).
  runWritten(text) { KeptRuns.written(text); },
  roundPlayed(newBest, summaries) {
    KeptRuns.roundsEnded(summaries);
    ScoreBoard.roundPlayed(newBest);
  },
  runClosed() {
    ScoreBoard.runClosed(KeptRuns.current?.text);
    KeptRuns.closed();
  },

  // The machine times (ms) at which the browser tests want the screen of a game played here
  // (window.skordavaneScreensAt, set before the page loads), and the screens taken then.
  screensWanted() { return window.skordavaneScreensAt || []; },
  screens: [],
  screenAt(ms, mode, width, height, indices) { this.screens.push({ ms, mode, width, height, indices }); },
};
