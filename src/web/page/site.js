// Where the page's own files come from, and what it shows when it cannot
// start. Served from a web server the files lie beside the page; in the
// single-file tessellon.html (opened from disk, where a page may read none
// of its neighbours) they are written into the page as `tessellonBundle`.
"use strict";

const TessellonSite = (() => {
  const bundle = window.tessellonBundle || null;
  const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  let wasmBytes = null;
  let workerUrl = null;

  // Only what must be said before the language files could be read, so it
  // lives here in both languages.
  const failureTexts = {
    en: {
      title: "Tessellon cannot start in this browser",
      simd: "This browser cannot run the editor: it needs WebAssembly with SIMD " +
        "(Chrome or Edge 91, Firefox 89, Safari 16.4 or later). Update the browser or use another one.",
      load: "The editor's program could not be loaded. Opened from a folder on disk the page cannot read " +
        "its own files: open the single file tessellon.html instead, or the page from its web address.",
      detail: "The browser said:",
    },
    ru: {
      title: "Tessellon не может запуститься в этом браузере",
      simd: "Этот браузер не может выполнить редактор: нужен WebAssembly с SIMD " +
        "(Chrome или Edge 91, Firefox 89, Safari 16.4 или новее). Обновите браузер или откройте другой.",
      load: "Не удалось загрузить программу редактора. Открытая из папки на диске страница не может " +
        "прочитать свои файлы: откройте вместо неё единый файл tessellon.html или страницу по её адресу.",
      detail: "Сообщение браузера:",
    },
  };

  // A function returning a v128 (i32.const 0, i8x16.splat, i8x16.popcnt, an
  // instruction of the finished SIMD set): a browser that validates it runs
  // the module's SIMD code.
  const simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10,
    1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);

  function hasSimd() {
    try {
      return typeof WebAssembly === "object" && WebAssembly.validate(simdProbe);
    } catch {
      return false;
    }
  }

  function language() {
    let chosen = null;
    try {
      chosen = localStorage.getItem("tessellon.language");
    } catch { /* storage refused: the browser's language decides */ }
    if (chosen === "ru" || chosen === "en") return chosen;
    return (navigator.language || "").toLowerCase().startsWith("ru") ? "ru" : "en";
  }

  // The page stays visible but cannot be used, and says why in words.
  function showFailure(kind, error) {
    const texts = failureTexts[language()];
    const box = document.getElementById("module-failure");
    const parts = [["h2", texts.title], ["p", texts[kind]]];
    const said = error && (error.message || String(error));
    if (said) parts.push(["p", `${texts.detail} ${said}`]);
    box.replaceChildren(...parts.map(([tag, words]) => {
      const element = document.createElement(tag);
      element.textContent = words;
      return element;
    }));
    box.lang = language();
    box.hidden = false;
    for (const part of document.querySelectorAll("body > header, body > main, body > footer")) part.inert = true;
    document.body.dataset.failed = kind;
  }

  // A script the browser would not read: from a folder on disk it reads no
  // module, so the page's start never runs. Such an error does not bubble;
  // the window hears it on its way down.
  window.addEventListener("error", (event) => {
    if (event.target instanceof HTMLScriptElement) showFailure("load");
  }, true);

  return {
    bundled: bundle !== null,

    // Options for the module's loader: the bundle hands it the code itself.
    moduleOptions() {
      if (!bundle) return {};
      wasmBytes = wasmBytes || bytesOf(bundle.wasm);
      return { wasmBinary: wasmBytes };
    },

    // fetch() for the page's own files (the language files).
    fetch(path) {
      if (!bundle) return fetch(path);
      const body = bundle.files[path];
      return Promise.resolve(body === undefined ? new Response("", { status: 404 }) : new Response(body));
    },

    // The folder commands' worker: a Blob of the loader, the decoder and the
    // worker's script, with the module's code, when there is no server.
    workerUrl() {
      if (!bundle) return "worker.js";
      if (!workerUrl) {
        const options = `self.tessellonModuleOptions = { wasmBinary: Uint8Array.from(atob(${
          JSON.stringify(bundle.wasm)}), (c) => c.charCodeAt(0)) };\n`;
        workerUrl = URL.createObjectURL(new Blob([options, bundle.worker], { type: "text/javascript" }));
      }
      return workerUrl;
    },

    // The page's guide in its language, in a tab of its own.
    openGuide(language) {
      const name = `guide.${language === "ru" ? "ru" : "en"}.html`;
      if (!bundle) {
        window.open(name, "_blank", "noopener");
        return;
      }
      const url = URL.createObjectURL(new Blob([bundle.files[name]], { type: "text/html" }));
      window.open(url, "_blank");
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    },

    // Runs the page's start, or says why it cannot run.
    async start(run) {
      if (!hasSimd()) {
        showFailure("simd");
        return;
      }
      try {
        await run();
      } catch (error) {
        showFailure("load", error);
      }
    },
  };
})();
