// The page around the game: Skordavane joined from its pieces (the scripts before this one), the
// game's loader, and the page's buttons, keys and touches wired to them.
'use strict';

// Skordavane, what the game calls on the page, made of the scripts' pieces of it; no two pieces
// name the same thing.
function joined(...pieces) {
  const whole = {};
  for (const piece of pieces) {
    for (const name of Object.keys(piece)) {
      if (name in whole) throw new Error(`two pieces of the page name ${name}`);
      whole[name] = piece[name];
    }
  }
  return whole;
}

var Skordavane = joined(PageBasics, ScreenPicture, SpeakerSound, GameWaits, ScoreStorage, RunHooks,
                        EndScreens, GameCalls);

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
  $('load-scores').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) Skordavane.loadScoreFile(file);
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
