#pragma once
// The HTTP face of the service: the seven protocol endpoints, the feed, the promotion
// pictures and a health check, on cpp-httplib.

#include <memory>
#include <optional>
#include <string>

#include "feed.hpp"
#include "leaderboard_service.hpp"
#include "listen_address.hpp"

namespace httplib {
class Server;
}

namespace leaderboard {

inline constexpr std::size_t max_request_body = 16 * 1024;

struct HttpOptions {
  ListenAddress listen;
  int threads = 128;          // one per keep-alive connection being served at once
  std::string promo_dir;      // served under /promo/ when it exists
  std::string public_url;     // base of relative picture addresses; empty: from the Host header
  std::string web_dir;        // the game's web page, served at / when set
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

 private:
  std::unique_ptr<httplib::Server> server_;
  HttpOptions options_;
  int port_ = 0;
};

}  // namespace leaderboard
