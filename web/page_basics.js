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

// A database of the browser's IndexedDB, opened when first used; `stores` names its object
// stores with their options, each made where missing. A newer page that opens a later version of
// it is not held up: this page closes it, and opens it again when it next uses it.
function indexedDatabase(name, version, stores) {
  let opened = null;
  const open = () => {
    opened ??= new Promise((resolve, reject) => {
      const request = indexedDB.open(name, version);
      request.onupgradeneeded = () => {
        const db = request.result;
        for (const [store, options] of Object.entries(stores)) {
          if (!db.objectStoreNames.contains(store)) db.createObjectStore(store, options);
        }
      };
      request.onsuccess = () => {
        const db = request.result;
        db.onversionchange = () => { db.close(); opened = null; };
        resolve(db);
      };
      request.onerror = () => reject(request.error);
    });
    return opened;
  };
  return {
    // One transaction on the stores named: resolves with the result of the request `use` returns
    // once the transaction is complete, when what it wrote outlives a browser killed at once
    // (with `durability` 'strict', a computer's power cut too).
    async transaction(names, mode, use, durability = 'default') {
      const db = await open();
      return new Promise((resolve, reject) => {
        const transaction = db.transaction(names, mode, { durability });
        const request = use(transaction);
        transaction.oncomplete = () => resolve(request?.result);
        transaction.onabort = () => reject(transaction.error ?? new Error(`${name}: not written`));
      });
    },
  };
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
