// Runs inside createTumbra(...) before the game's main: the game's data folder, the player's folder
// kept in IndexedDB, sound unlocked by the first touch, and the page's callbacks for fatal errors.
// SDL's Web Audio hands its context here to have it started by a gesture; the listeners at the end
// of this file do that for every context SDL opens.
var autoResumeAudioContext = function () {};

(function () {
  var userFolder = '/user';
  var lastError = '';
  var loopStarted = false;
  var syncing = false;
  var dirty = false;

  function tellError(text) {
    text = String(text || 'the game stopped').split('\n')[0];
    if (Module['onTumbraError']) Module['onTumbraError'](text);
  }

  // The last line on standard error is what a failed start says about itself.
  var printErr = Module['printErr'] || console.warn.bind(console);
  Module['printErr'] = function (text) {
    if (text) lastError = String(text);
    printErr(text);
  };
  Module['onAbort'] = function (what) { tellError(lastError || what); };

  // Writes the player's folder back to IndexedDB; a write while one is under way comes after it.
  var waiting = [];
  function syncUserData() {
    if (syncing) { dirty = true; return; }
    syncing = true;
    dirty = false;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) printErr('tumbra: the player\'s data could not be stored: ' + err);
      if (dirty) return syncUserData();
      var stored = waiting;
      waiting = [];
      stored.forEach(function (then) { then(); });
    });
  }
  // Runs then once everything written so far is stored.
  function afterUserDataStored(then) {
    waiting.push(then);
    if (syncing) dirty = true;
    else syncUserData();
  }
  Module['tumbraLoopStarted'] = function () { loopStarted = true; };

  // A change under the player's folder; the log's lines alone do not call for a write-back.
  function touches(path) {
    return typeof path === 'string' && path.indexOf(userFolder + '/') === 0 && path.indexOf('/logs/') < 0;
  }
  // Every change of the file system passes one of these; a change to the player's folder marks it
  // for the write-back a moment later.
  function watch(name, paths) {
    var original = FS[name];
    FS[name] = function () {
      var args = arguments;
      if (paths(args).some(touches)) dirty = true;
      return original.apply(this, args);
    };
  }

  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    // A session's report is told once what the session kept is stored, so a page closed or reloaded
    // as soon as the report shows keeps the player and the best score.
    var report = Module['onTumbraReport'];
    if (report) {
      Module['onTumbraReport'] = function (text) {
        afterUserDataStored(function () { report(text); });
      };
    }
    ENV['TUMBRA_CONTENT_DIR'] = '/data';
    ENV['XDG_DATA_HOME'] = userFolder;
    ENV['XDG_CONFIG_HOME'] = userFolder + '/config';
    FS.mkdir(userFolder);
    try {
      FS.mount(IDBFS, {}, userFolder);
    } catch (e) {
      printErr('tumbra: no storage for the player\'s data: ' + e);
      return;
    }
    watch('write', function (a) { return [a[0] && a[0].path]; });
    watch('rename', function (a) { return [a[0], a[1]]; });
    watch('unlink', function (a) { return [a[0]]; });
    watch('rmdir', function (a) { return [a[0]]; });
    watch('mkdir', function (a) { return [a[0]]; });
    setInterval(function () { if (dirty) syncUserData(); }, 1000);
    addRunDependency('tumbra-user-data');
    FS.syncfs(true, function (err) {
      if (err) printErr('tumbra: the player\'s data could not be read back: ' + err);
      dirty = false;
      removeRunDependency('tumbra-user-data');
    });
  });

  // main returns without starting the frame loop only when the start failed.
  Module['postRun'] = [].concat(Module['postRun'] || [], function () {
    if (!loopStarted) tellError(lastError || 'the game did not start');
  });

  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', syncUserData);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') syncUserData();
    });
    // Browsers let sound start only from a gesture; a touch's end and a click count as one where a
    // touch's start does not.
    ['pointerup', 'touchend', 'click', 'keydown'].forEach(function (type) {
      window.addEventListener(type, function () {
        var sdl = Module['SDL2'];
        if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
      }, true);
    });
  }
})();
