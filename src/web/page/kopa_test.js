'use strict';

// The test build's handle on the page: ticks the test gives, a clock the
// test moves, scripted random draws and the canvas's pixels.
window.kopaTest = {
  Ready() {
    return Boolean(window.kopaPage);
  },
  // From now on ticks come only from Tick().
  Hold() {
    const page = window.kopaPage;
    page.manual = true;
    if (page.timer !== null) clearTimeout(page.timer);
    page.timer = null;
  },
  // `count` ticks (fewer if the game comes to rest, where ticks change
  // nothing), one picture at the end.
  Tick(count) {
    window.kopaPage.RunTicks(count);
  },
  // From now on the page's ticks follow a clock that moves only by Advance(),
  // starting at the real clock's time.
  FakeClock() {
    const page = window.kopaPage;
    let now = performance.now();
    page.now = () => now;
    this.Advance = (milliseconds) => {
      now += milliseconds;
      if (page.timer !== null) page.CatchUp();
    };
  },
  // Ticks run and pictures drawn since the page started.
  Counts() {
    return [window.kopaPage.ticks, window.kopaPage.pictures];
  },
  // The game pixel the last click or tap went to.
  LastClick() {
    const m = window.kopaPage.module;
    return [m._kopa_test_press(0), m._kopa_test_press(1)];
  },
  // The progress the screens show: levels cleared and the five bests.
  Shown() {
    const m = window.kopaPage.module;
    return [m._kopa_test_cleared(), [0, 1, 2, 3, 4].map((level) => m._kopa_test_best(level))];
  },
  Scale() {
    return window.kopaPage.scale;
  },
  Script(values) {
    const page = window.kopaPage;
    page.PutBytes(new Uint8Array(Int32Array.from(values).buffer));
    page.module._kopa_test_script(values.length);
  },
  Mode() {
    return [window.kopaPage.module._kopa_test_mode(), window.kopaPage.module._kopa_test_countdown()];
  },
  AtRest() {
    return window.kopaPage.module._kopa_at_rest() === 1;
  },
  // The canvas's pixels as base64 RGB bytes, row by row.
  Picture() {
    const canvas = window.kopaPage.canvas;
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const parts = [];
    const chunk = 3 * 8192;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) {
      text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
      if (text.length >= chunk) {
        parts.push(btoa(text));
        text = '';
      }
    }
    parts.push(btoa(text));
    return [canvas.width, canvas.height, parts];
  },
};
