// The best scores in the browser's storage: Skordavane's piece that keeps the score file's text
// for the game, checks what is loaded through the game's own reader, and stores it.
'use strict';

const scoreKey = 'skordavane.SPSav.dat';
// How many times the scores were stored, beside them in local storage and in IndexedDB: of the
// two copies the one with the higher count is the later.
const scoreCountKey = 'skordavane.SPSav.count';

// The copy of the score text in IndexedDB. Local storage is the game's own, read and written at
// once while it runs, but the browser writes it to its disk seconds late, so that a browser
// killed meanwhile (as phones kill hidden pages) forgets it; a completed transaction does not.
const scoreCopy = indexedDatabase('skordavane-scores', 1, { scores: {} });
const scoreCopyKey = 'latest';

const ScoreStorage = {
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

  // The latest best scores stored, as a closed window saves them: when the page is hidden or
  // closed, and before the page switches the game off (which saves nothing). Resolves once
  // they are stored.
  storeLatestScores() {
    if (this.state === 'running' && this.latestScores) return this.storeScores(this.latestScores);
    return Promise.resolve();
  },

  // How many stores of the scores are complete: the sign, for whoever waits for it, that a
  // browser killed now keeps them.
  stored: 0,

  // Stores the score text (none: null) in local storage and in IndexedDB; resolves once both
  // are written, or as many of them as this browser lets the page write.
  storeScores(text) {
    const count = this.storeCount() + 1;
    this.storeLocally(text, count);
    const put = (transaction) => transaction.objectStore('scores').put({ text, count }, scoreCopyKey);
    return scoreCopy.transaction('scores', 'readwrite', put, 'strict')
      .catch(() => {})
      .then(() => { ++this.stored; });
  },

  storeCount() {
    return Number(this.setting(scoreCountKey, '0')) || 0;
  },

  // At the page's start, before the game reads them: the copy in IndexedDB, where it is later
  // than local storage's (a browser killed before it wrote local storage), is put back there.
  async restoreScores() {
    let copy;
    try {
      copy = await scoreCopy.transaction('scores', 'readonly',
                                         (transaction) => transaction.objectStore('scores').get(scoreCopyKey));
    } catch (e) {
      return;
    }
    if (copy && copy.count > this.storeCount()) this.storeLocally(copy.text, copy.count);
  },

  // The score text (none: null) and its count in local storage.
  storeLocally(text, count) {
    try {
      if (text === null) localStorage.removeItem(scoreKey);
      else localStorage.setItem(scoreKey, text);
      localStorage.setItem(scoreCountKey, String(count));
    } catch (e) {
      this.say('The best scores could not be stored in this browser.');
    }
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

  // The stored scores removed, for a start with empty ones.
  forgetScores() { return this.storeScores(null); },

  // The loaded scores stored, and a new game started on them.
  loadScores(text) {
    this.whenStopped(() => {
      this.storeScores(text);
      this.say('Best scores loaded from the file.');
      this.start();
    });
  },

  // A score file the player chose: as much as the game's reader reads, and one byte more to know
  // whether more followed.
  async loadScoreFile(file) {
    const bytes = new Uint8Array(await file.slice(0, GameLimits.scoreReadLimit + 1).arrayBuffer());
    const problem = this.scoreProblem(bytes);
    if (problem) { this.say(`${file.name} was not loaded: ${problem}`); return; }
    this.loadScores(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
  },
};
