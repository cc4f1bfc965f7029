// SPDX-License-Identifier: MIT
// The page's side of the web backend (an Emscripten JavaScript library).
// The page hands over its <canvas> as Module.canvas, its Close control as
// Module.closeControl and, for touch screens, its arrow buttons as
// Module.arrowButtons (each with data-code, the event.code it stands for).
// Module.onRunning() (the first picture is up), Module.onEnd(status) and
// Module.onError(message), when given, tell the page how the program fares.
// Module.presents counts the pictures shown, and Module.exitStatus is the
// status once the program has ended, for whoever measures or tests the page.
mergeInto(LibraryManager.library, {
  $BgiWeb__postset: 'BgiWeb.start();',
  $BgiWeb: {
    context: null,
    ended: false,
    resume: null,
    channel: null,
    framePending: false,
    frameAskedAt: 0,
    frameOverdueMs: 8,  // half a refresh at 60 Hz
    // The pending animation frame was asked for by the one before it, at
    // lastFrameTime: the two measure the display's refresh.
    frameChained: false,
    lastFrameTime: 0,
    // The timer that asks for an animation frame later, and when it fires.
    lookTimer: null,
    lookAt: 0,
    // framewait's sleep: what resumes the sketch, and its timer.
    sleepWake: null,
    sleepTimer: null,
    // Undoes what the on-screen arrows hold, for a page that loses the focus.
    buttonReleases: [],
    // event.code of the keys the layer knows, by their numbers in bgi::Key
    // (keys.h; window_web.cpp checks them).
    keyNumbers: {
      ArrowUp: 1, ArrowDown: 2, ArrowLeft: 3, ArrowRight: 4,
      Numpad8: 5, Numpad2: 6, Numpad4: 7, Numpad6: 8,
    },

    start: function() {
      // A posted message comes back as a task of its own, right after what
      // the browser has queued: unlike a zero timeout, which browsers hold
      // to at least 4 ms once nested.
      BgiWeb.channel = new MessageChannel();
      BgiWeb.channel.port1.onmessage = BgiWeb.endTurn;
      Module.presents = 0;
    },

    endTurn: function() {
      var resume = BgiWeb.resume;
      BgiWeb.resume = null;
      if (resume) BgiWeb.callIn(resume);
    },

    // Firefox runs no animation frame while posted messages keep coming,
    // and gave a sketch that never waits 13 a second: a turn whose frame is
    // overdue ends with a zero timeout instead, after which it runs.
    turn: function() {
      var overdue = BgiWeb.framePending && !document.hidden &&
                    performance.now() - BgiWeb.frameAskedAt > BgiWeb.frameOverdueMs;
      if (overdue) setTimeout(BgiWeb.endTurn, 0);
      else BgiWeb.channel.port2.postMessage(null);
    },

    end: function(status) {
      if (BgiWeb.ended) return;
      BgiWeb.ended = true;
      BgiWeb.resume = null;
      BgiWeb.sleepWake = null;
      clearTimeout(BgiWeb.sleepTimer);
      clearTimeout(BgiWeb.lookTimer);
      Module.exitStatus = status;
      if (Module.onEnd) Module.onEnd(status);
    },

    callIn: function(call) {
      if (BgiWeb.ended) return;
      try {
        call();
      } catch (e) {
        if (!BgiWeb.ended) throw e;  // the program's own end unwinds through here
      }
    },

    setKey: function(number, down, keypadIsArrows) {
      BgiWeb.callIn(function() { Module['_bgi_web_key'](number, down ? 1 : 0, keypadIsArrows); });
    },

    onKey: function(event, down) {
      var number = BgiWeb.keyNumbers[event.code];
      if (!number) return;
      event.preventDefault();  // no scrolling by the arrow keys
      BgiWeb.setKey(number, down, event.key.indexOf('Arrow') === 0 ? 1 : 0);
    },

    onFocusLost: function() {
      BgiWeb.buttonReleases.forEach(function(release) { release(); });
      BgiWeb.callIn(function() { Module['_bgi_web_focus_lost'](); });
    },

    // The canvas losing the focus to one of the on-screen arrows is still
    // the game's focus: a touch there must not let go of the others.
    onCanvasBlur: function(event) {
      if (Module.arrowButtons && Module.arrowButtons.indexOf(event.relatedTarget) >= 0) return;
      BgiWeb.onFocusLost();
    },

    // An on-screen arrow is held while any pointer (finger) presses it, and
    // let go when the last one lifts, is cancelled or slides off it.
    holdWhilePressed: function(button) {
      var number = BgiWeb.keyNumbers[button.dataset.code];
      if (!number) return;
      var pointers = new Set();
      var set = function(down) {
        button.classList.toggle('held', down);
        BgiWeb.setKey(number, down, 1);
      };
      button.addEventListener('pointerdown', function(e) {
        e.preventDefault();
        // A touch captures its pointer to the button; without the capture
        // sliding off the button counts as leaving it.
        if (button.hasPointerCapture(e.pointerId)) button.releasePointerCapture(e.pointerId);
        if (pointers.size === 0) set(true);
        pointers.add(e.pointerId);
      });
      var release = function(e) {
        if (pointers.delete(e.pointerId) && pointers.size === 0) set(false);
      };
      ['pointerup', 'pointercancel', 'pointerleave'].forEach(function(type) {
        button.addEventListener(type, release);
      });
      button.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      BgiWeb.buttonReleases.push(function() {
        if (pointers.size === 0) return;
        pointers.clear();
        button.classList.remove('held');
      });
    },

    onAnimationFrame: function(time) {
      var interval = BgiWeb.frameChained ? time - BgiWeb.lastFrameTime : 0;
      BgiWeb.framePending = false;
      BgiWeb.frameChained = false;
      BgiWeb.callIn(function() {
        var next = Module['_bgi_web_animation_frame'](time, interval);
        if (next === 0) {
          BgiWeb.requestFrame();
          BgiWeb.frameChained = true;
          BgiWeb.lastFrameTime = time;
        } else if (next > 0) {
          BgiWeb.frameAfter(next);
        }
      });
    },

    // A hidden tab's game draws nothing: it sleeps until the tab is shown,
    // and goes on from then (the pacer owes it no frames).
    wakeWhenShown: function() {
      if (!BgiWeb.sleepWake || BgiWeb.ended) return;
      if (document.hidden) {
        document.addEventListener('visibilitychange', BgiWeb.wakeWhenShown, {once: true});
        return;
      }
      var wake = BgiWeb.sleepWake;
      BgiWeb.sleepWake = null;
      BgiWeb.callIn(wake);
    },

    requestFrame: function() {
      if (BgiWeb.framePending || BgiWeb.ended) return;
      BgiWeb.framePending = true;
      BgiWeb.frameAskedAt = performance.now();
      requestAnimationFrame(BgiWeb.onAnimationFrame);
    },

    // One timer: a later ask waits for the earlier one, whose frame asks
    // again if it must.
    frameAfter: function(ms) {
      if (BgiWeb.ended) return;
      if (!(ms > 0)) {
        BgiWeb.requestFrame();
        return;
      }
      var at = performance.now() + ms;
      if (BgiWeb.lookTimer !== null && BgiWeb.lookAt <= at) return;
      clearTimeout(BgiWeb.lookTimer);
      BgiWeb.lookAt = at;
      BgiWeb.lookTimer = setTimeout(function() {
        BgiWeb.lookTimer = null;
        BgiWeb.requestFrame();
      }, Math.ceil(ms));
    },
  },

  bgi_web_open__deps: ['$BgiWeb'],
  bgi_web_open: function(width, height, title) {
    var canvas = Module.canvas;
    if (!canvas || !canvas.getContext) return 0;
    canvas.width = width;
    canvas.height = height;
    // For the page's style: the picture never grows past its own size, and
    // keeps its aspect as it shrinks to fit.
    canvas.style.setProperty('--picture-width', width + 'px');
    canvas.style.setProperty('--picture-aspect', String(width / height));
    BgiWeb.context = canvas.getContext('2d', {alpha: false});
    if (!BgiWeb.context) return 0;
    document.title = UTF8ToString(title);
    if (!canvas.hasAttribute('tabindex')) canvas.tabIndex = 0;
    canvas.addEventListener('keydown', function(e) { BgiWeb.onKey(e, true); });
    canvas.addEventListener('keyup', function(e) { BgiWeb.onKey(e, false); });
    canvas.addEventListener('blur', BgiWeb.onCanvasBlur);
    // A 2D context the browser dropped (memory, a lost GPU) comes back
    // blank: the last frame goes up again.
    canvas.addEventListener('contextrestored', function() {
      BgiWeb.callIn(function() { Module['_bgi_web_repaint'](); });
    });
    window.addEventListener('blur', BgiWeb.onFocusLost);
    (Module.arrowButtons || []).forEach(BgiWeb.holdWhilePressed);
    if (Module.closeControl) {
      Module.closeControl.addEventListener('click', function() {
        BgiWeb.callIn(function() { Module['_bgi_web_close'](); });
      });
    }
    canvas.focus();
    return 1;
  },

  bgi_web_request_animation_frame__deps: ['$BgiWeb'],
  bgi_web_request_animation_frame: function() { BgiWeb.requestFrame(); },

  bgi_web_animation_frame_after__deps: ['$BgiWeb'],
  bgi_web_animation_frame_after: function(ms) { BgiWeb.frameAfter(ms); },

  bgi_web_put_picture__deps: ['$BgiWeb'],
  bgi_web_put_picture: function(rgba, width, height) {
    if (BgiWeb.ended) return;
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    BgiWeb.context.putImageData(new ImageData(bytes, width, height), 0, 0);
    if (++Module.presents === 1 && Module.onRunning) Module.onRunning();
  },

  bgi_web_yield__deps: ['$BgiWeb'],
  bgi_web_yield: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      BgiWeb.resume = wakeUp;
      BgiWeb.turn();
    });
  },

  // A timeout counts whole milliseconds: rounded up, so that the sketch is
  // never released before its time.
  bgi_web_sleep__deps: ['$BgiWeb'],
  bgi_web_sleep: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      BgiWeb.sleepWake = wakeUp;
      BgiWeb.sleepTimer = setTimeout(BgiWeb.wakeWhenShown, Math.ceil(ms));
    });
  },

  bgi_web_show_error__deps: ['$BgiWeb'],
  bgi_web_show_error: function(message) {
    if (Module.onError) Module.onError(UTF8ToString(message));
  },

  // Every end of the program (exit, _Exit) comes here: the page learns the
  // status, and nothing of the program runs or draws after it.
  proc_exit__deps: ['$BgiWeb'],
  proc_exit: function(code) {
    BgiWeb.end(code);
    EXITSTATUS = code;
    ABORT = true;
    throw new ExitStatus(code);
  },
});
