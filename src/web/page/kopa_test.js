'use strict';

// The test build's handle on the page: a clock the test drives, scripted
// random draws and the canvas's pixels.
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
  Tick(count) {
    for (let i = 0; i < count; ++i) window.kopaPage.Tick();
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
