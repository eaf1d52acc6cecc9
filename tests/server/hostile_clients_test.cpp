// Slow, silent and oversized clients, forged Host headers, NULs in paths and a full disk: the
// service keeps answering everyone else, refuses what is too big without holding it, and says
// what went wrong once.

#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "store_fixture.hpp"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string sqlite_spec(const TempDir& dir) { return "sqlite:" + (dir.path() / "leaderboard.db").string(); }

// A raw client socket from a chosen loopback address (127.0.0.0/8 all reaches the service).
class RawClient {
public:
    RawClient(int port, const char* from = "127.0.0.1") : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        remote.sin_port = htons(static_cast<std::uint16_t>(port));
        connected_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~RawClient() {
        if (fd_ >= 0) close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    bool send_text(std::string_view text) const {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    bool readable(int timeout_ms) const {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, timeout_ms) > 0;
    }
    // What arrives until the peer closes, the timeout passes, or a whole reply head is in.
    std::string receive(int timeout_ms) const { return receive_until(timeout_ms, true); }
    // Everything that arrives until the peer closes or the timeout passes.
    std::string receive_all(int timeout_ms) const { return receive_until(timeout_ms, false); }
    std::string receive_until(int timeout_ms, bool head_is_enough) const {
        std::string data;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Clock::now() < deadline && !(head_is_enough && data.find("\r\n\r\n") != std::string::npos)) {
            if (!readable(20)) continue;
            char buffer[4096];
            const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        return data;
    }
    void end_sending() const { shutdown(fd_, SHUT_WR); }
    // True when the service has closed the connection (end of stream or reset).
    bool closed_by_peer(int timeout_ms) const {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (Clock::now() < deadline) {
            if (!readable(20)) continue;
            char buffer[4096];
            if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
        }
        return false;
    }

private:
    int fd_;
    bool connected_ = false;
};

int status_of(const std::string& reply) {
    if (!reply.starts_with("HTTP/1.")) return 0;
    return std::atoi(reply.c_str() + 9);
}

// Open descriptors this process may hold; raised to the hard limit.
rlim_t raise_file_limit() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    getrlimit(RLIMIT_NOFILE, &files);
    return files.rlim_cur;
}

TEST(HostileClients, ThousandsOfSlowAndSilentConnectionsDoNotHoldUpABoardRead) {
    constexpr int addresses = 60;
    constexpr int per_address = 50;  // under the per-address cap: all of them are held
    // The test holds thousands of sockets: a machine that cannot allow them fails loudly.
    ASSERT_GE(raise_file_limit(), rlim_t{addresses * per_address + 200})
        << "the open-file hard limit is too low to hold the connections this test needs";
    const TempDir dir;
    const ServiceProcess service(without_limits({"--store", sqlite_spec(dir), "--request-deadline", "30"}));
    const Client client(service);
    client.register_player("device-1", "reader");

    std::vector<std::unique_ptr<RawClient>> held;
    for (int a = 0; a < addresses; ++a) {
        const auto from = "127.0.1." + std::to_string(a + 1);
        for (int i = 0; i < per_address; ++i) {
            auto c = std::make_unique<RawClient>(service.port(), from.c_str());
            ASSERT_TRUE(c->connected());
            // Half say nothing at all; half start a request and trickle its headers.
            if (i % 2 == 1) c->send_text("POST /update_score HTTP/1.1\r\nHost: x\r\n");
            held.push_back(std::move(c));
        }
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        for (int round = 0; !done; ++round) {
            for (std::size_t i = 1; i < held.size(); i += 2) held[i]->send_text("X");
            std::this_thread::sleep_for(200ms);
        }
    });
    std::this_thread::sleep_for(500ms);

    std::vector<double> waits;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        const auto reply = client.personal_boards("1");
        waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        EXPECT_TRUE(accepted(reply));
    }
    done = true;
    trickle.join();
    // Not a benchmark (bench/leaderboard has the figures): the reads must simply be answered,
    // where a thread per connection left them waiting for minutes.
    std::ostringstream line;
    for (const auto w : waits) line << w << " ms ";
    RecordProperty("board_read_ms", line.str());
    for (const auto w : waits) EXPECT_LT(w, 5000) << line.str();
    for (std::size_t i = 0; i < held.size(); i += 97) EXPECT_FALSE(held[i]->closed_by_peer(0)) << "held " << i;
}

TEST(HostileClients, OneAddressHoldsAtMostItsShareAndASlowRequestMeetsItsDeadline) {
    const TempDir dir;
    const ServiceProcess service(
        without_limits({"--store", sqlite_spec(dir), "--connections-per-address", "8", "--request-deadline", "1.5"}));
    std::vector<std::unique_ptr<RawClient>> from_one;
    for (int i = 0; i < 12; ++i) from_one.push_back(std::make_unique<RawClient>(service.port(), "127.0.3.1"));
    std::this_thread::sleep_for(300ms);
    int refused = 0;
    for (const auto& c : from_one) refused += c->closed_by_peer(50) ? 1 : 0;
    EXPECT_EQ(refused, 4);
    // Others are not counted against that address.
    EXPECT_TRUE(accepted(Client(service).team_board(false)));

    // A byte every 200 ms would keep an idle time-out happy for ever; the deadline counts from the start.
    const RawClient slow(service.port(), "127.0.3.2");
    ASSERT_TRUE(slow.send_text("GET /health HTTP/1.1\r\n"));
    const auto start = Clock::now();
    bool closed = false;
    while (!closed && Clock::now() - start < 6s) {
        slow.send_text("X");
        closed = slow.closed_by_peer(200);
    }
    EXPECT_TRUE(closed);
    EXPECT_GE(Clock::now() - start, 1s);
}

TEST(HostileClients, OversizedBodiesAndHeaderBlocksAreRefusedWhateverTheFraming) {
    const TempDir dir;
    const ServiceProcess service(without_limits({"--store", sqlite_spec(dir)}));
    const auto rss_kb = [&] {
        std::ifstream status("/proc/" + std::to_string(service.pid()) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
        }
        return 0L;
    };
    const auto before = rss_kb();

    // 64 MiB sent chunked to /register, a registration if it were read: refused at the cap.
    {
        const RawClient c(service.port());
        ASSERT_TRUE(
            c.send_text("POST /register HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n"));
        const std::string opening = R"({"uid":"device-big","pName":"big one","pad":")";
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", opening.size());  // chunk sizes are hexadecimal
        c.send_text(size + opening + "\r\n");
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        std::string reply;
        for (int i = 0; i < 1024 && reply.empty(); ++i) {
            if (!c.send_text(chunk) || c.readable(0)) reply = c.receive(2000);
        }
        if (reply.empty() && c.send_text("0\r\n\r\n")) reply = c.receive(5000);
        EXPECT_EQ(status_of(reply), 413) << reply.substr(0, 200);
    }
    // Announced too large: refused before the body is sent.
    {
        const RawClient c(service.port());
        ASSERT_TRUE(
            c.send_text("POST /update_score HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                        "Content-Length: 1048576\r\n\r\n"));
        EXPECT_EQ(status_of(c.receive(3000)), 413);
    }
    // 16 MiB of 1 KB header lines to /health.
    {
        const RawClient c(service.port());
        ASSERT_TRUE(c.send_text("GET /health HTTP/1.1\r\nHost: x\r\n"));
        std::string reply;
        const std::string header = "X-Padding: " + std::string(1000, 'h') + "\r\n";
        for (int i = 0; i < 16384 && reply.empty(); ++i) {
            if (!c.send_text(header) || c.readable(0)) reply = c.receive(2000);
        }
        if (reply.empty()) reply = c.receive(2000);
        EXPECT_EQ(status_of(reply), 431) << reply.substr(0, 200);
    }
    EXPECT_LT(rss_kb() - before, 32 * 1024) << "the service held on to what it refused";
    // Nothing was registered: the first player gets the first id.
    EXPECT_EQ(Client(service).register_player("device-next", "next").id, "1");
}

// The status codes of the replies in text, in order.
std::vector<int> statuses_in(const std::string& text) {
    std::vector<int> found;
    for (auto at = text.find("HTTP/1.1 "); at != std::string::npos; at = text.find("HTTP/1.1 ", at + 1))
        found.push_back(std::atoi(text.c_str() + at + 9));
    return found;
}

TEST(HostileClients, KeepAlivePipeliningAndEveryFramingAreReadAsClientsSendThem) {
    const TempDir dir;
    const ServiceProcess service(without_limits({"--store", sqlite_spec(dir)}));
    const std::string board = R"({"dId":"1","hash":"x","pName":"p"})";
    const auto post = [](const std::string& path, const std::string& body, const std::string& extra = "") {
        return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body;
    };
    {
        // Pipelined in one write, a refusal among them, the first waiting for the store's writer:
        // answered in order on the one connection.
        const RawClient c(service.port());
        ASSERT_TRUE(c.send_text(post("/register", R"({"uid":"device-piped","pName":"piper"})") +
                                "GET /health HTTP/1.1\r\nHost: x\r\n\r\n" + post("/get_leaderboard", board) +
                                "GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n" +
                                post("/get_leaderboard_cwc", board, "Connection: close\r\n")));
        const auto replies = c.receive_all(5000);
        EXPECT_EQ(statuses_in(replies), (std::vector<int>{200, 200, 200, 404, 200})) << replies;
        EXPECT_NE(replies.find(R"("dId":"1","name":"piper")"), std::string::npos) << replies;
        EXPECT_NE(replies.find(R"("leaderboard":[{"Team")"), std::string::npos) << replies;
    }
    {
        // A chunked registration, and a client that waits for 100 Continue before its body.
        const RawClient c(service.port());
        const std::string body = R"({"uid":"device-chunked","pName":"chunky"})";
        ASSERT_TRUE(c.send_text("POST /register HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                std::string("a\r\n") + body.substr(0, 10) + "\r\n"));
        std::this_thread::sleep_for(50ms);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", body.size() - 10);
        ASSERT_TRUE(c.send_text(size + body.substr(10) + "\r\n0\r\n\r\n"));
        const auto registered = c.receive(3000);
        EXPECT_EQ(status_of(registered), 200) << registered;
        EXPECT_NE(registered.find("Content-Length: "), std::string::npos);

        ASSERT_TRUE(
            c.send_text("POST /get_leaderboard HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                        "Content-Length: " +
                        std::to_string(board.size()) + "\r\n\r\n"));
        EXPECT_EQ(status_of(c.receive(3000)), 100);
        ASSERT_TRUE(c.send_text(board));
        EXPECT_EQ(status_of(c.receive(3000)), 200);
    }
    {
        // HTTP/1.0 without keep-alive: the reply, then the end of the connection.
        const RawClient c(service.port());
        ASSERT_TRUE(c.send_text("GET /health HTTP/1.0\r\n\r\n"));
        const auto reply = c.receive_all(3000);
        EXPECT_EQ(statuses_in(reply), (std::vector<int>{200})) << reply;
        EXPECT_TRUE(reply.ends_with("ok\n")) << reply;
    }
    {
        // A client that shuts its side once its request is out still gets the answer.
        const RawClient c(service.port());
        ASSERT_TRUE(c.send_text(post("/get_leaderboard_personal", R"({"dId":"1"})")));
        c.end_sending();
        EXPECT_EQ(statuses_in(c.receive_all(3000)), (std::vector<int>{200}));
    }
    // Both framings at once, as used to smuggle a request past a proxy: refused, connection closed.
    {
        const RawClient c(service.port());
        ASSERT_TRUE(
            c.send_text("POST /register HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"));
        const auto reply = c.receive_all(3000);
        EXPECT_EQ(statuses_in(reply), (std::vector<int>{400})) << reply;
    }
    // Only the pipelined and the chunked registrations got through.
    EXPECT_EQ(Client(service).register_player("device-next", "next").id, "3");
}

TEST(HostileClients, PictureAddressesNeverComeFromTheHostHeaderAndNulsAreRefused) {
    const TempDir dir;
    const ServiceProcess service(without_limits({"--store", sqlite_spec(dir)}));
    httplib::Client http("127.0.0.1", service.port());
    const auto feed = http.Get("/feed", httplib::Headers{{"Host", "evil.example"}});
    ASSERT_TRUE(feed);
    const auto doc = nlohmann::json::parse(feed->body);
    EXPECT_EQ(doc.at("game_Image").get<std::string>().rfind(service.base_url() + "/promo/", 0), 0u)
        << doc.at("game_Image");
    EXPECT_EQ(feed->body.find("evil.example"), std::string::npos);

    const ServiceProcess configured(
        without_limits({"--store", sqlite_spec(dir), "--public-url", "https://leaderboard.example"}));
    httplib::Client http2("127.0.0.1", configured.port());
    const auto public_feed = http2.Post("/feed", httplib::Headers{{"Host", "evil.example"}}, "", "application/json");
    ASSERT_TRUE(public_feed);
    EXPECT_EQ(nlohmann::json::parse(public_feed->body)
                  .at("game_Image1")
                  .get<std::string>()
                  .rfind("https://leaderboard.example/promo/", 0),
              0u);

    for (const char* path : {"/promo/0.png%00.txt", "/promo/0.png%00", "/health%00"}) {
        const RawClient c(service.port());
        c.send_text(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
        const auto status = status_of(c.receive(3000));
        EXPECT_TRUE(status == 400 || status == 404) << path << ": " << status;
    }
    const auto picture = http.Get("/promo/0.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
}

TEST(HostileClients, AFullDiskRefusesWritesAndLogsTheRealCauseOnce) {
    const TempDir dir;
    const auto log = (dir.path() / "service.log").string();
    // Room for the schema and a little more; then every write meets a full disk.
    const ServiceProcess service(without_limits({"--store", sqlite_spec(dir), "--wal-limit-mb", "1"}), log, 300 * 1024);
    const Client client(service);
    const auto player = client.register_player("device-1", "filler");
    int refused = 0;
    for (int i = 0; i < 400 && refused < 5; ++i) {
        const auto reply = client.personal_score(player, i % 300, 300, 5);
        if (reply.status == 503) ++refused;
    }
    ASSERT_EQ(refused, 5) << "the disk never filled";
    std::this_thread::sleep_for(200ms);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("rollback failed"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("no transaction is active"), std::string::npos) << text.str();
    // One line per refused write, naming the cause.
    int causes = 0;
    for (std::size_t at = text.str().find("store failed"); at != std::string::npos;
         at = text.str().find("store failed", at + 1)) {
        ++causes;
    }
    EXPECT_EQ(causes, refused) << text.str();
    EXPECT_NE(text.str().find("disk"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace server_test
