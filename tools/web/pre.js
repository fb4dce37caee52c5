// The game's side of the page, inside the module (index.html sets Module up before loading it):
// the saved progress on IndexedDB, sound started by the player's first touch, and the frame
// figures the page reports.
Module.preRun = Module.preRun || [];

// --- saved progress ------------------------------------------------------------------------------
//
// /progress (the folder the store's files are in) is kept in IndexedDB: before main starts, the
// saved files are read into it; after a frame in which the store committed a write, the files are
// copied, as they are at that moment between two frames, and written to IndexedDB in one
// transaction (one copy at a time; a commit during a copy is taken by the next one). A write is on
// the storage once the copy after it has completed; LIFELINE_TRACE_STORE then prints "saved to the
// browser's storage". A copy that fails (full, refused) is logged and shown, tried again at the
// next write, and the game goes on: the transaction is undone whole, so IndexedDB keeps what the
// last good copy wrote. When the saved files cannot be read at all, nothing is ever written back:
// a fresh, empty store must not replace the saved progress.
var lifelineStorage = {
  folder: '/progress',
  database: 'lifeline',
  table: 'files',
  db: null,
  readable: false,     // the saved files were read: copies may write back
  problem: '',         // why progress cannot be kept, '' while it can
  syncing: false,
  again: false,        // a write committed during the copy in flight
  committed: 0,        // writes committed in memory
  durable: 0,          // of them, on the storage
  trace: false,
  waiters: [],         // called once nothing is left to copy (whenSaved)
  // Calls `done` once every write committed so far is on the storage, or has failed to get there.
  whenSaved: function (done) {
    var s = lifelineStorage;
    if (!s.readable || !s.db || (!s.syncing && !s.again && s.durable >= s.committed)) done();
    else s.waiters.push(done);
  },
  settled: function () {
    var s = lifelineStorage;
    if (s.syncing || s.again) return;
    var waiting = s.waiters;
    s.waiters = [];
    waiting.forEach(function (done) { done(); });
  },
  report: function (text) {
    err('lifeline: error: ' + text);
    if (Module.lifelineProblem) Module.lifelineProblem(text);
  },
  // The store's files now; the shared-memory index is left out (SQLite makes it again).
  snapshot: function () {
    var files = {};
    FS.readdir(lifelineStorage.folder).forEach(function (name) {
      if (name === '.' || name === '..' || /-shm$/.test(name)) return;
      var path = lifelineStorage.folder + '/' + name;
      if (FS.isFile(FS.stat(path).mode)) files[name] = FS.readFile(path);
    });
    return files;
  },
  sync: function () {
    var s = lifelineStorage;
    if (!s.readable || !s.db) return;
    if (s.syncing) {
      s.again = true;
      return;
    }
    var upTo = s.committed, files;
    try {
      files = s.snapshot();
    } catch (e) {
      s.report('progress could not be read for saving (' + e + ')');
      return;
    }
    s.syncing = true;
    s.again = false;
    var failed = function (e) {
      s.syncing = false;
      var text = 'progress could not be saved to the browser\'s storage (' + (e && (e.name || e.message) || 'refused') + ')';
      if (s.problem !== text) s.report(text);
      s.problem = text;
      if (s.again) s.sync();
      s.settled();
    };
    try {
      var tx = s.db.transaction(s.table, 'readwrite');
      var table = tx.objectStore(s.table);
      table.clear();
      for (var name in files) table.put(files[name], name);
      tx.oncomplete = function () {
        s.syncing = false;
        s.problem = '';
        if (upTo > s.durable) {
          s.durable = upTo;
          if (s.trace) out('saved to the browser\'s storage: ' + s.durable + ' writes');
        }
        if (s.again) s.sync();
        s.settled();
      };
      tx.onabort = function () { failed(tx.error); };
    } catch (e) {
      failed(e);
    }
  },
};
Module.lifelineStorage = lifelineStorage;

Module.preRun.push(function () {
  var s = lifelineStorage;
  FS.mkdir(s.folder);
  var unusable = function (text) {
    s.problem = text;
    s.report(text + '; progress is kept for this visit only');
  };
  if (typeof indexedDB === 'undefined' || !indexedDB) {
    unusable('this browser offers no storage for the game (IndexedDB is switched off)');
    return;
  }
  addRunDependency('lifeline-progress');
  var done = function () { removeRunDependency('lifeline-progress'); };
  var request;
  try {
    request = indexedDB.open(s.database, 1);
  } catch (e) {
    unusable('the browser\'s storage cannot be opened (' + (e.name || e) + ')');
    done();
    return;
  }
  request.onupgradeneeded = function () { request.result.createObjectStore(s.table); };
  request.onerror = function () {
    unusable('the browser\'s storage cannot be opened (' + (request.error && request.error.name || 'refused') + ')');
    done();
  };
  request.onsuccess = function () {
    s.db = request.result;
    try {
      var tx = s.db.transaction(s.table, 'readonly');
      var table = tx.objectStore(s.table);
      var names = table.getAllKeys(), values = table.getAll();
      tx.oncomplete = function () {
        try {
          names.result.forEach(function (name, i) {
            FS.writeFile(s.folder + '/' + name, new Uint8Array(values.result[i]));
          });
          s.readable = true;
        } catch (e) {
          unusable('the saved progress could not be restored (' + e + '); nothing is written over it in this visit');
        }
        done();
      };
      tx.onabort = function () {
        unusable('the saved progress could not be read from the browser\'s storage (' +
                 (tx.error && tx.error.name || 'refused') + '); nothing is written over it in this visit');
        done();
      };
    } catch (e) {
      unusable('the saved progress could not be read from the browser\'s storage (' + e + ')');
      done();
    }
  };
  // The page may be closed or frozen at any time once hidden: what is committed goes now.
  var flush = function () {
    if (s.committed > s.durable || s.again) s.sync();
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
