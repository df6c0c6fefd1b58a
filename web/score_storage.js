// The best scores in the browser's storage: Skordavane's piece that keeps the score file's text
// for the game, checks what is loaded through the game's own reader, and stores it.
'use strict';

const scoreKey = 'skordavane.SPSav.dat';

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

  // The stored scores removed, for a start with empty ones.
  forgetScores() {
    try { localStorage.removeItem(scoreKey); } catch (e) {}
  },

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
