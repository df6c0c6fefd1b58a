// The page around the game: the canvas, Web Audio, the best scores in the browser's storage,
// the buttons, and the test mode (page address ?test) that runs key scripts for the tests.
'use strict';

const params = new URLSearchParams(location.search);
const testMode = params.has('test');
const scoreKey = 'skordavane.SPSav.dat';
const volumeKey = 'skordavane.volume';
const speakerKey = 'skordavane.speaker';
const wholeNumbersKey = 'skordavane.wholeNumbers';
// The audio context plays at the game's own rate: the samples go in as the game makes them.
const sampleRate = GameLimits.sampleRate;

const $ = (id) => document.getElementById(id);

function parseClock(text) {
  const m = /^(\d\d):(\d\d):(\d\d)$/.exec(text || '');
  if (!m || +m[1] > 23 || +m[2] > 59 || +m[3] > 59) return -1;
  return +m[1] * 3600 + +m[2] * 60 + +m[3];
}

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

var Skordavane = {
  state: 'loading',  // loading, running, ended
  firstFrameAt: null,
  switchOff: false,
  audio: null,
  audioStats: { pieces: 0, samples: 0, loudSamples: 0 },
  nextFrame: 0,  // the sample frame at which the next piece of sound starts
  soundUntil: 0,  // the sample frame at which the last sound queued ends
  silenceHeld: false,  // the context rests through a silence
  screenshots: 0,
  afterEnd: null,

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

  // Sound starts with the first key or touch, as browsers allow.
  startAudio() {
    if (testMode) return;
    if (!this.audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      this.audio = new Context({ sampleRate, latencyHint: 'interactive' });
    }
    if (this.audio.state === 'suspended' && !this.audioHeld && !this.silenceHeld) this.audio.resume();
  },

  audioQueued() {
    const a = this.audio;
    if (!a) return -1;
    // Resting through a silence, the page takes sound as if nothing were queued.
    if (this.silenceHeld) return 0;
    if (a.state !== 'running') return -1;
    return Math.max(0, this.nextFrame - Math.round(a.currentTime * sampleRate));
  },

  // A piece of the speaker's sound, after `silenceFirst` samples of silence. Silence plays
  // itself: for it only the schedule moves on, and a second after the last sound has played the
  // context rests (the browser's audio thread then costs nothing) until the next sound.
  audioQueue(samples, count, silenceFirst) {
    const a = this.audio;
    const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    let loud = 0;
    for (let i = 0; i < count; ++i) if (pcm[i] !== 0) ++loud;
    this.audioStats.pieces += 1;
    this.audioStats.samples += count;
    this.audioStats.loudSamples += loud;
    const now = Math.ceil(a.currentTime * sampleRate);
    if (this.nextFrame < now) this.nextFrame = now;
    const length = silenceFirst + count;
    if (loud === 0) {
      if (this.silenceHeld) return;
      this.nextFrame += length;
      if (now - this.soundUntil >= sampleRate && !this.audioHeld) {
        this.silenceHeld = true;
        a.suspend();
      }
      return;
    }
    if (this.silenceHeld) {
      this.silenceHeld = false;
      if (!this.audioHeld) a.resume();
    }
    const buffer = a.createBuffer(1, length, sampleRate);
    const channel = buffer.getChannelData(0);
    for (let i = 0; i < count; ++i) channel[silenceFirst + i] = pcm[i] / 32768;
    const source = a.createBufferSource();
    source.buffer = buffer;
    source.connect(a.destination);
    source.start(this.nextFrame / sampleRate);
    this.nextFrame += length;
    this.soundUntil = this.nextFrame;
  },

  audioPause(paused) {
    this.audioHeld = paused;
    if (!this.audio) return;
    if (paused) this.audio.suspend();
    else if (!this.silenceHeld) this.audio.resume();
  },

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

  showVolume(label, level) {
    this.say(label);
    try { localStorage.setItem(volumeKey, String(level)); } catch (e) {}
  },

  setting(key, fallback) {
    try { return localStorage.getItem(key) ?? fallback; } catch (e) { return fallback; }
  },

  showPaused(paused) {
    this.paused = paused;
    this.notice(paused ? 'Paused: press a key to go on' : null);
  },

  // The picture alone fills the screen; on a touch screen the touch buttons come with it, or
  // nothing could be played there.
  toggleFullscreen() {
    const shown = document.documentElement.classList.contains('touch-screen') ? $('stage') : $('monitor');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (shown.requestFullscreen) shown.requestFullscreen().catch(() => {});
    $('screen').focus();
  },

  // The score file's text in the browser's storage, a character a byte, as the game reads it.
  storedScores() {
    try { return localStorage.getItem(scoreKey); } catch (e) { return null; }
  },

  storedScoreBytes() {
    const text = this.storedScores();
    if (text === null) return null;
    // Kept before as decoded text: its bytes are its UTF-8.
    if (/[^\x00-\xff]/.test(text)) return new TextEncoder().encode(text);
    return Uint8Array.from(text, (c) => c.charCodeAt(0));
  },

  // The stored text's bytes in the game's memory (the game frees them) with their count at
  // `lengthAt`, or 0 when none is stored.
  storedScoresCopy(lengthAt) {
    const bytes = this.storedScoreBytes();
    if (bytes === null) return 0;
    const copy = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, copy);
    HEAP32[lengthAt >> 2] = bytes.length;
    return copy;
  },

  // The score text a quit would save now, from the game whenever the best scores change.
  keepLatestScores(text) { this.latestScores = text; },

  // The game's key recording, a key script, since the game started.
  recording: '',
  recorded(lines) { this.recording += lines; },

  // The game's run, as it is written, each round's end, and its end (runs.js keeps it, and
  // send_to_board.js offers it to a score board).
  runWritten(text) { KeptRuns.written(text); },
  roundPlayed(newBest) { ScoreBoard.roundPlayed(newBest); },
  runClosed() {
    ScoreBoard.runClosed(KeptRuns.current?.text);
    KeptRuns.closed();
  },

  // The machine times (ms) at which the browser tests want the screen of a game played here
  // (window.skordavaneScreensAt, set before the page loads), and the screens taken then.
  screensWanted() { return window.skordavaneScreensAt || []; },
  screens: [],
  screenAt(ms, mode, width, height, indices) { this.screens.push({ ms, mode, width, height, indices }); },

  // The page hidden or closed: the latest best scores are stored, as a closed window saves them.
  storeLatestScores() {
    if (this.state === 'running' && this.latestScores) this.storeScores(this.latestScores);
  },

  storeScores(text) {
    try { localStorage.setItem(scoreKey, text); } catch (e) { this.say('The best scores could not be stored in this browser.'); }
  },

  // What the game's own score-file reader says of these bytes: '' when it reads them.
  scoreProblem(bytes) {
    const copy = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, copy);
    try {
      // Called directly: ccall would take the game's wait for its own.
      return UTF8ToString(_skordavane_check_scores(copy, bytes.length));
    } finally {
      _free(copy);
    }
  },

  // A stored copy the game cannot read would end every game: the page says so and offers the
  // damaged text and a start with empty scores.
  offerWayOut(box) {
    const bytes = this.storedScoreBytes();
    if (bytes === null || this.scoreProblem(bytes) === '') return;
    const line = document.createElement('div');
    line.id = 'scores-damaged';
    line.textContent = 'The best scores kept in this browser cannot be read.';
    const keep = document.createElement('button');
    keep.id = 'download-damaged';
    keep.textContent = 'Download the damaged scores';
    keep.addEventListener('click', () => download(new Blob([bytes]), 'SPSav-damaged.dat'));
    const empty = document.createElement('button');
    empty.id = 'start-empty';
    empty.textContent = 'Start with empty scores';
    empty.addEventListener('click', () => {
      if (!confirm('Start with empty best scores? The damaged ones are removed from this browser.')) return;
      try { localStorage.removeItem(scoreKey); } catch (e) {}
      this.start();
    });
    box.append(line, keep, empty);
  },

  gameEnded(exitCode, failure) {
    const watched = this.watching;
    this.watching = false;
    this.state = 'ended';
    this.latestScores = null;
    this.exitCode = exitCode;
    this.failure = failure;
    if (this.afterEnd) {
      // Only once the game has returned: a new one must not start inside the old one's call.
      setTimeout(this.afterEnd, 0);
      this.afterEnd = null;
      return;
    }
    const box = $('notice');
    box.replaceChildren();
    const line = document.createElement('div');
    line.textContent = watched ? (failure ? 'This run cannot be watched here.' : 'The run has ended.')
      : 'The game has ended.';
    box.append(line);
    if (failure) {
      const why = document.createElement('div');
      why.id = 'failure';
      why.textContent = failure;
      box.append(why);
    }
    const again = document.createElement('button');
    again.id = 'start-again';
    again.textContent = 'Start again';
    again.addEventListener('click', () => this.start());
    box.append(again);
    if (failure && !watched) this.offerWayOut(box);
    box.hidden = false;
    // Enter or Space starts the next game at once.
    again.focus();
  },

  notice(text) {
    const box = $('notice');
    box.textContent = text || '';
    box.hidden = !text;
  },

  say(text) { $('message').textContent = text; },

  // The page cannot play: says why and offers to load it all again.
  failed(text, detail) {
    if (this.state === 'failed') return;
    this.state = 'failed';
    const box = $('notice');
    box.replaceChildren();
    const line = document.createElement('div');
    line.id = 'load-failure';
    line.textContent = text;
    box.append(line);
    if (detail) {
      const why = document.createElement('div');
      why.className = 'detail';
      why.textContent = String(detail);
      box.append(why);
    }
    const retry = document.createElement('button');
    retry.id = 'retry';
    retry.textContent = 'Try again';
    retry.addEventListener('click', () => location.reload());
    box.append(retry);
    box.hidden = false;
    retry.focus();
  },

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
      const flat = this.setting(speakerKey, 'cone') === 'flat' ? 1 : 0;
      const volume = Number(this.setting(volumeKey, '100'));
      Promise.resolve(Module.ccall('skordavane_play', 'number', ['number', 'number', 'number'],
                                   [parseClock(params.get('clock')), flat,
                                    Number.isFinite(volume) ? volume : 100], { async: true }))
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
      const flat = this.setting(speakerKey, 'cone') === 'flat' ? 1 : 0;
      const volume = Number(this.setting(volumeKey, '100'));
      try {
        Promise.resolve(Module.ccall('skordavane_watch', 'number',
                                     ['number', 'number', 'number', 'number', 'number'],
                                     [copy, bytes.length, fromRound, flat,
                                      Number.isFinite(volume) ? volume : 100], { async: true }))
          .catch(stopped).finally(() => _free(copy));
      } catch (error) {
        _free(copy);
        stopped(error);
      }
    });
  },

  // A run that cannot even be read to be watched: the page says why, as after a watch.
  watchFailed(reason) {
    this.watching = true;
    this.gameEnded(2, reason);
  },

  // Ends a running game as if the computer were switched off (nothing saved), then runs `next`.
  whenStopped(next) {
    if (this.state !== 'running') { next(); return; }
    this.afterEnd = next;
    this.switchOff = true;
    this.inputCame?.();
  },

  loadScores(text) {
    this.whenStopped(() => {
      this.storeScores(text);
      this.say('Best scores loaded from the file.');
      this.start();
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

  ready() {
    this.notice(null);
    // The best scores are worth keeping when the browser clears storage to make room.
    navigator.storage?.persist?.().catch(() => {});
    KeptRuns.show();
    if (testMode) { this.state = 'test'; return; }
    RunLinks.watchLinked().then((watching) => { if (!watching) this.start(); });
  },
};

var Module = {
  onRuntimeInitialized: () => Skordavane.ready(),
  // A game that could not be fetched or compiled, or stopped for good: only a new load helps.
  onAbort: (what) => Skordavane.failed(Skordavane.state === 'loading'
    ? 'The game could not be loaded.' : 'The game stopped working.', what),
};

// The game's loader comes last, and only where WebAssembly runs at all.
function loadGame() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    Skordavane.failed('This browser cannot run the game: it has no WebAssembly.');
    return;
  }
  const script = document.createElement('script');
  script.src = 'skordavane.js';
  script.onerror = () => Skordavane.failed('The game could not be loaded.', 'skordavane.js did not arrive');
  document.body.append(script);
}

function wirePage() {
  for (const type of ['keydown', 'pointerdown']) {
    window.addEventListener(type, () => Skordavane.startAudio(), true);
  }
  // The player's input, and the page hidden or shown, end the game's wait.
  for (const type of ['keydown', 'keyup', 'resize']) {
    window.addEventListener(type, () => Skordavane.inputCame?.());
  }
  document.addEventListener('visibilitychange', () => Skordavane.inputCame?.());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') Skordavane.storeLatestScores();
  });
  window.addEventListener('pagehide', () => Skordavane.storeLatestScores());
  $('fullscreen').addEventListener('click', () => Skordavane.toggleFullscreen());
  $('screenshot').addEventListener('click', () => {
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F12', code: 'F12' }));
    window.dispatchEvent(new KeyboardEvent('keyup', { key: 'F12', code: 'F12' }));
  });
  const speaker = $('speaker');
  speaker.value = Skordavane.setting(speakerKey, 'cone');
  speaker.addEventListener('change', () => {
    try { localStorage.setItem(speakerKey, speaker.value); } catch (e) {}
    Skordavane.say('The speaker changes with the next game (Start again, or reload the page).');
  });
  $('download-scores').addEventListener('click', () => {
    const text = Skordavane.storedScores();
    if (text === null) { Skordavane.say('No best scores are stored yet: they are saved when the game quits.'); return; }
    download(new Blob([text], { type: 'text/plain' }), 'SPSav.dat');
  });
  $('load-scores').addEventListener('change', async (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    // As much as the game's reader reads, and one byte more to know whether more followed.
    const bytes = new Uint8Array(await file.slice(0, GameLimits.scoreReadLimit + 1).arrayBuffer());
    const problem = Skordavane.scoreProblem(bytes);
    if (problem) { Skordavane.say(`${file.name} was not loaded: ${problem}`); return; }
    Skordavane.loadScores(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
  });
  const whole = $('whole-numbers');
  whole.checked = Skordavane.wholeNumbersOnly();
  whole.addEventListener('change', () => {
    try { localStorage.setItem(wholeNumbersKey, whole.checked ? 'yes' : 'no'); } catch (e) {}
    // The game lays the picture out again, as after a new size.
    window.dispatchEvent(new Event('resize'));
  });
  window.addEventListener('resize', () => { Skordavane.place = null; });
  // The game measures the monitor only after a new size, of the window or of the page's own
  // layout (the controls shown or hidden): both come to it as the window's.
  new ResizeObserver(() => window.dispatchEvent(new Event('resize'))).observe($('monitor'));
  $('watch-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) watchFile(file);
  });
  window.addEventListener('hashchange', () => { if (Skordavane.state !== 'loading') RunLinks.watchLinked(); });
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    const file = event.dataTransfer?.files[0];
    if (file) watchFile(file);
  });
  // While a run is watched Space pauses, as Pause does; the game's keys do nothing.
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (event) => {
      if (!Skordavane.watching || event.code !== 'Space') return;
      event.stopImmediatePropagation();
      event.preventDefault();
      window.dispatchEvent(new KeyboardEvent(type, { key: 'Pause', code: 'Pause' }));
    }, true);
  }
  wireTouch();
  wirePageButtons();
  wireHelp();
}

// A run file the player chose: refused, as the game refuses it, past the largest run it reads.
async function watchFile(file) {
  if (file.size > GameLimits.largestRun) {
    Skordavane.say(`${file.name} is not watched: a run file is at most ${GameLimits.largestRun} bytes.`);
    return;
  }
  Skordavane.watch(await file.text());
}

// The touch buttons type through the keyboard, held as long as the finger stays.
function wireTouch() {
  const touch = $('touch');
  const touchScreen = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  touch.hidden = !touchScreen;
  document.documentElement.classList.toggle('touch-screen', touchScreen);
  for (const button of touch.querySelectorAll('button[data-key]')) {
    const init = { key: button.dataset.key, code: button.dataset.code || button.dataset.key };
    const up = () => window.dispatchEvent(new KeyboardEvent('keyup', init));
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      window.dispatchEvent(new KeyboardEvent('keydown', init));
    });
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, up);
  }
}

// A game that runs waits, paused, until the next key.
function pauseGame() {
  if (Skordavane.state !== 'running' || Skordavane.paused) return;
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Pause', code: 'Pause' }));
  window.dispatchEvent(new KeyboardEvent('keyup', { key: 'Pause', code: 'Pause' }));
}

// Where the page's own buttons take the touch buttons' place (a phone on its side), ⋯ shows
// them and Keys the touch buttons again; the game waits meanwhile.
function wirePageButtons() {
  const show = (shown) => {
    $('stage').classList.toggle('page-buttons', shown);
    $('more').setAttribute('aria-expanded', String(shown));
    if (shown) pauseGame();
    $('screen').focus();
  };
  $('more').addEventListener('click', () => show(true));
  $('keys').addEventListener('click', () => show(false));
}

// The help over the page. While it is open the keys are its own: Esc closes it, as does a tap,
// and a game that was running waits, paused.
function wireHelp() {
  const help = $('help');
  const close = () => {
    if (!help.open) return;
    help.close();
    $('screen').focus();
  };
  const open = () => {
    if (help.open) return;
    pauseGame();
    help.showModal();
  };
  for (const button of document.querySelectorAll('button.help')) {
    button.addEventListener('pointerdown', (e) => e.preventDefault());
    button.addEventListener('click', open);
  }
  help.addEventListener('click', close);
  // Before the game's own listeners, which come later.
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (event) => {
      if (!help.open) return;
      event.stopImmediatePropagation();
      event.preventDefault();
      if (type === 'keydown' && event.key === 'Escape') close();
    }, true);
  }
}

wirePage();
loadGame();
