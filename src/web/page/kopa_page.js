'use strict';

// The page around the game: the canvas shows the game's own pixels, keys and
// clicks go to the game, a tick runs every 50 ms while the game is not at
// rest, and the progress record lives in local storage.
(() => {
  const TickMilliseconds = 50;
  const StoreKey = 'kopa.brb.dat';
  const Logical = 550;  // the visible picture, in CSS pixels
  const TickFlags = { Drew: 1, Saved: 2, SaveFailed: 4 };
  const Verdicts = ['', 'このファイルは短すぎるため読み込めません。進行状況はそのままです。',
    'このファイルは壊れているため読み込めません。進行状況はそのままです。'];
  // The most of a picked file the game reads, as it reads brb.dat.
  const ReadRequest = 255;

  function toBase64(bytes) {
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text);
  }

  // The stored record's bytes; a record that is not base64 is taken as the
  // characters it holds, for the game's own checks to refuse.
  function fromStored(text) {
    let binary;
    try {
      binary = atob(text);
    } catch (error) {
      binary = text;
    }
    return Uint8Array.from(binary, (c) => c.charCodeAt(0) & 0xff);
  }

  class KopaPage {
    constructor(module) {
      this.module = module;
      this.canvas = document.getElementById('game');
      this.message = document.getElementById('message');
      this.timer = null;
      this.due = 0;
      // Set by the test build: ticks come only from its own calls.
      this.manual = false;
      this.ticks = 0;

      this.PutBytes(this.LoadStored());
      // One pixel of the picture per device pixel at a ratio of 2, as in the
      // window; the game draws at scales 1 and 2 only.
      module._kopa_start(Math.max(1, Math.round(window.devicePixelRatio || 1)));
      this.scale = module._kopa_scale();
      this.canvas.width = Logical * this.scale;
      this.canvas.height = Logical * this.scale;
      this.context = this.canvas.getContext('2d', { alpha: false });
      this.context.imageSmoothingEnabled = false;
      this.Draw();
      this.Listen();
      this.Wake();
    }

    LoadStored() {
      try {
        const text = window.localStorage.getItem(StoreKey);
        return text === null ? new Uint8Array(0) : fromStored(text);
      } catch (error) {
        this.Say('このブラウザでは進行状況を保存できません: ' + error.message, true);
        return new Uint8Array(0);
      }
    }

    PutBytes(bytes) {
      const at = this.module._kopa_exchange(bytes.length);
      this.module.HEAPU8.set(bytes, at);
    }

    TakeBytes(size) {
      const at = this.module._kopa_exchange_data();
      return this.module.HEAPU8.slice(at, at + size);
    }

    // brb.dat as the game holds it now, into local storage.
    Store() {
      const bytes = this.TakeBytes(this.module._kopa_record());
      try {
        window.localStorage.setItem(StoreKey, toBase64(bytes));
        return true;
      } catch (error) {
        this.Say('進行状況をこのブラウザに保存できませんでした: ' + error.message, true);
        return false;
      }
    }

    Say(text, isError) {
      this.message.textContent = text;
      this.message.classList.toggle('error', Boolean(isError));
    }

    // What the game drew last, copied out pixel for pixel.
    Draw() {
      const m = this.module;
      const at = m._kopa_dirty() >> 2;
      const count = m.HEAP32[at];
      if (count === 0) return;
      const n = this.scale;
      const width = Logical * n;
      const pixels = new Uint8ClampedArray(m.HEAPU8.buffer, m._kopa_rgba(), width * width * 4);
      const image = new ImageData(pixels, width, width);
      for (let i = 0; i < count; ++i) {
        const [left, top, right, bottom] = m.HEAP32.subarray(at + 1 + 4 * i, at + 5 + 4 * i);
        this.context.putImageData(image, 0, 0, left * n, top * n, (right - left) * n,
          (bottom - top) * n);
      }
    }

    Tick() {
      ++this.ticks;
      const flags = this.module._kopa_tick();
      if (flags & TickFlags.SaveFailed) {
        this.Say(this.module.UTF8ToString(this.module._kopa_save_error()), true);
        return;
      }
      this.Draw();
      if (flags & TickFlags.Saved) this.Store();
    }

    // Ticks while the game is not at rest, one every 50 ms. A tick that
    // comes late is not made up for: the next one is 50 ms after it.
    Wake() {
      if (this.timer !== null || this.manual || this.module._kopa_at_rest()) return;
      this.due = performance.now() + TickMilliseconds;
      this.timer = setTimeout(() => this.OnTimer(), TickMilliseconds);
    }

    OnTimer() {
      this.timer = null;
      if (this.manual) return;
      this.Tick();
      if (this.module._kopa_at_rest()) return;
      const now = performance.now();
      this.due += TickMilliseconds;
      if (this.due <= now) this.due = now + TickMilliseconds;
      this.timer = setTimeout(() => this.OnTimer(), this.due - now);
    }

    Key(event) {
      // Combinations belong to the browser; Shift does not change a key.
      if (event.altKey || event.ctrlKey || event.metaKey || event.isComposing) return;
      const code = this.module.ccall('kopa_command_for_key', 'number', ['string'], [event.key]);
      if (code === 0) return;
      event.preventDefault();
      this.module._kopa_key(code);
      this.Wake();
    }

    Click(event) {
      // Only the left button; the second press of a double click is not a
      // click of the game.
      if (event.button !== 0 || event.detail % 2 === 0) return;
      const box = this.canvas.getBoundingClientRect();
      const x = Math.floor((event.clientX - box.left) * Logical / box.width);
      const y = Math.floor((event.clientY - box.top) * Logical / box.height);
      if (x < 0 || y < 0 || x >= Logical || y >= Logical) return;
      this.canvas.focus();
      this.module._kopa_click(x, y);
      this.Wake();
    }

    Download() {
      const bytes = this.TakeBytes(this.module._kopa_export());
      const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      const link = document.createElement('a');
      link.href = url;
      link.download = 'brb.dat';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 10000);
      this.Say('進行状況を brb.dat に保存しました。');
    }

    async Upload(file) {
      let bytes;
      try {
        bytes = new Uint8Array(await file.slice(0, ReadRequest).arrayBuffer());
      } catch (error) {
        this.Say(file.name + ' を読み込めませんでした: ' + error.message, true);
        return;
      }
      this.PutBytes(bytes);
      const verdict = this.module._kopa_import();
      if (verdict !== 0) {
        this.Say(file.name + ': ' + Verdicts[verdict], true);
        return;
      }
      this.Draw();
      if (this.Store()) this.Say(file.name + ' から進行状況を読み込みました。');
      this.Wake();
    }

    Listen() {
      window.addEventListener('keydown', (event) => this.Key(event));
      this.canvas.addEventListener('mousedown', (event) => this.Click(event));
      this.canvas.addEventListener('contextmenu', (event) => event.preventDefault());
      const save = document.getElementById('save');
      const load = document.getElementById('load');
      const file = document.getElementById('file');
      save.addEventListener('click', () => {
        this.Download();
        this.canvas.focus();
      });
      load.addEventListener('click', () => file.click());
      file.addEventListener('change', () => {
        const picked = file.files[0];
        file.value = '';
        this.canvas.focus();
        if (picked) this.Upload(picked);
      });
      save.disabled = false;
      load.disabled = false;
      this.canvas.focus();
    }
  }

  createKopa().then((module) => {
    window.kopaPage = new KopaPage(module);
  });
})();
