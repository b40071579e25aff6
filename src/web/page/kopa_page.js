'use strict';

// The page around the game: the canvas shows the game's own pixels, one
// canvas pixel to one device pixel; keys, clicks and taps go to the game;
// ticks follow the clock, one for every 50 ms while the game is not at rest;
// the progress record lives in local storage, shared by every tab of the page.
(() => {
  const TickMilliseconds = 50;
  const StoreKey = 'kopa.brb.dat';
  // The stored text that a tab put in place of the record after its player
  // agreed to lower it (a picked file): the other tabs take it as it is
  // instead of merging what it lowered back in.
  const ReplacedKey = 'kopa.brb.dat.replaced';
  // Set when the page reloaded itself to get an engine of its own build.
  const ReloadKey = 'kopa.reloaded';
  const Logical = 550;  // the visible picture, in game pixels
  // Scales are steps of a quarter, carried as a number of quarters: 4 is 1,
  // 6 is 1.5, 16 is 4.
  const Whole = 4;
  const MostQuarters = 16;
  // The page's room around the picture, in CSS pixels (the style sheet's):
  // the gap above it, and the thumb buttons under it (a row) or beside it
  // (a column, on a screen held sideways).
  const Gap = 8;
  const ThumbRow = 8 + 48;
  const ThumbColumn = 8 + 96;
  const TickFlags = { Drew: 1, Saved: 2, SaveFailed: 4 };
  // What to do with a picked file (kopa_plan_pick): its check in the low
  // bits, then the questions to ask before taking it.
  const FileChecks = { Sound: 0, Short: 1, Damaged: 2, Lower: 3 };
  const Ask = { Lower: 4, EndGame: 8 };
  // The largest file the page takes: a desktop brb.dat with whatever it
  // keeps after its record, within reason for the browser's storage.
  const FileLimit = 64 * 1024;
  // The game's key names for the thumb buttons (the browser's own names).
  const ThumbKeys = { up: 'ArrowUp', down: 'ArrowDown', enter: 'Enter' };
  // Keys that scroll the page; while the game has the keyboard they do not.
  const ScrollKeys = new Set([' ', 'PageUp', 'PageDown', 'Home', 'End', 'ArrowLeft',
    'ArrowRight']);

  const Words = {
    fromFile: 'このページはファイルとして直接開かれているため、ゲームを読み込めません。' +
      'ゲームのフォルダで tools/web.sh serve を実行し、表示されたアドレス ' +
      '(http://127.0.0.1:8000/) をブラウザで開いてください。',
    noWebAssembly: 'このブラウザは WebAssembly に対応していないため、ゲームを動かせません。' +
      '新しい版の Chromium、Firefox、Safari などで開いてください。',
    fetchFailed: 'ゲーム本体 (kopa.js, kopa.wasm) を読み込めませんでした。' +
      'サーバーが動いているか、ネットワークにつながっているかを確かめて、ページを再読み込みしてください。' +
      'サーバーは tools/web.sh serve で起動できます。',
    otherBuild: 'ゲーム本体 (kopa.js) がこのページと別の版のため、ゲームを始められません。' +
      'しばらくしてからページを再読み込みしてください。',
    cannotRead: 'このブラウザの保存領域を読み出せないため、前回までの進行状況を読み込めません。' +
      'サイトのデータの保存が許可されているか確かめてください。',
    blocked: 'このブラウザではサイトのデータの保存が止められているため、前回までの進行状況を読み込めず、' +
      'これからクリアしても進行状況はこのページを閉じると消えます。残すには、クリアのあとで' +
      '「進行状況をファイルに保存」を押してファイルに保存してください (次は' +
      '「ファイルから進行状況を読み込む」で続きから遊べます)。サイトのデータの保存を許可すれば、' +
      'このブラウザに残るようになります。',
    cannotWrite: 'このブラウザの保存領域に書き込めないため、進行状況を保存できませんでした。' +
      '「進行状況をファイルに保存」でファイルとして残せます。',
    short: 'このファイルは短すぎるため読み込めません。進行状況はそのままです。',
    damaged: 'このファイルは壊れているため読み込めません。進行状況はそのままです。',
    tooLarge: `このファイルは大きすぎるため読み込めません (${FileLimit / 1024} KB まで)。進行状況はそのままです。`,
    unreadable: 'を読み込めませんでした。進行状況はそのままです。',
    askLower: 'このファイルの進行状況は、このブラウザに保存されているものより少なくなっています' +
      ' (クリアしたレベルか最高得点)。このファイルの内容で置き換えますか?',
    askInGame: 'ゲームの途中です。ファイルを読み込むと、このゲームは終わってタイトル画面に戻ります。' +
      '読み込みますか?',
    kept: '読み込みをやめました。進行状況はそのままです。',
    loaded: 'から進行状況を読み込みました。',
    saved: '進行状況を brb.dat に保存しました。',
  };

  // What the other tabs' progress did to this one's (WebGame::TakeResult).
  const Taken = { Changed: 1, HoldsMore: 2 };

  // This build of the page: its id, and the names its files have in it.
  const Files = (() => {
    try {
      return JSON.parse(document.getElementById('kopa-files').textContent);
    } catch (error) {
      return { build: '', files: {} };
    }
  })();
  window.kopaFiles = {
    build: Files.build,
    // The name a file of the build is served under.
    Name(name) {
      return Files.files[name] || name;
    },
    // Those of `names` that the worker keeps for this build, so that the
    // page can do without the network (none when no worker keeps the page).
    async Cached(names) {
      try {
        const registration = await navigator.serviceWorker.getRegistration();
        const cacheName = registration && `kopa ${registration.scope} ${Files.build}`;
        if (!cacheName || !(await caches.has(cacheName))) return [];
        const cache = await caches.open(cacheName);
        const kept = await Promise.all(names.map((name) => cache.match(this.Name(name))));
        return names.filter((name, i) => kept[i] !== undefined);
      } catch (error) {
        return [];
      }
    },
  };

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

  // A whole number of CSS pixels near `css` (at most it) that is also a whole
  // number of device pixels at `ratio`, if one is near enough.
  function wholeAt(css, ratio) {
    const start = Math.floor(css);
    for (let x = start; x >= Math.max(0, start - 64); --x) {
      if (Math.abs(x * ratio - Math.round(x * ratio)) < 1e-3) return x;
    }
    return start;
  }

  // The step nearest to a device pixel ratio, a tie going to the lower one
  // (1.125 is 1, 2.625 is 2.5), within 1 and 4.
  function nearestStep(ratio) {
    const quarters = Math.ceil(ratio * Whole - 0.5 - 1e-6);
    return Math.min(MostQuarters, Math.max(Whole, quarters));
  }

  // The device pixel where logical pixel x begins at a step.
  function deviceEdge(x, quarters) {
    return Math.floor(x * quarters / Whole);
  }

  function say(text, isError) {
    const message = document.getElementById('message');
    message.textContent = text;
    message.classList.toggle('error', Boolean(isError));
  }

  class KopaPage {
    // Starts the game at step `quarters`, whose glyphs the engine holds.
    constructor(module, quarters) {
      this.module = module;
      this.canvas = document.getElementById('game');
      this.main = document.querySelector('main');
      this.thumbs = document.querySelector('.thumbs');
      // Thumb buttons where there is no keyboard to speak of.
      this.touch = KopaPage.Touch();
      document.body.classList.toggle('touch', this.touch);
      this.timer = null;
      // The clock the ticks follow.
      this.now = () => performance.now();
      // Set by the test build: ticks come only from its own calls.
      this.manual = false;
      this.ticks = 0;
      this.pictures = 0;
      this.timers = 0;
      this.ticksAtKey = 0;
      // The stored text this tab last wrote or took in.
      this.storedText = null;
      this.toldCannotRead = false;
      // Where the last press of the mouse was, in game pixels.
      this.pressed = null;
      // The step whose glyphs are being fetched, if any.
      this.fetching = null;

      const stored = this.ReadStored();
      this.PutBytes(stored === null ? new Uint8Array(0) : fromStored(stored));
      this.storedText = stored;
      this.asked = quarters;
      module._kopa_start(this.asked, this.now());
      this.scale = module._kopa_scale();
      this.context = null;
      this.Layout();
      this.Draw();
      this.Listen();
      this.Wake();
    }

    // Whether the screen is one for fingers.
    static Touch() {
      return navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
    }

    // The step a page would start at now, for its glyphs to be fetched
    // before it starts.
    static StartStep() {
      const probe = Object.create(KopaPage.prototype);
      probe.touch = KopaPage.Touch();
      return probe.ChooseScale();
    }

    // The local storage's record as text, null when there is none or it
    // cannot be read (the player is told; when nothing can be written
    // either, that clears will not be kept and how to keep them).
    ReadStored() {
      try {
        return window.localStorage.getItem(StoreKey);
      } catch (error) {
        if (!this.toldCannotRead) this.blocked = !this.CanWrite();
        this.toldCannotRead = true;
        say(this.blocked ? Words.blocked : Words.cannotRead, true);
        return null;
      }
    }

    CanWrite() {
      try {
        const probe = 'kopa.probe';
        window.localStorage.setItem(probe, '1');
        window.localStorage.removeItem(probe);
        return true;
      } catch (error) {
        return false;
      }
    }

    // The stored text another tab put in place of the record, if any.
    ReadReplaced() {
      try {
        return window.localStorage.getItem(ReplacedKey);
      } catch (error) {
        return null;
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

    // Progress another tab stored, merged into this one's (or put in its
    // place, when that tab's player agreed to lower it); returns true if
    // that changed what this tab holds. When this tab holds more than the
    // stored record, the merge is stored at once: the tab that stored last
    // may not have seen what this one stored a moment before.
    TakeStored(text) {
      if (text === null || text === this.storedText) return false;
      this.storedText = text;
      this.PutBytes(fromStored(text));
      if (text === this.ReadReplaced()) {
        const changed = this.module._kopa_take_replaced() === 1;
        if (changed) this.Draw();
        return changed;
      }
      const taken = this.module._kopa_take_stored();
      if (taken & Taken.Changed) this.Draw();
      if (taken & Taken.HoldsMore) this.Write();
      return (taken & Taken.Changed) !== 0;
    }

    // brb.dat into local storage, merged first with whatever another tab
    // stored since, so that nothing stored is ever lowered.
    Store() {
      this.TakeStored(this.ReadStored());
      return this.Write();
    }

    // The room the page has, in CSS pixels, and how the thumb buttons go: a
    // screen held sideways has them beside the picture.
    Room() {
      const width = Math.max(1, document.documentElement.clientWidth);
      const height = Math.max(1, window.innerHeight || document.documentElement.clientHeight);
      const sideways = this.touch && width > height;
      const besides = sideways ? ThumbColumn : 0;
      const below = Gap + (this.touch && !sideways ? ThumbRow : 0);
      return { width, height, sideways, besides, below };
    }

    // The step the device pixel ratio calls for (the nearest, at least 1),
    // or the largest below it at which the picture and the controls a player
    // needs fit the page's width and height.
    ChooseScale() {
      const ratio = window.devicePixelRatio || 1;
      const room = this.Room();
      const fits = (quarters) => {
        const size = deviceEdge(Logical, quarters) / ratio;
        return size + room.besides <= room.width && size + room.below <= room.height;
      };
      let quarters = nearestStep(ratio);
      while (quarters > Whole && !fits(quarters)) --quarters;
      return quarters;
    }

    // The canvas sized and placed so that one canvas pixel is one device
    // pixel on whole device pixels, at the largest step that fits the page;
    // when not even scale 1 fits its width, the picture is shown whole,
    // shrunk.
    Layout() {
      const ratio = window.devicePixelRatio || 1;
      const room = this.Room();
      const quarters = this.ChooseScale();
      if (quarters !== this.asked && !this.module._kopa_has_glyphs(quarters)) {
        // The new step's glyphs first: until they are in, the picture stays
        // at its step, and then the page is laid out again.
        if (this.fetching !== quarters) {
          this.fetching = quarters;
          fetchGlyphs(this.module, quarters).then((held) => {
            this.fetching = null;
            if (held) this.Relayout();
          });
        }
      } else if (quarters !== this.asked) {
        this.asked = quarters;
        this.module._kopa_rescale(quarters);
        this.scale = this.module._kopa_scale();
      }
      const pixels = deviceEdge(Logical, this.scale);
      if (this.canvas.width !== pixels || this.context === null) {
        this.canvas.width = pixels;
        this.canvas.height = pixels;
        this.context = this.canvas.getContext('2d', { alpha: false });
        this.context.imageSmoothingEnabled = false;
      }
      const across = Math.max(1, room.width - room.besides);
      const shrunk = pixels > across * ratio;
      // CSS lengths come in 64ths of a pixel: the browser snaps the box to
      // the device pixels it covers, which are the canvas's own.
      const size = shrunk ? across : Math.floor(pixels / ratio * 64) / 64;
      this.canvas.classList.toggle('shrunk', shrunk);
      this.canvas.style.width = `${size}px`;
      this.canvas.style.height = `${size}px`;
      document.body.classList.toggle('sideways', room.sideways);
      // The thumb buttons beside a picture held sideways run its height.
      this.thumbs.style.height = room.sideways ? `${size}px` : '';
      // The page's column is as wide as the game's picture at 550 CSS pixels
      // (or the page, if narrower), the picture centred in it; sideways, the
      // picture and its thumb buttons. Both are placed on whole CSS pixels
      // that are whole device pixels too.
      const board = size + room.besides;
      const column = Math.max(board, Math.min(room.width, Logical));
      this.main.style.width = `${column}px`;
      this.main.style.marginLeft = `${wholeAt(Math.max(0, (room.width - column) / 2), ratio)}px`;
      this.canvas.style.marginLeft = `${wholeAt((column - board) / 2, ratio)}px`;
      document.body.style.paddingTop = `${wholeAt(Gap, ratio)}px`;
      this.ratio = ratio;
    }

    // Laid out again, and drawn at a new scale if it called for one.
    Relayout() {
      const before = this.scale;
      this.Layout();
      if (this.scale !== before) this.Draw();
    }

    // What the game drew last, copied out pixel for pixel.
    Draw() {
      const m = this.module;
      const at = m._kopa_dirty() >> 2;
      const count = m.HEAP32[at];
      if (count === 0) return;
      ++this.pictures;
      const q = this.scale;
      const width = deviceEdge(Logical, q);
      const pixels = new Uint8ClampedArray(m.HEAPU8.buffer, m._kopa_rgba(), width * width * 4);
      const image = new ImageData(pixels, width, width);
      for (let i = 0; i < count; ++i) {
        const [left, top, right, bottom] = m.HEAP32.subarray(at + 1 + 4 * i, at + 5 + 4 * i);
        const x = deviceEdge(left, q);
        const y = deviceEdge(top, q);
        this.context.putImageData(image, 0, 0, x, y, deviceEdge(right, q) - x,
          deviceEdge(bottom, q) - y);
      }
    }

    // What the last ticks did: the picture shown, a save stored or its
    // failure told. Returns how many ran.
    Took(flags) {
      const ran = this.module._kopa_ran();
      this.ticks += ran;
      this.Draw();
      if (flags & TickFlags.SaveFailed) {
        say(this.module.UTF8ToString(this.module._kopa_save_error()), true);
      } else if (flags & TickFlags.Saved) {
        this.Store();
      }
      return ran;
    }

    // Up to `count` ticks at once, whatever the time (the test build's).
    RunTicks(count) {
      return this.Took(this.module._kopa_ticks(count));
    }

    // The game says when its next tick is due, and nothing at rest, where
    // the clock stops until a key or click. However late a timer comes (a
    // hidden or throttled tab), the game runs the steps that passed, up to a
    // second and a half of them, drawing only the last picture.
    Wake() {
      if (this.timer !== null || this.manual) return;
      const due = this.module._kopa_next_due();
      if (due < 0) return;
      this.timer = setTimeout(() => this.OnTimer(), Math.max(0, due - this.now()));
    }

    OnTimer() {
      this.timer = null;
      ++this.timers;
      if (this.manual) return;
      this.Took(this.module._kopa_advance(this.now()));
      this.Wake();
    }

    // The ticks a hidden tab's timers missed, at once when it shows again.
    CatchUp() {
      if (this.timer === null) return;
      clearTimeout(this.timer);
      this.OnTimer();
    }

    Command(key) {
      const code = this.module.ccall('kopa_command_for_key', 'number', ['string'], [key]);
      if (code === 0) return false;
      this.ticksAtKey = this.ticks;
      this.module._kopa_key(code, this.now());
      this.Wake();
      return true;
    }

    Key(event) {
      // Combinations belong to the browser; Shift does not change a key.
      if (event.altKey || event.ctrlKey || event.metaKey || event.isComposing) return;
      const target = event.target;
      const onControl = target instanceof HTMLButtonElement || target instanceof HTMLInputElement ||
        target instanceof HTMLAnchorElement;
      // A focused button takes Enter and Space as its own.
      if (onControl && (event.key === 'Enter' || event.key === ' ')) return;
      if (this.Command(event.key) || (!onControl && ScrollKeys.has(event.key))) {
        event.preventDefault();
      }
    }

    // The canvas pixel under an event's exact position: the device pixel,
    // which the game turns into its own.
    GamePoint(event) {
      const devicePerCss = this.canvas.classList.contains('shrunk') ?
        this.canvas.width / this.canvas.getBoundingClientRect().width : this.ratio;
      const x = Math.floor(event.offsetX * devicePerCss);
      const y = Math.floor(event.offsetY * devicePerCss);
      if (x < 0 || y < 0 || x >= this.canvas.width || y >= this.canvas.height) return null;
      return [x, y];
    }

    Click(point) {
      if (point === null) return;
      this.module._kopa_click(point[0], point[1], this.now());
      this.Wake();
    }

    // A touch or a pen acts at once; a mouse press waits for its mousedown,
    // which tells whether it is the second press of a double click (no
    // click of the game, as in the window).
    Press(event) {
      if (!event.isPrimary || event.button !== 0) return;
      // Focused by the pointer, the canvas shows no focus ring (one shows
      // when the keyboard brings it).
      this.canvas.focus({ preventScroll: true, focusVisible: false });
      if (event.pointerType === 'mouse') {
        this.pressed = this.GamePoint(event);
        return;
      }
      event.preventDefault();
      this.Click(this.GamePoint(event));
    }

    MouseDown(event) {
      if (event.button !== 0) return;
      const point = this.pressed;
      this.pressed = null;
      if (event.detail % 2 === 0) return;
      this.Click(point === null ? this.GamePoint(event) : point);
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
      say(Words.saved);
    }

    // A question the player answers before anything changes; the time spent
    // answering is not the game's (the page stood still meanwhile).
    Ask(question) {
      const answer = window.confirm(question);
      this.module._kopa_resume(this.now());
      if (this.timer !== null) {
        clearTimeout(this.timer);
        this.timer = null;
        this.Wake();
      }
      return answer;
    }

    async Upload(file) {
      if (file.size > FileLimit) {
        say(`${file.name}: ${Words.tooLarge}`, true);
        return;
      }
      let bytes;
      try {
        bytes = new Uint8Array(await file.arrayBuffer());
      } catch (error) {
        say(`${file.name} ${Words.unreadable}`, true);
        return;
      }
      // Another tab may have stored more meanwhile.
      this.TakeStored(this.ReadStored());
      this.PutBytes(bytes);
      const plan = this.module._kopa_plan_pick();
      const check = plan & 3;
      if (check === FileChecks.Short || check === FileChecks.Damaged) {
        say(`${file.name}: ${check === FileChecks.Short ? Words.short : Words.damaged}`, true);
        return;
      }
      // What the player is asked about: the file over the progress held now.
      const lowers = (plan & Ask.Lower) !== 0;
      const asked = plan & (Ask.Lower | Ask.EndGame) ?
        this.TakeBytes(this.module._kopa_record()) : new Uint8Array(0);
      if ((lowers && !this.Ask(Words.askLower)) ||
        ((plan & Ask.EndGame) && !this.Ask(Words.askInGame))) {
        say(Words.kept);
        return;
      }
      // What another tab stored while the player answered is kept over the
      // file: only what the player agreed to lower is lowered. The question
      // held up the page's tasks, among them the news of other tabs' stores:
      // they come first.
      if (asked.length > 0) await new Promise((resolve) => { setTimeout(resolve, 0); });
      this.TakeStored(this.ReadStored());
      const both = new Uint8Array(bytes.length + asked.length);
      both.set(bytes);
      both.set(asked, bytes.length);
      this.PutBytes(both);
      this.module._kopa_import(this.now(), bytes.length);
      if (this.timer !== null) clearTimeout(this.timer);
      this.timer = null;
      this.Draw();
      if (this.Write(lowers)) say(`${file.name} ${Words.loaded}`);
      this.Wake();
    }

    // brb.dat as it stands into local storage, replacing what is there;
    // `replacing`: the other tabs are to take it in place of theirs.
    Write(replacing = false) {
      const text = toBase64(this.TakeBytes(this.module._kopa_record()));
      try {
        if (replacing) window.localStorage.setItem(ReplacedKey, text);
        window.localStorage.setItem(StoreKey, text);
        this.storedText = text;
        return true;
      } catch (error) {
        say(Words.cannotWrite, true);
        return false;
      }
    }

    Listen() {
      window.addEventListener('keydown', (event) => this.Key(event));
      this.canvas.addEventListener('pointerdown', (event) => this.Press(event));
      this.canvas.addEventListener('mousedown', (event) => this.MouseDown(event));
      this.canvas.addEventListener('contextmenu', (event) => event.preventDefault());
      // What is stored now, not the event's value: a later store may have
      // come first (this tab's own, after another tab's that it took in).
      window.addEventListener('storage', (event) => {
        if (event.key === StoreKey || event.key === null) this.TakeStored(this.ReadStored());
      });
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'visible') this.CatchUp();
      });
      window.addEventListener('resize', () => this.Relayout());
      // The page's width changes without a resize too (a scroll bar comes).
      new ResizeObserver(() => this.Relayout()).observe(document.documentElement);
      this.WatchRatio();
      for (const button of document.querySelectorAll('[data-key]')) {
        // A thumb button gives its key and leaves the focus where it was.
        button.addEventListener('pointerdown', (event) => event.preventDefault());
        button.addEventListener('click', () => this.Command(ThumbKeys[button.dataset.key]));
      }
      const save = document.getElementById('save');
      const load = document.getElementById('load');
      const file = document.getElementById('file');
      save.addEventListener('click', () => this.Download());
      load.addEventListener('click', () => file.click());
      file.addEventListener('change', () => {
        const picked = file.files[0];
        file.value = '';
        if (picked) this.Upload(picked);
      });
      for (const button of document.querySelectorAll('button')) button.disabled = false;
      this.canvas.focus({ preventScroll: true, focusVisible: false });
    }

    // A zoom or another screen changes the device pixel ratio.
    WatchRatio() {
      const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
      query.addEventListener('change', () => {
        this.Relayout();
        this.WatchRatio();
      }, { once: true });
    }
  }

  // Fetches the glyphs of step `quarters` (glyphs-Q.bin) into the engine
  // unless it holds them; resolves to whether it holds them then.
  function fetchGlyphs(module, quarters) {
    if (module._kopa_has_glyphs(quarters)) return Promise.resolve(true);
    return fetch(window.kopaFiles.Name(`glyphs-${quarters}.bin`))
      .then((response) => (response.ok ? response.arrayBuffer() : null))
      .then((buffer) => {
        if (buffer === null) return false;
        const bytes = new Uint8Array(buffer);
        module.HEAPU8.set(bytes, module._kopa_exchange(bytes.length));
        return module._kopa_load_glyphs(quarters) === 1;
      }, () => false);
  }

  // The step the page starts at, its glyphs fetched: the one it would start
  // at now, or, when those cannot be had (offline, at a ratio that the visits
  // that filled the worker's cache did not have), the nearest step whose
  // glyphs the worker keeps, a tie going to the lower. Null when none can be.
  async function startGlyphs(module) {
    const wanted = KopaPage.StartStep();
    if (await fetchGlyphs(module, wanted)) return wanted;
    const names = {};
    for (let quarters = Whole; quarters <= MostQuarters; ++quarters) {
      names[`glyphs-${quarters}.bin`] = quarters;
    }
    const kept = (await window.kopaFiles.Cached(Object.keys(names))).map((name) => names[name])
      .sort((a, b) => Math.abs(a - wanted) - Math.abs(b - wanted) || a - b);
    for (const quarters of kept) {
      if (await fetchGlyphs(module, quarters)) return quarters;
    }
    return null;
  }

  // A page that cannot start says why and what to do.
  function start() {
    if (window.location.protocol === 'file:') return say(Words.fromFile, true);
    if (typeof WebAssembly !== 'object') return say(Words.noWebAssembly, true);
    // A page the browser kept longer than the files it names: loaded again
    // once, from the server.
    if (typeof createKopa !== 'function') return reloadOnce(Words.fetchFailed);
    // The names are the build's own, so a visit gets one build's files; an
    // engine of another build (a host that serves files under other names)
    // is refused: the page reloads once, then says so.
    if (createKopa.build !== Files.build) return reloadOnce(Words.otherBuild);
    // The engine, then the glyphs of the step the page starts at.
    createKopa({ locateFile: (name) => window.kopaFiles.Name(name) }).then((module) => {
      startGlyphs(module).then((quarters) => {
        if (quarters === null) return reloadOnce(Words.fetchFailed);
        window.kopaPage = new KopaPage(module, quarters);
        keepOffline();
        return undefined;
      });
    }, () => reloadOnce(Words.fetchFailed));
    if ('serviceWorker' in navigator) {
      navigator.serviceWorker.register('kopa_sw.js').catch(() => {});
    }
    return undefined;
  }

  // Loads the page again, once a build; after that says `words`.
  function reloadOnce(words) {
    try {
      if (window.sessionStorage.getItem(ReloadKey) !== Files.build) {
        window.sessionStorage.setItem(ReloadKey, Files.build);
        window.location.reload();
        return undefined;
      }
    } catch (error) {
      // No storage for the mark: no reload either, lest it never end.
    }
    return say(words, true);
  }

  // The files this visit fetched before the worker answered for the page
  // (the first visit), for it to keep.
  function keepOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.ready.then((registration) => {
      const urls = performance.getEntriesByType('resource').map((entry) => entry.name);
      if (registration.active) registration.active.postMessage({ kopaKeep: urls });
    }, () => {});
  }

  start();
})();
