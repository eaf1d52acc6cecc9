// The browser side of the web backend, bundled ahead of the game's script: the canvas
// and its 2D context, the queue of pointer, key and page events the frame step takes,
// text layout with the browser's fonts, and Web Audio.
Module.cricketBackend = (function() {
  var canvas = null, ctx = null, events = [], audio = null, audioPaused = false;
  var buffers = {}, voices = {}, nextVoice = 1, voicesStarted = 0, fieldInput = null, lastFill = "";
  var layouts = new Map();
  // The art: drawings being rasterised (by build), the atlas pages drawn from, and
  // tinted copies of atlas images (the kit colours), made once per image and colour.
  var art = {jobs: {}, pages: [], next: null, tinted: new Map()};
  // Drawing goes to the page's canvas, or to the static layers' own canvas (whose origin
  // is the view's corner: offX, offY).
  var mainCtx = null, layer = null, offX = 0, offY = 0;
  var keys = {" ": 1, "Spacebar": 1, "ArrowUp": 2, "ArrowDown": 3, "ArrowLeft": 4, "ArrowRight": 5,
              "Escape": 6, "Enter": 7, "Backspace": 8};

  function resize() {
    var dpr = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(canvas.clientWidth * dpr)), h = Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; lastFill = ""; }
  }

  // Browsers start sound only from a user's gesture; a touch also asks for the whole
  // screen in landscape, as a phone game is played.
  function firstGesture(e) {
    if (!audio) {
      var AC = window.AudioContext || window.webkitAudioContext;
      if (AC) { try { audio = new AC(); } catch (err) { audio = null; } }
    }
    if (audio && !audioPaused && audio.state === "suspended") audio.resume();
    if (e.pointerType === "touch" && !document.fullscreenElement && document.documentElement.requestFullscreen &&
        Module.cricketFullscreen !== false) {
      document.documentElement.requestFullscreen({navigationUI: "hide"}).then(function() {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
      }).catch(function() {});
    }
  }

  function toPixels(e) {
    var r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * canvas.width / r.width, (e.clientY - r.top) * canvas.height / r.height];
  }

  function init(selector) {
    canvas = document.querySelector(selector);
    if (!canvas) throw new Error("no canvas " + selector);
    // WebGL when the page asks for it and the browser has it; else the 2D context.
    var gl = null;
    if (Module.cricketRenderer === "webgl") {
      try { gl = Module.cricketWebGl(canvas, layout, font); } catch (e) { console.warn(String(e)); }
      if (!gl) console.warn("cricket: no WebGL here; drawing with Canvas 2D");
    }
    if (gl) Object.assign(api, gl);
    else ctx = mainCtx = canvas.getContext("2d", {alpha: false});
    resize();
    window.addEventListener("resize", resize);
    if (window.visualViewport) window.visualViewport.addEventListener("resize", resize);
    // Pointer events cover mouse, pen and touch alike, and a touch makes one pointerdown:
    // the mouse events a browser makes up after a touch are never listened to.
    canvas.addEventListener("pointerdown", function(e) {
      if (e.pointerType === "mouse" && e.button !== 0) return;
      e.preventDefault();
      var p = toPixels(e);
      events.push([1, p[0], p[1]]);
      firstGesture(e);
    });
    canvas.addEventListener("contextmenu", function(e) { e.preventDefault(); });
    window.addEventListener("keydown", function(e) {
      if (fieldInput && document.activeElement === fieldInput) return;
      var k = keys[e.key];
      if (!k || e.repeat) return;
      e.preventDefault();
      events.push([2, k, 0]);
      firstGesture(e);
    });
    // Hidden or closed: the game stores what it keeps (a phone may end the page any time).
    document.addEventListener("visibilitychange", function() {
      if (document.visibilityState === "hidden") events.push([3, 0, 0]);
    });
    window.addEventListener("pagehide", function() { events.push([3, 0, 0]); Module.cricketFlushNow && Module.cricketFlushNow(); });
  }

  // An atlas image multiplied by a colour, as its own small canvas.
  function tinted(page, sx, sy, sw, sh, r, g, b) {
    var key = page + "," + sx + "," + sy + "," + r + "," + g + "," + b;
    var hit = art.tinted.get(key);
    if (hit) return hit;
    var c = document.createElement("canvas");
    c.width = sw;
    c.height = sh;
    var pageCtx = art.pages[page].getContext("2d");
    var img = pageCtx.getImageData(sx, sy, sw, sh), d = img.data;
    for (var i = 0; i < d.length; i += 4) {
      d[i] = d[i] * r / 255;
      d[i + 1] = d[i + 1] * g / 255;
      d[i + 2] = d[i + 2] * b / 255;
    }
    c.getContext("2d").putImageData(img, 0, 0);
    if (art.tinted.size > 256) art.tinted.clear();
    art.tinted.set(key, c);
    return c;
  }

  function nextEvent() { return events.length ? events.shift() : null; }

  function fill(r, g, b, a) {
    var key = r + "," + g + "," + b + "," + a;
    if (key !== lastFill) { ctx.fillStyle = "rgba(" + r + "," + g + "," + b + "," + a + ")"; lastFill = key; }
  }

  function font(px, bold) { return (bold ? "bold " : "") + px + "px 'DejaVu Sans', Verdana, Roboto, Arial, sans-serif"; }

  // Lines of a text at a size, wrapped at `wrap` pixels (0: only at line breaks).
  // `g`: the 2D context that measures.
  function layout(g, text, px, bold, wrap) {
    var key = px + "|" + (bold ? 1 : 0) + "|" + wrap + "|" + text;
    var hit = layouts.get(key);
    if (hit) return hit;
    g.font = font(px, bold);
    var lines = [], width = 0;
    text.split("\n").forEach(function(paragraph) {
      if (!wrap) { lines.push(paragraph); return; }
      var line = "";
      paragraph.split(/(\s+)/).forEach(function(word) {
        if (word === "") return;
        var candidate = line + word;
        if (line !== "" && g.measureText(candidate.trimEnd()).width > wrap && !/^\s+$/.test(word)) {
          lines.push(line.trimEnd());
          line = word;
        } else {
          line = candidate;
        }
      });
      lines.push(line.trimEnd());
    });
    lines.forEach(function(l) { width = Math.max(width, g.measureText(l).width); });
    var result = {lines: lines, width: width, lineHeight: Math.ceil(px * 1.17)};
    if (layouts.size > 400) layouts.clear();
    layouts.set(key, result);
    return result;
  }

  var api = {
    renderer: "2d",
    drawCalls: function() { return -1; },
    init: init,
    resize: resize,
    nextEvent: nextEvent,
    canvas: function() { return canvas; },
    width: function() { return canvas ? canvas.width : 0; },
    height: function() { return canvas ? canvas.height : 0; },

    beginFrame: function(vx, vy, vw, vh, r, g, b) {
      resize();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.fillStyle = "#000";
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.fillStyle = "rgb(" + r + "," + g + "," + b + ")";
      ctx.fillRect(vx, vy, vw, vh);
      lastFill = "";
      ctx.save();
      ctx.beginPath();
      ctx.rect(vx, vy, vw, vh);
      ctx.clip();
    },
    endFrame: function() { ctx.restore(); lastFill = ""; },

    beginLayer: function(x, y, w, h) {
      if (!layer) layer = {canvas: document.createElement("canvas")};
      var cw = Math.max(1, Math.ceil(w)), ch = Math.max(1, Math.ceil(h));
      if (layer.canvas.width !== cw || layer.canvas.height !== ch) {
        layer.canvas.width = cw;
        layer.canvas.height = ch;
        layer.ctx = null;
      }
      layer.ctx = layer.ctx || layer.canvas.getContext("2d");
      layer.x = offX = Math.round(x);
      layer.y = offY = Math.round(y);
      ctx = layer.ctx;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, cw, ch);
      lastFill = "";
    },
    endLayer: function() { ctx = mainCtx; offX = 0; offY = 0; lastFill = ""; },
    copyLayer: function() {
      if (!layer) return;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.drawImage(layer.canvas, layer.x, layer.y);
    },

    // A unit square placed by origin o and axes ax, ay (pixels): rect 0, circle 1, triangle 2.
    shape: function(kind, ox, oy, axx, axy, ayx, ayy, r, g, b, a) {
      ctx.setTransform(axx, axy, ayx, ayy, ox - offX, oy - offY);
      fill(r, g, b, a);
      if (kind === 0) { ctx.fillRect(-0.5, -0.5, 1, 1); return; }
      ctx.beginPath();
      if (kind === 1) ctx.arc(0, 0, 0.5, 0, 2 * Math.PI);
      else { ctx.moveTo(-0.5, -0.5); ctx.lineTo(0.5, -0.5); ctx.lineTo(0, 0.5); ctx.closePath(); }
      ctx.fill();
    },

    // Text in a placed box: `px` high, aligned (0 left, 1 centre, 2 right), centred
    // vertically, wrapped at the box's width when asked, drawn `scale` times its size.
    // `fit`: as high as the box allows and never wider (the text of a sprite's shape).
    text: function(str, ox, oy, axx, axy, ayx, ayy, px, r, g, b, a, align, bold, wrap, scale, fit) {
      var w = Math.hypot(axx, axy), h = Math.hypot(ayx, ayy);
      if (w <= 0 || h <= 0) return;
      var ux = axx / w, uy = axy / w, vx = -ayx / h, vy = -ayy / h;  // x right, y down
      var unscaled = w / scale;
      var wrapAt = wrap && unscaled >= px ? Math.floor(unscaled) : 0;
      var lay = layout(ctx, str, px, bold, wrapAt);
      if (fit && lay.width > w) scale = w / lay.width;
      ctx.setTransform(ux * scale, uy * scale, vx * scale, vy * scale, ox - offX, oy - offY);
      ctx.font = font(px, bold);
      ctx.textBaseline = "middle";
      ctx.textAlign = align === 0 ? "left" : align === 2 ? "right" : "center";
      var x = align === 0 ? -unscaled / 2 : align === 2 ? unscaled / 2 : 0;
      fill(r, g, b, a);
      var top = -(lay.lines.length - 1) * lay.lineHeight / 2;
      for (var i = 0; i < lay.lines.length; ++i) ctx.fillText(lay.lines[i], x, top + i * lay.lineHeight);
    },

    // A decoded picture (RGBA bytes), kept as a canvas of its own under `id`.
    picture: function(id, rgba, width, height, ox, oy, axx, axy, ayx, ayy, alpha) {
      var entry = buffers["p" + id];
      if (!entry) {
        if (!rgba) return false;
        entry = document.createElement("canvas");
        entry.width = width;
        entry.height = height;
        entry.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + width * height * 4)), width, height), 0, 0);
        buffers["p" + id] = entry;
      }
      ctx.setTransform(axx, axy, -ayx, -ayy, ox - offX, oy - offY);
      ctx.globalAlpha = alpha;
      ctx.drawImage(entry, -0.5, -0.5, 1, 1);
      ctx.globalAlpha = 1;
      return true;
    },
    dropPicture: function(id) { delete buffers["p" + id]; },

    // The art: each drawing rasterised by the browser at the asked size, from the SVG's
    // own text (an image's SVG runs no script and loads nothing), read back as RGBA.
    artRasterise: function(job, index, text, w, h) {
      var state = art.jobs[job] || (art.jobs[job] = {waiting: 0, results: {}});
      ++state.waiting;
      // A data address, not a blob: its image needs no trip through the browser's
      // blob registry, which costs more than the drawing itself.
      var url = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(text);
      var img = new Image();
      function done(result) {
        if (art.jobs[job] !== state) return;  // forgotten meanwhile
        state.results[index] = result;
        --state.waiting;
      }
      img.onload = function() {
        try {
          var c = document.createElement("canvas");
          c.width = w;
          c.height = h;
          var g = c.getContext("2d", {willReadFrequently: true});
          g.drawImage(img, 0, 0, w, h);
          done({data: g.getImageData(0, 0, w, h).data});
        } catch (e) {
          done({error: "cannot be read back: " + e.message});
        }
      };
      img.onerror = function() { done({error: "does not rasterise in this browser"}); };
      img.src = url;
    },
    artWaiting: function(job) { return art.jobs[job] ? art.jobs[job].waiting : 0; },
    artTake: function(job, index, rgba) {
      var r = art.jobs[job] && art.jobs[job].results[index];
      if (!r) return "was not drawn";
      if (r.error) return r.error;
      HEAPU8.set(r.data, rgba);
      return null;
    },
    artForget: function(job) { delete art.jobs[job]; },
    artMaxPage: function() { return 4096; },
    artPagesBegin: function() { art.next = []; },
    artPage: function(rgba, w, h) {
      try {
        var c = document.createElement("canvas");
        c.width = w;
        c.height = h;
        c.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + w * h * 4)), w, h), 0, 0);
        art.next.push(c);
        return true;
      } catch (e) {
        return false;
      }
    },
    artPagesEnd: function() { art.pages = art.next || []; art.next = null; art.tinted.clear(); },
    artPages: function() { return art.pages.length; },

    // An atlas image (a page's rectangle sx, sy, sw, sh) over a placed unit square,
    // multiplied by the tint. Upright, it is snapped to whole pixels and drawn at its
    // own size when within a pixel of it, so art drawn at the scale it was rasterised
    // for is copied unscaled.
    artImage: function(page, sx, sy, sw, sh, ox, oy, axx, axy, ayx, ayy, r, g, b, a) {
      var src = art.pages[page];
      if (!src) return;
      if (r !== 255 || g !== 255 || b !== 255) {
        src = tinted(page, sx, sy, sw, sh, r, g, b);
        sx = 0;
        sy = 0;
      }
      ctx.globalAlpha = a;
      if (axy === 0 && ayx === 0) {
        var w = Math.abs(axx), h = Math.abs(ayy);
        var x0 = Math.round(ox - w / 2), y0 = Math.round(oy - h / 2);
        var iw = Math.round(ox + w / 2) - x0, ih = Math.round(oy + h / 2) - y0;
        if (Math.abs(iw - sw) <= 1) iw = sw;
        if (Math.abs(ih - sh) <= 1) ih = sh;
        var fx = axx < 0, fy = ayy > 0;
        ctx.setTransform(fx ? -1 : 1, 0, 0, fy ? -1 : 1, (fx ? x0 + iw : x0) - offX, (fy ? y0 + ih : y0) - offY);
        ctx.drawImage(src, sx, sy, sw, sh, 0, 0, iw, ih);
      } else {
        ctx.setTransform(axx, axy, -ayx, -ayy, ox - offX, oy - offY);
        ctx.drawImage(src, sx, sy, sw, sh, -0.5, -0.5, 1, 1);
      }
      ctx.globalAlpha = 1;
    },

    // The text box over a focused input field, so a phone brings up its keyboard: a
    // plain text keyboard starting words with capitals (names), no corrections, and a
    // Done key that ends the edit as Enter does.
    showField: function(x, y, w, h, text, limit) {
      if (!fieldInput) {
        fieldInput = document.createElement("input");
        fieldInput.type = "text";
        fieldInput.id = "cricket-field";
        fieldInput.autocomplete = "off";
        fieldInput.setAttribute("inputmode", "text");
        fieldInput.setAttribute("autocapitalize", "words");
        fieldInput.setAttribute("autocorrect", "off");
        fieldInput.setAttribute("enterkeyhint", "done");
        fieldInput.spellcheck = false;
        fieldInput.style.position = "fixed";
        fieldInput.style.zIndex = 10;
        fieldInput.style.boxSizing = "border-box";
        fieldInput.addEventListener("input", function() { events.push([4, fieldInput.value, 0]); });
        fieldInput.addEventListener("keydown", function(e) {
          if (e.key === "Enter" || e.key === "Escape") { e.preventDefault(); fieldInput.blur(); }
        });
        fieldInput.addEventListener("blur", function() { events.push([5, 0, 0]); });
        document.body.appendChild(fieldInput);
      }
      this.placeField(x, y, w, h);
      fieldInput.maxLength = limit > 0 ? limit : 524288;
      fieldInput.value = text;
      fieldInput.style.display = "block";
      fieldInput.focus();
    },
    // Where the text box lies, in canvas pixels (again whenever the view moves: a
    // phone's keyboard coming up may resize the page).
    placeField: function(x, y, w, h) {
      if (!fieldInput) return;
      var r = canvas.getBoundingClientRect(), sx = r.width / canvas.width, sy = r.height / canvas.height;
      fieldInput.style.left = (r.left + x * sx) + "px";
      fieldInput.style.top = (r.top + y * sy) + "px";
      fieldInput.style.width = (w * sx) + "px";
      fieldInput.style.height = (h * sy) + "px";
      // 16 CSS pixels at least: a phone zooms the page into a box with smaller text.
      fieldInput.style.fontSize = Math.max(16, h * sy * 0.5) + "px";
    },
    hideField: function() {
      if (fieldInput && fieldInput.style.display !== "none") { fieldInput.style.display = "none"; fieldInput.blur(); }
    },

    // Sound: one buffer per clip, one voice per playing source.
    audioReady: function() { return !!audio && audio.state === "running"; },
    audioState: function() { return audio ? audio.state : "none"; },
    makeClip: function(id, samples, count, rate) {
      if (!audio) return false;
      var buf = audio.createBuffer(1, count, rate), data = buf.getChannelData(0);
      var pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
      for (var i = 0; i < count; ++i) data[i] = pcm[i] / 32768;
      buffers["c" + id] = buf;
      return true;
    },
    hasClip: function(id) { return !!buffers["c" + id]; },
    dropClip: function(id) { delete buffers["c" + id]; },
    play: function(id, loop, volume) {
      var buf = buffers["c" + id];
      if (!buf || !audio || audio.state !== "running") return 0;
      var source = audio.createBufferSource(), gain = audio.createGain();
      source.buffer = buf;
      source.loop = !!loop;
      gain.gain.value = volume;
      source.connect(gain).connect(audio.destination);
      var v = nextVoice++;
      voices[v] = source;
      source.onended = function() { delete voices[v]; };
      source.start();
      ++voicesStarted;
      return v;
    },
    stop: function(v) {
      var s = voices[v];
      if (s) { delete voices[v]; try { s.stop(); } catch (e) {} }
    },
    playing: function() { return Object.keys(voices).length; },
    voicesStarted: function() { return voicesStarted; },
    setPaused: function(paused) {
      audioPaused = paused;
      if (!audio) return;
      if (paused) audio.suspend(); else audio.resume();
    }
  };
  return api;
})();
