#pragma once
// The HTTP face of the service: the seven protocol endpoints, the feed, the promotion
// pictures and a health check, on a few event loops of its own (http_loop: threads, each
// watching many connections with epoll), so a connection that is slow or silent costs a socket
// and a little memory, never a thread.
//
// What a client may hold: a per-address cap on open connections, an overall deadline for a
// request's head and body (however slowly the bytes come), a cap on the header block (431) and
// on the body whatever its framing (413; the body is never buffered past the cap).

#include <memory>
#include <string>

#include "feed.hpp"
#include "leaderboard_service.hpp"
#include "listen_address.hpp"

namespace leaderboard {

inline constexpr std::size_t max_request_body = 16 * 1024;
inline constexpr std::size_t max_form_body = 8 * 1024;  // a form body, which the game never sends

struct HttpOptions {
  ListenAddress listen;
  int threads = 4;        // event-loop threads; none of them waits for the store
  std::string promo_dir;  // served under /promo/ when it exists
  std::string
      public_url;  // base of relative picture addresses; empty: the address the request came in on
  int connections_per_address = 64;
  int max_connections = 16384;
  double request_deadline_seconds =
      10;  // head and body of a request, and an idle keep-alive, within this
  std::size_t max_header_bytes = 8 * 1024;
  std::string web_dir = {};      // the game's web page, served at / when set
  int latency_log_seconds = 60;  // how often the log sums up request latencies; 0: never
};

class HttpServer {
 public:
  HttpServer(LeaderboardService& service, const Feed& feed, HttpOptions options);
  ~HttpServer();

  // Binds; returns the port taken (the chosen one when the option asked for 0). Throws on failure.
  int bind();
  // Serves until stop(); returns false when serving failed.
  bool serve();
  void stop();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace leaderboard
