// The WebGL way of drawing the page (?renderer=webgl), bundled ahead of backend.js: the
// same calls as the Canvas 2D way, each drawn as textured triangles gathered into one
// buffer and sent in one draw call per run of one texture. Shapes sample the middle
// (white) or the whole of one disc texture, art comes from the atlas page textures
// (tinted in the vertex colour, so no tinted copies are made), pictures and text are
// textures of their own (text rasterised once per string and size by the 2D canvas).
// Colours are premultiplied by alpha throughout. Static layers are drawn once into a
// texture of their own (a framebuffer) and copied each frame, as the 2D way does.
Module.cricketWebGl = function(canvas, layout, fontOf) {
  var gl = canvas.getContext("webgl", {alpha: false, antialias: false, premultipliedAlpha: true,
                                       preserveDrawingBuffer: false});
  if (!gl) return null;

  // `origin`: the top-left of what is drawn into, in canvas pixels (a layer's corner).
  var vs = "attribute vec2 p; attribute vec2 t; attribute vec4 c; uniform vec2 view; uniform vec2 origin;" +
           "varying vec2 uv; varying vec4 tint;" +
           "void main() { vec2 q = p - origin;" +
           " gl_Position = vec4(q.x / view.x * 2.0 - 1.0, 1.0 - q.y / view.y * 2.0, 0.0, 1.0);" +
           " uv = t; tint = c; }";
  var fs = "precision mediump float; uniform sampler2D tex; varying vec2 uv; varying vec4 tint;" +
           "void main() { gl_FragColor = texture2D(tex, uv) * tint; }";
  function shader(type, source) {
    var s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error("webgl: " + gl.getShaderInfoLog(s));
    return s;
  }
  var program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, vs));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, fs));
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error("webgl: " + gl.getProgramInfoLog(program));
  gl.useProgram(program);
  var viewAt = gl.getUniformLocation(program, "view"), originAt = gl.getUniformLocation(program, "origin");

  // Vertices: x, y, u, v as floats, then the colour as four bytes: 20 bytes each.
  var kMaxVertices = 6 * 4096;
  var bytes = new ArrayBuffer(kMaxVertices * 20), floats = new Float32Array(bytes), words = new Uint32Array(bytes);
  var count = 0, bound = null, drawCalls = 0;
  var buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, bytes.byteLength, gl.DYNAMIC_DRAW);
  var p = gl.getAttribLocation(program, "p"), t = gl.getAttribLocation(program, "t"), c = gl.getAttribLocation(program, "c");
  gl.enableVertexAttribArray(p);
  gl.enableVertexAttribArray(t);
  gl.enableVertexAttribArray(c);
  gl.vertexAttribPointer(p, 2, gl.FLOAT, false, 20, 0);
  gl.vertexAttribPointer(t, 2, gl.FLOAT, false, 20, 8);
  gl.vertexAttribPointer(c, 4, gl.UNSIGNED_BYTE, true, 20, 16);
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
  gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);

  function texture(source, width, height, pixels) {
    flush();  // binding the new texture must not change what the gathered vertices show
    var tex = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, tex);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    if (source) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
    else gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);  // null: blank
    bound = null;  // the batch's texture is no longer the bound one
    return {tex: tex, width: width, height: height};
  }

  // The shapes' texture: a white disc with a smooth rim; its middle is plain white.
  var kDisc = 256;
  var discPixels = new Uint8Array(kDisc * kDisc * 4);
  for (var y = 0; y < kDisc; ++y)
    for (var x = 0; x < kDisc; ++x) {
      var nx = (x + 0.5) / (kDisc / 2) - 1, ny = (y + 0.5) / (kDisc / 2) - 1;
      var outside = (Math.sqrt(nx * nx + ny * ny) - 1) * (kDisc / 2);
      var i = (y * kDisc + x) * 4;
      discPixels[i] = discPixels[i + 1] = discPixels[i + 2] = 255;
      discPixels[i + 3] = Math.round(Math.max(0, Math.min(1, 0.5 - outside)) * 255);
    }
  var disc = texture(null, kDisc, kDisc, discPixels);

  var pages = [], next = null, pictures = {}, texts = new Map(), frame = 0;
  var measure = document.createElement("canvas").getContext("2d");
  var width = 1, height = 1, scissor = [0, 0, 1, 1];
  var layer = null;  // {fb, tex: {tex, width, height}, x, y}

  function flush() {
    if (!count) return;
    gl.bindTexture(gl.TEXTURE_2D, bound.tex);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, new Uint8Array(bytes, 0, count * 20));
    gl.drawArrays(gl.TRIANGLES, 0, count);
    ++drawCalls;
    count = 0;
  }
  function use(tex) {
    if (bound !== tex || count + 6 > kMaxVertices) flush();
    bound = tex;
  }
  function colour(r, g, b, a) {
    // Premultiplied, packed as the bytes r, g, b, a in memory (little-endian words).
    return ((Math.round(a * 255) << 24) | (Math.round(b * a) << 16) | (Math.round(g * a) << 8) | Math.round(r * a)) >>> 0;
  }
  function vertex(x, y, u, v, rgba) {
    var f = count * 5;
    floats[f] = x;
    floats[f + 1] = y;
    floats[f + 2] = u;
    floats[f + 3] = v;
    words[f + 4] = rgba;
    ++count;
  }
  // A placed unit square (origin o, axes a and b) showing the texture's rectangle
  // u0..u1, v0..v1 (v down); the placement's y axis points up on the image.
  function quad(tex, ox, oy, axx, axy, ayx, ayy, u0, v0, u1, v1, rgba) {
    use(tex);
    var x0 = ox - axx / 2 + ayx / 2, y0 = oy - axy / 2 + ayy / 2;  // the image's top-left
    var x1 = ox + axx / 2 + ayx / 2, y1 = oy + axy / 2 + ayy / 2;  // top-right
    var x2 = ox + axx / 2 - ayx / 2, y2 = oy + axy / 2 - ayy / 2;  // bottom-right
    var x3 = ox - axx / 2 - ayx / 2, y3 = oy - axy / 2 - ayy / 2;  // bottom-left
    vertex(x0, y0, u0, v0, rgba);
    vertex(x1, y1, u1, v0, rgba);
    vertex(x2, y2, u1, v1, rgba);
    vertex(x0, y0, u0, v0, rgba);
    vertex(x2, y2, u1, v1, rgba);
    vertex(x3, y3, u0, v1, rgba);
  }

  // The lines of a text drawn white on a canvas of their own, once per string and size.
  function textTexture(str, px, bold, wrapAt, align) {
    var key = px + "|" + (bold ? 1 : 0) + "|" + wrapAt + "|" + align + "|" + str;
    var hit = texts.get(key);
    if (hit) { hit.used = frame; return hit; }
    var lay = layout(measure, str, px, bold, wrapAt);
    var w = Math.max(1, Math.ceil(lay.width) + 4), h = Math.max(1, lay.lines.length * lay.lineHeight + 4);
    var cv = document.createElement("canvas");
    cv.width = w;
    cv.height = h;
    var g = cv.getContext("2d");
    g.font = fontOf(px, bold);
    g.fillStyle = "#fff";
    g.textBaseline = "middle";
    g.textAlign = align === 0 ? "left" : align === 2 ? "right" : "center";
    var x = align === 0 ? 2 : align === 2 ? w - 2 : w / 2;
    for (var i = 0; i < lay.lines.length; ++i) g.fillText(lay.lines[i], x, 2 + lay.lineHeight / 2 + i * lay.lineHeight);
    var entry = texture(cv, w, h);
    entry.used = frame;
    entry.textWidth = lay.width;
    texts.set(key, entry);
    return entry;
  }

  return {
    renderer: "webgl",
    drawCalls: function() { return drawCalls; },

    beginFrame: function(vx, vy, vw, vh, r, g, b) {
      width = canvas.width;
      height = canvas.height;
      gl.viewport(0, 0, width, height);
      gl.uniform2f(viewAt, width, height);
      gl.disable(gl.SCISSOR_TEST);
      gl.clearColor(0, 0, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      gl.uniform2f(originAt, 0, 0);
      gl.enable(gl.SCISSOR_TEST);
      scissor = [Math.round(vx), Math.round(height - vy - vh), Math.round(vw), Math.round(vh)];
      gl.scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
      gl.clearColor(r / 255, g / 255, b / 255, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      drawCalls = 0;
    },
    endFrame: function() {
      flush();
      ++frame;
      if (frame % 60 !== 0) return;
      // Text not drawn for five seconds lets its texture go.
      texts.forEach(function(e, key) {
        if (frame - e.used > 300) { gl.deleteTexture(e.tex); texts.delete(key); }
      });
    },
    beginLayer: function(x, y, w, h) {
      flush();
      var lw = Math.max(1, Math.ceil(w)), lh = Math.max(1, Math.ceil(h));
      if (!layer || layer.tex.width !== lw || layer.tex.height !== lh) {
        if (layer) { gl.deleteFramebuffer(layer.fb); gl.deleteTexture(layer.tex.tex); }
        layer = {fb: gl.createFramebuffer(), tex: texture(null, lw, lh, null)};
        gl.bindFramebuffer(gl.FRAMEBUFFER, layer.fb);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, layer.tex.tex, 0);
      }
      layer.x = Math.round(x);
      layer.y = Math.round(y);
      gl.bindFramebuffer(gl.FRAMEBUFFER, layer.fb);
      gl.disable(gl.SCISSOR_TEST);
      gl.viewport(0, 0, lw, lh);
      gl.uniform2f(viewAt, lw, lh);
      gl.uniform2f(originAt, layer.x, layer.y);
      gl.clearColor(0, 0, 0, 0);
      gl.clear(gl.COLOR_BUFFER_BIT);
    },
    endLayer: function() {
      flush();
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.viewport(0, 0, width, height);
      gl.uniform2f(viewAt, width, height);
      gl.uniform2f(originAt, 0, 0);
      gl.enable(gl.SCISSOR_TEST);
      gl.scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    },
    copyLayer: function() {
      if (!layer) return;
      var w = layer.tex.width, h = layer.tex.height;
      // The framebuffer's first row is the layer's bottom one.
      quad(layer.tex, layer.x + w / 2, layer.y + h / 2, w, 0, 0, -h, 0, 1, 1, 0, colour(255, 255, 255, 1));
    },

    shape: function(kind, ox, oy, axx, axy, ayx, ayy, r, g, b, a) {
      var rgba = colour(r, g, b, a);
      if (kind === 1) { quad(disc, ox, oy, axx, axy, ayx, ayy, 0, 0, 1, 1, rgba); return; }
      if (kind === 0) { quad(disc, ox, oy, axx, axy, ayx, ayy, 0.5, 0.5, 0.5, 0.5, rgba); return; }
      use(disc);
      vertex(ox - axx / 2 - ayx / 2, oy - axy / 2 - ayy / 2, 0.5, 0.5, rgba);
      vertex(ox + axx / 2 - ayx / 2, oy + axy / 2 - ayy / 2, 0.5, 0.5, rgba);
      vertex(ox + ayx / 2, oy + ayy / 2, 0.5, 0.5, rgba);
    },

    text: function(str, ox, oy, axx, axy, ayx, ayy, px, r, g, b, a, align, bold, wrap, scale, fit) {
      var w = Math.hypot(axx, axy), h = Math.hypot(ayx, ayy);
      if (w <= 0 || h <= 0) return;
      var ux = axx / w, uy = axy / w, vx = -ayx / h, vy = -ayy / h;  // x right, y down
      var unscaled = w / scale;
      var wrapAt = wrap && unscaled >= px ? Math.floor(unscaled) : 0;
      var entry = textTexture(str, px, bold, wrapAt, align);
      if (fit && entry.textWidth > w) scale = w / entry.textWidth;
      // Where the text's canvas lies in the box's own units (x right, y down), as the
      // 2D way places its lines.
      var left = align === 0 ? -unscaled / 2 - 2 : align === 2 ? unscaled / 2 + 2 - entry.width : -entry.width / 2;
      var cx = (left + entry.width / 2) * scale;
      var sw = entry.width * scale, sh = entry.height * scale;
      quad(entry, ox + ux * cx, oy + uy * cx, ux * sw, uy * sw, -vx * sh, -vy * sh, 0, 0, 1, 1, colour(r, g, b, a));
    },

    picture: function(id, rgba, w, h, ox, oy, axx, axy, ayx, ayy, alpha) {
      var entry = pictures[id];
      if (!entry) {
        if (!rgba) return false;
        entry = pictures[id] = texture(null, w, h, HEAPU8.subarray(rgba, rgba + w * h * 4));
      }
      quad(entry, ox, oy, axx, axy, ayx, ayy, 0, 0, 1, 1, colour(255, 255, 255, alpha));
      return true;
    },
    dropPicture: function(id) {
      if (pictures[id]) { gl.deleteTexture(pictures[id].tex); delete pictures[id]; }
    },

    artMaxPage: function() { return Math.min(4096, gl.getParameter(gl.MAX_TEXTURE_SIZE)); },
    artPagesBegin: function() { next = []; },
    artPage: function(rgba, w, h) {
      next.push(texture(null, w, h, HEAPU8.subarray(rgba, rgba + w * h * 4)));
      return gl.getError() === gl.NO_ERROR;
    },
    artPagesEnd: function() {
      flush();
      pages.forEach(function(e) { gl.deleteTexture(e.tex); });
      pages = next || [];
      next = null;
    },
    artPages: function() { return pages.length; },
    artImage: function(page, sx, sy, sw, sh, ox, oy, axx, axy, ayx, ayy, r, g, b, a) {
      var e = pages[page];
      if (!e) return;
      if (axy === 0 && ayx === 0) {
        // Upright: snapped to whole pixels, at its own size when within a pixel of it.
        var w = Math.abs(axx), h = Math.abs(ayy);
        var x0 = Math.round(ox - w / 2), y0 = Math.round(oy - h / 2);
        var iw = Math.round(ox + w / 2) - x0, ih = Math.round(oy + h / 2) - y0;
        if (Math.abs(iw - sw) <= 1) iw = sw;
        if (Math.abs(ih - sh) <= 1) ih = sh;
        ox = x0 + iw / 2;
        oy = y0 + ih / 2;
        axx = axx < 0 ? -iw : iw;
        ayy = ayy > 0 ? ih : -ih;
      }
      quad(e, ox, oy, axx, axy, ayx, ayy, sx / e.width, sy / e.height, (sx + sw) / e.width, (sy + sh) / e.height,
           colour(r, g, b, a));
    }
  };
};
