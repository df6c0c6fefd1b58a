// The runs the page keeps: every game played here, in the run format the program writes, in the
// browser's IndexedDB, written as the game goes; and the Runs panel that lists them.
'use strict';

// As the window keeps them: every run that set a best score, and this many others, the newest.
const otherRunsKept = 50;

const KeptRuns = {
  db: null,
  current: null,  // the run of the game being played: { id, text }
  writes: Promise.resolve(),

  open() {
    if (!this.db) {
      this.db = new Promise((resolve, reject) => {
        const request = indexedDB.open('skordavane-runs', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('runs', { keyPath: 'id' });
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    }
    return this.db;
  },

  // One transaction on the store; resolves with the request's result.
  async withStore(mode, use) {
    const db = await this.open();
    return new Promise((resolve, reject) => {
      const transaction = db.transaction('runs', mode);
      const request = use(transaction.objectStore('runs'));
      transaction.oncomplete = () => resolve(request?.result);
      transaction.onerror = () => reject(transaction.error);
    });
  },

  // A new game: its run gets a key of its own, later than every kept one.
  begin() {
    const last = this.current?.id ?? 0;
    this.current = { id: Math.max(Date.now(), last + 1), text: '' };
  },

  // More of the current run's text. Each piece is stored whole at once: a closed or crashed page
  // keeps all that was played until then.
  written(text) {
    if (!this.current) return;
    this.current.text += text;
    const run = { ...this.current };
    this.writes = this.writes.then(() => this.withStore('readwrite', (store) => store.put(run)))
      .catch(() => Skordavane.say('This game could not be kept as a run in this browser.'));
  },

  // The current run is complete: the runs no longer kept are removed and the panel shown again.
  closed() {
    this.current = null;
    this.writes = this.writes.then(() => this.prune()).then(() => this.show())
      .catch(() => {});
    return this.writes;
  },

  async all() {
    const runs = await this.withStore('readonly', (store) => store.getAll());
    return runs.sort((a, b) => b.id - a.id);
  },

  async prune() {
    const others = (await this.all()).filter((run) => !summaryOf(run.text).setABest);
    const removed = others.slice(otherRunsKept);
    if (removed.length === 0) return;
    await this.withStore('readwrite', (store) => { for (const run of removed) store.delete(run.id); });
  },

  // The Runs panel: a line per kept run, the newest first.
  async show() {
    const list = document.getElementById('run-list');
    let runs;
    try { runs = await this.all(); } catch (e) { return; }
    list.replaceChildren(...runs.map((run) => runLine(run)));
    document.getElementById('runs-empty').hidden = runs.length > 0;
  },
};

// What a run's text says of itself: when it was played, and its rounds from their summaries.
function summaryOf(text) {
  const played = /^# played (\S+)$/m.exec(text)?.[1] ?? '';
  const rounds = [];
  for (const m of text.matchAll(/^# round \d+ minigame (\d+) level (\d+) (?:score (\S+) best (yes|no)|left)/gm)) {
    rounds.push({ minigame: +m[1], level: +m[2], score: m[3] ?? null, best: m[4] === 'yes' });
  }
  return { played, rounds, setABest: rounds.some((round) => round.best) };
}

// The file name a downloaded run gets, from the date and time it was played, as the window
// names its kept runs.
function runFileName(played, id) {
  const m = /^(\d{4}-\d\d-\d\dT\d\d):(\d\d):(\d\d)/.exec(played);
  return (m ? `${m[1]}-${m[2]}-${m[3]}` : `run-${id}`) + '.keys';
}

function runLine(run) {
  const { played, rounds } = summaryOf(run.text);
  const line = document.createElement('li');
  line.className = 'run';
  const when = document.createElement('span');
  when.className = 'run-played';
  when.textContent = played.replace('T', ' ').replace(/[+-]\d\d:\d\d$|Z$/, '') || 'unknown time';
  const what = document.createElement('span');
  what.className = 'run-rounds';
  what.textContent = rounds.length === 0 ? 'no round played'
    : `${rounds.length} round${rounds.length > 1 ? 's' : ''}: ` + rounds.map((round) =>
      `game ${round.minigame} level ${round.level} ` +
      (round.score === null ? 'left' : round.score + (round.best ? ' ★ best' : ''))).join(', ');
  const save = document.createElement('button');
  save.className = 'run-download';
  save.textContent = 'Download .keys';
  save.addEventListener('click', () =>
    download(new Blob([run.text], { type: 'text/plain' }), runFileName(played, run.id)));
  const watch = document.createElement('button');
  watch.className = 'run-watch';
  watch.textContent = 'Watch';
  watch.addEventListener('click', () => Skordavane.watch(run.text));
  line.append(when, ' ', what, ' ', watch, ' ', save);
  return line;
}
