// The runs the page keeps: every game played here, in the run format the program writes, in the
// browser's IndexedDB, written as the game goes; and the Runs panel that lists them.
'use strict';

// As the window keeps them: every run that set a best score, and this many others, the newest.
const otherRunsKept = 50;

// Each run's text in `runs`; in `rounds` the summaries of its rounds so far ({ id, lines }), kept
// as each round ends until the run's own end writes them into its text.
const runsDatabase = indexedDatabase('skordavane-runs', 2, { runs: { keyPath: 'id' },
                                                             rounds: { keyPath: 'id' } });

const KeptRuns = {
  current: null,  // the run of the game being played: { id, text }
  writes: Promise.resolve(),
  unavailable: false,  // the browser's IndexedDB would not open: no run is kept

  // One transaction on a store ('runs' or 'rounds'); resolves with the request's result.
  withStore(mode, use, store = 'runs') {
    return runsDatabase.transaction(store, mode, (transaction) => use(transaction.objectStore(store)));
  },

  // A new game: its run gets a key of its own, later than every kept one.
  begin() {
    const last = this.current?.id ?? 0;
    this.current = { id: Math.max(Date.now(), last + 1), text: '' };
  },

  // More of the current run's text. Each piece is stored whole at once: a closed or crashed page
  // keeps all that was played until then.
  written(text) {
    if (!this.current || this.unavailable) return;
    this.current.text += text;
    const run = { ...this.current };
    this.writes = this.writes.then(() => this.withStore('readwrite', (store) => store.put(run)))
      .catch(() => Skordavane.say('This game could not be kept as a run in this browser.'));
  },

  // A round of the current run has ended: the summaries of its rounds so far are kept at once, so
  // that a run cut by a close or a crash still says what its rounds did.
  roundsEnded(lines) {
    if (!this.current || this.unavailable) return;
    const rounds = { id: this.current.id, lines };
    this.writes = this.writes
      .then(() => this.withStore('readwrite', (store) => store.put(rounds), 'rounds'))
      .catch(() => {});
  },

  // The current run is complete, its summaries in its text: the runs no longer kept are removed
  // and the panel shown again.
  closed() {
    const id = this.current?.id;
    this.current = null;
    this.writes = this.writes
      .then(() => id !== undefined && this.withStore('readwrite', (store) => store.delete(id), 'rounds'))
      .then(() => this.prune()).then(() => this.show())
      .catch(() => {});
    return this.writes;
  },

  // The kept runs, the newest first, each with its rounds' summaries after its keys.
  async all() {
    const kept = {};
    await runsDatabase.transaction(['runs', 'rounds'], 'readonly', (transaction) => {
      for (const store of ['runs', 'rounds']) {
        const request = transaction.objectStore(store).getAll();
        request.onsuccess = () => { kept[store] = request.result; };
      }
    });
    const summaries = new Map(kept.rounds.map((rounds) => [rounds.id, rounds.lines]));
    // A run that ended has its summaries in its text already.
    return kept.runs.map((run) => summaries.has(run.id) && !/^# (?:round|end) /m.test(run.text)
      ? { ...run, text: run.text + summaries.get(run.id) } : run).sort((a, b) => b.id - a.id);
  },

  async prune() {
    const others = (await this.all()).filter((run) => !summaryOf(run.text).setABest);
    const removed = others.slice(otherRunsKept);
    if (removed.length === 0) return;
    await runsDatabase.transaction(['runs', 'rounds'], 'readwrite', (transaction) => {
      for (const run of removed) {
        for (const store of ['runs', 'rounds']) transaction.objectStore(store).delete(run.id);
      }
    });
  },

  // The Runs panel: a line per kept run, the newest first.
  async show() {
    const list = document.getElementById('run-list');
    let runs;
    try { runs = await this.all(); } catch (e) { this.cannotKeep(e); return; }
    list.replaceChildren(...runs.map((run) => runLine(run)));
    document.getElementById('runs-empty').hidden = runs.length > 0;
  },

  // No IndexedDB (refused, as in some private windows, or missing): the game plays on, and the
  // page says once that its runs are not kept.
  cannotKeep(error) {
    if (this.unavailable) return;
    this.unavailable = true;
    const text = 'Runs are not kept in this browser: its storage for them (IndexedDB) cannot be ' +
      'opened. The game plays on.';
    const line = document.getElementById('runs-empty');
    line.textContent = text;
    line.hidden = false;
    Skordavane.say(text);
    console.warn(`no runs kept: ${error}`);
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
  const share = document.createElement('button');
  share.className = 'run-share';
  share.textContent = 'Share';
  share.addEventListener('click', () => RunLinks.share(run.text));
  line.append(when, ' ', what, ' ', watch, ' ', share, ' ', save);
  return line;
}

// Runs as links: index.html#run= and the run's text deflated ("deflate-raw") and base64url-coded,
// optionally followed by &round=N to start at round N.
const RunLinks = {
  // A link holds at most this much coded run; inflated, a run is at most the largest the game
  // reads (GameLimits.largestRun).
  longestCode: 1.5 * 1024 * 1024,

  async linkOf(text) {
    const deflated = new Response(new Blob([text]).stream()
      .pipeThrough(new CompressionStream('deflate-raw')));
    const bytes = new Uint8Array(await deflated.arrayBuffer());
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    const code = btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    return `${location.origin}${location.pathname}#run=${code}`;
  },

  // The run and the round a link's fragment names; throws an Error with the reason for one the
  // page cannot read. Nothing for a fragment that names no run.
  async runOf(fragment) {
    const m = /^#run=([^&]*)(?:&round=([^&]*))?$/.exec(fragment);
    if (!fragment.startsWith('#run=')) return null;
    if (!m) throw new Error('the link is not a run: after #run= comes the run, then at most &round=N.');
    const [, code, round] = m;
    if (code.length > this.longestCode) {
      throw new Error(`the link holds more than ${this.longestCode} characters of run.`);
    }
    const fromRound = round === undefined ? 1 : Number(round);
    if (!/^[1-9]\d{0,5}$/.test(round ?? '1')) throw new Error(`round=${round} is not a round number.`);
    if (!/^[A-Za-z0-9_-]*$/.test(code) || code.length % 4 === 1) {
      throw new Error('the link\'s run is damaged: it is not base64url.');
    }
    const binary = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    return { text: await this.inflate(bytes), fromRound };
  },

  // Inflated piece by piece, and given up past a run's largest size: a deflate bomb stops there.
  async inflate(bytes) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'))
      .getReader();
    const pieces = [];
    let size = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > GameLimits.largestRun) {
          reader.cancel().catch(() => {});
          throw new Error(`the link's run inflates past ${GameLimits.largestRun} bytes, more than a run can be.`);
        }
        pieces.push(value);
      }
    } catch (error) {
      if (size > GameLimits.largestRun) throw error;
      throw new Error('the link\'s run is damaged: it does not inflate.');
    }
    return new TextDecoder().decode(await new Blob(pieces).arrayBuffer());
  },

  // Plays the run of the page's link, if it has one; says why when it cannot.
  async watchLinked() {
    let linked;
    try {
      linked = await this.runOf(location.hash);
    } catch (error) {
      Skordavane.whenStopped(() => Skordavane.watchFailed(error.message));
      return true;
    }
    if (!linked) return false;
    Skordavane.watch(linked.text, linked.fromRound);
    return true;
  },

  async share(text) {
    const link = await this.linkOf(text);
    try {
      await navigator.clipboard.writeText(link);
      Skordavane.say(`The link to this run is copied (${link.length} characters).`);
    } catch (e) {
      Skordavane.say(`The link to this run: ${link}`);
    }
    return link;
  },
};
