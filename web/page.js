// The page around the program: start-up arguments from the address, the loading bar, stored
// data kept in IndexedDB, sound unlocked by the first tap, a lost WebGL context, and every
// start-up failure shown on the page. window.zelvora is what the browser test reads.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const state = (window.zelvora = {
    log: [],           // every line the program printed
    problems: [],      // its warnings and errors
    running: false,    // frames are running
    finished: false,   // the run ended (a replay or a fixed number of frames)
    stateHash: null,
    contextLost: 0,
    loaded: 0,         // share of the package downloaded, as the loading bar shows it
  });

  // --- what the address asks for -------------------------------------------------------
  const query = new URLSearchParams(location.search);
  const args = [];
  if (query.has('scene')) args.push('--scene', query.get('scene'));
  if (query.has('autoplay')) args.push('--autoplay');
  if (query.has('seed')) args.push('--seed', query.get('seed'));
  if (query.has('frames')) args.push('--frames', query.get('frames'));
  if (query.has('hash')) args.push('--state-hash');
  // ?pixelratio=1 draws fewer pixels than the screen has, for a slow GPU.
  const pixelRatio = Number(query.get('pixelratio')) || 0;
  let replayUrl = null;
  if (query.has('replay')) {
    // Only a file of this site: the address is outside input.
    const u = new URL(query.get('replay'), location.href);
    if (u.origin !== location.origin) {
      fail('the replay must come from this site, not ' + u.origin);
    } else {
      replayUrl = u.href;
      args.push('--replay', '/tmp/replay.jsonl', '--state-hash');
    }
  }

  // --- messages on the page ------------------------------------------------------------
  let noticeTimer = 0;
  function notice(text) {
    const n = $('notice');
    n.textContent = text;
    n.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { n.hidden = true; }, 10000);
  }
  function fail(text) {
    if (state.failed) return;
    state.failed = text;
    $('loading').hidden = true;
    $('failure-text').textContent = text;
    $('failure').hidden = false;
  }
  $('reload').addEventListener('click', () => location.reload());

  function printed(line, isErr) {
    state.log.push(line);
    const m = /^zelvora: (warning|error): (.*)$/.exec(line);
    if (m) {
      state.problems.push(m[1] + ': ' + m[2]);
      // What the player should know about: stored data and missing GPU features.
      notice(m[2]);
    } else if (isErr && !state.running) {
      state.problems.push(line);
    }
    const hash = /^state hash: ([0-9a-f]+)$/.exec(line);
    if (hash) state.stateHash = hash[1];
    (m ? console.warn : console.log)(line);
  }

  // --- stored data: the data folder lives in IndexedDB ---------------------------------
  const dataRoot = '/libsdl';
  let syncing = false, syncAgain = false;
  function persist() {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) notice('Your progress could not be saved in this browser (' + err + ').');
      if (syncAgain) { syncAgain = false; persist(); }
    });
  }

  // --- sound waits for the first tap ---------------------------------------------------
  function unlockAudio() {
    const ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== 'running') ctx.resume();
  }
  for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown'])
    document.addEventListener(type, unlockAudio, { capture: true, passive: true });

  // --- the page never scrolls, zooms or opens a menu ----------------------------------
  for (const type of ['touchmove', 'gesturestart', 'dblclick'])
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  document.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- a lost WebGL context: say so, and start again once the browser gives it back ----
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();  // lets the browser restore it
    state.contextLost++;
    Module.paused = true;
    notice('The graphics were reset by the browser; restarting the game…');
  }, false);
  canvas.addEventListener('webglcontextrestored', () => {
    // Every GPU object died with the context; the stored progress is what carries over.
    FS.syncfs(false, () => location.reload());
  }, false);

  // --- the program -----------------------------------------------------------------------
  window.Module = {
    canvas,
    arguments: args,
    pixelRatio,
    print: (t) => printed(t, false),
    printErr: (t) => printed(t, true),
    setStatus(text) {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) {
        state.loaded = Math.max(state.loaded, m[1] / m[2]);
        $('loading-fill').style.width = (100 * state.loaded).toFixed(1) + '%';
      }
      if (text) $('loading-text').textContent = text.replace(/\s*\(.*\)$/, '…');
    },
    preRun: [() => {
      FS.mkdir(dataRoot);
      FS.mount(IDBFS, {}, dataRoot);
      Module.addRunDependency('stored-data');
      FS.syncfs(true, (err) => {
        // Unreadable storage (private mode, quota): the game still runs, keeping nothing.
        if (err) notice('This browser keeps no saved progress (' + err + ').');
        Module.removeRunDependency('stored-data');
      });
      if (replayUrl) {
        Module.addRunDependency('replay');
        fetch(replayUrl).then((r) => {
          if (!r.ok) throw new Error('HTTP ' + r.status);
          return r.arrayBuffer();
        }).then((b) => {
          const bytes = new Uint8Array(b);
          // Its screen size: the page draws the replay at the size it was recorded at.
          try {
            const head = JSON.parse(new TextDecoder().decode(bytes.subarray(0, 4096)).split('\n')[0]);
            if (Array.isArray(head.screen) && head.screen.length === 2) Module.canvasSize = head.screen;
          } catch (e) { /* the program reports a damaged replay itself */ }
          FS.writeFile('/tmp/replay.jsonl', bytes);
          Module.removeRunDependency('replay');
        }).catch((e) => fail('cannot load the replay ' + replayUrl + ': ' + e.message));
      }
    }],
    persistFiles: persist,
    onRunning() {
      state.running = true;
      $('loading').hidden = true;
      canvas.focus();
    },
    onFinished() { state.finished = true; },
    postRun: [() => {
      // main returned without starting its frames: it could not start.
      if (!state.running && !state.failed)
        fail(state.problems.join('\n') || 'the program stopped before its first frame');
    }],
    onAbort: (what) => fail('the program stopped: ' + what),
  };
  window.addEventListener('error', (e) => {
    if (!state.running) fail(String(e.message || e));
  });
  window.addEventListener('unhandledrejection', (e) => {
    if (!state.running) fail(String(e.reason && e.reason.message || e.reason));
  });
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && state.running) persist();
  });
  window.addEventListener('pagehide', () => { if (state.running) persist(); });
  window.zelvoraScriptFailed = () => fail('cannot load the game (zelvora.js); check the connection and reload.');
  if (!('WebGL2RenderingContext' in window))
    fail('This browser has no WebGL 2, which the game needs to draw.');
})();
