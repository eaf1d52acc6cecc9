#pragma once
// Test support: the real cricket-leaderboard binary and a private redis-server, each started in
// its own temporary folder on a free loopback port and stopped when the test ends.

#include <atomic>
#include <filesystem>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "redis_address.hpp"

namespace server_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets the clock a service started with --clock-file reads. Written whole and renamed into place,
// so the service never reads half a number.
void set_clock(const std::filesystem::path& file, long long epoch_second);

struct HttpReply {
    int status = 0;  // 0: no reply at all
    nlohmann::json body;
};

class ServiceProcess {
public:
    // Starts the service with --listen 127.0.0.1:0 and args; stderr goes to stderr_path when given.
    // Fails the test (throws) when it does not print its port within a few seconds.
    // file_size_limit > 0 caps the size of any file it writes (RLIMIT_FSIZE), as a full disk would.
    explicit ServiceProcess(std::vector<std::string> args, std::string stderr_path = {}, long file_size_limit = 0);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    HttpReply post(const std::string& path, const std::string& body) const;
    HttpReply post(const std::string& path, const nlohmann::json& body) const { return post(path, body.dump()); }
    // With the query's unq as given (none when empty); post() gives each request a stamp of its own.
    HttpReply post_with_unq(const std::string& path, const std::string& body, const std::string& unq) const;

    void kill_now();  // SIGKILL and reap
    int terminate();  // SIGTERM and reap: the exit status, or 128 + the signal that ended it

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// Runs the binary to completion with args; returns its exit status and its stderr text.
struct RunResult {
    int exit_code = -1;
    std::string stderr_text;
    std::string stdout_text;
};
RunResult run_service_to_exit(const std::vector<std::string>& args);

// A loopback proxy in front of the service that forwards each request whole, waits for the
// service's whole reply and then drops it: the client sees its connection closed unanswered,
// as when a reply is lost on the way.
class ReplyDroppingProxy {
public:
    explicit ReplyDroppingProxy(int service_port);
    ~ReplyDroppingProxy();
    ReplyDroppingProxy(const ReplyDroppingProxy&) = delete;
    ReplyDroppingProxy& operator=(const ReplyDroppingProxy&) = delete;
    int port() const { return port_; }
    int replies_dropped() const { return dropped_; }

private:
    void serve();
    int service_port_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> dropped_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

enum class RedisListens { on_tcp, on_unix_socket };

class RedisProcess {
public:
    // On a free loopback port, or on a Unix socket in its own folder and no TCP port at all.
    // Throws with a clear message when redis-server is missing or does not start.
    explicit RedisProcess(RedisListens listens = RedisListens::on_tcp);
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;
    std::string store_spec() const { return "redis://" + address().text(); }
    leaderboard::RedisAddress address() const;
    int port() const { return port_; }  // 0 on a socket

private:
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string socket_path_;
};

// A registered player as the game keeps one.
struct Player {
    std::string id;
    std::string key;
    std::string name;
};

std::string sha1_hex(const std::string& text);  // independent of the service's own digest code

class Client {
public:
    explicit Client(const ServiceProcess& service) : service_(service) {}

    Player register_player(const std::string& uid, const std::string& name) const;
    HttpReply team_score(bool world_cup, const Player& player, const std::string& score, const std::string& team) const;
    HttpReply personal_score(const Player& player, int runs, int balls, int level) const;
    HttpReply team_board(bool world_cup) const;
    HttpReply personal_boards(const std::string& player_id) const;

private:
    const ServiceProcess& service_;
};

}  // namespace server_test
