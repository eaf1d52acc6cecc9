#pragma once

// A loopback HTTP server for replies the reference service never sends (a feed that is
// not a JSON object, a picture that is not a picture or is too large): each path answers
// the body the test gave it.

#include <httplib.h>
#include <map>
#include <string>
#include <thread>

namespace services_test {

class ReplyServer {
public:
    struct Reply {
        std::string body;
        std::string contentType = "application/octet-stream";
    };

    explicit ReplyServer(std::map<std::string, Reply> replies) : replies_(std::move(replies)) {
        auto answer = [this](const httplib::Request& req, httplib::Response& res) {
            auto it = replies_.find(req.path);
            if (it == replies_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second.body, it->second.contentType);
        };
        server_.Get(".*", answer);
        server_.Post(".*", answer);
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Bound and listening already: connections wait until the accept loop runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~ReplyServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    ReplyServer(const ReplyServer&) = delete;
    ReplyServer& operator=(const ReplyServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    std::map<std::string, Reply> replies_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace services_test
