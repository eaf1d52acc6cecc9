/*
 * Starts the processes the server tests run against, and speaks to them as a game client would.
 * ServiceProcess runs the leaderboard binary on a port it picks itself, and RedisProcess runs a
 * private redis-server on TCP or a Unix socket; both return from their constructors only once the
 * child can be reached, and both stop it on destruction. Client builds request bodies and hands
 * them to ServiceProcess::post, which adds a distinct stamp to each. ReplyDroppingProxy sits in
 * between when a test needs a write that was answered but whose reply got lost. The member pid_ is
 * the shared state to respect: -1 means there is no child left to signal.
 */
#include "service_process.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace server_test {

namespace {

using namespace std::chrono_literals;

// Returns the child's pid, which the caller must reap through stop or waitpid. A descriptor of -1
// leaves that stream inherited from the test process, and a file_size_limit of 0 sets no limit. A
// program that cannot be executed shows up only as exit status 127 of the child, not as an
// exception here.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, int stdout_fd, int stderr_fd,
            long file_size_limit = 0) {
    // Built before the fork, so that the child need not allocate: another thread of the test may
    // hold the heap's lock at the moment of the fork, and in the child nobody would release it.
    // The pointers refer to program and args, which outlive the exec call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (stdout_fd >= 0) dup2(stdout_fd, STDOUT_FILENO);
        if (stderr_fd >= 0) dup2(stderr_fd, STDERR_FILENO);
        if (file_size_limit > 0) {
            // A write past the limit then fails as on a full disk (rather than raising SIGXFSZ).
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execvp(program.c_str(), argv.data());
        // _exit rather than exit, so that a failed exec does not run the test program's exit
        // handlers or flush its copied stdio buffers a second time. 127 is the status a shell
        // gives for a command not found.
        _exit(127);
    }
    return pid;
}

// SIGTERM, then SIGKILL when the process has not gone within the grace time.
void stop(pid_t pid) {
    // Also keeps kill from getting 0 or -1, which would signal the whole process group or every
    // process this user may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(10ms);
    }
    // The wait after SIGKILL can block without a deadline, since the signal cannot be caught or
    // ignored; it also reaps the child so that no zombie stays behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Binds to port 0 so that the kernel picks a free port, then reads the choice back with
// getsockname.
int free_loopback_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t length = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        if (fd >= 0) close(fd);
        throw std::runtime_error("no free loopback port");
    }
    // The port must be released before the server can bind it, so from here until then another
    // process may take it. RedisProcess therefore checks who answers and tries again with a new
    // port.
    close(fd);
    return ntohs(addr.sin_port);
}

// True when anything at all accepts on the port; it does not tell whose server that is, which is
// what redis_pid_on is for.
bool can_connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// The process id of the Redis answering on the port, or -1. Two fixtures can be handed the same
// free port; the one whose server lost the bind must not take the other's server for its own.
pid_t redis_pid_on(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // Bounds each recv to two seconds, so that a listener that accepts but never answers cannot
    // hang the fixture.
    const timeval wait{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const std::string ask = "*2\r\n$4\r\nINFO\r\n$6\r\nserver\r\n";
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(ask.size())) {
        char buffer[4096];
        // Reads on until the line's end has arrived too. If a chunk ended in the middle of the
        // number, 12345 could otherwise be read as 123 and match no child.
        while (reply.find("\r\nprocess_id:") == std::string::npos ||
               reply.find("\r\n", reply.find("process_id:")) == std::string::npos) {
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0 || reply.size() > 65536) break;
            reply.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(fd);
    const auto at = reply.find("process_id:");
    if (at == std::string::npos) return -1;
    // 11 is the length of "process_id:"; atol stops at the carriage return behind the digits.
    return static_cast<pid_t>(std::atol(reply.c_str() + at + 11));
}

// Returns the first executable match in PATH order, or an empty string when no folder has one,
// which lets RedisProcess report a missing program before it forks.
std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const auto candidate = std::filesystem::path(dir) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

}  // namespace

TempDir::TempDir() {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("cricket-lb-test-" + std::to_string(getpid()) + "-" + std::to_string(seed()));
        // create_directory returns true only when it made the folder itself. A name that already
        // exists gives false and leads to another attempt, so two fixtures never share a folder.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::filesystem::remove_all(path_, ignored);
}

// Writes the time beside the file and renames it into place, so that a service reading the clock
// meanwhile sees the old or the new content, never an empty or half-written file. The unnamed
// stream is destroyed at the end of its statement, so the text is flushed and closed before the
// rename.
void set_clock(const std::filesystem::path& file, long long epoch_second) {
    const auto temp = file.string() + ".tmp";
    std::ofstream(temp) << epoch_second << "\n";
    std::filesystem::rename(temp, file);
}

// Returns once the service has printed its port and throws if that does not happen within 20
// seconds. With an empty stderr_path the service shares the test's stderr; otherwise it appends to
// the file, so a restarted service can go on in the same log.
ServiceProcess::ServiceProcess(std::vector<std::string> args, std::string stderr_path, long file_size_limit) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    int err = -1;
    if (!stderr_path.empty()) err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Port 0 lets the system choose, so services running at the same time do not collide; the
    // number comes back on stdout.
    args.insert(args.begin(), {"--listen", "127.0.0.1:0"});
    pid_ = spawn(CRICKET_LEADERBOARD_BIN, args, out[1], err, file_size_limit);
    // The parent has to give up its copy of the write end. If it stayed open, a service that died
    // at start would never produce end of file below, and the loop would run to its deadline.
    close(out[1]);
    if (err >= 0) close(err);

    // The first line of stdout is the port the service took.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Waits at most 100 ms at a time, so that the deadline is checked even while the service
        // prints nothing.
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[64];
        const auto n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    try {
        // stoi ignores what follows the digits, so "8080" with its newline gives 8080. An empty or
        // non-numeric line throws and ends as port 0, which is treated as a failed start.
        port_ = std::stoi(line);
    } catch (const std::exception&) {
        port_ = 0;
    }
    if (port_ <= 0) {
        // The destructor does not run for an object whose constructor throws, so the child has to
        // be stopped here.
        stop(pid_);
        pid_ = -1;
        throw std::runtime_error("cricket-leaderboard did not print its port (got \"" + line + "\")");
    }
}

ServiceProcess::~ServiceProcess() { stop(pid_); }

// Ends the service as a crash would, with no chance to finish or flush anything. Resetting pid_
// makes the destructor's stop do nothing, so a pid the system may have reused is not signalled.
void ServiceProcess::kill_now() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Asks for an orderly end and waits for it without a time limit. Returns the exit code, or 128
// plus the signal number as shells do: a service killed by signal 9 gives 137. Returns -1 when
// there is no process.
int ServiceProcess::terminate() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The counter is static, so all ServiceProcess objects of the test program draw from it and two
// services on one store do not get the same stamp from here. The first one is 10000000000000001.
HttpReply ServiceProcess::post(const std::string& path, const std::string& body) const {
    // Each request its own stamp, as the game's clock gives it; 17 digits, so that it never reads
    // as a time that the service's (possibly moved) clock would call stale.
    static std::atomic<long long> counter{0};
    return post_with_unq(path, body, std::to_string(10000000000000000LL + ++counter));
}

// Lets a test choose the stamp, for instance to repeat a request; an empty unq sends no stamp at
// all.
HttpReply ServiceProcess::post_with_unq(const std::string& path, const std::string& body,
                                        const std::string& unq) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(10);
    client.set_read_timeout(20);
    const auto target = unq.empty() ? path : path + "?unq=" + unq;
    const auto result = client.Post(target.c_str(), body, "application/json");
    HttpReply reply;
    // Without an HTTP answer, as after a refused connection or a timeout, the reply stays as
    // default-constructed.
    if (!result) return reply;
    reply.status = result->status;
    // With exceptions off, a body that is not JSON parses to a discarded value; the raw text is
    // then kept as a JSON string, so tests can still look at it.
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    if (reply.body.is_discarded()) reply.body = result->body;
    return reply;
}

// Runs the binary with exactly these arguments and waits, without a time limit, until it exits.
// Output goes to files rather than pipes because nothing reads while waiting, and a full pipe
// would block the child for good. An end by signal is reported as -1.
RunResult run_service_to_exit(const std::vector<std::string>& args) {
    TempDir dir;
    const auto log = (dir.path() / "stderr.txt").string();
    const auto output = (dir.path() / "stdout.txt").string();
    const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = spawn(CRICKET_LEADERBOARD_BIN, args, out, err);
    close(err);
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto read_all = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    return RunResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_all(log), read_all(output)};
}

namespace {

// The caller owns the returned descriptor and must close it; -1 means that nothing accepted.
int connect_loopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads one whole HTTP message (head and Content-Length body) from fd; empty on failure.
std::string read_message(int fd) {
    std::string data;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto head_end = data.find("\r\n\r\n");
        if (head_end != std::string::npos) {
            std::size_t length = 0;
            auto lower = data.substr(0, head_end);
            for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const auto at = lower.find("content-length:");
            // 15 is the length of "content-length:", and stoul skips the blank after it. The head
            // was lowered first because header names may come in any case. Without this header the
            // length stays 0 and the message counts as complete at the end of its head.
            if (at != std::string::npos) length = std::stoul(lower.substr(at + 15));
            // The 4 is the blank line that ends the head: with head_end at 100 and a length of 20,
            // the message is whole at 124 bytes.
            if (data.size() >= head_end + 4 + length) return data;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const auto n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return {};
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

ReplyDroppingProxy::ReplyDroppingProxy(int service_port) : service_port_(service_port) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        throw std::runtime_error("proxy cannot listen");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, since serve uses listener_ as soon as it runs.
    thread_ = std::thread([this] { serve(); });
}

// The thread is joined before the listener is closed, because serve still polls it. An idle proxy
// notices the flag within about 50 ms; one in the middle of an exchange finishes that first.
ReplyDroppingProxy::~ReplyDroppingProxy() {
    stopping_ = true;
    thread_.join();
    close(listener_);
}

// Handles one connection at a time: passes the request on, waits for the whole reply and closes
// the client without sending it a byte. Only exchanges that the service answered in full are
// counted, so a test can tell that the request was really handled before the client saw its
// failure.
void ReplyDroppingProxy::serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        const int upstream = connect_loopback(service_port_);
        const auto request = read_message(client);
        if (upstream >= 0 && !request.empty() &&
            write(upstream, request.data(), request.size()) == static_cast<ssize_t>(request.size()) &&
            !read_message(upstream).empty()) {
            ++dropped_;  // the service answered; the client never hears of it
        }
        if (upstream >= 0) close(upstream);
        close(client);
    }
}

bool can_connect_unix(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies at most one byte less than the array holds; the rest of addr is zeroed, so the path
    // stays terminated.
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// Starts the server and waits until it can be reached, up to 10 seconds per try. Running it
// undaemonized keeps it in the spawned process, so pid_ is both the process that INFO reports and
// the one that stop ends.
RedisProcess::RedisProcess(RedisListens listens) {
    const auto program = find_on_path("redis-server");
    if (program.empty()) {
        throw std::runtime_error("redis-server is not installed (scripts/setup installs it); the Redis tests need it");
    }
    if (listens == RedisListens::on_unix_socket) {
        // The folder is this fixture's own, so nobody else can take the socket.
        socket_path_ = (dir_.path() / "redis.sock").string();
        const auto log = (dir_.path() / "redis.log").string();
        const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_ = spawn(program,
                     {"--port", "0", "--unixsocket", socket_path_, "--unixsocketperm", "700", "--save", "",
                      "--appendonly", "no", "--daemonize", "no", "--dir", dir_.path().string(), "--logfile", ""},
                     err, err);
        close(err);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (can_connect_unix(socket_path_)) return;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;  // it gave up; nothing left to stop
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        stop(pid_);
        pid_ = -1;
        throw std::runtime_error("redis-server did not start on its socket; see its log in a temporary folder");
    }
    // Each try takes a new port, because the one found may be gone by the time Redis binds it.
    // Redis output is appended to one log across the tries.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = free_loopback_port();
        const auto log = (dir_.path() / "redis.log").string();
        const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_ = spawn(program,
                     {"--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
                      "--daemonize", "no", "--dir", dir_.path().string(), "--logfile", ""},
                     err, err);
        close(err);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            // Connecting alone is not enough: another fixture's Redis may hold this port, and the
            // test would then share its data. Only an answer that carries the pid of our own child
            // counts.
            if (can_connect(port_) && redis_pid_on(port_) == pid_) return;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;  // lost the port to someone else: try another
            std::this_thread::sleep_for(20ms);
        }
        stop(pid_);
        pid_ = -1;
    }
    throw std::runtime_error("redis-server did not start; see its log in a temporary folder");
}

// This body runs before the members are destroyed, so the server is gone before dir_ removes its
// folder.
RedisProcess::~RedisProcess() { stop(pid_); }

leaderboard::RedisAddress RedisProcess::address() const {
    if (!socket_path_.empty()) return leaderboard::RedisAddress::unix_socket(socket_path_);
    return leaderboard::RedisAddress::tcp("127.0.0.1", port_);
}

// Gives 40 lowercase digits for SHA-1's 20 bytes; hex has room for two digits and the terminator,
// so a byte of 10 becomes "0a".
std::string sha1_hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
    std::string out;
    char hex[3];
    for (unsigned int i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        out += hex;
    }
    return out;
}

// Throws on a refusal, so that a test does not carry on with an empty player. The id, key and name
// come from the reply; the later calls sign and send with them.
Player Client::register_player(const std::string& uid, const std::string& name) const {
    const auto reply = service_.post("/register", nlohmann::json{{"uid", uid}, {"pName", name}});
    if (reply.status != 200 || reply.body.value("result", false) != true) {
        throw std::runtime_error("registration refused: " + reply.body.dump());
    }
    const auto& data = reply.body.at("data");
    return Player{data.at("dId").get<std::string>(), data.at("key").get<std::string>(),
                  data.at("name").get<std::string>()};
}

HttpReply Client::team_score(bool world_cup, const Player& player, const std::string& score,
                             const std::string& team) const {
    // Member order as the game sends them.
    nlohmann::ordered_json body{{"dId", player.id},
                                {"hash", sha1_hex(score + player.key)},
                                {"score", score},
                                {"pName", player.name},
                                {"tName", team}};
    return service_.post(world_cup ? "/update_score_cwc" : "/update_score", body.dump());
}

// The hash covers only the runs and the key; balls and level travel beside it. The numbers are
// sent as JSON strings, not as JSON numbers.
HttpReply Client::personal_score(const Player& player, int runs, int balls, int level) const {
    const auto score = std::to_string(runs);
    nlohmann::ordered_json body{
        {"dId", player.id}, {"hash", sha1_hex(score + player.key)}, {"pName", player.name},
        {"score", score},   {"ball", std::to_string(balls)},        {"level", std::to_string(level)},
        {"daily", "1"}};
    return service_.post("/update_score_personal", body.dump());
}

HttpReply Client::team_board(bool world_cup) const {
    nlohmann::ordered_json body{{"dId", ""}, {"hash", sha1_hex("")}, {"pName", ""}};
    return service_.post(world_cup ? "/get_leaderboard_cwc" : "/get_leaderboard", body.dump());
}

// The request carries only the id, with no hash; the reply holds the boards together with this
// player's own position.
HttpReply Client::personal_boards(const std::string& player_id) const {
    return service_.post("/get_leaderboard_personal", nlohmann::ordered_json{{"dId", player_id}}.dump());
}

}  // namespace server_test
