/*
 * Runs one Redis connection as a state machine on the loop's thread. A submit asks for a call at
 * the end of the turn, which moves queued commands into on_wire_ and writes them, connecting first
 * if there is no socket. Socket events then push out unsent bytes and feed what arrives to the
 * hiredis reader, whose replies the batch hands to its callers. A set on_wire_ holds back the next
 * batch, and a negative fd_ means there is no connection.
 */
#include "redis_loop_pipeline.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <hiredis/hiredis.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/un.h>
#include <unistd.h>

#include "store.hpp"

namespace leaderboard::redis {

namespace {

constexpr std::size_t max_batch = 256;
constexpr std::int64_t connect_timeout_ms = 2000;
constexpr std::int64_t command_timeout_ms = 5000;
constexpr std::size_t read_size = 64 * 1024;

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

LoopPipeline::LoopPipeline(EventLoop& loop, RedisAddress address)
    : loop_(loop), redis_(std::move(address)), scratch_(read_size) {}

LoopPipeline::~LoopPipeline() {
  const auto error = std::make_exception_ptr(StoreError("Redis pipeline stopped"));
  // on_wire_ is still set while its callers are answered, so a follow-up they submit here is only
  // queued, and is answered by the last line.
  if (on_wire_) on_wire_->fail(error);
  on_wire_.reset();
  close();
  if (!queue_.empty()) Batch(std::move(queue_)).fail(error);
}

void LoopPipeline::submit(Pending pending) {
  queue_.push_back(std::move(pending));
  // With a batch on the wire no call is asked for: read_in or fail does that once the batch is
  // finished.
  if (!on_wire_) loop_.at_turn_end(*this);
}

void LoopPipeline::on_turn_end() {
  if (!on_wire_ && !queue_.empty()) start_batch();
}

void LoopPipeline::start_batch() {
  std::vector<Pending> batch;
  if (queue_.size() <= max_batch) {
    batch.swap(queue_);
  } else {
    // With 300 commands queued, the first 256 go now and 44 stay, in order, for the next batch.
    batch.assign(std::make_move_iterator(queue_.begin()),
                 std::make_move_iterator(queue_.begin() + max_batch));
    queue_.erase(queue_.begin(), queue_.begin() + max_batch);
  }
  on_wire_.emplace(std::move(batch));
  out_.clear();
  out_sent_ = 0;
  on_wire_->append_commands(out_);
  // Taken before connecting, so the time spent connecting counts towards the command timeout as
  // well.
  sent_ms_ = now_ms();
  if (fd_ < 0) {
    try {
      connect();
    } catch (const StoreError& e) {
      fail(e.what());
      return;
    }
  }
  // While the connect is pending the commands stay in out_, and on_ready writes them once the
  // socket is up.
  if (!connecting_) write_out();
}

void LoopPipeline::connect() {
  const auto where = redis_.text();
  // A length of 0 means the address has not been worked out yet. close() leaves it alone, so later
  // connects reuse the first result without another lookup.
  if (address_length_ == 0 && redis_.is_unix_socket()) {
    // The path's length was checked when the store was opened; the path is only ever connected to.
    sockaddr_un local{};
    // A path that exactly fills sun_path is refused too, which leaves room for the terminating
    // zero that local{} provides.
    if (redis_.socket_path.size() >= sizeof local.sun_path)
      throw StoreError("cannot connect to Redis at " + where + ": socket path too long");
    local.sun_family = AF_UNIX;
    std::memcpy(local.sun_path, redis_.socket_path.data(), redis_.socket_path.size());
    std::memcpy(&address_, &local, sizeof local);
    address_length_ = sizeof local;
  } else if (address_length_ == 0) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(redis_.host.c_str(), std::to_string(redis_.port).c_str(), &hints, &found) !=
            0 ||
        found == nullptr) {
      throw StoreError("cannot connect to Redis at " + where + ": unknown address");
    }
    std::memcpy(&address_, found->ai_addr, found->ai_addrlen);
    address_length_ = found->ai_addrlen;
    freeaddrinfo(found);
  }
  fd_ = socket(address_.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0)
    throw StoreError("cannot connect to Redis at " + where + ": " + std::strerror(errno));
  if (address_.ss_family != AF_UNIX) {
    const int on = 1;
    // Sends small batches at once instead of letting TCP hold them back until earlier data is
    // acknowledged.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  reader_ = redisReaderCreate();
  if (reader_ == nullptr) {
    close();
    throw StoreError("cannot connect to Redis: out of memory");
  }
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address_), address_length_) != 0) {
    if (errno != EINPROGRESS) {
      const std::string why = std::strerror(errno);
      close();
      throw StoreError("cannot connect to Redis at " + where + ": " + why);
    }
    // EINPROGRESS is the normal outcome for a non-blocking TCP connect; the socket turns writable
    // when the attempt ends, hence EPOLLOUT below.
    connecting_ = true;
  }
  writable_watched_ = connecting_;
  loop_.watch(fd_, EPOLLIN | (connecting_ ? EPOLLOUT : 0u), *this);
}

void LoopPipeline::watch(bool writable) {
  if (fd_ < 0 || writable == writable_watched_) return;
  writable_watched_ = writable;
  loop_.watch(fd_, EPOLLIN | (writable ? EPOLLOUT : 0u), *this);
}

void LoopPipeline::on_ready(std::uint32_t events) {
  if (fd_ < 0) return;
  if (connecting_ && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) {
    int error = 0;
    socklen_t length = sizeof error;
    // A failed connect reports readiness just as a successful one does; only SO_ERROR tells them
    // apart.
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) {
      fail("cannot connect to Redis at " + redis_.text() + ": " + std::strerror(error));
      return;
    }
    connecting_ = false;
  }
  if ((events & EPOLLOUT) != 0 && !connecting_) write_out();
  // fd_ is tested again because write_out may have failed and closed the socket.
  if (fd_ >= 0 && (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) read_in();
}

void LoopPipeline::write_out() {
  while (out_sent_ < out_.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE that
    // could end the process.
    const auto n = ::send(fd_, out_.data() + out_sent_, out_.size() - out_sent_, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        watch(true);
        return;
      }
      fail(std::string("Redis: ") + std::strerror(errno));
      return;
    }
    out_sent_ += static_cast<std::size_t>(n);
  }
  out_.clear();
  out_sent_ = 0;
  // An idle socket is nearly always writable, so write events are wanted only while bytes are left
  // over.
  watch(false);
}

void LoopPipeline::read_in() {
  for (;;) {
    const auto n = ::recv(fd_, scratch_.data(), scratch_.size(), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      fail(std::string("Redis: ") + std::strerror(errno));
      return;
    }
    if (n == 0) {
      fail("Redis: connection closed");
      return;
    }
    if (!on_wire_) {
      // Bytes with no batch waiting mean the stream is out of step, so the connection is dropped;
      // there is no caller to answer.
      fail("Redis: reply to no command");
      return;
    }
    redisReaderFeed(reader_, scratch_.data(), static_cast<std::size_t>(n));
    std::string resend;
    while (on_wire_ && on_wire_->waiting()) {
      void* raw = nullptr;
      if (redisReaderGetReply(reader_, &raw) != REDIS_OK) {
        fail(std::string("Redis: ") + reader_->errstr);
        return;
      }
      if (raw == nullptr) break;  // the rest of it is still to come
      on_wire_->take(Reply(static_cast<redisReply*>(raw), freeReplyObject), resend);
    }
    if (!resend.empty()) {
      // Appended rather than assigned, since part of the first round may still be unsent. The
      // clock restarts, giving the resent scripts a full command timeout.
      out_ += resend;
      sent_ms_ = now_ms();
      write_out();
      if (fd_ < 0) return;
    }
    if (!on_wire_->waiting()) {
      on_wire_.reset();
      if (!queue_.empty()) loop_.at_turn_end(*this);
    }
    // A full 64 KiB read may have left more in the socket, so it reads again; a shorter one ends
    // the loop.
    if (static_cast<std::size_t>(n) < scratch_.size()) return;  // read all there was
  }
}

void LoopPipeline::on_tick(std::int64_t now) {
  if (!on_wire_) return;
  // If connecting took 1.5 seconds, 3.5 of the 5 seconds are left for the replies, as sent_ms_ is
  // not reset on connecting.
  if (connecting_ && now - sent_ms_ >= connect_timeout_ms) {
    fail("cannot connect to Redis at " + redis_.text() + ": timed out");
  } else if (now - sent_ms_ >= command_timeout_ms) {
    fail("Redis: timed out");
  }
}

void LoopPipeline::fail(const std::string& why) {
  close();
  if (!on_wire_) return;
  // Answered from a batch no longer on the wire: a completion may queue the next batch.
  auto batch = std::move(*on_wire_);
  on_wire_.reset();
  batch.fail(std::make_exception_ptr(StoreError(why)));
  // Commands queued while the batch was on the wire asked for no turn end of their own, so without
  // this they would wait for some later submit.
  if (!queue_.empty()) loop_.at_turn_end(*this);
}

void LoopPipeline::close() {
  if (fd_ >= 0) {
    loop_.unwatch(fd_);
    ::close(fd_);
    fd_ = -1;
  }
  // The reader may hold half a reply from the old connection, which must not run into the first
  // reply of the next.
  if (reader_ != nullptr) redisReaderFree(reader_);
  reader_ = nullptr;
  connecting_ = false;
  writable_watched_ = false;
  out_.clear();
  out_sent_ = 0;
}

}  // namespace leaderboard::redis
