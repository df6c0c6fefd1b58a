// Offline play and updates: the service worker keeps the site's files after the first visit.
// When a new build is served, its worker waits until the player takes the update, which the
// page offers; then the page loads again with the new files. Browsers allow service workers
// only on https and on localhost.
'use strict';

const Offline = {
  // Whether a new version waits to be taken.
  updateReady: false,

  offerUpdate(worker) {
    this.updateReady = true;
    const button = document.getElementById('take-update');
    button.hidden = false;
    // The new version loads at once: the game's latest best scores are stored before.
    button.onclick = () => Skordavane.storeLatestScores().then(() => worker.postMessage('take-update'));
    Skordavane.say('An update of the game is ready: press "Update ready" to load it.');
  },

  async wire() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    let registration;
    try {
      registration = await navigator.serviceWorker.register('service-worker.js');
    } catch (error) {
      console.warn(`no offline play: ${error}`);
      return;
    }
    const firstVisit = !navigator.serviceWorker.controller;
    // The new worker took over: the page comes again from its files.
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!firstVisit) location.reload();
    });
    const watch = (worker) => {
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) this.offerUpdate(worker);
      });
    };
    if (registration.waiting && navigator.serviceWorker.controller) this.offerUpdate(registration.waiting);
    if (registration.installing) watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
  },
};

Offline.wire();
