#pragma once
// One event-loop thread of the HTTP server: it watches its share of the connections with epoll,
// reads each request whole (head, then body), hands it to the handler, and writes the response
// in one send. A request whose answer needs the store does not hold the loop: the store's thread
// answers through the request's Responder, which queues the answer for the loop and wakes it
// once for all the answers that arrive before it looks (one eventfd write a batch, not one a
// request); a store that works on the loop's own thread (see event_loop.hpp) answers without
// either. The loop never suspends or re-registers a connection for that; a connection whose
// request waits simply has nothing to do until its answer is in.
//
// What a client may hold: an overall deadline for a request's head and body and for an idle
// keep-alive (counted from its start, however slowly the bytes come), a cap on the head (431) and
// on the body whatever its framing (413; never buffered past the cap). A refusal that leaves
// unread bytes closes the connection gently: the reply goes out, the write side is shut, and
// what the client still sends is read and dropped until it closes or the deadline passes, so
// the reply is not lost to a reset.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "event_loop.hpp"
#include "http_parser.hpp"

namespace leaderboard {

struct HttpResponse {
  int status = 200;
  std::string body;
  const char* content_type = "application/json";
  std::vector<std::pair<const char*, std::string>> headers = {};
};

using ResponseMaker = std::function<HttpResponse()>;

struct HttpRequest {
  const RequestHead& head;
  std::string_view body;
  const std::string& client_address;
  int fd;   // the connection's socket (to learn the local address); never to be read or written
  int tag;  // what HttpHandler::check_head chose for it
};

class HttpLoop;
struct HttpConnection;

// Answers one request, exactly once, from any thread; make runs on the loop's thread.
class Responder {
 public:
  void operator()(ResponseMaker make) const;
  void operator()(HttpResponse response) const;  // an answer already made
  // Called on the loop's own thread: an answer may be made right here, with nothing to defer.
  bool on_loop() const;

 private:
  friend class HttpLoop;
  Responder(HttpLoop* loop, HttpConnection* connection) : loop_(loop), connection_(connection) {}
  HttpLoop* loop_;
  HttpConnection* connection_;
};

class HttpHandler {
 public:
  virtual ~HttpHandler() = default;
  struct HeadVerdict {
    std::optional<HttpResponse> refusal;  // sent at once; the body is not read
    int tag = 0;                          // handed back with the request
  };
  // Once the head is in, before any of the body is read.
  virtual HeadVerdict check_head(const RequestHead& head) = 0;
  // The whole request; respond exactly once (from here or later, from any thread).
  virtual void handle(const HttpRequest& request, Responder respond) = 0;
  // A response has been handed to the socket, microseconds after the request's head was read.
  virtual void answered(int tag, std::int64_t microseconds) = 0;
  // A connection from address has closed (once for each connection the loop was given).
  virtual void closed(const std::string& address) = 0;
};

struct LoopLimits {
  std::int64_t deadline_ms = 10000;
  std::size_t max_header_bytes = 8 * 1024;
  std::size_t max_body = 16 * 1024;
  std::size_t max_form_body = 8 * 1024;
};

class HttpLoop final : public EventLoop {
 public:
  HttpLoop(HttpHandler& handler, LoopLimits limits);
  ~HttpLoop();  // stops (see stop)
  HttpLoop(const HttpLoop&) = delete;
  HttpLoop& operator=(const HttpLoop&) = delete;

  // Takes an accepted, non-blocking socket over (from any thread).
  void add(int fd, std::string address);
  // Stops taking requests, waits (at most 30 s) for the answers of those the store is working
  // on, closes every connection and ends the thread.
  void stop();

  void watch(int fd, std::uint32_t events, LoopClient& client) override;
  void unwatch(int fd) override;
  void at_turn_end(LoopClient& client) override;
  LoopClient* client(const std::string& key,
                     const std::function<std::unique_ptr<LoopClient>()>& make) override;

 private:
  friend class Responder;
  friend struct HttpConnection;
  using SteadyClock = std::chrono::steady_clock;
  struct Answer {
    HttpConnection* connection;
    ResponseMaker make;                    // or
    std::optional<HttpResponse> response;  // an answer already made
  };

  void run();
  void take_inbox();
  void take_answer(Answer& answer);
  // An answer given from any thread: kept for the handler running for it right now, finished
  // at the end of the turn when given on the loop's thread, or posted from another thread.
  void deliver(Answer answer);
  // Answers given on the loop's thread outside a handler, and the clients' turn ends.
  void end_turn();
  void open(int fd, std::string address);
  void on_readable(HttpConnection& c);
  void on_writable(HttpConnection& c);
  // Reads requests out of the connection's bytes and answers them, as far as it can go now.
  void advance(HttpConnection& c);
  void dispatch(HttpConnection& c);
  void finish(HttpConnection& c, Answer& answer);
  void finish(HttpConnection& c, ResponseMaker& make);
  void finish(HttpConnection& c, HttpResponse response);
  void refuse(HttpConnection& c, HttpResponse response, bool close);
  void send_response(HttpConnection& c, const HttpResponse& response, bool close);
  void flush(HttpConnection& c);
  void watch(HttpConnection& c, bool readable, bool writable);
  void close(HttpConnection& c);
  void sweep(std::int64_t now_ms);
  void bury();
  void post(Answer answer);
  const std::string& date_header();

  HttpHandler& handler_;
  LoopLimits limits_;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  std::vector<HttpConnection*> connections_;
  std::vector<HttpConnection*> closed_;  // closed this turn, freed at its end
  struct Watched;
  std::vector<std::unique_ptr<Watched>> watched_;  // the clients' sockets
  std::vector<std::pair<std::string, std::unique_ptr<LoopClient>>> clients_;
  std::vector<LoopClient*> turn_end_;
  bool clients_ended_ = false;
  std::vector<Answer> ready_;  // answered on the loop's thread, to finish this turn
  std::vector<char> scratch_;
  int waiting_ = 0;  // requests with the store
  std::time_t date_second_ = 0;
  std::string date_;

  std::mutex inbox_mutex_;
  std::vector<std::pair<int, std::string>> arrivals_;
  std::vector<Answer> answers_;
  bool signalled_ = false;  // the eventfd was written and the loop has not looked since
  std::atomic<bool> stop_asked_{false};  // written under the inbox's mutex

  std::thread thread_;
  std::thread::id thread_id_;
};

}  // namespace leaderboard
