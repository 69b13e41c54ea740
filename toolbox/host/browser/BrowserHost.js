// The page side of the browser host (BrowserHost.cpp), linked in as an emscripten JS library.
//
// Windows are a <canvas> each, placed at their frame inside the desktop element, under a title
// bar with a close control. Input is kept in arrival order as records [kind, x, y, window, key]
// until the host takes it; consecutive moves are merged into one. While the program waits for
// input (tb_browser_wait, an Asyncify sleep) the browser runs the page; the first record that
// comes in wakes the program.
//
// Record kinds and keys are the numbers BrowserHost.cpp expects.
//
// For the page and its tests, Module.browserHost shows the state: `waiting` is true while the
// program waits for input, and `waits` counts the waits begun, so a script that sends input can
// tell when the program has taken it and is waiting again; `puts`, `putPixels` and `putTime` count
// what the presents have put on the canvases and the time it took.

mergeInto(LibraryManager.library, {
  $TbBrowser__deps: ['$callUserCallback'],
  $TbBrowser: {
    MOVE: 0,
    PRESS: 1,
    RELEASE: 2,
    KEY: 3,
    CLOSE: 4,
    RETURN: 0,
    ENTER: 1,
    ESCAPE: 2,
    OTHER: 3,
    TITLE_BAR_HEIGHT: 22,

    desktop: null,
    windows: {},
    nextId: 1,
    nextLayer: 1,
    input: [],
    // Whether the primary button is held after a press in a window, and that window.
    down: false,
    pressedIn: 0,
    last: [0, 0],
    listening: [],
    wake: null,
    waiting: false,
    waits: 0,
    // The present's calls that put pixels on a canvas, and the pixels they put.
    puts: 0,
    putPixels: 0,
    putTime: 0,  // milliseconds spent in the calls

    // How the desktop is shown: each toolbox pixel is a `scale` x `scale` block of device
    // pixels, and the desktop's point `origin` (in toolbox pixels) is at the desktop element's
    // corner. See layout(). The windows lie on `screen`, an element inside the desktop whose
    // CSS pixels are device pixels (it is scaled by 1 / devicePixelRatio), so that every edge
    // of a window is on a whole device pixel.
    screen: null,
    scale: 1,
    origin: [0, 0],
    ratio: 1,  // devicePixelRatio when the layout was made
    resolution: null,  // the media query that says when devicePixelRatio changes

    // A length in CSS pixels as a length on the screen element (device pixels), rounded.
    devicePx: function(length) {
      return Math.max(1, Math.round(length * TbBrowser.ratio)) + 'px';
    },

    // An event's position in global coordinates: the device pixels from the desktop element's
    // corner divided by the scale, from the desktop's origin.
    position: function(event) {
      var desktop = TbBrowser.desktop;
      var box = desktop.getBoundingClientRect();
      var k = TbBrowser.scale / TbBrowser.ratio;
      return [Math.floor((event.clientX - box.left - desktop.clientLeft) / k) + TbBrowser.origin[0],
              Math.floor((event.clientY - box.top - desktop.clientTop) / k) + TbBrowser.origin[1]];
    },

    // Chooses the scale and the origin, and puts every window where they say. The scale is the
    // whole number nearest devicePixelRatio (so that a toolbox pixel stays about a CSS pixel
    // at any zoom) or, when the windows do not fit in the viewport at that, the largest that
    // fits, and at least 1: every toolbox pixel is then the same whole number of device pixels.
    // The origin moves the windows' bounds (title bars included) into the viewport where the
    // windows are placed beyond it and fit, and keeps their top-left corner in it where they do
    // not fit.
    layout: function() {
      var ratio = window.devicePixelRatio || 1;
      var room = [document.documentElement.clientWidth * ratio,
                  document.documentElement.clientHeight * ratio];
      var bounds = null;
      for (var id in TbBrowser.windows) {
        var f = TbBrowser.windows[id].frame;
        bounds = bounds ? [Math.min(bounds[0], f[0]), Math.min(bounds[1], f[1]),
                           Math.max(bounds[2], f[2]), Math.max(bounds[3], f[3])]
                        : f.slice();
      }
      // The title bar with its outline, in device pixels.
      var bar = (TbBrowser.TITLE_BAR_HEIGHT + 2) * ratio;
      var scale = Math.max(1, Math.round(ratio));
      if (bounds) {
        while (scale > 1 && ((bounds[2] - bounds[0]) * scale > room[0] ||
                             (bounds[3] - bounds[1]) * scale + bar > room[1]))
          --scale;
      }
      var origin = [0, 0];
      if (bounds) {
        var top = bounds[1] - Math.ceil(bar / scale);
        origin = [Math.min(bounds[0], Math.max(0, bounds[2] - Math.floor(room[0] / scale))),
                  Math.min(top, Math.max(0, bounds[3] - Math.floor(room[1] / scale)))];
      }
      TbBrowser.scale = scale;
      TbBrowser.ratio = ratio;
      TbBrowser.origin = origin;
      TbBrowser.screen.style.transform = ratio === 1 ? 'none' : 'scale(' + 1 / ratio + ')';
      var right = 0, bottom = 0;
      for (var id in TbBrowser.windows) {
        var w = TbBrowser.windows[id], f = w.frame;
        Object.assign(w.element.style, {
          left: (f[0] - origin[0]) * scale + 'px',
          top: (f[1] - origin[1]) * scale + 'px',
          width: (f[2] - f[0]) * scale + 'px',
          height: (f[3] - f[1]) * scale + 'px',
        });
        TbBrowser.sizeFrame(w);
        right = Math.max(right, f[2] - origin[0]);
        bottom = Math.max(bottom, f[3] - origin[1]);
      }
      // The desktop at least as large as the windows on it, so that the page scrolls to every
      // part of them.
      TbBrowser.desktop.style.minWidth = right * scale / ratio + 'px';
      TbBrowser.desktop.style.minHeight = bottom * scale / ratio + 'px';
      TbBrowser.watchResolution();
    },

    // The window frame's sizes, given in CSS pixels, on the screen element: the outline, and
    // the title bar above the canvas with its close control.
    sizeFrame: function(w) {
      var px = TbBrowser.devicePx, line = px(1);
      w.element.style.boxShadow =
          '0 0 0 ' + line + ' #000, ' + px(3) + ' ' + px(4) + ' ' + px(10) + ' rgba(0, 0, 0, 0.35)';
      Object.assign(w.bar.style, {
        // Its outline lies on the row above the canvas, and covers none of the canvas's pixels.
        bottom: 'calc(100% + ' + line + ')',
        height: px(TbBrowser.TITLE_BAR_HEIGHT),
        lineHeight: px(TbBrowser.TITLE_BAR_HEIGHT),
        boxShadow: '0 0 0 ' + line + ' #000',
        fontSize: px(13),
      });
      Object.assign(w.close.style, {
        right: px(3),
        top: px(2),
        width: px(18),
        height: px(18),
        borderWidth: line,
        borderRadius: px(3),
        fontSize: px(14),
        lineHeight: px(14),
      });
      var k = TbBrowser.scale;
      w.items.forEach(function(item) {
        var b = item.box;
        Object.assign(item.element.style, {
          left: b[0] * k + 'px',
          top: b[1] * k + 'px',
          width: (b[2] - b[0]) * k + 'px',
          height: (b[3] - b[1]) * k + 'px',
          fontSize: 12 * k + 'px',
        });
      });
    },

    // Shows where the keyboard is: an outline around the focused button.
    onItemFocus: function(event) {
      var px = TbBrowser.devicePx;
      event.target.style.outline = px(2) + ' solid #1565c0';
      event.target.style.outlineOffset = px(1);
    },

    onItemBlur: function(event) {
      event.target.style.outline = 'none';
    },

    // Lays the windows out again when devicePixelRatio changes (a zoom, the window moved to
    // another screen); a resize of the viewport comes as a resize event.
    watchResolution: function() {
      var ratio = TbBrowser.ratio;
      if (TbBrowser.resolution && TbBrowser.resolution.ratio === ratio)
        return;
      TbBrowser.unwatchResolution();
      var query = window.matchMedia('(resolution: ' + ratio + 'dppx)');
      var handler = function() { TbBrowser.layout(); };
      query.addEventListener('change', handler);
      TbBrowser.resolution = {query: query, handler: handler, ratio: ratio};
    },

    unwatchResolution: function() {
      var r = TbBrowser.resolution;
      if (r)
        r.query.removeEventListener('change', r.handler);
      TbBrowser.resolution = null;
    },

    push: function(kind, at, window, key) {
      TbBrowser.last = at;
      var input = TbBrowser.input;
      var newest = input[input.length - 1];
      if (kind === TbBrowser.MOVE && newest && newest[0] === TbBrowser.MOVE) {
        newest[1] = at[0];
        newest[2] = at[1];
      } else {
        input.push([kind, at[0], at[1], window || 0, key || 0]);
      }
      TbBrowser.wakeProgram();
    },

    // Resumes a waiting program once this event's handlers are done, never from inside a call
    // the program made.
    wakeProgram: function() {
      var wake = TbBrowser.wake;
      if (!wake)
        return;
      TbBrowser.wake = null;
      queueMicrotask(wake);
    },

    release: function(at) {
      var window = TbBrowser.pressedIn;
      TbBrowser.down = false;
      TbBrowser.pressedIn = 0;
      TbBrowser.push(TbBrowser.RELEASE, at, window);
    },

    onPointerDown: function(id, canvas, event) {
      if (!event.isPrimary || event.button !== 0 || TbBrowser.down)
        return;
      event.preventDefault();
      // With the pointer captured, moves and the release keep coming wherever the pointer goes.
      try {
        canvas.setPointerCapture(event.pointerId);
      } catch (e) {
        // A pointer the browser no longer tracks: the listeners on the window still see it.
      }
      TbBrowser.down = true;
      TbBrowser.pressedIn = id;
      TbBrowser.push(TbBrowser.PRESS, TbBrowser.position(event), id);
    },

    onPointerMove: function(event) {
      if (!event.isPrimary)
        return;
      var at = TbBrowser.position(event);
      // A release the page never heard of (outside the browser, say): the move says so.
      if (TbBrowser.down && (event.buttons & 1) === 0)
        TbBrowser.release(at);
      else
        TbBrowser.push(TbBrowser.MOVE, at);
    },

    onPointerUp: function(event) {
      if (!event.isPrimary || event.button !== 0)
        return;
      var at = TbBrowser.position(event);
      if (TbBrowser.down)
        TbBrowser.release(at);
      else
        TbBrowser.push(TbBrowser.MOVE, at);
    },

    // The browser took the pointer away (a touch turned into a scroll, the canvas went): the
    // drag ends where the pointer was last seen.
    onPointerLost: function(event) {
      if (event.isPrimary !== false && TbBrowser.down)
        TbBrowser.release(TbBrowser.last);
    },

    onKeyDown: function(event) {
      if (event.repeat || event.isComposing)
        return;
      // Return or Space on one of the page's buttons is that button's click.
      var target = event.target;
      if ((event.key === 'Enter' || event.key === ' ') && target instanceof HTMLButtonElement &&
          TbBrowser.desktop.contains(target))
        return;
      var key = TbBrowser.OTHER;
      if (event.key === 'Enter')
        key = event.code === 'NumpadEnter' ? TbBrowser.ENTER : TbBrowser.RETURN;
      else if (event.key === 'Escape')
        key = TbBrowser.ESCAPE;
      TbBrowser.push(TbBrowser.KEY, TbBrowser.last, 0, key);
    },

    listen: function(target, type, handler) {
      target.addEventListener(type, handler, true);
      TbBrowser.listening.push([target, type, handler]);
    },

  },

  tb_browser_start__deps: ['$TbBrowser'],
  tb_browser_start: function() {
    var desktop = Module['desktop'];
    if (!desktop) {
      desktop = document.createElement('div');
      document.body.appendChild(desktop);
    }
    if (getComputedStyle(desktop).position === 'static')
      desktop.style.position = 'relative';
    TbBrowser.desktop = desktop;
    var screen = document.createElement('div');
    screen.className = 'browser-host-screen';
    Object.assign(screen.style, {position: 'absolute', left: '0', top: '0', transformOrigin: '0 0'});
    desktop.appendChild(screen);
    TbBrowser.screen = screen;
    TbBrowser.listen(window, 'pointermove', TbBrowser.onPointerMove);
    TbBrowser.listen(window, 'pointerup', TbBrowser.onPointerUp);
    TbBrowser.listen(window, 'pointercancel', TbBrowser.onPointerLost);
    TbBrowser.listen(window, 'lostpointercapture', TbBrowser.onPointerLost);
    TbBrowser.listen(window, 'keydown', TbBrowser.onKeyDown);
    TbBrowser.listen(window, 'resize', TbBrowser.layout);
    // The program's memory too, so that a test can tell it goes with the program.
    TbBrowser.memory = wasmMemory;
    Module['browserHost'] = TbBrowser;
  },

  tb_browser_stop__deps: ['$TbBrowser'],
  tb_browser_stop: function() {
    TbBrowser.listening.forEach(function(l) {
      l[0].removeEventListener(l[1], l[2], true);
    });
    TbBrowser.listening = [];
    TbBrowser.unwatchResolution();
    TbBrowser.windows = {};
    TbBrowser.screen.remove();
    TbBrowser.input = [];
    TbBrowser.down = false;
    TbBrowser.wake = null;
    TbBrowser.waiting = false;
  },

  tb_browser_open__deps: ['$TbBrowser'],
  tb_browser_open: function(title, left, top, width, height) {
    var element = document.createElement('div');
    var canvas = document.createElement('canvas');
    var context = canvas.getContext('2d', {alpha: false});
    if (!context)
      return 0;
    var id = TbBrowser.nextId++;
    element.className = 'browser-host-window';
    element.dataset.window = id;
    element.setAttribute('role', 'dialog');
    element.setAttribute('aria-labelledby', 'browser-host-title-' + id);
    Object.assign(element.style, {
      position: 'absolute',
      zIndex: TbBrowser.nextLayer++,
    });

    var bar = document.createElement('div');
    bar.className = 'browser-host-title-bar';
    Object.assign(bar.style, {
      position: 'absolute',
      left: '0',
      right: '0',
      background: '#e4e4e4',
      fontFamily: 'sans-serif',
      textAlign: 'center',
      whiteSpace: 'nowrap',
      overflow: 'hidden',
      userSelect: 'none',
    });
    var name = document.createElement('span');
    name.className = 'browser-host-title';
    name.id = 'browser-host-title-' + id;
    name.textContent = UTF8ToString(title);
    var close = document.createElement('button');
    close.type = 'button';
    close.className = 'browser-host-close';
    close.title = 'Close';
    close.setAttribute('aria-label', 'Close');
    close.textContent = '\u00d7';
    Object.assign(close.style, {
      position: 'absolute',
      padding: '0',
      borderStyle: 'solid',
      borderColor: '#777',
      background: '#f6f6f6',
      fontFamily: 'sans-serif',
      cursor: 'pointer',
    });
    close.addEventListener('click', function() {
      TbBrowser.push(TbBrowser.CLOSE, TbBrowser.last, id);
    });
    bar.appendChild(name);
    bar.appendChild(close);

    canvas.width = width;
    canvas.height = height;
    Object.assign(canvas.style, {
      display: 'block',
      width: '100%',
      height: '100%',
      touchAction: 'none',
      imageRendering: 'pixelated',
    });
    // What the canvas shows is told by the items' elements over it (tb_browser_describe).
    canvas.setAttribute('aria-hidden', 'true');
    canvas.addEventListener('pointerdown', function(event) {
      TbBrowser.onPointerDown(id, canvas, event);
    });

    element.appendChild(bar);
    element.appendChild(canvas);
    TbBrowser.screen.appendChild(element);
    TbBrowser.windows[id] = {
      element: element,
      bar: bar,
      close: close,
      items: [],
      context: context,
      image: null,
      frame: [left, top, left + width, top + height],
    };
    TbBrowser.layout();
    return id;
  },

  tb_browser_close__deps: ['$TbBrowser'],
  tb_browser_close: function(id) {
    var w = TbBrowser.windows[id];
    if (!w)
      return;
    w.element.remove();
    delete TbBrowser.windows[id];
    TbBrowser.layout();
  },

  // The canvas takes its dirty rectangles straight from the program's memory: one image over the
  // window's pixels, made again only when the memory has grown and moved.
  tb_browser_present__deps: ['$TbBrowser'],
  tb_browser_present: function(id, rgba, width, height, boxes, count) {
    var w = TbBrowser.windows[id];
    if (!w)
      return;
    if (!w.image || w.image.data.buffer !== HEAPU8.buffer || w.imageAt !== rgba) {
      w.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                              width, height);
      w.imageAt = rgba;
    }
    var started = performance.now();
    for (var i = 0, at = boxes >> 2; i < count; ++i, at += 4) {
      var left = HEAP32[at], top = HEAP32[at + 1];
      var width = HEAP32[at + 2] - left, height = HEAP32[at + 3] - top;
      w.context.putImageData(w.image, 0, 0, left, top, width, height);
      TbBrowser.puts++;
      TbBrowser.putPixels += width * height;
    }
    TbBrowser.putTime += performance.now() - started;
  },

  // An element over item `number` of the window, for the keyboard and assistive technology;
  // the canvas shows the item, and pointer input goes through the element to the canvas. Kinds
  // as ItemDescription::Kind: 0 a button (a real one, when enabled, whose click is a click on
  // the drawn one), 1 static text, 2 an area the program draws in.
  tb_browser_describe__deps: ['$TbBrowser'],
  tb_browser_describe: function(id, number, kind, left, top, right, bottom, text, enabled) {
    var w = TbBrowser.windows[id];
    if (!w)
      return;
    text = UTF8ToString(text);
    var element;
    if (kind === 0) {
      if (!enabled)
        return;
      element = document.createElement('button');
      element.type = 'button';
      element.textContent = text;
      element.addEventListener('focus', TbBrowser.onItemFocus);
      element.addEventListener('blur', TbBrowser.onItemBlur);
      element.addEventListener('click', function() {
        if (TbBrowser.down || !TbBrowser.windows[id])
          return;
        var at = [w.frame[0] + ((left + right) >> 1), w.frame[1] + ((top + bottom) >> 1)];
        TbBrowser.push(TbBrowser.PRESS, at, id);
        TbBrowser.push(TbBrowser.RELEASE, at, id);
      });
    } else if (kind === 1) {
      element = document.createElement('p');
      element.id = 'browser-host-text-' + id + '-' + number;
      element.textContent = text;
      var described = w.element.getAttribute('aria-describedby');
      w.element.setAttribute('aria-describedby',
                             (described ? described + ' ' : '') + element.id);
    } else {
      element = document.createElement('div');
      element.setAttribute('role', 'application');
      element.setAttribute('aria-roledescription', 'drawing area');
      element.setAttribute('aria-label',
                           'Drawing area: hold the pointer down in it and drag');
    }
    element.className = 'browser-host-item';
    element.dataset.item = number;
    Object.assign(element.style, {
      position: 'absolute',
      boxSizing: 'border-box',
      margin: '0',
      padding: '0',
      border: 'none',
      background: 'transparent',
      color: 'transparent',
      overflow: 'hidden',
      pointerEvents: 'none',
      fontFamily: 'sans-serif',
    });
    w.element.appendChild(element);
    w.items.push({element: element, box: [left, top, right, bottom]});
    TbBrowser.sizeFrame(w);
  },

  tb_browser_show_arrow__deps: ['$TbBrowser'],
  tb_browser_show_arrow: function() {
    TbBrowser.desktop.style.cursor = 'default';
  },

  tb_browser_take__deps: ['$TbBrowser'],
  tb_browser_take: function(record) {
    var r = TbBrowser.input.shift();
    if (!r)
      return 0;
    HEAP32.set(r, record >> 2);
    return 1;
  },

  tb_browser_wait__deps: ['$TbBrowser', '$callUserCallback'],
  tb_browser_wait: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      {{{ runtimeKeepalivePush() }}}
      TbBrowser.waits++;
      TbBrowser.waiting = true;
      TbBrowser.wake = function() {
        TbBrowser.waiting = false;
        {{{ runtimeKeepalivePop() }}}
        callUserCallback(wakeUp);
      };
      if (TbBrowser.input.length)
        TbBrowser.wakeProgram();
    });
  },
});
