// The page's calls into the game: a game played, a run watched, and the test mode's runs of key
// scripts; Skordavane's piece that starts them once the game has loaded.
'use strict';

function parseClock(text) {
  const m = /^(\d\d):(\d\d):(\d\d)$/.exec(text || '');
  if (!m || +m[1] > 23 || +m[2] > 59 || +m[3] > 59) return -1;
  return +m[1] * 3600 + +m[2] * 60 + +m[3];
}

const GameCalls = {
  // The speaker and the volume the player chose, as the game takes them.
  soundChoice() {
    const volume = Number(this.setting(volumeKey, '100'));
    return [this.setting(speakerKey, 'cone') === 'flat' ? 1 : 0, Number.isFinite(volume) ? volume : 100];
  },

  // A game for the player, on the stored best scores.
  start() {
    this.notice(null);
    this.recording = '';
    KeptRuns.begin();
    ScoreBoard.gameBegan();
    this.screens = [];
    this.state = 'running';
    this.switchOff = false;
    $('screen').focus();
    const stopped = (error) => this.gameEnded(1, `The page stopped the game: ${error}`);
    try {
      Promise.resolve(Module.ccall('skordavane_play', 'number', ['number', 'number', 'number'],
                                   [parseClock(params.get('clock')), ...this.soundChoice()],
                                   { async: true }))
        .catch(stopped);
    } catch (error) {
      stopped(error);
    }
  },

  // Watches a run (its text) from round `fromRound` on, after the game that runs now is
  // switched off: the run's own best scores, never the stored ones; nothing is kept.
  watch(text, fromRound = 1) {
    this.whenStopped(() => {
      this.notice(null);
      this.screens = [];
      this.state = 'running';
      this.watching = true;
      this.switchOff = false;
      $('screen').focus();
      const bytes = new TextEncoder().encode(text);
      const copy = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, copy);
      const stopped = (error) => this.gameEnded(1, `The page stopped the run: ${error}`);
      try {
        Promise.resolve(Module.ccall('skordavane_watch', 'number',
                                     ['number', 'number', 'number', 'number', 'number'],
                                     [copy, bytes.length, fromRound, ...this.soundChoice()],
                                     { async: true }))
          .catch(stopped).finally(() => _free(copy));
      } catch (error) {
        _free(copy);
        stopped(error);
      }
    });
  },

  // The test mode: a key script run unpaced, as the headless program runs it. Returns the exit
  // code, the framebuffers at the given machine times (mode, size, SHA-256 of the colour
  // indices), the score file's text and the SHA-256 of the sound.
  async testRun({ keys, shots = [], scores = null, audio = false, stopAt = -1 }) {
    const dir = '/test-' + (++this.testRuns || (this.testRuns = 1));
    FS.mkdir(dir);
    FS.writeFile(dir + '/run.keys', keys);
    if (scores !== null) FS.writeFile(dir + '/SPSav.dat', scores);
    const list = shots.map((ms) => `${ms}:${dir}/${ms}.fb`).join(',');
    const started = performance.now();
    const exitCode = Module.ccall('skordavane_test_run', 'number',
      ['string', 'string', 'string', 'string', 'number'],
      [dir + '/run.keys', list, dir + '/SPSav.dat', audio ? dir + '/run.wav' : '', stopAt]);
    const wallMs = performance.now() - started;
    const hex = async (bytes) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)))
      .map((b) => b.toString(16).padStart(2, '0')).join('');
    const frames = [];
    for (const ms of shots) {
      let data;
      try { data = FS.readFile(`${dir}/${ms}.fb`); } catch (e) { frames.push({ ms, missing: true }); continue; }
      const end = data.indexOf(10);
      const [mode, width, height] = new TextDecoder().decode(data.subarray(0, end)).split(' ').map(Number);
      frames.push({ ms, mode, width, height, sha256: await hex(data.subarray(end + 1)) });
    }
    const read = (path, opts) => { try { return FS.readFile(path, opts); } catch (e) { return null; } };
    const wav = audio ? read(dir + '/run.wav') : null;
    return { exitCode, frames, wallMs, scores: read(dir + '/SPSav.dat', { encoding: 'utf8' }),
             audioSha256: wav ? await hex(wav) : null };
  },

  // The game has loaded: a game starts on the scores stored last, or the run the page's link
  // names is watched.
  ready() {
    this.notice(null);
    // The best scores are worth keeping when the browser clears storage to make room.
    navigator.storage?.persist?.().catch(() => {});
    KeptRuns.show();
    if (testMode) { this.state = 'test'; return; }
    this.restoreScores().then(() => RunLinks.watchLinked())
      .then((watching) => { if (!watching) this.start(); });
  },
};

// A run file the player chose: refused, as the game refuses it, past the largest run it reads.
async function watchFile(file) {
  if (file.size > GameLimits.largestRun) {
    Skordavane.say(`${file.name} is not watched: a run file is at most ${GameLimits.largestRun} bytes.`);
    return;
  }
  Skordavane.watch(await file.text());
}
