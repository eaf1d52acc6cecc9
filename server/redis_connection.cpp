/*
 * Wraps a blocking hiredis context so that failures surface as StoreError. Appending only fills
 * hiredis's output buffer; the first read sends it, so many commands can share one round trip.
 * Replies carry no identifier, so callers must read one for each command appended, in the same
 * order.
 */
#include "redis_connection.hpp"

#include "store.hpp"

namespace leaderboard::redis {

Connection::Connection(const RedisAddress& address) {
  const timeval connect_timeout{2, 0};
  ctx_ = address.is_unix_socket()
             ? redisConnectUnixWithTimeout(address.socket_path.c_str(), connect_timeout)
             : redisConnectWithTimeout(address.host.c_str(), address.port, connect_timeout);
  if (!ctx_ || ctx_->err) {
    // The message is copied before the context that holds it is freed. The destructor doesn't run
    // when a constructor throws, so the freeing has to happen here.
    const std::string why = ctx_ ? ctx_->errstr : "out of memory";
    redisFree(ctx_);
    ctx_ = nullptr;
    throw StoreError("cannot connect to Redis at " + address.text() + ": " + why);
  }
  const timeval command_timeout{5, 0};
  redisSetTimeout(ctx_, command_timeout);
}

Connection::~Connection() { redisFree(ctx_); }

std::string format_command(const std::vector<std::string>& args) {
  // Only a reservation: 16 bytes around each argument cover its dollar sign, length digits and two
  // line ends.
  std::size_t size = 16;
  for (const auto& a : args) size += a.size() + 16;
  std::string out;
  out.reserve(size);
  out += '*';
  out += std::to_string(args.size());
  out += "\r\n";
  for (const auto& a : args) {
    out += '$';
    out += std::to_string(a.size());
    out += "\r\n";
    out += a;
    out += "\r\n";
  }
  return out;
}

void Connection::append_formatted(std::string_view command) {
  if (redisAppendFormattedCommand(ctx_, command.data(), command.size()) != REDIS_OK) {
    broken_ = true;
    throw StoreError(std::string("Redis: ") + ctx_->errstr);
  }
}

void Connection::append(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  if (redisAppendCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lengths.data()) !=
      REDIS_OK) {
    broken_ = true;
    throw StoreError(std::string("Redis: ") + ctx_->errstr);
  }
}

Reply Connection::read_any() {
  void* raw = nullptr;
  if (redisGetReply(ctx_, &raw) != REDIS_OK || !raw) {
    broken_ = true;
    throw StoreError(std::string("Redis: ") + ctx_->errstr);
  }
  // freeReplyObject runs when the last holder lets go, so callers may keep a reply beyond the next
  // read.
  return Reply(static_cast<redisReply*>(raw), freeReplyObject);
}

Reply Connection::command(const std::vector<std::string>& args) {
  append(args);
  return checked(read_any());
}

Reply checked(Reply reply) {
  if (reply->type == REDIS_REPLY_ERROR)
    throw StoreError("Redis: " + std::string(reply->str, reply->len));
  return reply;
}

}  // namespace leaderboard::redis
