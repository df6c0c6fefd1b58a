// What all the page's scripts use: the page address's options, the settings kept in the browser,
// the page's elements and downloads; and Skordavane's first piece, the page's state, its settings
// and its lines for messages (page.js joins the pieces).
'use strict';

const params = new URLSearchParams(location.search);
const testMode = params.has('test');
const volumeKey = 'skordavane.volume';
const speakerKey = 'skordavane.speaker';
const wholeNumbersKey = 'skordavane.wholeNumbers';

const $ = (id) => document.getElementById(id);

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

const PageBasics = {
  state: 'loading',  // loading, running, ended; failed, or test in the test mode

  // A setting kept in the browser, or `fallback` when none is (or the storage is refused).
  setting(key, fallback) {
    try { return localStorage.getItem(key) ?? fallback; } catch (e) { return fallback; }
  },

  // The volume the player set: said, and kept for the next game.
  showVolume(label, level) {
    this.say(label);
    try { localStorage.setItem(volumeKey, String(level)); } catch (e) {}
  },

  notice(text) {
    const box = $('notice');
    box.textContent = text || '';
    box.hidden = !text;
  },

  say(text) { $('message').textContent = text; },
};
