#include "http_loop.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "log.hpp"

namespace leaderboard {

namespace {

constexpr std::size_t read_size = 64 * 1024;
// Bytes a client may send ahead (pipelined requests) while its current one is answered; past
// this the loop stops reading from it until the answer is out.
constexpr std::size_t max_read_ahead = 64 * 1024;
constexpr int sweep_every_ms = 100;
constexpr auto stop_patience = std::chrono::seconds(30);

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string refusal_body(const char* message) {
  return std::string(R"({"result":false,"message":")") + message + "\"}";
}

}  // namespace

// What an epoll event points at: a connection, or a client's socket (client null once it is
// no longer watched: an event of the same turn may still come for it).
struct LoopTarget {
  bool connection = false;
  LoopClient* client = nullptr;
};

struct HttpLoop::Watched : LoopTarget {
  int fd = -1;
};

namespace {
thread_local EventLoop* current_loop = nullptr;
}

EventLoop* EventLoop::current() { return current_loop; }

void EventLoop::set_current(EventLoop* loop) { current_loop = loop; }

struct HttpConnection : LoopTarget {
  enum class Phase { head, body, waiting, draining };

  HttpConnection() { connection = true; }

  int fd = -1;
  std::string address;
  std::size_t index = 0;  // in the loop's list
  Phase phase = Phase::head;
  std::int64_t since_ms = 0;  // when the current request (or the idle wait for one) began
  std::string in;             // bytes read and not yet consumed from in_start on
  std::size_t in_start = 0;
  RequestHead head;
  int tag = 0;
  std::size_t limit = 0;
  std::string body;
  std::uint64_t body_left = 0;
  ChunkedBody chunked;
  std::chrono::steady_clock::time_point head_read;
  std::string out;  // the response, from out_sent on still to go
  std::size_t out_sent = 0;
  bool close_after_write = false;
  bool reading = true;       // EPOLLIN is watched
  bool writing = false;      // EPOLLOUT is watched
  bool read_closed = false;  // the client has shut its side: answer, then close
  bool in_handle = false;    // the handler runs for it on the loop's thread right now
  std::optional<HttpLoop::Answer> answer_now;  // an answer given while the handler still ran
  bool gone = false;                           // closed while its request was with the store
};

void Responder::operator()(ResponseMaker make) const {
  loop_->deliver(HttpLoop::Answer{connection_, std::move(make), std::nullopt});
}

void Responder::operator()(HttpResponse response) const {
  loop_->deliver(HttpLoop::Answer{connection_, nullptr, std::move(response)});
}

bool Responder::on_loop() const { return current_loop == loop_; }

HttpLoop::HttpLoop(HttpHandler& handler, LoopLimits limits)
    : handler_(handler), limits_(limits), scratch_(read_size) {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_fd_ < 0 || wake_fd_ < 0) {
    if (epoll_fd_ >= 0) ::close(epoll_fd_);
    if (wake_fd_ >= 0) ::close(wake_fd_);
    throw std::runtime_error(std::string("cannot start an event loop: ") + std::strerror(errno));
  }
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = nullptr;  // the wake-up
  epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &event);
  thread_ = std::thread([this] { run(); });
}

HttpLoop::~HttpLoop() {
  stop();
  ::close(epoll_fd_);
  ::close(wake_fd_);
}

void HttpLoop::stop() {
  {
    std::lock_guard lock(inbox_mutex_);
    stop_asked_ = true;
  }
  const std::uint64_t one = 1;
  if (write(wake_fd_, &one, sizeof one) < 0 && errno != EAGAIN) log_error("cannot wake a loop");
  if (thread_.joinable()) thread_.join();
}

void HttpLoop::add(int fd, std::string address) {
  bool wake = false;
  {
    std::lock_guard lock(inbox_mutex_);
    if (stop_asked_) {
      ::close(fd);
      handler_.closed(address);
      return;
    }
    arrivals_.emplace_back(fd, std::move(address));
    wake = !std::exchange(signalled_, true);
  }
  const std::uint64_t one = 1;
  if (wake && write(wake_fd_, &one, sizeof one) < 0 && errno != EAGAIN)
    log_error("cannot wake a loop");
}

void HttpLoop::post(Answer answer) {
  bool wake = false;
  {
    std::lock_guard lock(inbox_mutex_);
    answers_.push_back(std::move(answer));
    wake = !std::exchange(signalled_, true);
  }
  // Answers that come while the loop has not yet looked ride on the one wake-up.
  const std::uint64_t one = 1;
  if (wake && write(wake_fd_, &one, sizeof one) < 0 && errno != EAGAIN)
    log_error("cannot wake a loop");
}

void HttpLoop::watch(int fd, std::uint32_t events, LoopClient& client) {
  for (auto& w : watched_) {
    if (w->fd == fd) {
      epoll_event event{};
      event.events = events;
      event.data.ptr = static_cast<LoopTarget*>(w.get());
      epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &event);
      return;
    }
  }
  auto w = std::make_unique<Watched>();
  w->client = &client;
  w->fd = fd;
  epoll_event event{};
  event.events = events;
  event.data.ptr = static_cast<LoopTarget*>(w.get());
  if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) != 0)
    throw std::runtime_error(std::string("cannot watch a socket: ") + std::strerror(errno));
  watched_.push_back(std::move(w));
}

void HttpLoop::unwatch(int fd) {
  for (auto it = watched_.begin(); it != watched_.end(); ++it) {
    if ((*it)->fd != fd) continue;
    epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
    // An event of this turn may still point at it: it is only marked, and freed at the turn's end.
    (*it)->client = nullptr;
    (*it)->fd = -1;
    return;
  }
}

void HttpLoop::at_turn_end(LoopClient& client) {
  if (std::find(turn_end_.begin(), turn_end_.end(), &client) == turn_end_.end())
    turn_end_.push_back(&client);
}

LoopClient* HttpLoop::client(const std::string& key,
                             const std::function<std::unique_ptr<LoopClient>()>& make) {
  if (clients_ended_) return nullptr;
  for (auto& [k, c] : clients_) {
    if (k == key) return c.get();
  }
  clients_.emplace_back(key, make());
  return clients_.back().second.get();
}

void HttpLoop::take_answer(Answer& answer) {
  auto& c = *answer.connection;
  --waiting_;
  if (c.gone) {
    delete &c;
    return;
  }
  finish(c, answer);
  if (c.fd >= 0) advance(c);
}

void HttpLoop::deliver(Answer answer) {
  if (current_loop != this) {
    post(std::move(answer));
  } else if (answer.connection->in_handle) {
    answer.connection->answer_now = std::move(answer);
  } else {
    // From a client of this loop (a store answering on the loop's thread): finished at the end
    // of the client's work, with no wake-up.
    ready_.push_back(std::move(answer));
  }
}

void HttpLoop::end_turn() {
  // Finishing an answer may start the connection's next request, and a client's turn end may
  // answer some at once (its backend is gone): go on until both are done.
  while (!ready_.empty() || !turn_end_.empty()) {
    std::vector<Answer> ready;
    ready.swap(ready_);
    for (auto& answer : ready) take_answer(answer);
    std::vector<LoopClient*> clients;
    clients.swap(turn_end_);
    for (auto* client : clients) client->on_turn_end();
  }
  std::erase_if(watched_, [](const auto& w) { return w->fd < 0; });
}

void HttpLoop::run() {
  thread_id_ = std::this_thread::get_id();
  set_current(this);
  pthread_setname_np(pthread_self(), "http-loop");
  std::vector<epoll_event> events(256);
  auto next_sweep = now_ms() + sweep_every_ms;
  std::optional<SteadyClock::time_point> stop_by;
  for (;;) {
    const int count =
        epoll_wait(epoll_fd_, events.data(), static_cast<int>(events.size()), sweep_every_ms);
    if (count < 0 && errno != EINTR) {
      log_error(std::string("event loop failed: ") + std::strerror(errno));
      break;
    }
    bool woken = false;
    for (int i = 0; i < count; ++i) {
      auto* target = static_cast<LoopTarget*>(events[static_cast<std::size_t>(i)].data.ptr);
      if (target == nullptr) {
        woken = true;
        continue;
      }
      if (!target->connection) {
        if (target->client != nullptr)
          target->client->on_ready(events[static_cast<std::size_t>(i)].events);
        continue;
      }
      auto* c = static_cast<HttpConnection*>(target);
      if (c->fd < 0) continue;
      const auto what = events[static_cast<std::size_t>(i)].events;
      if ((what & EPOLLOUT) != 0) on_writable(*c);
      if (c->fd >= 0 && (what & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) on_readable(*c);
    }
    if (woken) {
      std::uint64_t value = 0;
      if (read(wake_fd_, &value, sizeof value) < 0 && errno != EAGAIN)
        log_error("cannot read a loop's wake-up");
      take_inbox();
    }
    const auto now = now_ms();
    if (now >= next_sweep) {
      next_sweep = now + sweep_every_ms;
      sweep(now);
      for (auto& [key, client] : clients_) client->on_tick(now);
    }
    end_turn();
    bury();
    if (stop_asked_.load(std::memory_order_relaxed)) {
      if (!stop_by) {
        // No new requests: a connection between requests closes now, and one whose request is
        // with the store closes once its answer is out.
        stop_by = SteadyClock::now() + stop_patience;
        for (std::size_t i = connections_.size(); i-- > 0;) {
          auto& c = *connections_[i];
          if (c.phase == HttpConnection::Phase::waiting) {
            c.head.keep_alive = false;
          } else {
            close(c);
          }
        }
        bury();
      }
      if (waiting_ == 0) break;
      if (SteadyClock::now() >= *stop_by) {
        log_error("stopping with requests still waiting for the store");
        break;
      }
    }
  }
  // Connections still waiting for the store are left to it (their answers find them marked gone).
  while (!connections_.empty()) close(*connections_.back());
  bury();
  // The clients go with the loop's thread; what they still owe is answered (to connections
  // that are gone) as they end.
  clients_ended_ = true;
  turn_end_.clear();
  auto clients = std::move(clients_);
  clients.clear();
  turn_end_.clear();
  end_turn();
  bury();
  set_current(nullptr);
}

void HttpLoop::bury() {
  for (auto* c : closed_) delete c;
  closed_.clear();
}

void HttpLoop::take_inbox() {
  std::vector<std::pair<int, std::string>> arrivals;
  std::vector<Answer> answers;
  {
    std::lock_guard lock(inbox_mutex_);
    arrivals.swap(arrivals_);
    answers.swap(answers_);
    signalled_ = false;
  }
  for (auto& [fd, address] : arrivals) open(fd, std::move(address));
  for (auto& answer : answers) take_answer(answer);
}

void HttpLoop::open(int fd, std::string address) {
  auto* c = new HttpConnection;
  c->fd = fd;
  c->address = std::move(address);
  c->since_ms = now_ms();
  c->index = connections_.size();
  connections_.push_back(c);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = c;
  if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) != 0) {
    log_error(std::string("cannot watch a connection: ") + std::strerror(errno));
    close(*c);
  }
}

void HttpLoop::watch(HttpConnection& c, bool readable, bool writable) {
  if (c.fd < 0 || (c.reading == readable && c.writing == writable)) return;
  c.reading = readable;
  c.writing = writable;
  epoll_event event{};
  event.events = (readable ? EPOLLIN : 0u) | (writable ? EPOLLOUT : 0u);
  event.data.ptr = &c;
  epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, c.fd, &event);
}

void HttpLoop::close(HttpConnection& c) {
  if (c.fd < 0) return;
  ::close(c.fd);
  c.fd = -1;
  handler_.closed(c.address);
  auto* last = connections_.back();
  connections_[c.index] = last;
  last->index = c.index;
  connections_.pop_back();
  // Freed once nothing can reach it any more: after this turn of the loop, or when the answer
  // of the request it waits for comes.
  if (c.phase == HttpConnection::Phase::waiting) {
    c.gone = true;
  } else {
    closed_.push_back(&c);
  }
}

void HttpLoop::on_readable(HttpConnection& c) {
  const auto n = ::recv(c.fd, scratch_.data(), scratch_.size(), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  if (n == 0 && c.phase == HttpConnection::Phase::waiting) {
    // The client has sent its request and shut its side: it still gets its answer.
    c.read_closed = true;
    c.head.keep_alive = false;
    watch(c, false, c.writing);
    return;
  }
  if (n <= 0) {
    close(c);  // end of stream or reset
    return;
  }
  if (c.phase == HttpConnection::Phase::draining) return;  // dropped
  if (c.in_start == c.in.size()) {
    c.in.clear();
    c.in_start = 0;
  }
  c.in.append(scratch_.data(), static_cast<std::size_t>(n));
  advance(c);
}

void HttpLoop::on_writable(HttpConnection& c) {
  flush(c);
  if (c.fd >= 0 && c.out.empty()) advance(c);
}

void HttpLoop::advance(HttpConnection& c) {
  using Phase = HttpConnection::Phase;
  while (c.fd >= 0 && c.out.empty()) {
    const std::string_view data(c.in.data() + c.in_start, c.in.size() - c.in_start);
    if (c.phase == Phase::head) {
      if (data.empty()) break;
      const auto result = parse_head(data, limits_.max_header_bytes, c.head);
      if (result.outcome == HeadResult::incomplete) break;
      if (result.outcome == HeadResult::too_large) {
        refuse(c, HttpResponse{431, refusal_body("request header fields too large")}, true);
        return;
      }
      if (result.outcome == HeadResult::bad) {
        refuse(c, HttpResponse{400, refusal_body("bad request")}, true);
        return;
      }
      c.in_start += result.length;
      c.head_read = SteadyClock::now();
      const bool has_body = c.head.chunked || c.head.content_length > 0;
      auto verdict = handler_.check_head(c.head);
      if (verdict.refusal) {
        // The body, if any, is not read: the connection ends after the reply.
        refuse(c, std::move(*verdict.refusal), has_body || !c.head.keep_alive);
        if (c.fd < 0 || c.phase == Phase::draining) return;
        continue;
      }
      c.tag = verdict.tag;
      c.limit = c.head.form ? limits_.max_form_body : limits_.max_body;
      if (!c.head.chunked && c.head.content_length > c.limit) {
        refuse(c, HttpResponse{413, refusal_body("request body too large")}, true);
        return;
      }
      c.body.clear();
      c.body_left = c.head.content_length;
      c.chunked = ChunkedBody{};
      c.phase = Phase::body;
      if (c.head.expect_continue && has_body) {
        c.out = "HTTP/1.1 100 Continue\r\n\r\n";
        c.out_sent = 0;
        flush(c);
      }
      continue;
    }
    if (c.phase == Phase::body) {
      if (c.head.chunked) {
        c.in_start += c.chunked.feed(data, c.body, c.limit);
        if (c.chunked.too_large()) {
          refuse(c, HttpResponse{413, refusal_body("request body too large")}, true);
          return;
        }
        if (c.chunked.failed()) {
          refuse(c, HttpResponse{400, refusal_body("bad request")}, true);
          return;
        }
        if (!c.chunked.done()) break;
      } else {
        const auto n = static_cast<std::size_t>(
            std::min<std::uint64_t>(c.body_left, static_cast<std::uint64_t>(data.size())));
        c.body.append(data.data(), n);
        c.in_start += n;
        c.body_left -= n;
        if (c.body_left > 0) break;
      }
      dispatch(c);
      continue;
    }
    break;  // waiting for the store, or draining
  }
  if (c.fd < 0) return;
  // What has been read is consumed: keep the buffer (and its capacity) for the next request.
  if (c.in_start == c.in.size()) {
    c.in.clear();
    c.in_start = 0;
  } else if (c.in_start > 0 && c.phase != HttpConnection::Phase::waiting) {
    c.in.erase(0, c.in_start);
    c.in_start = 0;
  }
  // A client that sends far ahead of its answers is not read from until they catch up.
  const bool busy = c.phase == HttpConnection::Phase::waiting || !c.out.empty();
  watch(c, !c.read_closed && !(busy && c.in.size() - c.in_start > max_read_ahead), !c.out.empty());
}

void HttpLoop::dispatch(HttpConnection& c) {
  c.phase = HttpConnection::Phase::waiting;
  ++waiting_;
  c.in_handle = true;
  c.answer_now.reset();
  try {
    handler_.handle(HttpRequest{c.head, c.body, c.address, c.fd, c.tag}, Responder(this, &c));
  } catch (const std::exception& e) {
    // A handler that throws has not answered: answer for it.
    log_error(std::string("request handler failed: ") + e.what());
    if (!c.answer_now) {
      c.answer_now = Answer{&c,
                            [] {
                              return HttpResponse{500, refusal_body("internal error")};
                            },
                            std::nullopt};
    }
  }
  c.in_handle = false;
  if (c.answer_now) {
    --waiting_;
    auto answer = std::move(*c.answer_now);
    c.answer_now.reset();
    finish(c, answer);
  }
}

void HttpLoop::finish(HttpConnection& c, Answer& answer) {
  if (answer.response) {
    finish(c, std::move(*answer.response));
  } else {
    finish(c, answer.make);
  }
}

void HttpLoop::finish(HttpConnection& c, ResponseMaker& make) {
  HttpResponse response;
  try {
    response = make();
  } catch (const std::exception& e) {
    log_error(std::string("making a reply failed: ") + e.what());
    response = HttpResponse{500, refusal_body("internal error")};
  }
  finish(c, std::move(response));
}

void HttpLoop::finish(HttpConnection& c, HttpResponse response) {
  c.phase = HttpConnection::Phase::head;
  send_response(c, response, !c.head.keep_alive);
  handler_.answered(
      c.tag, std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - c.head_read)
                 .count());
  c.since_ms = now_ms();  // the deadline starts again for the next request
}

void HttpLoop::refuse(HttpConnection& c, HttpResponse response, bool close_after) {
  c.phase = HttpConnection::Phase::head;
  send_response(c, response, close_after);
  c.since_ms = now_ms();
}

const std::string& HttpLoop::date_header() {
  const auto now = std::time(nullptr);
  if (now != date_second_) {
    date_second_ = now;
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "Date: %a, %d %b %Y %H:%M:%S GMT\r\n", &utc);
    date_ = text;
  }
  return date_;
}

void HttpLoop::send_response(HttpConnection& c, const HttpResponse& response, bool close_after) {
  auto& out = c.out;
  out.clear();
  c.out_sent = 0;
  out += "HTTP/1.1 ";
  out += std::to_string(response.status);
  out += ' ';
  out += status_text(response.status);
  out += "\r\n";
  out += date_header();
  out += "Content-Type: ";
  out += response.content_type;
  out += "\r\nContent-Length: ";
  out += std::to_string(response.body.size());
  out += "\r\n";
  if (close_after) {
    out += "Connection: close\r\n";
  } else if (c.head.http10) {
    out += "Connection: keep-alive\r\n";
  }
  for (const auto& [name, value] : response.headers) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
  }
  out += "\r\n";
  out += response.body;
  c.close_after_write = close_after;
  flush(c);
}

void HttpLoop::flush(HttpConnection& c) {
  while (c.out_sent < c.out.size()) {
    const auto n = ::send(c.fd, c.out.data() + c.out_sent, c.out.size() - c.out_sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        watch(c, c.reading, true);  // the rest when the socket has room
        return;
      }
      close(c);
      return;
    }
    c.out_sent += static_cast<std::size_t>(n);
    c.since_ms = now_ms();  // a reader that keeps taking the reply is not cut off
  }
  c.out.clear();
  c.out_sent = 0;
  if (c.writing) watch(c, c.reading, false);
  if (c.close_after_write) {
    c.close_after_write = false;
    if (c.read_closed) {
      close(c);
      return;
    }
    // Shut the write side and drop what still comes, so the reply is not lost to a reset.
    shutdown(c.fd, SHUT_WR);
    c.phase = HttpConnection::Phase::draining;
    c.in.clear();
    c.in_start = 0;
    watch(c, true, false);
  }
}

void HttpLoop::sweep(std::int64_t now) {
  for (std::size_t i = connections_.size(); i-- > 0;) {
    auto& c = *connections_[i];
    if (c.phase == HttpConnection::Phase::waiting) continue;
    if (now - c.since_ms >= limits_.deadline_ms) close(c);  // too slow, or idle too long
  }
}

}  // namespace leaderboard
