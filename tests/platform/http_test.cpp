/*
 * Runs an HttpClient against servers on the loopback interface and checks the success flag,
 * status, body and error text of each HttpReply. LoopbackServer answers well-formed requests
 * through httplib, while DroppingPeer works on raw sockets so that a test can count connections
 * and cut one without a reply. Each request hands back a completion, and the test keeps the client
 * polled until it is done, either through await() or through a frame hook of a World. Every test
 * declares its server before its client, so the client is destroyed first and the server threads
 * are joined after it.
 */
#include "platform/http.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/world.hpp"

namespace {

using namespace std::chrono_literals;
using platform::HttpClient;
using platform::HttpReply;

// A real HTTP server on 127.0.0.1 and an ephemeral port, serving the cases the client
// must tell apart.
class LoopbackServer {
public:
    LoopbackServer() {
        // Returns the received content type and body joined by "|", so one string comparison in
        // the test covers both the header and the payload.
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such board", "text/plain");
        });
        server_.Post("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"result\":false}", "application/json");
        });
        server_.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            int ms = std::stoi(req.get_param_value("ms"));
            // Sleeps in 10 ms slices and rechecks stopping_ between them, so ms=3000 is up to 300
            // slices and a test that gives up early need not wait for the rest.
            for (int i = 0; i < ms / 10 && !stopping_; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("slow " + std::to_string(ms), "text/plain");
        });
        server_.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "application/octet-stream");
        });
        server_.Get("/chunked", [](const httplib::Request& req, httplib::Response& res) {
            std::size_t n = std::stoul(req.get_param_value("n"));
            // A chunked reply announces no length, so the client can notice an oversized body only
            // by counting the bytes as they arrive; /bytes states its length up front.
            res.set_chunked_content_provider("application/octet-stream",
                                             [n](std::size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= n) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 // The provider is called again with a growing offset
                                                 // until it reaches n. For n=2000000 that is 30
                                                 // chunks of 65536 bytes and a last one of 33920.
                                                 std::string chunk(std::min<std::size_t>(65536, n - offset), 'y');
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        // Binding happens here and not in the thread, so port_ is set before the constructor
        // returns and url() can be used at once.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackServer() {
        // Must come before the join: a /slow handler still in its loop would otherwise hold up the
        // shutdown for its full delay.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    // Written by the destroying thread while handlers read it on the server's threads, hence
    // atomic.
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    std::thread thread_;
};

// A port on which nothing listens: bound once, then closed.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // The port was left at zero for bind, which makes the kernel pick a free one; getsockname then
    // reads back which one it chose.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Polls the client from the calling thread until the completion is done or 10 seconds have passed.
// A request that never finishes is recorded as a test failure and yields a default HttpReply, so
// value() is not read from an unfinished completion.
HttpReply await(HttpClient& client, const engine::Completion<HttpReply>& c) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!c.done() && std::chrono::steady_clock::now() < deadline) {
        client.poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(c.done()) << "request did not finish";
    return c.done() ? c.value() : HttpReply{};
}

TEST(Http, RepliesAndErrorsAreToldApart) {
    LoopbackServer server;
    HttpClient client;
    HttpReply good =
        await(client, client.post(server.url("/echo"), "{\"dId\":\"7\"}", "Content-Type", "application/json"));
    EXPECT_TRUE(good.ok) << good.error;
    EXPECT_EQ(good.status, 200);
    EXPECT_EQ(good.body, "application/json|{\"dId\":\"7\"}");
    EXPECT_EQ(good.error, "");

    // One failing request and what its reply must show. A status of 0 marks the rows in which no
    // HTTP response was received.
    struct Case {
        const char* what;
        engine::Completion<HttpReply> request;
        long status;
        const char* errorPart;
    };
    std::string refused = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x";
    // Building the array issues all five requests before the first is awaited. Polling for one row
    // may therefore finish others, whose own await() then returns without looping.
    Case cases[] = {
        {"404", client.get(server.url("/missing")), 404, "HTTP error 404"},
        {"500", client.post(server.url("/broken"), "{}", "Content-Type", "application/json"), 500, "HTTP error 500"},
        {"refused", client.get(refused), 0, "connect"},
        {"not http", client.get("file:///etc/passwd"), 0, "not an http or https address"},
        {"header injection", client.post(server.url("/echo"), "", "X-A", "1\r\nX-B: 2"), 0, "malformed header"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpReply r = await(client, c.request);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    }
    EXPECT_EQ(client.inFlight(), 0u);
}

TEST(Http, ASlowServerHitsTheTotalTimeOut) {
    LoopbackServer server;
    platform::HttpSettings settings;
    // In seconds: 0.3 is a tenth of the 3000 ms the server takes to answer.
    settings.totalTimeout = 0.3;
    HttpClient client(settings);
    auto start = std::chrono::steady_clock::now();
    HttpReply r = await(client, client.get(server.url("/slow?ms=3000")));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("Timeout"), std::string::npos) << r.error;
    // The bound lies below the server's 3000 ms, so passing it shows that the call ended before a
    // reply could come, with ample slack over 0.3 s for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

TEST(Http, BodiesOverTheCapAreErrors) {
    LoopbackServer server;
    HttpClient client;
    struct Case {
        const char* what;
        bool image;
        std::string path;
        bool ok;
    };
    // The rows probe both edges: 1048576 bytes (1024 * 1024) is accepted as text and one more is
    // refused, while images are refused at 4194305, one byte past 4 * 1048576. The chunked rows
    // repeat the check without an announced length.
    const Case cases[] = {
        {"text at the cap", false, "/bytes?n=1048576", true},
        {"text over the cap", false, "/bytes?n=1048577", false},
        {"text over the cap, no length given", false, "/chunked?n=2000000", false},
        {"image over the text cap", true, "/bytes?n=3000000", true},
        {"image over its cap", true, "/bytes?n=4194305", false},
        {"image over its cap, no length given", true, "/chunked?n=5000000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpReply r = await(client, c.image ? client.getImage(server.url(c.path)) : client.get(server.url(c.path)));
        EXPECT_EQ(r.ok, c.ok) << r.error;
        if (c.ok) {
            // The accepted bodies are 1048576 and 3000000 bytes long, so this catches a reply
            // marked ok whose body was lost.
            EXPECT_GT(r.body.size(), 1000000u);
        } else {
            EXPECT_NE(r.error.find("larger than"), std::string::npos) << r.error;
            // The part received before the cap was hit must not reach the caller.
            EXPECT_TRUE(r.body.empty());
        }
    }
}

// Two requests in flight in routines of a World: each resumes on the main thread in the
// frame after its reply, in the order the replies arrive.
TEST(Http, RoutinesAwaitRepliesInTheOrderTheyFinish) {
    LoopbackServer server;
    HttpClient client;
    engine::World world;
    // Ties the client to the frame loop: each world.step() runs this hook, so the test needs no
    // await().
    world.addFrameHook([&] { client.poll(); });
    std::vector<std::string> order;
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMain = true;

    // A local struct cannot capture the test's variables, so it gets pointers to them. These must
    // be set before startRoutine(), as Fetch() uses them without a null check.
    struct Fetcher : engine::Component {
        HttpClient* client = nullptr;
        std::vector<std::string>* order = nullptr;
        std::thread::id mainThread;
        bool* onMain = nullptr;
        // The url is taken by value so that the coroutine frame owns it; a reference to the
        // caller's temporary would dangle after a suspension.
        engine::Routine Fetch(std::string url) {
            HttpReply r = co_await client->get(url);
            if (std::this_thread::get_id() != mainThread) *onMain = false;
            order->push_back(r.ok ? r.body : r.error);
        }
    };
    auto& fetcher = world.create("fetcher").addComponent<Fetcher>();
    fetcher.client = &client;
    fetcher.order = &order;
    fetcher.mainThread = mainThread;
    fetcher.onMain = &onMain;
    // The slower request starts first, so the expected order, "slow 50" before "slow 400", can
    // come only from completion order and not from start order.
    fetcher.startRoutine(fetcher.Fetch(server.url("/slow?ms=400")));
    fetcher.startRoutine(fetcher.Fetch(server.url("/slow?ms=50")));
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (order.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        world.step(1.0 / 60);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"slow 50", "slow 400"}));
    EXPECT_TRUE(onMain);
}

// A bare HTTP/1.1 peer that counts the requests and connections reaching it. It answers
// the first `answered` requests (keeping the connection open) and takes every later one
// in whole, then closes the connection without a reply: what a proxy does that forwards
// a request and then drops the link.
class DroppingPeer {
public:
    // The socket is already listening when the acceptor thread starts, so a client may connect as
    // soon as the constructor returns; early connections wait in the backlog.
    explicit DroppingPeer(int answered) : answered_(answered) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(listener_, 16);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~DroppingPeer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // With the acceptor finished, open_ and connections_ can gain no more entries, so the
        // steps below reach every connection.
        acceptor_.join();
        {
            // Shutting the sockets down wakes threads blocked in recv. The lock ends before the
            // joins because serve() takes the same mutex on its way out and would otherwise
            // deadlock.
            std::lock_guard lock(mutex_);
            for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& t : connections_) t.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_; }
    int connections() const { return connections_count_; }

private:
    void acceptLoop() {
        for (;;) {
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            ++connections_count_;
            std::lock_guard lock(mutex_);
            open_.push_back(fd);
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }
    // Collects bytes in a buffer and handles a request once its header and body are complete.
    // After a reply it looks at the buffer again before reading, since one recv may bring more
    // than one request.
    void serve(int fd) {
        std::string in;
        char buf[4096];
        for (;;) {
            std::size_t end = in.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::size_t length = 0;
                std::size_t at = in.find("Content-Length: ");
                // 16 is the length of "Content-Length: ". The match must lie before the header's
                // end, so the same text in a body is ignored; without the header the length stays
                // 0, as for a GET.
                if (at != std::string::npos && at < end) length = std::stoul(in.substr(at + 16));
                if (in.size() >= end + 4 + length) {
                    in.erase(0, end + 4 + length);
                    // Counts before comparing: with answered_ = 1 the first request gives 1 > 1
                    // and is answered, the second gives 2 > 1 and ends the connection unanswered.
                    if (++requests_ > answered_) break;
                    const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok";
                    // MSG_NOSIGNAL turns a send to a closed connection into an error return; a
                    // SIGPIPE would end the whole test process. The -1 leaves out the literal's
                    // terminating NUL.
                    if (::send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL) < 0) break;
                    continue;
                }
            }
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
        std::lock_guard lock(mutex_);
        open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
    }

    const int answered_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<int> connections_count_{0};
    std::mutex mutex_;
    std::vector<int> open_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// A POST is sent exactly once: when the peer takes it and closes without a reply, the
// call fails and nothing is resent, even though an earlier call left a connection that
// libcurl would otherwise have reused and then retried on.
TEST(Http, APostGoesOutOnceAndADroppedReplyIsAFailure) {
    // The first call leaves a connection behind by either method, since a GET's connection might
    // be reused where a POST's is not.
    for (bool warmWithGet : {false, true}) {
        SCOPED_TRACE(warmWithGet ? "after a GET" : "after a POST");
        DroppingPeer peer(1);
        HttpClient client;
        HttpReply first = await(client, warmWithGet ? client.get(peer.url("/warm"))
                                                    : client.post(peer.url("/update_score"), R"({"score":"5"})",
                                                                  "Content-Type", "application/json"));
        ASSERT_TRUE(first.ok) << first.error;
        HttpReply dropped = await(
            client, client.post(peer.url("/update_score"), R"({"score":"5"})", "Content-Type", "application/json"));
        EXPECT_FALSE(dropped.ok);
        EXPECT_FALSE(dropped.error.empty());
        // Two is the warm-up plus the dropped POST; a resend would make it three.
        EXPECT_EQ(peer.requests(), 2) << "the dropped request was resent";
    }
}

// Picture GETs still share one kept-alive connection.
TEST(Http, GetsReuseTheirConnection) {
    DroppingPeer peer(100);
    HttpClient client;
    // Each reply is awaited before the next request starts, so the connection is idle again by
    // then. The peer's limit of 100 is far above the three requests, so it drops none.
    for (int i = 0; i < 3; ++i) {
        HttpReply r = await(client, client.getImage(peer.url("/promo/" + std::to_string(i) + ".png")));
        ASSERT_TRUE(r.ok) << r.error;
    }
    EXPECT_EQ(peer.requests(), 3);
    EXPECT_EQ(peer.connections(), 1);
}

}  // namespace
