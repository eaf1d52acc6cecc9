/*
 * Gives a test a throwaway directory and a child process it talks to over two pipes. The
 * constructor forks and starts the binary; send goes through sendRaw to readLine, which gathers
 * pipe bytes in buffer_ and cuts one line off. Answers are matched to commands by order alone, so
 * each answer must be read before the next command goes out. At the end, wait or closeAndWait
 * comes first, then remainingOutput.
 */
#pragma once

// Runs `cricket --headless --driver` (or any binary that speaks the port) as a child
// process and exchanges one command line for one JSON answer line.
// A test target that uses it defines CRICKET_BINARY as the path of the binary:
//   target_compile_definitions(my_tests PRIVATE CRICKET_BINARY="$<TARGET_FILE:cricket>")
//   add_dependencies(my_tests cricket)

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace support_test {

using Json = nlohmann::ordered_json;

// A fresh directory under the system's temp folder, removed by the destructor.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "cricket-test") {
        std::random_device rd;
        for (int i = 0; i < 100; ++i) {
            auto p = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
            // False means the name already exists, so the loop draws another number; a directory
            // made by someone else is never adopted, and so never deleted.
            if (std::filesystem::create_directory(p)) {
                path_ = p;
                return;
            }
        }
        throw std::runtime_error("cannot make a temp dir");
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

class DriverProcess {
public:
    // Starts `binary args...` with extra environment variables; stderr goes to a file.
    DriverProcess(const std::string& binary, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {}) {
        // The process id separates test binaries running at once, the counter separates drivers
        // within one: process 812 gets 812-0, then 812-1.
        stderrPath_ = std::filesystem::temp_directory_path() /
                      ("cricket-stderr-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++) + ".log");
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        // execv returns only on failure; _exit(127) then ends the child without running the test
        // binary's exit handlers, and wait reports 127.
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int err = ::open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) ::dup2(err, 2);
            ::close(in[0]);
            ::close(in[1]);
            ::close(out[0]);
            ::close(out[1]);
            // Set after the fork, so the test's own environment stays as it was; the 1 overwrites
            // inherited values.
            for (auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            // The pointers borrow from binary and args, which live in the child's copy of memory
            // until execv replaces it.
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(binary.c_str()));
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // The parent has closed the child's ends, so its reads can reach end of file once the
        // child is gone.
        toChild_ = in[1];
        fromChild_ = out[0];
        ::signal(SIGPIPE, SIG_IGN);
    }

    ~DriverProcess() {
        // Once wait has reaped the child, its id may belong to another process, so it must not be
        // signalled. Otherwise waitpid follows the kill so that no zombie stays behind.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (toChild_ >= 0) ::close(toChild_);
        if (fromChild_ >= 0) ::close(fromChild_);
        std::error_code ec;
        std::filesystem::remove(stderrPath_, ec);
    }
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // Sends one command and returns its answer line, or throws after `timeout`.
    std::string sendRaw(const std::string& line, std::chrono::seconds timeout = std::chrono::seconds(120)) {
        // The constructor ignores SIGPIPE for the whole process, so writing to a child that has
        // ended fails here and throws instead of killing the test binary.
        std::string msg = line + "\n";
        if (::write(toChild_, msg.data(), msg.size()) != static_cast<ssize_t>(msg.size()))
            throw std::runtime_error("cannot write to the game: " + stderrText());
        return readLine(timeout);
    }
    Json send(const std::string& line, std::chrono::seconds timeout = std::chrono::seconds(120)) {
        std::string answer = sendRaw(line, timeout);
        try {
            return Json::parse(answer);
        } catch (const std::exception& e) {
            throw std::runtime_error("answer to '" + line + "' is not JSON: " + answer);
        }
    }

    // Reads one line of stdout (an answer) within `timeout`.
    std::string readLine(std::chrono::seconds timeout = std::chrono::seconds(120)) {
        // One deadline covers the whole line: with 20 s and pieces arriving after 5 s and 12 s,
        // the next poll waits at most 8 s.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // Looked at before polling, because one read may bring several lines: "a\nb\n" returns
            // "a" and leaves "b\n" for the next call.
            auto nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) throw std::runtime_error("no answer from the game in time; stderr: " + stderrText());
            pollfd p{fromChild_, POLLIN, 0};
            int r = ::poll(&p, 1, static_cast<int>(left.count()));
            // A timeout or an interrupting signal goes back to the top, where the deadline
            // decides.
            if (r <= 0) continue;
            char chunk[65536];
            ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
            // Zero is end of file. An unfinished line stays in buffer_, where remainingOutput
            // still finds it.
            if (n <= 0) throw std::runtime_error("the game closed its output; stderr: " + stderrText());
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Closes stdin and waits for the exit code (-signal when killed).
    int closeAndWait() {
        if (toChild_ >= 0) {
            ::close(toChild_);
            // Keeps the destructor from closing the same descriptor number again.
            toChild_ = -1;
        }
        return wait();
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        // An exit with code 3 gives 3; death by SIGKILL gives -9.
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return -WTERMSIG(status);
        return -1;
    }
    // Whatever stdout holds after the answers read so far (call after the exit).
    std::string remainingOutput() {
        // Reads until end of file, so it would block while the child still holds its stdout open.
        char chunk[65536];
        ssize_t n;
        while ((n = ::read(fromChild_, chunk, sizeof chunk)) > 0) buffer_.append(chunk, static_cast<std::size_t>(n));
        return std::exchange(buffer_, {});
    }
    std::string stderrText() const {
        std::ifstream f(stderrPath_);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    pid_t pid() const { return pid_; }

private:
    static int& counter() {
        static int c = 0;
        return c;
    }
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool exited_ = false;
    std::string buffer_;
    std::filesystem::path stderrPath_;
};

#ifdef CRICKET_BINARY
// The game in headless driver mode on a fresh data directory.
inline std::vector<std::string> headlessArgs(const std::string& dataDir, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless", "--driver", "--data-dir", dataDir, "--seed", "7"};
    // Each option and its value are separate entries, since no shell splits them.
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}
#endif

}  // namespace support_test
