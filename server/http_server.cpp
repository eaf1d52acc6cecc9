#include "http_server.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <microhttpd.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "latency_summary.hpp"
#include "log.hpp"
#include "static_files.hpp"
#include "web_files.hpp"

namespace leaderboard {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             SteadyClock::now().time_since_epoch())
      .count();
}

std::string refusal(const char* message) {
  return nlohmann::ordered_json{{"result", false}, {"message", message}}.dump();
}

// What the handlers see of a request. path is as sent (still percent-encoded), without the query.
struct HttpRequest {
  std::string_view path;
  std::string_view body;
  const std::string& client_address;
  std::string unq;
  std::string local_base;  // "http://ADDRESS:PORT" of the socket the request came in on
  std::string_view accept_encoding = {};
  std::string_view if_none_match = {};
};

struct HttpResponse {
  int status = 200;
  std::string body;
  const char* content_type = "application/json";
  std::vector<std::pair<const char*, std::string>> headers = {};
};

struct Route {
  std::string path;
  bool prefix = false;  // path is a folder: everything under it
  bool get = false;
  bool post = false;
  std::function<HttpResponse(const HttpRequest&)> handler;  // answers at once
  std::optional<Endpoint> endpoint =
      {};  // or: a protocol request, answered once its store work is done
};

// A protocol request whose store work is under way, shared by the event loop and the store's
// thread that finishes it: the reply maker comes back here and the connection is resumed.
struct Waiting {
  std::mutex mutex;
  MHD_Connection* connection = nullptr;
  ReplyMaker maker;
  bool ready = false;      // maker is set
  bool suspended = false;  // the connection was suspended to wait for it
};

// One open connection, known to the deadline watch from its start to its close.
struct ConnectionState {
  int fd = -1;
  std::atomic<std::int64_t> since_ms{
      0};                              // when the current request (or the idle wait for one) began
  std::atomic<bool> answering{false};  // a handler runs or a reply is on its way: no deadline
  bool cut = false;                    // the watch has shut it down (guarded by the watch's mutex)
};

// One request in progress.
struct Exchange {
  ConnectionState* connection = nullptr;
  const Route* route = nullptr;
  std::size_t limit = max_request_body;
  std::string body;
  bool answered = false;             // a response is queued: the rest of any body is discarded
  bool too_large = false;            // the body passed the cap: the rest is discarded, then 413
  std::shared_ptr<Waiting> waiting;  // a protocol request handed to the service
  SteadyClock::time_point head_read = SteadyClock::now();
};

RequestKind kind_of(const Route* route) {
  if (route == nullptr || !route->endpoint) return RequestKind::other;
  switch (*route->endpoint) {
    case Endpoint::get_leaderboard:
    case Endpoint::get_leaderboard_cwc:
    case Endpoint::get_leaderboard_personal:
      return RequestKind::board;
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
  return "http://" + (local.ss_family == AF_INET6 ? "[" + host + "]" : host) + ":" +
         std::to_string(port);
}

bool is_form(const char* content_type) {
  return content_type != nullptr &&
         std::string_view(content_type).starts_with("application/x-www-form-urlencoded");
}

}  // namespace

class HttpServer::Impl {
 public:
  Impl(LeaderboardService& service, const Feed& feed, HttpOptions options);
  ~Impl();

  int bind();
  bool serve();
  void stop();

 private:
  static MHD_Result on_request(void* self, MHD_Connection* connection, const char* url,
                               const char* method, const char* version, const char* upload,
                               std::size_t* upload_size, void** context);
  static void on_completed(void* self, MHD_Connection* connection, void** context,
                           MHD_RequestTerminationCode);
  static void on_connection(void* self, MHD_Connection* connection, void** socket_context,
                            MHD_ConnectionNotificationCode code);
  // Keeps the path as sent; handlers decode what they need, so a %00 cannot end a name early.
  static std::size_t keep_encoded(void*, MHD_Connection*, char* text) { return std::strlen(text); }

  MHD_Result respond(MHD_Connection* connection, Exchange& exchange, HttpResponse response);
  // Hands a protocol request to the service; suspends the connection unless it answered at once.
  MHD_Result start_protocol_request(MHD_Connection* connection, Exchange& exchange,
                                    Endpoint endpoint, const std::string& client_address,
                                    std::string_view unq);
  MHD_Result answer_waiting(MHD_Connection* connection, Exchange& exchange);
  const Route* find_route(std::string_view path) const;
  void watch_deadlines();
  void accept_connections();

  LeaderboardService& service_;
  HttpOptions options_;
  std::vector<Route> routes_;
  int listen_fd_ = -1;
  int wake_fd_ = -1;  // wakes the accepting thread at the stop
  MHD_Daemon* daemon_ = nullptr;
  std::thread accept_;

  std::mutex connections_mutex_;
  std::unordered_set<ConnectionState*> connections_;
  std::thread watch_;
  LatencySummary latency_;

  std::mutex stop_mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;

  // Connections suspended while the store works for them; the daemon stops only once every one
  // of them has been resumed.
  std::mutex suspended_mutex_;
  std::condition_variable all_resumed_;
  int suspended_ = 0;
};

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
  for (const auto& [path, endpoint] : endpoints)
    routes_.push_back(Route{path, false, false, true, nullptr, endpoint});
  // Picture addresses come from the configured public address, or from the address this
  // request came in on; never from the Host header, which any client sets as it likes.
  routes_.push_back(Route{"/feed", false, true, true, [this, &feed](const HttpRequest& request) {
                            return HttpResponse{200, feed.render(options_.public_url.empty()
                                                                     ? request.local_base
                                                                     : options_.public_url)};
                          }});
  routes_.push_back(Route{"/health", false, true, false, [](const HttpRequest&) {
                            return HttpResponse{200, "ok\n", "text/plain"};
                          }});
  if (!options_.promo_dir.empty()) {
    routes_.push_back(
        Route{"/promo/", true, true, false,
              [folder = StaticFolder(options_.promo_dir)](const HttpRequest& request) {
                auto file = folder.read(request.path.substr(7));
                if (!file) return HttpResponse{404, refusal("no such endpoint")};
                return HttpResponse{200, std::move(file->body), file->content_type};
              }});
  }
  // The game's page, last: every route above keeps its path.
  if (!options_.web_dir.empty()) {
    auto serve = [files = WebFiles(options_.web_dir)](const HttpRequest& request) {
      auto file = files.serve(request.path, request.accept_encoding, request.if_none_match);
      return HttpResponse{file.status, std::move(file.body), file.content_type,
                          std::move(file.headers)};
    };
    routes_.push_back(Route{"/", false, true, false, serve});
    routes_.push_back(Route{"/", true, true, false, serve});
  }
}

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
  fcntl(listen_fd_, F_SETFL, fcntl(listen_fd_, F_GETFL) | O_NONBLOCK);
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&local), &length);
  const int port = ipv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                        : ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);

  // Connections are accepted here, not by the event loops: a loop that accepts hands itself a
  // whole burst of them (with turbo, a series per wake), so one loop ended up serving most of a
  // client's connections at full load while the others idled. Handed over one at a time,
  // libmicrohttpd spreads them over its loops by socket number, evenly.
  const unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_TURBO | MHD_ALLOW_SUSPEND_RESUME |
                         MHD_USE_NO_LISTEN_SOCKET | (ipv6 ? MHD_USE_IPv6 : 0);
  const unsigned idle_seconds =
      static_cast<unsigned>(std::max(1.0, options_.request_deadline_seconds + 1));
  // The memory a connection may use holds its header block; past it the request is refused with
  // 431.
  const std::size_t connection_memory = options_.max_header_bytes + 4096;
  daemon_ = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &Impl::on_request, this, MHD_OPTION_THREAD_POOL_SIZE,
      static_cast<unsigned>(std::max(options_.threads, 1)), MHD_OPTION_CONNECTION_LIMIT,
      static_cast<unsigned>(std::max(options_.max_connections, 1)),
      MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      static_cast<unsigned>(std::max(options_.connections_per_address, 0)),
      MHD_OPTION_CONNECTION_TIMEOUT, idle_seconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      connection_memory, MHD_OPTION_NOTIFY_COMPLETED, &Impl::on_completed, this,
      MHD_OPTION_NOTIFY_CONNECTION, &Impl::on_connection, this, MHD_OPTION_UNESCAPE_CALLBACK,
      &Impl::keep_encoded, this, MHD_OPTION_END);
  wake_fd_ = daemon_ != nullptr ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
  if (wake_fd_ < 0) {
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    close(listen_fd_);
    listen_fd_ = -1;
    throw std::runtime_error("cannot serve on " + where);
  }
  watch_ = std::thread([this] { watch_deadlines(); });
  accept_ = std::thread([this] { accept_connections(); });
  return port;
}

bool HttpServer::Impl::serve() {
  std::unique_lock lock(stop_mutex_);
  stopped_.wait(lock, [this] { return stopping_; });
  return true;
}

void HttpServer::Impl::stop() {
  {
    std::lock_guard lock(stop_mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  stopped_.notify_all();
  if (wake_fd_ >= 0) {
    const std::uint64_t one = 1;
    if (write(wake_fd_, &one, sizeof one) < 0) log_error("cannot wake the accepting thread");
  }
  if (accept_.joinable()) accept_.join();
  if (watch_.joinable()) watch_.join();
  {
    // The store finishes what it was given (a Redis call gives up after its time-out), and
    // libmicrohttpd must not be stopped with a connection still suspended.
    std::unique_lock lock(suspended_mutex_);
    if (!all_resumed_.wait_for(lock, std::chrono::seconds(30), [this] { return suspended_ == 0; }))
      log_error("stopping with requests still waiting for the store");
  }
  if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  if (listen_fd_ >= 0) close(listen_fd_);
  listen_fd_ = -1;
  if (wake_fd_ >= 0) close(wake_fd_);
  wake_fd_ = -1;
}

void HttpServer::Impl::accept_connections() {
  pollfd watched[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  bool warned = false;
  for (;;) {
    if (poll(watched, 2, -1) < 0 && errno != EINTR) {
      log_error(std::string("accepting connections stopped: ") + std::strerror(errno));
      return;
    }
    if (watched[1].revents != 0) return;
    for (;;) {
      sockaddr_storage address{};
      socklen_t length = sizeof address;
      const int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) {
        // libmicrohttpd applies the connection caps and closes the socket itself when one refuses.
        MHD_add_connection(daemon_, fd, reinterpret_cast<const sockaddr*>(&address), length);
        continue;
      }
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors or memory: the pending connections wait in the backlog until
        // some close; look again shortly rather than spin.
        if (!warned)
          log_warning(std::string("cannot accept a connection: ") + std::strerror(errno));
        warned = true;
        pollfd wake{wake_fd_, POLLIN, 0};
        if (poll(&wake, 1, 50) > 0) return;
      }
      break;  // EAGAIN: nothing more is waiting
    }
  }
}

void HttpServer::Impl::watch_deadlines() {
  const auto deadline = static_cast<std::int64_t>(options_.request_deadline_seconds * 1000);
  const auto summary_every = static_cast<std::int64_t>(options_.latency_log_seconds) * 1000;
  auto summary_due = now_ms() + summary_every;
  std::unique_lock stop_lock(stop_mutex_);
  while (
      !stopped_.wait_for(stop_lock, std::chrono::milliseconds(100), [this] { return stopping_; })) {
    const auto now = now_ms();
    if (summary_every > 0 && now >= summary_due) {
      summary_due = now + summary_every;
      if (auto summary = latency_.take(); !summary.empty())
        log_info("served in the last " + std::to_string(options_.latency_log_seconds) +
                 " s: " + summary);
    }
    std::lock_guard lock(connections_mutex_);
    for (auto* connection : connections_) {
      if (connection->cut || connection->answering || now - connection->since_ms < deadline)
        continue;
      // Too slow with its request, or idle too long: the event loop sees the end and closes it.
      // Under the mutex, so a socket already closed (and its number reused) is never touched.
      shutdown(connection->fd, SHUT_RDWR);
      connection->cut = true;
    }
  }
}

void HttpServer::Impl::on_connection(void* self, MHD_Connection* connection, void** socket_context,
                                     MHD_ConnectionNotificationCode code) {
  auto& impl = *static_cast<Impl*>(self);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* state = new ConnectionState;
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    state->fd = info ? info->connect_fd : -1;
    state->since_ms = now_ms();
    const int on = 1;
    if (state->fd >= 0) setsockopt(state->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard lock(impl.connections_mutex_);
    impl.connections_.insert(state);
    *socket_context = state;
  } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    auto* state = static_cast<ConnectionState*>(*socket_context);
    if (state == nullptr) return;
    {
      std::lock_guard lock(impl.connections_mutex_);
      impl.connections_.erase(state);
    }
    delete state;
    *socket_context = nullptr;
  }
}

void HttpServer::Impl::on_completed(void* self, MHD_Connection*, void** context,
                                    MHD_RequestTerminationCode code) {
  auto* exchange = static_cast<Exchange*>(*context);
  if (exchange == nullptr) return;
  if (code == MHD_REQUEST_TERMINATED_COMPLETED_OK) {
    static_cast<Impl*>(self)->latency_.add(kind_of(exchange->route),
                                           std::chrono::duration_cast<std::chrono::microseconds>(
                                               SteadyClock::now() - exchange->head_read)
                                               .count());
  }
  if (exchange->connection != nullptr) {
    // The deadline starts again for the next request on this connection.
    exchange->connection->since_ms = now_ms();
    exchange->connection->answering = false;
  }
  delete exchange;
  *context = nullptr;
}

MHD_Result HttpServer::Impl::respond(MHD_Connection* connection, Exchange& exchange,
                                     HttpResponse response) {
  exchange.answered = true;
  auto* reply = MHD_create_response_from_buffer(response.body.size(), response.body.data(),
                                                MHD_RESPMEM_MUST_COPY);
  if (reply == nullptr) return MHD_NO;
  MHD_add_response_header(reply, MHD_HTTP_HEADER_CONTENT_TYPE, response.content_type);
  for (const auto& [name, value] : response.headers)
    MHD_add_response_header(reply, name, value.c_str());
  const auto queued = MHD_queue_response(connection, static_cast<unsigned>(response.status), reply);
  MHD_destroy_response(reply);
  return queued;
}

MHD_Result HttpServer::Impl::on_request(void* self, MHD_Connection* connection, const char* url,
                                        const char* method, const char*, const char* upload,
                                        std::size_t* upload_size, void** context) {
  auto& impl = *static_cast<Impl*>(self);
  auto* exchange = static_cast<Exchange*>(*context);
  if (exchange == nullptr) {
    // The head is in: route it, and refuse at once what needs no body to refuse.
    exchange = new Exchange;
    *context = exchange;
    if (const auto* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT)) {
      exchange->connection = static_cast<ConnectionState*>(info->socket_context);
    }
    std::string_view path(url);
    path = path.substr(0, path.find('?'));
    const bool get = std::strcmp(method, MHD_HTTP_METHOD_GET) == 0;
    const bool post = std::strcmp(method, MHD_HTTP_METHOD_POST) == 0;
    if (path.find('\0') != std::string_view::npos || path.find("%00") != std::string_view::npos) {
      return impl.respond(connection, *exchange, HttpResponse{400, refusal("bad request")});
    }
    exchange->route = impl.find_route(path);
    if (exchange->route == nullptr)
      return impl.respond(connection, *exchange, HttpResponse{404, refusal("no such endpoint")});
    if (!(get && exchange->route->get) && !(post && exchange->route->post)) {
      return impl.respond(connection, *exchange, HttpResponse{405, refusal("method not allowed")});
    }
    exchange->limit = is_form(MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                          MHD_HTTP_HEADER_CONTENT_TYPE))
                          ? max_form_body
                          : max_request_body;
    if (const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                         MHD_HTTP_HEADER_CONTENT_LENGTH)) {
      char* end = nullptr;
      const auto declared = std::strtoull(length, &end, 10);
      if (end != length && declared > exchange->limit) {
        return impl.respond(connection, *exchange,
                            HttpResponse{413, refusal("request body too large")});
      }
    }
    return MHD_YES;
  }
  if (*upload_size > 0) {
    // Chunked or not, the body is counted as it comes and never kept past the cap; the rest is
    // read and dropped (the request deadline bounds how long that may take), then refused.
    if (!exchange->answered && !exchange->too_large) {
      if (exchange->body.size() + *upload_size > exchange->limit) {
        exchange->too_large = true;
        std::string().swap(exchange->body);
      } else {
        exchange->body.append(upload, *upload_size);
      }
    }
    *upload_size = 0;
    return MHD_YES;
  }
  if (exchange->answered) return MHD_YES;
  if (exchange->waiting) return impl.answer_waiting(connection, *exchange);  // resumed
  if (exchange->too_large)
    return impl.respond(connection, *exchange,
                        HttpResponse{413, refusal("request body too large")});

  if (exchange->connection != nullptr) exchange->connection->answering = true;
  const auto* client = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  const std::string client_address = address_text(client ? client->client_addr : nullptr);
  const char* unq = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "unq");
  if (exchange->route->endpoint) {
    return impl.start_protocol_request(connection, *exchange, *exchange->route->endpoint,
                                       client_address, unq ? unq : "");
  }
  std::string_view path(url);
  path = path.substr(0, path.find('?'));
  const char* accept_encoding =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Accept-Encoding");
  const char* if_none_match =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "If-None-Match");
  const HttpRequest request{path,
                            exchange->body,
                            client_address,
                            unq ? unq : "",
                            exchange->route->path == "/feed" && exchange->connection != nullptr
                                ? local_base_of(exchange->connection->fd)
                                : std::string(),
                            accept_encoding ? accept_encoding : "",
                            if_none_match ? if_none_match : ""};
  HttpResponse response;
  try {
    response = exchange->route->handler(request);
  } catch (const std::exception& e) {
    log_error(std::string(exchange->route->path) + ": " + e.what());
    response = HttpResponse{500, refusal("internal error")};
  }
  return impl.respond(connection, *exchange, std::move(response));
}

MHD_Result HttpServer::Impl::start_protocol_request(MHD_Connection* connection, Exchange& exchange,
                                                    Endpoint endpoint,
                                                    const std::string& client_address,
                                                    std::string_view unq) {
  auto waiting = std::make_shared<Waiting>();
  waiting->connection = connection;
  exchange.waiting = waiting;
  // Called once, here (a refusal, a store that answers at once) or on the store's thread.
  service_.handle(endpoint, exchange.body, client_address, unq, [this, waiting](ReplyMaker maker) {
    std::lock_guard lock(waiting->mutex);
    waiting->maker = std::move(maker);
    waiting->ready = true;
    if (!waiting->suspended) return;  // the event loop picks it up when handle returns
    MHD_resume_connection(waiting->connection);
    std::lock_guard count(suspended_mutex_);
    if (--suspended_ == 0) all_resumed_.notify_all();
  });
  {
    std::lock_guard lock(waiting->mutex);
    if (!waiting->ready) {
      // Off the event loop until the store has answered; the loop serves the other connections.
      {
        std::lock_guard count(suspended_mutex_);
        ++suspended_;
      }
      waiting->suspended = true;
      MHD_suspend_connection(connection);
      return MHD_YES;
    }
  }
  return answer_waiting(connection, exchange);
}

MHD_Result HttpServer::Impl::answer_waiting(MHD_Connection* connection, Exchange& exchange) {
  ReplyMaker maker;
  {
    std::lock_guard lock(exchange.waiting->mutex);
    maker = std::move(exchange.waiting->maker);
  }
  exchange.waiting.reset();
  HttpResponse response;
  try {
    auto reply = maker();
    response = HttpResponse{reply.status, std::move(reply.body)};
  } catch (const std::exception& e) {
    log_error(std::string(exchange.route->path) + ": " + e.what());
    response = HttpResponse{500, refusal("internal error")};
  }
  return respond(connection, exchange, std::move(response));
}

HttpServer::HttpServer(LeaderboardService& service, const Feed& feed, HttpOptions options)
    : impl_(std::make_unique<Impl>(service, feed, std::move(options))) {}

HttpServer::~HttpServer() = default;

int HttpServer::bind() { return impl_->bind(); }

bool HttpServer::serve() { return impl_->serve(); }

void HttpServer::stop() { impl_->stop(); }

}  // namespace leaderboard
