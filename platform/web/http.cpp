// HttpClient in the browser: each request is a fetch() of the page. The reply is read as
// a stream so a body over the cap is cancelled, not buffered; the connect time-out runs
// until the reply's headers arrive and the total time-out over the whole transfer.
// Replies wait in the page until poll() takes them, so completions still happen on the
// frame step, in the order the transfers finished.

#include "platform/http.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <emscripten.h>

#include "platform/http_transfer.hpp"

// clang-format off
EM_JS(void, cricket_http_start, (int id, const char* url, const char* body, int bodyLength, const char* headerName,
                                 const char* headerValue, double connectMs, double totalMs, double limit, int image), {
  var http = Module.cricketHttp || (Module.cricketHttp = {live: {}, done: []});
  var controller = new AbortController();
  var t = {controller: controller, status: 0, error: "", body: null, timedOut: ""};
  http.live[id] = t;
  var init = {method: body ? "POST" : "GET", signal: controller.signal, cache: "no-store",
              redirect: image ? "follow" : "manual", credentials: "same-origin"};
  if (body) init.body = HEAPU8.slice(body, body + bodyLength);
  var name = UTF8ToString(headerName);
  if (name) init.headers = [[name, UTF8ToString(headerValue)]];
  var connectTimer = connectMs > 0 ? setTimeout(function() { t.timedOut = "connection timed out"; controller.abort(); }, connectMs) : 0;
  var totalTimer = totalMs > 0 ? setTimeout(function() { t.timedOut = "operation timed out"; controller.abort(); }, totalMs) : 0;
  // A picture is handed over decoded by the browser: "RGBA", width, height (little-endian
  // 32-bit), pixels. One too large to take is handed over as its size alone; bytes the
  // browser cannot decode are handed over as they came.
  function decodePicture(bytes) {
    if (typeof createImageBitmap === "undefined") return Promise.resolve(bytes);
    return createImageBitmap(new Blob([bytes])).then(function(bitmap) {
      var w = bitmap.width, h = bitmap.height, big = w > image || h > image;
      var out = new Uint8Array(12 + (big ? 0 : w * h * 4));
      out.set([82, 71, 66, 65]);
      new DataView(out.buffer).setUint32(4, w, true);
      new DataView(out.buffer).setUint32(8, h, true);
      if (!big) {
        var canvas = document.createElement("canvas");
        canvas.width = w;
        canvas.height = h;
        var c2d = canvas.getContext("2d");
        c2d.drawImage(bitmap, 0, 0);
        out.set(c2d.getImageData(0, 0, w, h).data, 12);
      }
      bitmap.close();
      return out;
    }, function() { return bytes; });
  }
  function finish(error) {
    clearTimeout(connectTimer);
    clearTimeout(totalTimer);
    if (!http.live[id]) return;  // cancelled
    t.error = error;
    http.done.push(id);
  }
  fetch(UTF8ToString(url), init).then(function(response) {
    clearTimeout(connectTimer);
    if (response.type === "opaqueredirect") { finish("redirect not followed"); return; }
    t.status = response.status;
    var declared = Number(response.headers.get("Content-Length"));
    if (declared > limit) { controller.abort(); finish("reply body larger than " + limit + " bytes"); return; }
    var reader = response.body ? response.body.getReader() : null;
    var chunks = [], size = 0;
    if (!reader) { t.body = new Uint8Array(0); finish(""); return; }
    function pump() {
      return reader.read().then(function(part) {
        if (part.done) {
          var all = new Uint8Array(size), at = 0;
          chunks.forEach(function(c) { all.set(c, at); at += c.length; });
          if (!image) { t.body = all; finish(""); return; }
          return decodePicture(all).then(function(decoded) { t.body = decoded; finish(""); });
        }
        size += part.value.length;
        if (size > limit) { controller.abort(); finish("reply body larger than " + limit + " bytes"); return; }
        chunks.push(part.value);
        return pump();
      });
    }
    return pump();
  }).catch(function(e) {
    finish(t.timedOut || ("network error: " + (e && e.message ? e.message : String(e))));
  });
});

EM_JS(int, cricket_http_next, (), {
  var http = Module.cricketHttp;
  return http && http.done.length ? http.done.shift() : 0;
});

EM_JS(int, cricket_http_status, (int id), { return Module.cricketHttp.live[id].status; });

EM_JS(int, cricket_http_body_size, (int id), {
  var b = Module.cricketHttp.live[id].body;
  return b ? b.length : 0;
});

EM_JS(void, cricket_http_body_copy, (int id, char* out), {
  var b = Module.cricketHttp.live[id].body;
  if (b) HEAPU8.set(b, out);
});

EM_JS(char*, cricket_http_error, (int id), {
  var e = Module.cricketHttp.live[id].error;
  if (!e) return 0;
  var n = lengthBytesUTF8(e) + 1, p = _malloc(n);
  stringToUTF8(e, p, n);
  return p;
});

EM_JS(void, cricket_http_release, (int id, int abort), {
  var http = Module.cricketHttp;
  var t = http && http.live[id];
  if (!t) return;
  delete http.live[id];
  if (abort) t.controller.abort();
});
// clang-format on

namespace platform {

struct HttpClient::Transfer {
    int id = 0;
    engine::Completion<HttpReply> completion;
};

namespace {

int nextId = 1;

// Pictures larger than this on a side are not turned into pixels (the game's limit).
constexpr int kLargestDecodedSide = 2048;

}  // namespace

HttpClient::HttpClient(HttpSettings settings) : settings_(settings) {}

HttpClient::~HttpClient() {
    for (auto& t : transfers_) {
        cricket_http_release(t->id, 1);
        t->completion.complete(failedReply("request cancelled"));
    }
    transfers_.clear();
}

engine::Completion<HttpReply> HttpClient::start(std::string_view url, const std::string* body,
                                                std::string_view headerName, std::string_view headerValue, bool image) {
    std::string u(url);

    auto t = std::make_unique<Transfer>();
    t->id = nextId++;
    std::size_t limit = image ? settings_.maxImageBytes : settings_.maxTextBytes;
    std::string name(headerName), value(headerValue);
    // A POST always sends a body, even an empty one.
    static const char kEmpty[1] = {0};
    const char* data = body ? (body->empty() ? kEmpty : body->data()) : nullptr;
    cricket_http_start(t->id, u.c_str(), data, body ? static_cast<int>(body->size()) : 0, name.c_str(), value.c_str(),
                       timeoutMillis(settings_.connectTimeout), timeoutMillis(settings_.totalTimeout),
                       static_cast<double>(limit), image ? kLargestDecodedSide : 0);
    auto completion = t->completion;
    transfers_.push_back(std::move(t));
    return completion;
}

void HttpClient::poll() {
    while (int id = cricket_http_next()) {
        auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](auto& t) { return t->id == id; });
        if (it == transfers_.end()) {
            cricket_http_release(id, 0);
            continue;
        }
        std::unique_ptr<Transfer> t = std::move(*it);
        transfers_.erase(it);
        long status = cricket_http_status(id);
        HttpReply r;
        if (char* error = cricket_http_error(id)) {
            r = failedReply(error);
            std::free(error);
        } else {
            std::string body(static_cast<std::size_t>(cricket_http_body_size(id)), '\0');
            if (!body.empty()) cricket_http_body_copy(id, body.data());
            r = statusReply(status, std::move(body));
        }
        r.status = status;
        cricket_http_release(id, 0);
        t->completion.complete(std::move(r));
    }
}

std::size_t HttpClient::inFlight() const { return transfers_.size(); }

}  // namespace platform
