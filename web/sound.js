// The game's sound through Web Audio: Skordavane's piece that queues what the speaker plays in the
// browser's audio context, which rests through silences and while the game is paused.
'use strict';

// The audio context plays at the game's own rate: the samples go in as the game makes them.
const sampleRate = GameLimits.sampleRate;

const SpeakerSound = {
  audio: null,
  audioStats: { pieces: 0, samples: 0, loudSamples: 0 },
  nextFrame: 0,  // the sample frame at which the next piece of sound starts
  soundUntil: 0,  // the sample frame at which the last sound queued ends
  silenceHeld: false,  // the context rests through a silence

  // Sound starts with the first key or touch, as browsers allow.
  startAudio() {
    if (testMode) return;
    if (!this.audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      this.audio = new Context({ sampleRate, latencyHint: 'interactive' });
    }
    if (this.audio.state === 'suspended' && !this.audioHeld && !this.silenceHeld) this.audio.resume();
  },

  audioQueued() {
    const a = this.audio;
    if (!a) return -1;
    // Resting through a silence, the page takes sound as if nothing were queued.
    if (this.silenceHeld) return 0;
    if (a.state !== 'running') return -1;
    return Math.max(0, this.nextFrame - Math.round(a.currentTime * sampleRate));
  },

  // A piece of the speaker's sound, after `silenceFirst` samples of silence. Silence plays
  // itself: for it only the schedule moves on, and a second after the last sound has played the
  // context rests (the browser's audio thread then costs nothing) until the next sound.
  audioQueue(samples, count, silenceFirst) {
    const a = this.audio;
    const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    let loud = 0;
    for (let i = 0; i < count; ++i) if (pcm[i] !== 0) ++loud;
    this.audioStats.pieces += 1;
    this.audioStats.samples += count;
    this.audioStats.loudSamples += loud;
    const now = Math.ceil(a.currentTime * sampleRate);
    if (this.nextFrame < now) this.nextFrame = now;
    const length = silenceFirst + count;
    if (loud === 0) {
      if (this.silenceHeld) return;
      this.nextFrame += length;
      if (now - this.soundUntil >= sampleRate && !this.audioHeld) {
        this.silenceHeld = true;
        a.suspend();
      }
      return;
    }
    if (this.silenceHeld) {
      this.silenceHeld = false;
      if (!this.audioHeld) a.resume();
    }
    const buffer = a.createBuffer(1, length, sampleRate);
    const channel = buffer.getChannelData(0);
    for (let i = 0; i < count; ++i) channel[silenceFirst + i] = pcm[i] / 32768;
    const source = a.createBufferSource();
    source.buffer = buffer;
    source.connect(a.destination);
    source.start(this.nextFrame / sampleRate);
    this.nextFrame += length;
    this.soundUntil = this.nextFrame;
  },

  audioPause(paused) {
    this.audioHeld = paused;
    if (!this.audio) return;
    if (paused) this.audio.suspend();
    else if (!this.silenceHeld) this.audio.resume();
  },
};
