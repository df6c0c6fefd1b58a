// The score board the page's site names, if it names one: a board.json beside index.html, such
// as {"url": "https://board.example/"}. After a round that set a best the page offers "Send to
// the board"; the run goes to the board only when the player asks, under the name the player
// gave once, and the board's answer is shown as it came.
'use strict';

const boardNameKey = 'skordavane.boardName';
// As the board takes them: 1 to 16 letters, digits, punctuation marks and spaces, trimmed.
const longestBoardName = 16;
// A board that takes longer than this to verify a run is given up on.
const boardAnswerMs = 60000;

// The board's address from board.json's text, or an Error saying why it cannot be used. Only
// "url" is read, and only an absolute http or https address with nothing secret in it.
function boardAddressOf(config) {
  const url = config && typeof config === 'object' ? config.url : undefined;
  if (typeof url !== 'string') throw new Error('it has no "url" of the board.');
  let address;
  try { address = new URL(url); } catch (e) { throw new Error(`"${url}" is not an address.`); }
  if (address.protocol !== 'https:' && address.protocol !== 'http:') {
    throw new Error(`"${url}" is not an http or https address.`);
  }
  if (address.username || address.password || address.search || address.hash) {
    throw new Error(`"${url}" has more than the board's address in it.`);
  }
  if (!address.pathname.endsWith('/')) address.pathname += '/';
  return address;
}

// The name as the board will take it, trimmed; throws an Error saying what is wrong with it.
function boardNameOf(typed) {
  const name = typed.replace(/^\p{Zs}+|\p{Zs}+$/gu, '');
  if (name === '') throw new Error('Type the name to show on the board.');
  if (!/^[\p{L}\p{N}\p{P}\p{Zs}]+$/u.test(name)) {
    throw new Error('A name may have only letters, digits, punctuation and spaces.');
  }
  if ([...name].length > longestBoardName) {
    throw new Error(`A name has at most ${longestBoardName} characters.`);
  }
  return name;
}

const ScoreBoard = {
  address: null,  // a URL, once board.json named a board
  found: null,  // settles once board.json is read
  endedRun: null,  // the run of the game that ended last, when a board would take it
  sending: false,

  // Reads board.json, if the site has one; a bad one is said and left unused.
  async find() {
    let answer;
    try { answer = await fetch('board.json', { cache: 'no-cache' }); } catch (e) { return; }
    // Some hosts answer for a missing file with their page: no board.json either.
    if (!answer.ok || /^text\/html/i.test(answer.headers.get('Content-Type') ?? '')) return;
    try {
      let config;
      try { config = await answer.json(); } catch (e) { throw new Error('it is not JSON.'); }
      this.address = boardAddressOf(config);
    } catch (error) {
      Skordavane.say(`The board in board.json is not used: ${error.message}`);
    }
  },

  offer(shown) {
    $('board-send').hidden = !(shown && this.address);
  },

  // A new game: what the last one set is no longer offered.
  gameBegan() {
    this.endedRun = null;
    this.offer(false);
  },

  roundPlayed(newBest) {
    if (newBest) this.offer(true);
  },

  // The played game's run is complete. Only one with an end replays on a board: a game the page
  // switched off (to watch a run, to load scores) is offered no more.
  runClosed(text) {
    const ended = typeof text === 'string' && /\n# end \d+ (?:quit|closed)\n$/.test(text);
    this.endedRun = ended ? text : null;
    if (!ended) this.offer(false);
  },

  // The run to send: the game being played up to this moment, or the one that ended.
  runNow() {
    if (Skordavane.state === 'running' && !Skordavane.watching && KeptRuns.current) {
      const ending = UTF8ToString(_skordavane_run_ending());
      return ending ? KeptRuns.current.text + ending : null;
    }
    return this.endedRun;
  },

  // The player asked: the dialog asks for the name the first time, then sends at once.
  open() {
    if ($('board-send').hidden || $('board-dialog').open || this.sending) return;
    const run = this.runNow();
    if (!run) return;
    this.run = run;
    pauseGame();
    $('board-answer').replaceChildren();
    $('board-name').value = Skordavane.setting(boardNameKey, '');
    $('board-dialog').showModal();
    if ($('board-name').value) this.sendAs($('board-name').value);
    else this.askName();
  },

  askName() {
    $('board-name-form').hidden = false;
    $('board-name').focus();
  },

  async sendAs(typed) {
    let name;
    try {
      name = boardNameOf(typed);
    } catch (error) {
      this.tell(error.message);
      this.askName();
      return;
    }
    try { localStorage.setItem(boardNameKey, name); } catch (e) {}
    $('board-name-form').hidden = true;
    this.sending = true;
    this.tell(`Sending the run to the board as ${name}…`);
    try {
      this.showAnswer(await this.post(name, this.run));
    } finally {
      this.sending = false;
      $('board-close').focus();
    }
  },

  // The board's answer: { status, body }, or { failure } when it could not be reached.
  async post(name, run) {
    let answer;
    try {
      answer = await fetch(new URL('api/runs', this.address), {
        method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ name, run }), signal: AbortSignal.timeout(boardAnswerMs) });
    } catch (error) {
      return { failure: error.name === 'TimeoutError' ? 'it did not answer in time'
        : 'the board could not be reached' };
    }
    let body = null;
    try { body = await answer.json(); } catch (e) {}
    return { status: answer.status, body };
  },

  // In the dialog, and on the page's line for messages when the dialog was closed meanwhile.
  showAnswer({ status, body, failure }) {
    const entries = body?.entries;
    if (failure) {
      this.tell(`The run was not sent: ${failure}.`, true);
    } else if ((status === 201 || status === 200) && Array.isArray(entries)) {
      this.tell(status === 201 ? `The board took the run from ${body.name}.`
        : `The board had this run from ${body.name} already.`, true);
      $('board-answer').append(entriesTable(entries), boardLink(this.address));
      this.offer(false);
    } else {
      const message = typeof body?.error === 'string' ? body.error : 'it gave no reason';
      this.tell(status >= 500 ? `The board cannot take the run now (${status}): ${message}.`
        : `The board refused the run (${status}): ${message}.`, true);
    }
  },

  tell(text, final = false) {
    $('board-status').textContent = text;
    if (final) Skordavane.say(text);
  },

  close() {
    $('board-dialog').close();
  },
};

// The run's entries on the board: each round with its rank, as text.
function entriesTable(entries) {
  const table = document.createElement('table');
  const cells = (tag, values) => {
    const row = document.createElement('tr');
    for (const value of values) {
      const cell = document.createElement(tag);
      cell.textContent = String(value ?? '');
      row.append(cell);
    }
    return row;
  };
  table.append(cells('th', ['Round', 'Minigame', 'Level', 'Score', 'Rank']));
  for (const e of entries) table.append(cells('td', [e.round, e.minigame, e.level, e.score, e.rank]));
  table.id = 'board-entries';
  return table;
}

function boardLink(address) {
  const link = document.createElement('a');
  link.href = address.href;
  link.target = '_blank';
  link.rel = 'noopener';
  link.textContent = 'See the board';
  return link;
}

// While the dialog is open the keys are its own (the name is typed there), never the game's.
function wireBoard() {
  const dialog = $('board-dialog');
  const button = $('board-send');
  button.addEventListener('pointerdown', (e) => e.preventDefault());
  button.addEventListener('click', () => ScoreBoard.open());
  $('board-name-form').addEventListener('submit', (event) => {
    event.preventDefault();
    ScoreBoard.sendAs($('board-name').value);
  });
  $('board-change-name').addEventListener('click', () => ScoreBoard.askName());
  $('board-close').addEventListener('click', () => ScoreBoard.close());
  dialog.addEventListener('close', () => $('screen').focus());
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (event) => {
      if (dialog.open) event.stopImmediatePropagation();
    }, true);
  }
  // Alt+B presses the button: the game reads no Alt keys, and Tab is one of its keys.
  window.addEventListener('keydown', (event) => {
    if (!event.altKey || event.ctrlKey || event.metaKey || event.code !== 'KeyB' || button.hidden) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    ScoreBoard.open();
  }, true);
  ScoreBoard.found = ScoreBoard.find();
}

wireBoard();
