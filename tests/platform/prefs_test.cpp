#include "platform/prefs.hpp"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "prefs_pattern.hpp"
#include "tests/support/driver_process.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using support_test::LogCapture;
using support_test::TempDir;

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int asideCount(const std::filesystem::path& dir) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
    return n;
}

TEST(Prefs, ValuesSurviveReloadAndEveryChangeIsSavedAtOnce) {
    TempDir dir;
    auto file = dir.path() / "prefs.json";
    {
        platform::Prefs p(file);
        EXPECT_FALSE(p.hasKey("coins"));
        EXPECT_EQ(p.getInt("coins"), 0);
        EXPECT_EQ(p.getInt("unlockedMatches", 1), 1);
        EXPECT_EQ(p.getString("m_pname"), "");
        p.setInt("coins", 120);
        p.setString("m_pname", "Élodie \"quoted\" {braces}");
        p.setInt("soundOn", -7);
        // No save() call: the file is already current.
        platform::Prefs other(file);
        EXPECT_EQ(other.getInt("coins"), 120);
        EXPECT_EQ(other.getString("m_pname"), "Élodie \"quoted\" {braces}");
        EXPECT_EQ(other.getInt("soundOn"), -7);
        EXPECT_FALSE(p.dirty());
    }
    platform::Prefs p(file);
    EXPECT_TRUE(p.hasKey("coins"));
    p.deleteKey("coins");
    EXPECT_FALSE(platform::Prefs(file).hasKey("coins"));
    EXPECT_TRUE(platform::Prefs(file).hasKey("m_pname"));
}

TEST(Prefs, AKeyReadWithTheOtherTypeAnswersTheDefault) {
    TempDir dir;
    platform::Prefs p(dir.path() / "prefs.json");
    p.setString("coins", "12");
    EXPECT_EQ(p.getInt("coins", 5), 5);
    p.setInt("coins", 12);  // replaces the string
    EXPECT_EQ(p.getString("coins", "x"), "x");
    EXPECT_EQ(p.getInt("coins"), 12);
}

TEST(Prefs, SecretsAreStoredButMaskedInTheDump) {
    TempDir dir;
    auto file = dir.path() / "prefs.json";
    platform::Prefs p(file);
    p.setSecret("m_key", platform::Secret("s3cr3t-key"));
    p.setString("m_did", "42");
    EXPECT_EQ(platform::Prefs(file).getSecret("m_key").reveal(), "s3cr3t-key");
    std::string dump = p.dump().dump();
    EXPECT_EQ(dump.find("s3cr3t"), std::string::npos) << dump;
    EXPECT_EQ(p.dump()["m_key"], "<secret>");
    EXPECT_EQ(p.dump()["m_did"], "42");
    EXPECT_EQ(p.getString("m_key", "none"), "none");
}

TEST(Prefs, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"cut short", "{\"coins\": 12, \"m_pname\": \"Bo"},
        {"not json", "\x01\x02garbage"},
        {"not an object", "[1,2,3]"},
        {"wrong value type", "{\"coins\": [1]}"},
        {"int out of range", "{\"coins\": 9999999999}"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto file = dir.path() / "prefs.json";
        std::ofstream(file, std::ios::binary) << c.content;
        LogCapture log;
        platform::Prefs p(file);
        EXPECT_FALSE(p.hasKey("coins"));
        EXPECT_TRUE(log.contains("preference file")) << log.all();
        EXPECT_TRUE(log.contains("starting with defaults")) << log.all();
        ASSERT_EQ(asideCount(dir.path()), 1);
        EXPECT_EQ(readFile(file.string() + ".corrupt-1"), c.content);
        // A second bad file is kept too, under the next name.
        p.setInt("coins", 3);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "{";
        platform::Prefs again(file);
        EXPECT_EQ(asideCount(dir.path()), 2);
        EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt-2"));
    }
}

TEST(Prefs, AFailedSaveKeepsTheValuesAndRetries) {
    TempDir dir;
    auto file = dir.path() / "prefs.json";
    platform::Prefs p(file);
    p.setInt("coins", 1);
    // A file size limit below the new content makes every write fail, even as root.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit tiny = before;
    tiny.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    LogCapture log;
    p.setInt("coins", 9);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(p.getInt("coins"), 9);
    EXPECT_TRUE(log.contains("cannot save preferences")) << log.all();
    EXPECT_EQ(platform::Prefs(file).getInt("coins"), 1);  // the old file is untouched
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "the failed temporary file is removed";
    EXPECT_TRUE(p.save());
    EXPECT_EQ(platform::Prefs(file).getInt("coins"), 9);
}

// The writer of the crash test, run in a forked child until it is killed. State k:
// "n" = k and "text" = prefsPattern(k), set one after the other (each set saves), so a
// whole file holds ("n" = k, "text" of k) or ("n" = k, "text" of k - 1).
[[noreturn]] void writeForever(const std::filesystem::path& file, int readyFd) {
    try {
        platform::Prefs prefs(file);
        // A kill between the two sets leaves the text one state behind: complete it first.
        int n = prefs.getInt("n", 0);
        if (n > 0) prefs.setString("text", prefsPattern(n));
        (void)::write(readyFd, "r", 1);  // the parent starts its random delay now
        for (int k = n + 1;; ++k) {
            prefs.setInt("n", k);
            prefs.setString("text", prefsPattern(k));
        }
    } catch (...) {
    }
    ::_exit(3);
}

// A writer process is killed with SIGKILL at random moments; every reload must find a
// whole state, the same as before or later, and nothing moved aside as corrupt.
TEST(Prefs, KilledWriterAlwaysLeavesAWholeEarlierOrLaterState) {
    TempDir dir;
    auto file = dir.path() / "prefs.json";
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> delayUs(0, 12000);
    int last = 0, advanced = 0;
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            engine::log::setSink([](engine::LogLevel, std::string_view) {});
            writeForever(file, ready[1]);
        }
        ::close(ready[1]);
        char r = 0;
        ASSERT_EQ(::read(ready[0], &r, 1), 1) << "writer did not start in round " << round;
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself in round " << round;

        LogCapture log;
        platform::Prefs p(file);
        ASSERT_EQ(asideCount(dir.path()), 0) << "round " << round << ": " << log.all();
        int n = p.getInt("n", 0);
        ASSERT_GE(n, last) << "round " << round << " went back";
        if (n > 0) {
            std::string text = p.getString("text");
            bool whole =
                text == prefsPattern(n) || (n > 1 && text == prefsPattern(n - 1)) || (n == 1 && !p.hasKey("text"));
            ASSERT_TRUE(whole) << "round " << round << ": n=" << n << " text of " << text.size() << " bytes";
        }
        if (n > last) ++advanced;
        last = n;
    }
    // The kills must land while writing, not only before the first write.
    EXPECT_GT(advanced, kRounds / 10) << "writer made progress in only " << advanced << " rounds";
    std::printf("prefs kill test: %d rounds, %d advanced the state, last state %d\n", kRounds, advanced, last);
}

}  // namespace
