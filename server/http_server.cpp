/*
 * Serves the leaderboard over HTTP: it listens, hands each admitted connection to one of the
 * HttpLoops, and answers their callbacks. check_head picks a route from the head alone and returns
 * its index as a tag; handle uses that tag to run the route's handler or pass the request to the
 * LeaderboardService, and answered files the time taken under the route's kind. bind has to come
 * before serve, since it makes the socket, the loops and the two helper threads, while serve just
 * blocks until stop. stop joins those threads before it stops the loops.
 */
#include "http_server.hpp"

#include <arpa/inet.h>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "http_loop.hpp"
#include "latency_summary.hpp"
#include "log.hpp"
#include "static_files.hpp"
#include "web_files.hpp"

namespace leaderboard {

namespace {

// message goes in unescaped, so it must hold no quote, backslash or control character. The callers
// pass fixed words, not text from the request.
std::string refusal(const char* message) {
  return std::string(R"({"result":false,"message":")") + message + "\"}";
}

// Either handler or endpoint is set, not both; handle() looks at endpoint first, because handler
// is empty on those routes.
struct Route {
  std::string path;
  bool prefix = false;  // path is a folder: everything under it
  bool get = false;
  bool post = false;
  // Answers at once, with the request's path, Accept-Encoding, If-None-Match and local address.
  std::function<HttpResponse(const HttpRequest&)> handler;
  std::optional<Endpoint> endpoint = {};  // or: a protocol request, answered by the service
};

RequestKind kind_of(const Route* route) {
  if (route == nullptr || !route->endpoint) return RequestKind::other;
  switch (*route->endpoint) {
    case Endpoint::get_leaderboard:
    case Endpoint::get_leaderboard_cwc:
    case Endpoint::get_leaderboard_personal:
      return RequestKind::board;
    // What is not a board read counts as a write, and so would an endpoint added later without a
    // case here.
    default:
      return RequestKind::write;
  }
}

std::string address_text(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (address == nullptr) return text;
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  }
  return text;
}

std::string local_base_of(int fd) {
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return "http://127.0.0.1";
  const auto host = address_text(reinterpret_cast<const sockaddr*>(&local));
  const int port = local.ss_family == AF_INET6
                       ? ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port)
                       : ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
  // Brackets set an IPv6 host apart from the port, as both use colons.
  return "http://" + (local.ss_family == AF_INET6 ? "[" + host + "]" : host) + ":" +
         std::to_string(port);
}

}  // namespace

class HttpServer::Impl : public HttpHandler {
 public:
  Impl(LeaderboardService& service, const Feed& feed, HttpOptions options);
  ~Impl() override;

  int bind();
  bool serve();
  void stop();

  HeadVerdict check_head(const RequestHead& head) override;
  void handle(const HttpRequest& request, Responder respond) override;
  void answered(int tag, std::int64_t microseconds) override;
  void closed(const std::string& address) override;

 private:
  const Route* find_route(std::string_view path) const;
  void accept_connections();
  void log_latency();

  LeaderboardService& service_;
  HttpOptions options_;
  // Filled in the constructor and not changed afterwards: tags are indexes into it and
  // find_route() returns pointers into it.
  std::vector<Route> routes_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;  // wakes the accepting thread at the stop
  std::vector<std::unique_ptr<HttpLoop>> loops_;
  std::thread accept_;
  std::thread summary_;
  LatencySummary latency_;

  // Open connections, in all and per client address (the accepting thread refuses past a cap).
  std::mutex open_mutex_;
  // Holds an entry only while that address has an open connection, so the map does not grow with
  // past clients.
  std::unordered_map<std::string, int> per_address_;
  int open_ = 0;

  std::mutex stop_mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
};

// service and feed are kept by reference, so both have to outlive the server. Routes are matched
// in the order they are added here, and the first match wins.
HttpServer::Impl::Impl(LeaderboardService& service, const Feed& feed, HttpOptions options)
    : service_(service), options_(std::move(options)) {
  const std::pair<const char*, Endpoint> endpoints[] = {
      {"/register", Endpoint::register_player},
      {"/update_score", Endpoint::update_score},
      {"/get_leaderboard", Endpoint::get_leaderboard},
      {"/update_score_cwc", Endpoint::update_score_cwc},
      {"/get_leaderboard_cwc", Endpoint::get_leaderboard_cwc},
      {"/update_score_personal", Endpoint::update_score_personal},
      {"/get_leaderboard_personal", Endpoint::get_leaderboard_personal},
  };
  // The flags after path are prefix, get and post, so even the board reads are POST requests.
  for (const auto& [path, endpoint] : endpoints)
    routes_.push_back(Route{path, false, false, true, nullptr, endpoint});
  // Picture addresses come from the configured public address, or from the address this
  // request came in on; never from the Host header, which any client sets as it likes.
  routes_.push_back(Route{"/feed", false, true, true, [this, &feed](const HttpRequest& request) {
                            return HttpResponse{200, feed.render(options_.public_url.empty()
                                                                     ? local_base_of(request.fd)
                                                                     : options_.public_url)};
                          }});
  routes_.push_back(Route{"/health", false, true, false, [](const HttpRequest&) {
                            return HttpResponse{200, "ok\n", "text/plain"};
                          }});
  if (!options_.promo_dir.empty()) {
    routes_.push_back(
        Route{"/promo/", true, true, false,
              [folder = StaticFolder(options_.promo_dir)](const HttpRequest& request) {
                // Drops the seven characters of "/promo/". find_route() matches a prefix only when
                // something follows it, so the rest is never empty.
                auto file = folder.read(std::string_view(request.head.path).substr(7));
                if (!file) return HttpResponse{404, refusal("no such endpoint")};
                return HttpResponse{200, std::move(file->body), file->content_type};
              }});
  }
  // The game's page, last: every route above keeps its path.
  if (!options_.web_dir.empty()) {
    auto serve = [files = WebFiles(options_.web_dir)](const HttpRequest& request) {
      auto file =
          files.serve(request.head.path, request.head.accept_encoding, request.head.if_none_match);
      return HttpResponse{file.status, std::move(file.body), file.content_type,
                          std::move(file.headers)};
    };
    // The exact route is needed because the prefix route does not match "/" itself. With both in
    // place, an unknown path that starts with a slash is answered by WebFiles on GET and gets a
    // 405, not a 404, on POST.
    routes_.push_back(Route{"/", false, true, false, serve});
    routes_.push_back(Route{"/", true, true, false, serve});
  }
}

// Covers a server that was never stopped or whose bind() threw. A thread still joinable when
// destroyed would end the process.
HttpServer::Impl::~Impl() { stop(); }

const Route* HttpServer::Impl::find_route(std::string_view path) const {
  for (const auto& route : routes_) {
    if (route.prefix ? path.starts_with(route.path) && path.size() > route.path.size()
                     : path == route.path) {
      return &route;
    }
  }
  return nullptr;
}

int HttpServer::Impl::bind() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const auto port_text = std::to_string(options_.listen.port);
  const auto where = options_.listen.host + ":" + port_text;
  if (getaddrinfo(options_.listen.host.c_str(), port_text.c_str(), &hints, &found) != 0 ||
      found == nullptr) {
    throw std::runtime_error("cannot listen on " + where + ": unknown address");
  }
  const bool ipv6 = found->ai_family == AF_INET6;
  listen_fd_ = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (listen_fd_ >= 0) setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const bool bound = listen_fd_ >= 0 &&
                     ::bind(listen_fd_, found->ai_addr, found->ai_addrlen) == 0 &&
                     listen(listen_fd_, 1024) == 0;
  freeaddrinfo(found);
  if (!bound) throw std::runtime_error("cannot listen on " + where + ": " + std::strerror(errno));
  // The accepting thread calls accept4 until nothing is waiting; on a blocking socket that last
  // call would hang and miss the stop.
  fcntl(listen_fd_, F_SETFL, fcntl(listen_fd_, F_GETFL) | O_NONBLOCK);
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  // Asks the kernel for the port, since a configured port of 0 lets it choose one; the caller gets
  // the real number back.
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&local), &length);
  const int port = ipv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                        : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);

  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) {
    close(listen_fd_);
    listen_fd_ = -1;
    throw std::runtime_error("cannot serve on " + where);
  }
  const LoopLimits limits{static_cast<std::int64_t>(options_.request_deadline_seconds * 1000),
                          options_.max_header_bytes, max_request_body, max_form_body};
  // At least one loop, since accept_connections() divides by their number. They are all made
  // before its thread starts, as that thread reads loops_ without a lock.
  for (int i = 0; i < std::max(options_.threads, 1); ++i)
    loops_.push_back(std::make_unique<HttpLoop>(*this, limits));
  // Connections are accepted on a thread of their own and dealt out to the loops in turn, so
  // a burst of them is spread evenly however the loops are busy.
  accept_ = std::thread([this] { accept_connections(); });
  summary_ = std::thread([this] { log_latency(); });
  return port;
}

// The predicate also covers a stop() that came before this call; a bare wait would then sit
// waiting for a notice already given.
bool HttpServer::Impl::serve() {
  std::unique_lock lock(stop_mutex_);
  stopped_.wait(lock, [this] { return stopping_; });
  return true;
}

// Only the first call does the work. It joins accept_ and summary_, so it must not run on either
// of those threads.
void HttpServer::Impl::stop() {
  {
    std::lock_guard lock(stop_mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  stopped_.notify_all();
  // The accepting thread sleeps in poll() with no time limit and does not see the condition
  // variable, so it needs this write to wake.
  if (wake_fd_ >= 0) {
    const std::uint64_t one = 1;
    if (write(wake_fd_, &one, sizeof one) < 0) log_error("cannot wake the accepting thread");
  }
  // Joined before the loops stop, so no connection is added to a loop that is shutting down, and
  // before the descriptors it polls are closed.
  if (accept_.joinable()) accept_.join();
  if (summary_.joinable()) summary_.join();
  // Each loop waits for the answers the store still owes it (a Redis call gives up after its
  // time-out) before it closes its connections.
  for (auto& loop : loops_) loop->stop();
  loops_.clear();
  if (listen_fd_ >= 0) close(listen_fd_);
  listen_fd_ = -1;
  if (wake_fd_ >= 0) close(wake_fd_);
  wake_fd_ = -1;
}

void HttpServer::Impl::accept_connections() {
  pthread_setname_np(pthread_self(), "http-accept");
  pollfd watched[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  bool warned = false;
  std::size_t next_loop = 0;
  for (;;) {
    if (poll(watched, 2, -1) < 0 && errno != EINTR) {
      log_error(std::string("accepting connections stopped: ") + std::strerror(errno));
      return;
    }
    // The event is never read back, so it stays raised and whichever poll looks next sees the
    // stop.
    if (watched[1].revents != 0) return;
    for (;;) {
      sockaddr_storage address{};
      socklen_t length = sizeof address;
      const int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) {
        auto client = address_text(reinterpret_cast<const sockaddr*>(&address));
        bool admitted = false;
        {
          // The test and the counting share one lock with closed(), so the counts cannot change
          // between them.
          std::lock_guard lock(open_mutex_);
          auto& from_client = per_address_[client];
          // A per-address cap of zero or less turns that cap off. With a cap of 8, an address
          // holding 7 gets its eighth connection, and a ninth is closed without an answer.
          admitted =
              open_ < options_.max_connections && (options_.connections_per_address <= 0 ||
                                                   from_client < options_.connections_per_address);
          if (admitted) {
            ++from_client;
            ++open_;
          } else if (from_client == 0) {
            // The lookup above made an entry with a count of 0; without this, each address refused
            // by the total cap would stay in the map.
            per_address_.erase(client);
          }
        }
        if (!admitted) {
          close(fd);
          continue;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Deals in turn: with 3 loops the connections go to 0, 1, 2, 0. From here on this thread
        // leaves the descriptor alone, and closed() later gives the counted place back.
        loops_[next_loop++ % loops_.size()]->add(fd, std::move(client));
        continue;
      }
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors or memory: the pending connections wait in the backlog until
        // some close; look again shortly rather than spin.
        if (!warned)
          log_warning(std::string("cannot accept a connection: ") + std::strerror(errno));
        warned = true;
        // Waits up to 50 ms on the eventfd alone. The listening socket is still readable and would
        // end the wait at once.
        pollfd wake{wake_fd_, POLLIN, 0};
        if (poll(&wake, 1, 50) > 0) return;
      }
      break;  // EAGAIN: nothing more is waiting
    }
  }
}

// Has to come exactly once for each admitted connection, with the same text it was counted under;
// otherwise the caps drift.
void HttpServer::Impl::closed(const std::string& address) {
  std::lock_guard lock(open_mutex_);
  --open_;
  const auto it = per_address_.find(address);
  if (it != per_address_.end() && --it->second <= 0) per_address_.erase(it);
}

void HttpServer::Impl::log_latency() {
  if (options_.latency_log_seconds <= 0) return;
  const auto every = std::chrono::seconds(options_.latency_log_seconds);
  std::unique_lock lock(stop_mutex_);
  // wait_for returns false when a full interval passes and true on a stop, so the last partial
  // interval is not logged. The lock is released during the wait.
  while (!stopped_.wait_for(lock, every, [this] { return stopping_; })) {
    if (auto summary = latency_.take(); !summary.empty())
      log_info("served in the last " + std::to_string(options_.latency_log_seconds) +
               " s: " + summary);
  }
}

HttpHandler::HeadVerdict HttpServer::Impl::check_head(const RequestHead& head) {
  // The head is in: route it, and refuse at once what needs no body to refuse.
  const std::string_view path = head.path;
  if (path.find("%00") != std::string_view::npos)
    return HeadVerdict{HttpResponse{400, refusal("bad request")}, -1};
  const auto* route = find_route(path);
  if (route == nullptr) return HeadVerdict{HttpResponse{404, refusal("no such endpoint")}, -1};
  const bool get = head.method == "GET";
  const bool post = head.method == "POST";
  // A known path with the wrong method gets 405 rather than 404; HEAD is among the methods
  // refused.
  if (!(get && route->get) && !(post && route->post))
    return HeadVerdict{HttpResponse{405, refusal("method not allowed")}, -1};
  // The tag is the route's position: "/get_leaderboard" is the third one added and gets 2. The
  // refusals above carry -1, which handle() must not be given, as it indexes routes_ unchecked.
  return HeadVerdict{std::nullopt, static_cast<int>(route - routes_.data())};
}

void HttpServer::Impl::handle(const HttpRequest& request, Responder respond) {
  const auto& route = routes_[static_cast<std::size_t>(request.tag)];
  if (route.endpoint) {
    // Called once, here (a refusal, a store that answers at once) or on the store's thread; the
    // reply itself is made on the loop's thread.
    service_.handle(*route.endpoint, request.body, request.client_address, request.head.unq,
                    [respond](ReplyMaker maker) {
                      if (respond.on_loop()) {
                        // Already on the loop (a store that answers there): made at once.
                        HttpResponse response;
                        // An exception becomes a plain 500; its text goes to the log and not to
                        // the client.
                        try {
                          auto reply = maker();
                          response = HttpResponse{reply.status, std::move(reply.body)};
                        } catch (const std::exception& e) {
                          log_error(std::string("making a reply failed: ") + e.what());
                          response = HttpResponse{500, refusal("internal error")};
                        }
                        respond(std::move(response));
                        return;
                      }
                      // Off the loop, only the maker is handed over, moved into a callable that
                      // builds the response when it is run.
                      respond([maker = std::move(maker)]() {
                        auto reply = maker();
                        return HttpResponse{reply.status, std::move(reply.body)};
                      });
                    });
    return;
  }
  HttpResponse response;
  try {
    response = route.handler(request);
  } catch (const std::exception& e) {
    log_error(route.path + ": " + e.what());
    response = HttpResponse{500, refusal("internal error")};
  }
  respond(std::move(response));
}

// A negative tag has no route, and kind_of() files it under other.
void HttpServer::Impl::answered(int tag, std::int64_t microseconds) {
  const Route* route = tag >= 0 ? &routes_[static_cast<std::size_t>(tag)] : nullptr;
  latency_.add(kind_of(route), microseconds);
}

HttpServer::HttpServer(LeaderboardService& service, const Feed& feed, HttpOptions options)
    : impl_(std::make_unique<Impl>(service, feed, std::move(options))) {}

// Defined here, where Impl is complete; unique_ptr needs that to delete it.
HttpServer::~HttpServer() = default;

int HttpServer::bind() { return impl_->bind(); }

bool HttpServer::serve() { return impl_->serve(); }

void HttpServer::stop() { impl_->stop(); }

}  // namespace leaderboard
