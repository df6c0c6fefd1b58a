// What the notice box shows when a game or a watched run ends, or the page cannot play at all:
// Skordavane's piece that says why and offers what can be done next.
'use strict';

// A line or a button of the notice box, with its id or class and its text; a button does `action`.
function noticeElement(tag, properties, action) {
  const element = Object.assign(document.createElement(tag), properties);
  if (action) element.addEventListener('click', action);
  return element;
}

const EndScreens = {
  // A stored copy the game cannot read would end every game: the page says so and offers the
  // damaged text and a start with empty scores.
  offerWayOut(box) {
    const bytes = this.storedScoreBytes();
    if (bytes === null || this.scoreProblem(bytes) === '') return;
    box.append(
      noticeElement('div', { id: 'scores-damaged', textContent: 'The best scores kept in this browser cannot be read.' }),
      noticeElement('button', { id: 'download-damaged', textContent: 'Download the damaged scores' },
                 () => download(new Blob([bytes]), 'SPSav-damaged.dat')),
      noticeElement('button', { id: 'start-empty', textContent: 'Start with empty scores' }, () => {
        if (!confirm('Start with empty best scores? The damaged ones are removed from this browser.')) return;
        this.forgetScores();
        this.start();
      }));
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
    box.replaceChildren(noticeElement('div', {
      textContent: watched ? (failure ? 'This run cannot be watched here.' : 'The run has ended.')
        : 'The game has ended.' }));
    if (failure) box.append(noticeElement('div', { id: 'failure', textContent: failure }));
    const again = noticeElement('button', { id: 'start-again', textContent: 'Start again' }, () => this.start());
    box.append(again);
    if (failure && !watched) this.offerWayOut(box);
    box.hidden = false;
    // Enter or Space starts the next game at once.
    again.focus();
  },

  // The page cannot play: says why and offers to load it all again.
  failed(text, detail) {
    if (this.state === 'failed') return;
    this.state = 'failed';
    const box = $('notice');
    box.replaceChildren(noticeElement('div', { id: 'load-failure', textContent: text }));
    if (detail) box.append(noticeElement('div', { className: 'detail', textContent: String(detail) }));
    const retry = noticeElement('button', { id: 'retry', textContent: 'Try again' }, () => location.reload());
    box.append(retry);
    box.hidden = false;
    retry.focus();
  },

  // A run that cannot even be read to be watched: the page says why, as after a watch.
  watchFailed(reason) {
    this.watching = true;
    this.gameEnded(2, reason);
  },
};
