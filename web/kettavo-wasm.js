// kettavo-wasm.js: starts compiling the game's WebAssembly while it downloads,
// from the page's head, before the page's and the game's scripts have even
// arrived; kettavo-page.js hands the compiled module to the game's runtime.
'use strict';

(function () {
  let compiled = null;
  try {
    if (typeof WebAssembly === 'object' && typeof WebAssembly.compileStreaming === 'function') {
      compiled = WebAssembly.compileStreaming(fetch('kettavo.wasm', {credentials: 'same-origin'}));
      compiled.catch(() => {});  // the runtime falls back to its own download
    }
  } catch (e) {
    compiled = null;
  }
  window.__kettavoWasm = compiled;
})();
