// The game's side of the page, inside the module (index.html sets Module up before loading it):
// the saved progress on IndexedDB, sound started by the player's first touch, and the frame
// figures the page reports.
Module.preRun = Module.preRun || [];

// --- saved progress ------------------------------------------------------------------------------
//
// /progress is kept in IndexedDB (emscripten's IDBFS). Before main starts, the saved files are
// read into it; the store writes into memory, and each committed write starts a sync back (one
// at a time; writes during a sync are taken by the next one). A write is on the storage once the
// sync after it has ended; LIFELINE_TRACE_STORE then prints "saved to the browser's storage". A
// sync that fails (full, refused) is logged and tried again at the next write, the game goes on,
// and IndexedDB keeps what the last good sync wrote (a sync is one transaction). When the saved
// files cannot be read at all, nothing is ever written back: a fresh, empty store must not
// replace the saved one.
var lifelineStorage = {
  folder: '/progress',
  readable: false,     // the saved files were read: syncs may write back
  problem: '',         // why progress cannot be kept, '' while it can
  syncing: false,
  again: false,        // a write committed during the sync in flight
  committed: 0,        // writes committed in memory
  durable: 0,          // of them, on the storage
  trace: false,
  report: function (text) {
    err('lifeline: error: ' + text);
    if (Module.lifelineProblem) Module.lifelineProblem(text);
  },
  sync: function () {
    var s = lifelineStorage;
    if (!s.readable) return;
    if (s.syncing) {
      s.again = true;
      return;
    }
    s.syncing = true;
    s.again = false;
    var upTo = s.committed;
    try {
      FS.syncfs(false, function (e) {
        s.syncing = false;
        if (e) {
          var text = 'progress could not be saved to the browser\'s storage (' + (e.message || e.name || e) + ')';
          if (s.problem !== text) s.report(text);
          s.problem = text;
        } else {
          s.problem = '';
          if (upTo > s.durable) {
            s.durable = upTo;
            if (s.trace) out('saved to the browser\'s storage: ' + s.durable + ' writes');
          }
        }
        if (s.again) s.sync();
      });
    } catch (e) {
      s.syncing = false;
      s.report('progress could not be saved to the browser\'s storage (' + e + ')');
    }
  },
};
Module.lifelineStorage = lifelineStorage;

Module.preRun.push(function () {
  var s = lifelineStorage;
  try {
    FS.mkdir(s.folder);
    FS.mount(IDBFS, {}, s.folder);
  } catch (e) {
    s.problem = 'the browser\'s storage cannot be used (' + e + ')';
    s.report(s.problem + '; progress is kept for this visit only');
    return;
  }
  if (typeof indexedDB === 'undefined' || !indexedDB) {
    s.problem = 'this browser offers no storage for the game (IndexedDB is switched off)';
    s.report(s.problem + '; progress is kept for this visit only');
    return;
  }
  addRunDependency('lifeline-progress');
  FS.syncfs(true, function (e) {
    if (e) {
      s.problem = 'the saved progress could not be read from the browser\'s storage (' + (e.message || e.name || e) + ')';
      s.report(s.problem + '; nothing is written over it in this visit');
    } else {
      s.readable = true;
    }
    removeRunDependency('lifeline-progress');
  });
  // The page may be closed or frozen at any time once hidden: what is committed goes now.
  var flush = function () {
    if (s.committed > s.durable) s.sync();
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flush();
  });
  window.addEventListener('pagehide', flush);
});

// --- sound -----------------------------------------------------------------------------------------
//
// Browsers start an AudioContext suspended until the player touches the page: every context the
// game's OpenAL makes is resumed on the first touch, click or key (and again after the page was
// in the background, where some browsers suspend it).
(function () {
  var Base = typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext);
  if (!Base) return;
  var contexts = [];
  function Tracked(options) {
    var context = new Base(options);
    contexts.push(context);
    return context;
  }
  Tracked.prototype = Base.prototype;
  window.AudioContext = Tracked;
  if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
  var resume = function () {
    contexts.forEach(function (c) {
      if (c.state !== 'running' && c.state !== 'closed') c.resume().catch(function () {});
    });
  };
  ['touchend', 'mousedown', 'keydown', 'pointerup'].forEach(function (name) {
    window.addEventListener(name, resume, true);
  });
  Module.lifelineResumeSound = resume;
})();
