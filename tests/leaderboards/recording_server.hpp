/*
 * Serves HTTP from a background thread, so a test can set replies, let the client talk over a real
 * socket and then read what arrived. One handler takes every POST and GET: it stores a copy of the
 * request and looks up the reply for its path. The handler and the test thread share requests_ and
 * replies_, so both are touched only under mutex_. A reply must be set before the request that
 * should get it, and it stays in force for that path until replaced; clear() drops the recorded
 * requests but keeps the replies.
 */
#pragma once

// A small HTTP server on 127.0.0.1 that records every request it gets and answers each
// path with a canned reply, for checking what the game puts on the wire.

#include <chrono>
#include <httplib.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace leaderboards_test {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;  // everything after '?', as sent
    std::multimap<std::string, std::string> headers;
    std::string body;
};

struct CannedReply {
    int status = 200;
    std::string body = R"({"result":false,"message":"no reply set"})";
};

class RecordingServer {
public:
    RecordingServer() {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            CannedReply reply;
            {
                std::lock_guard lock(mutex_);
                RecordedRequest r;
                r.method = req.method;
                r.path = req.path;
                auto q = req.target.find('?');
                r.query = q == std::string::npos ? "" : req.target.substr(q + 1);
                for (auto& [k, v] : req.headers) r.headers.emplace(k, v);
                r.body = req.body;
                requests_.push_back(std::move(r));
                // The match is on the exact path without the query; a path with no entry keeps the
                // CannedReply defaults, status 200 and a false result.
                if (auto it = replies_.find(req.path); it != replies_.end()) reply = it->second;
            }
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        };
        server_.Post(".*", handler);
        server_.Get(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("recording server: cannot bind");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // The socket listens from the bind on; connections made before the loop starts wait.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RecordingServer() {
        // Stopping makes listen_after_bind() return, which lets the join finish; destroying a
        // std::thread that is still joinable would terminate the process.
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    void reply(const std::string& path, std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        replies_[path] = CannedReply{status, std::move(body)};
    }
    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, CannedReply> replies_;
};

}  // namespace leaderboards_test
