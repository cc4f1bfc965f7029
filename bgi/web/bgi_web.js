// SPDX-License-Identifier: MIT
// The page's side of the web backend (an Emscripten JavaScript library).
// The page hands over its <canvas> as Module.canvas and its Close control as
// Module.closeControl; Module.onEnd(status) and Module.onError(message), when
// given, tell the page that the program ended or failed. Module.presents
// counts the pictures shown, and Module.exitStatus is the status once the
// program has ended, for whoever measures or tests the page.
mergeInto(LibraryManager.library, {
  $BgiWeb__postset: 'BgiWeb.start();',
  $BgiWeb: {
    context: null,
    ended: false,
    resume: null,
    channel: null,
    framePending: false,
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
      BgiWeb.channel.port1.onmessage = function() {
        var resume = BgiWeb.resume;
        BgiWeb.resume = null;
        if (!resume || BgiWeb.ended) return;
        try {
          resume();
        } catch (e) {
          if (!BgiWeb.ended) throw e;  // the program's own end unwinds through here
        }
      };
      Module.presents = 0;
    },

    end: function(status) {
      if (BgiWeb.ended) return;
      BgiWeb.ended = true;
      BgiWeb.resume = null;
      Module.exitStatus = status;
      if (Module.onEnd) Module.onEnd(status);
    },

    callIn: function(call) {
      if (BgiWeb.ended) return;
      try {
        call();
      } catch (e) {
        if (!BgiWeb.ended) throw e;
      }
    },

    onKey: function(event, down) {
      var number = BgiWeb.keyNumbers[event.code];
      if (!number) return;
      event.preventDefault();  // no scrolling by the arrow keys
      var keypadIsArrows = event.key.indexOf('Arrow') === 0 ? 1 : 0;
      BgiWeb.callIn(function() { Module['_bgi_web_key'](number, down ? 1 : 0, keypadIsArrows); });
    },

    onFocusLost: function() {
      BgiWeb.callIn(function() { Module['_bgi_web_focus_lost'](); });
    },

    onAnimationFrame: function() {
      BgiWeb.framePending = false;
      BgiWeb.callIn(function() {
        if (Module['_bgi_web_animation_frame']()) _bgi_web_request_animation_frame();
      });
    },
  },

  bgi_web_open__deps: ['$BgiWeb'],
  bgi_web_open: function(width, height, title) {
    var canvas = Module.canvas;
    if (!canvas || !canvas.getContext) return 0;
    canvas.width = width;
    canvas.height = height;
    BgiWeb.context = canvas.getContext('2d', {alpha: false});
    if (!BgiWeb.context) return 0;
    document.title = UTF8ToString(title);
    if (!canvas.hasAttribute('tabindex')) canvas.tabIndex = 0;
    canvas.addEventListener('keydown', function(e) { BgiWeb.onKey(e, true); });
    canvas.addEventListener('keyup', function(e) { BgiWeb.onKey(e, false); });
    canvas.addEventListener('blur', BgiWeb.onFocusLost);
    window.addEventListener('blur', BgiWeb.onFocusLost);
    if (Module.closeControl) {
      Module.closeControl.addEventListener('click', function() {
        BgiWeb.callIn(function() { Module['_bgi_web_close'](); });
      });
    }
    canvas.focus();
    return 1;
  },

  bgi_web_request_animation_frame__deps: ['$BgiWeb'],
  bgi_web_request_animation_frame: function() {
    if (BgiWeb.framePending || BgiWeb.ended) return;
    BgiWeb.framePending = true;
    requestAnimationFrame(BgiWeb.onAnimationFrame);
  },

  bgi_web_put_picture__deps: ['$BgiWeb'],
  bgi_web_put_picture: function(rgba, width, height) {
    if (BgiWeb.ended) return;
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    BgiWeb.context.putImageData(new ImageData(bytes, width, height), 0, 0);
    ++Module.presents;
  },

  bgi_web_yield__deps: ['$BgiWeb'],
  bgi_web_yield: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      BgiWeb.resume = wakeUp;
      BgiWeb.channel.port2.postMessage(null);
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
