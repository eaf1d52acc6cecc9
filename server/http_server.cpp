#include "http_server.hpp"

#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "log.hpp"

namespace leaderboard {

namespace {

// cpp-httplib listens with a backlog of 5: a burst of new connections overflows it and the
// dropped ones wait a second for the SYN to be resent. Linux lets a listening socket's backlog
// be raised by calling listen() again.
class Server final : public httplib::Server {
 public:
  void widen_backlog(int backlog) {
    if (::listen(svr_sock_, backlog) != 0) log_warning("could not widen the listen backlog");
  }
};

constexpr int listen_backlog = 1024;

std::string refusal(const char* message) {
  return nlohmann::ordered_json{{"result", false}, {"message", message}}.dump();
}

const char* message_for(int status) {
  switch (status) {
    case 404: return "no such endpoint";
    case 405: return "method not allowed";
    case 413: return "request body too large";
    case 400: return "bad request";
    default: return "request failed";
  }
}

}  // namespace

HttpServer::HttpServer(LeaderboardService& service, const Feed& feed, HttpOptions options)
    : server_(std::make_unique<Server>()), options_(std::move(options)) {
  auto& svr = *server_;
  const auto threads = static_cast<std::size_t>(std::max(options_.threads, 1));
  svr.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  svr.set_tcp_nodelay(true);
  svr.set_payload_max_length(max_request_body);
  svr.set_keep_alive_max_count(10000);

  const std::pair<const char*, Endpoint> routes[] = {
      {"/register", Endpoint::register_player},
      {"/update_score", Endpoint::update_score},
      {"/get_leaderboard", Endpoint::get_leaderboard},
      {"/update_score_cwc", Endpoint::update_score_cwc},
      {"/get_leaderboard_cwc", Endpoint::get_leaderboard_cwc},
      {"/update_score_personal", Endpoint::update_score_personal},
      {"/get_leaderboard_personal", Endpoint::get_leaderboard_personal},
  };
  for (const auto& [path, endpoint] : routes) {
    svr.Post(path, [&service, endpoint = endpoint](const httplib::Request& req, httplib::Response& res) {
      auto reply = service.handle(endpoint, req.body, req.remote_addr, req.get_param_value("unq"));
      res.status = reply.status;
      res.set_content(std::move(reply.body), "application/json");
    });
  }

  auto serve_feed = [this, &feed](const httplib::Request& req, httplib::Response& res) {
    const std::string fallback = "http://127.0.0.1:" + std::to_string(port_);
    const auto base = !options_.public_url.empty() ? options_.public_url
                                                   : base_url_for(req.get_header_value("Host"), fallback);
    res.set_content(feed.render(base), "application/json");
  };
  svr.Get("/feed", serve_feed);
  svr.Post("/feed", serve_feed);
  svr.Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok\n", "text/plain"); });

  if (!options_.promo_dir.empty() && std::filesystem::is_directory(options_.promo_dir)) {
    svr.set_mount_point("/promo", options_.promo_dir);
  }

  const httplib::Server::HandlerWithResponse fill_error = [](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(refusal(message_for(res.status)), "application/json");
    return httplib::Server::HandlerResponse::Handled;
  };
  svr.set_error_handler(fill_error);
  svr.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      log_error(req.path + ": " + e.what());
    } catch (...) {
      log_error(req.path + ": unknown failure");
    }
    res.status = 500;
    res.set_content(refusal("internal error"), "application/json");
  });
}

HttpServer::~HttpServer() = default;

int HttpServer::bind() {
  const auto& host = options_.listen.host;
  if (options_.listen.port == 0) {
    port_ = server_->bind_to_any_port(host);
    if (port_ < 0) port_ = 0;
  } else if (server_->bind_to_port(host, options_.listen.port)) {
    port_ = options_.listen.port;
  }
  if (port_ <= 0) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(options_.listen.port));
  static_cast<Server&>(*server_).widen_backlog(listen_backlog);
  return port_;
}

bool HttpServer::serve() { return server_->listen_after_bind(); }

void HttpServer::stop() { server_->stop(); }

}  // namespace leaderboard
