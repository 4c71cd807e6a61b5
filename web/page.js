// Starts the game in the page: checks what the browser must have, downloads the game's files with a
// progress bar, hands them to the WebAssembly module, and says on the page what went wrong when
// something does, so a player never looks at a blank screen.
(function () {
  'use strict';

  var body = document.body;
  var files = {
    script: body.dataset.gameScript,
    wasm: body.dataset.gameWasm,
    data: body.dataset.gameData,
    bytes: Number(body.dataset.gameBytes) || 0,
  };
  var loading = document.getElementById('tumbra-loading');
  var meterFill = document.getElementById('tumbra-meter-fill');
  var statusLine = document.getElementById('tumbra-status');
  var started = false;
  var failed = false;

  // What the tests and the benchmark read.
  var records = [];
  window.tumbraRecords = records;
  window.tumbraErrors = [];

  function fail(title, text) {
    window.tumbraErrors.push(title + (text ? ': ' + text : ''));
    console.error('tumbra: ' + title + (text ? ': ' + text : ''));
    if (failed) return;
    failed = true;
    document.getElementById('tumbra-message-title').textContent = title;
    document.getElementById('tumbra-message-text').textContent = text || '';
    document.getElementById('tumbra-message').hidden = false;
    loading.hidden = true;
  }

  // A line that tells without stopping the game; lines stack, each leaving in its own time.
  function note(text, seconds) {
    var box = document.getElementById('tumbra-note');
    var line = document.createElement('div');
    line.textContent = text;
    box.appendChild(line);
    box.hidden = false;
    setTimeout(function () {
      box.removeChild(line);
      box.hidden = !box.firstChild;
    }, (seconds || 8) * 1000);
  }

  // The browser keeps its hands off every touch: no pull to refresh, double-tap zoom, pinch,
  // long-press menu or selection. The touches themselves reach the game untouched.
  function keepGesturesForTheGame() {
    var stop = function (event) { event.preventDefault(); };
    document.addEventListener('touchmove', stop, { passive: false });
    document.addEventListener('contextmenu', stop);
    document.addEventListener('selectstart', stop);
    document.addEventListener('dblclick', stop);
    document.addEventListener('gesturestart', stop);
  }

  function hasWebAssembly() {
    try {
      if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') return false;
      // The smallest module there is: the magic number and version 1.
      return WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]));
    } catch (e) {
      return false;
    }
  }

  function hasWebGL() {
    try {
      var probe = document.createElement('canvas');
      var gl = probe.getContext('webgl2') || probe.getContext('webgl');
      if (!gl) return false;
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return true;
    } catch (e) {
      return false;
    }
  }

  // Resolves false when the browser refuses this page its storage (some private modes, blocked
  // site data): the game still plays, but keeps nothing past the visit.
  function storageAllowed() {
    return new Promise(function (resolve) {
      try {
        if (!window.indexedDB) return resolve(false);
        var request = indexedDB.open('tumbra-storage-probe');
        request.onsuccess = function () { request.result.close(); resolve(true); };
        request.onerror = function () { resolve(false); };
        request.onblocked = function () { resolve(true); };
      } catch (e) {
        resolve(false);
      }
    });
  }

  function registerServiceWorker() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('tumbra: the offline copy is not kept: ' + error);
    });
  }

  // Tells the player when the server is out of reach: the game then takes its offline road and
  // syncs the best score when the server is back.
  function checkServer() {
    fetch('time', { cache: 'no-store' }).then(function (response) {
      if (!response.ok) throw new Error('status ' + response.status);
    }).catch(function () {
      note('Playing offline: the server is out of reach. Your best score syncs when it is back.');
    });
  }

  var loaded = {};
  function showProgress() {
    var done = 0;
    for (var name in loaded) done += loaded[name];
    var whole = Math.max(files.bytes, done, 1);
    meterFill.style.width = Math.min(100, (100 * done) / whole).toFixed(1) + '%';
    var mega = whole >= 1048576;
    var unit = mega ? 1048576 : 1024;
    statusLine.textContent = 'Loading ' + (done / unit).toFixed(1) + ' of ' + (whole / unit).toFixed(1) +
                             (mega ? ' MB' : ' KB');
  }

  // The file's bytes as they arrive, counted for the progress bar.
  function download(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + ': status ' + response.status);
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (buffer) {
          loaded[name] = buffer.byteLength;
          showProgress();
          return buffer;
        });
      }
      var reader = response.body.getReader();
      var parts = [];
      var size = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var whole = new Uint8Array(size);
            var at = 0;
            for (var i = 0; i < parts.length; i++) {
              whole.set(parts[i], at);
              at += parts[i].length;
            }
            return whole.buffer;
          }
          parts.push(step.value);
          size += step.value.length;
          loaded[name] = size;
          showProgress();
          return pump();
        });
      }
      return pump();
    });
  }

  function loadScript(name) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = name;
      script.async = true;
      script.onload = function () { resolve(); };
      script.onerror = function () { reject(new Error(name + ' did not load')); };
      document.head.appendChild(script);
    });
  }

  // The testing hook: ?autoplay=1&seconds=S&seed=N&continues=C&persona=P&fast=1 as the game's own
  // flags; the game checks their values as it does on a command line.
  function gameArguments() {
    var query = new URLSearchParams(location.search);
    var args = [];
    if (query.get('autoplay') === '1') args.push('--autoplay');
    ['seconds', 'seed', 'continues', 'persona'].forEach(function (name) {
      if (query.has(name)) args.push('--' + name, query.get(name));
    });
    if (query.get('fast') === '1') args.push('--fast');
    args.push('--backend', location.origin);
    return args;
  }

  function report(text) {
    document.getElementById('tumbra-report').textContent = text;
    document.title = 'tumbra report';
  }

  // The game's frames have begun: the cover fades out over its first one.
  function reveal() {
    if (loading.classList.contains('done')) return;
    requestAnimationFrame(function () {
      loading.classList.add('done');
      setTimeout(function () { loading.hidden = true; }, 250);
    });
  }

  function start(wasm, data) {
    if (typeof window.createTumbra !== 'function') {
      fail('The game could not start', 'Its script loaded, but holds no game. Reload the page.');
      return;
    }
    statusLine.textContent = 'Starting…';
    var module = {
      canvas: document.getElementById('canvas'),
      arguments: gameArguments(),
      wasmBinary: wasm,
      locateFile: function (path) {
        if (/\.wasm$/.test(path)) return files.wasm;
        if (/\.data$/.test(path)) return files.data;
        return path;
      },
      getPreloadedPackage: function () {
        var bytes = data;
        data = null; // the file system holds its own copy from now on
        return bytes;
      },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      onTumbraReport: report,
      onTumbraRecord: function (line) { records.push(line); },
      onTumbraError: function (text) { fail('The game stopped', text); },
      onAbort: function (what) { fail('The game stopped', String(what)); },
      // The module's own start-up code may take tumbraLoopStarted for itself: before main runs,
      // whatever it set is wrapped, so both hear that the frames have begun.
      preRun: [function () {
        var theirs = module.tumbraLoopStarted;
        if (theirs === reveal) return;
        module.tumbraLoopStarted = function () {
          if (theirs) theirs.apply(this, arguments);
          reveal();
        };
      }],
      onRuntimeInitialized: function () {
        started = true;
        // A module that never says its frames began is revealed anyway, a moment after main.
        setTimeout(reveal, 3000);
      },
      tumbraLoopStarted: reveal,
    };
    window.tumbraModule = module;
    window.createTumbra(module).then(function (instance) {
      window.tumbraModule = instance;
    }, function (error) {
      fail('The game could not start', String(error && error.message || error));
    });
  }

  // An error nothing caught has stopped the game's frames (or its start): the screen would stand
  // still with no word of why.
  window.addEventListener('error', function (event) {
    fail(started ? 'The game stopped' : 'The game could not start', event.message || 'a script failed');
  });
  window.addEventListener('unhandledrejection', function (event) {
    var reason = String(event.reason && event.reason.message || event.reason);
    fail(started ? 'The game stopped' : 'The game could not start', reason);
  });

  keepGesturesForTheGame();
  if (!hasWebAssembly()) {
    fail('This browser cannot run Tumbra', 'It has no WebAssembly. Open the page in an up-to-date Chrome, ' +
         'Firefox or Safari.');
    return;
  }
  if (!hasWebGL()) {
    fail('This browser cannot draw Tumbra', 'WebGL is off or missing. Turn on hardware acceleration in ' +
         'the browser\'s settings, or open the page in another browser.');
    return;
  }
  registerServiceWorker();
  checkServer();
  storageAllowed().then(function (allowed) {
    if (!allowed) note('This browser refuses the page its storage: your player and best score are not kept ' +
                       'after this visit.', 10);
  });
  showProgress();
  Promise.all([download(files.wasm), download(files.data), loadScript(files.script)]).then(function (got) {
    start(got[0], got[1]);
  }, function (error) {
    fail('The game\'s files did not load', (error && error.message ? error.message + '. ' : '') +
         'Check the connection, then reload the page.');
  });
})();
