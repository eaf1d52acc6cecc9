/*
 * Checks what the game asks of the device: a lasting id, reachability, a clock stamp, text casing
 * by locale, opening addresses and quitting. A Device is built on a data directory, an optional
 * forced network state and a flag that is false for a run in a window. The id lives in the
 * directory, so devices built on the same directory share it. The casing functions and the clock
 * stamp need no directory, and their results are compared with fixed values.
 */
#include "platform/device.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>

#include "tests/support/driver_process.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using platform::Device;
using support_test::LogCapture;
using support_test::TempDir;

// Each Device here is a temporary, so the id can only be carried from one to the next by the file
// in the directory. A second directory gives a different id.
TEST(Device, IdIsMadeOnceAndKeptInTheDataDirectory) {
    TempDir a, b;
    std::string id = Device(a.path(), std::nullopt, true).uniqueId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
    EXPECT_EQ(Device(a.path(), std::nullopt, true).uniqueId(), id);
    EXPECT_NE(Device(b.path(), std::nullopt, true).uniqueId(), id);
    // A damaged id file gives a fresh id rather than a malformed one.
    std::ofstream(a.path() / "device_id", std::ios::trunc) << "not an id";
    // Opened before the Device is built, so that it catches the warning about the damaged file.
    LogCapture log;
    std::string fresh = Device(a.path(), std::nullopt, true).uniqueId();
    EXPECT_TRUE(std::regex_match(fresh, std::regex("[0-9a-f]{32}")));
    EXPECT_TRUE(log.contains("malformed"));
}

// The forced state given at construction can be replaced later, and nullopt lifts it so that the
// real interfaces are asked. That answer depends on the machine and is not checked.
TEST(Device, ReachabilityCanBeForcedBothWays) {
    TempDir dir;
    Device d(dir.path(), false, true);
    EXPECT_FALSE(d.isOnline());
    d.forceNetwork(true);
    EXPECT_TRUE(d.isOnline());
    d.forceNetwork(std::nullopt);
    (void)d.isOnline();  // the interface query itself must not fail or crash
    EXPECT_EQ(d.platform(), platform::DevicePlatform::other);
    EXPECT_STREQ(platform::toString(d.platform()), "other");
}

TEST(Device, ClockStampHasEighteenDigitsWithTenThousandths) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    using namespace std::chrono;
    // The zone is set to UTC above so that the expected digits hold wherever the test runs.
    sys_days day = 2024y / March / 5;
    // 123456 microseconds are 1234.56 ten-thousandths; the stamp ends in 1234, so the rest is cut
    // off and not rounded up to 1235. Midnight shows that each part is padded with zeros.
    auto t = system_clock::time_point(day + hours(7) + minutes(8) + seconds(9) + microseconds(123456));
    EXPECT_EQ(Device::clockStamp(t), "202403050708091234");
    EXPECT_EQ(Device::clockStamp(system_clock::time_point(day)), "202403050000000000");
    TempDir dir;
    EXPECT_TRUE(std::regex_match(Device(dir.path(), std::nullopt, true).clockStamp(), std::regex("[0-9]{18}")));
}

// A word wholly in capitals is left alone, so RCB keeps its form, while mcDONALD becomes Mcdonald.
// Spaces and tabs pass through as they are, and a letter after an opening bracket is still raised.
// The locale matters: a Turkish i becomes a dotted capital.
TEST(Device, TitleCasing) {
    struct Case {
        const char* in;
        const char* out;
        const char* locale;
    };
    const Case cases[] = {
        {"blue tiger", "Blue Tiger", "en_US"},
        {"RCB", "RCB", "en_US"},
        {"mcDONALD", "Mcdonald", "en_US"},
        {"élodie", "Élodie", "fr_FR"},
        {"  two   spaces\tand\ttabs ", "  Two   Spaces\tAnd\tTabs ", "en_US"},
        {"", "", "en_US"},
        {"KINGS xi punjab", "KINGS Xi Punjab", "en_US"},
        {"(bob) 2nd", "(Bob) 2nd", "en_US"},
        {"istanbul", "İstanbul", "tr_TR"},
        {"istanbul", "Istanbul", "en_US"},
        {"ÇAĞLAR", "ÇAĞLAR", "tr_TR"},
    };
    for (const auto& c : cases) EXPECT_EQ(Device::titleCase(c.in, c.locale), c.out) << c.in << " in " << c.locale;
}

TEST(Device, LowerCasing) {
    using namespace std::string_literals;
    // The texts are std::string and not char pointers, because one case holds a NUL that would end
    // a C string early. Literals are joined after \xff since a B straight after it would be read
    // as another hex digit.
    struct Case {
        std::string in;
        std::string out;
        const char* locale;
    };
    const Case cases[] = {
        {"Blue Tiger", "blue tiger", "en_US"},
        {"ÉLODIE 42!", "élodie 42!", "fr_FR"},
        {"ΟΔΟΣ", "\u03BF\u03B4\u03BF\u03C2", "el_GR"},  // the last sigma takes its final form
        {"ISTANBUL", "ıstanbul", "tr_TR"},
        {"ISTANBUL", "istanbul", "en_US"},
        {"ДЕЛИ", "дели", "ru_RU"},
        {"😀 OK", "😀 ok", "en_US"},
        {"", "", "en_US"},
        // Bytes that are not UTF-8, and a NUL, stay where they were.
        {"A\xff"s + "B", "a\xff"s + "b", "en_US"},
        {"\xC3"s + "X", "\xC3"s + "x", "en_US"},
        {"A\0B"s, "a\0b"s, "en_US"},
    };
    for (const auto& c : cases) EXPECT_EQ(Device::lowerCase(c.in, c.locale), c.out) << c.in << " in " << c.locale;
}

TEST(Device, CaseInsensitiveComparisonUnderTheLocale) {
    EXPECT_TRUE(Device::equalsIgnoreCase("Mumbai Indians", "MUMBAI indians", "en_US"));
    EXPECT_TRUE(Device::equalsIgnoreCase("ÉLODIE", "élodie", "fr_FR"));
    // Case is ignored but accents are not.
    EXPECT_FALSE(Device::equalsIgnoreCase("elodie", "élodie", "fr_FR"));
    // Only the sign of the comparison is relied on.
    EXPECT_LT(Device::compareIgnoreCase("apple", "Banana", "en_US"), 0);
    EXPECT_GT(Device::compareIgnoreCase("Zebra", "apple", "en_US"), 0);
}

// The scheme is matched without regard to case. Other schemes, white space, a leading dash and a
// scheme with nothing after it are refused, and a refusal leaves no entry in the list of opened
// addresses.
TEST(Device, UrlOpenerTakesOnlyWebAndStoreAddresses) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.org/app?id=1", true},
        {"http://example.org", true},
        {"HTTPS://example.org", true},
        {"market://details?id=com.example.game", true},
        {"itms-apps://itunes.example.com/app/id123", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},
        {"https://example.org/$(reboot)\n", false},
        {"-https://x", false},
        {"https://", false},
        {"", false},
    };
    TempDir dir;
    Device d(dir.path(), std::nullopt, true);
    LogCapture log;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(d.openUrl(c.url), c.ok) << c.url;
        if (c.ok) expected.push_back(c.url);
    }
    EXPECT_EQ(d.openedUrls(), expected);
    EXPECT_TRUE(log.contains("refused to open address"));
}

// The check comes before the opener: the file address returns false and is not handed over.
TEST(Device, InAWindowCheckedAddressesGoToTheInstalledOpener) {
    TempDir dir;
    Device d(dir.path(), std::nullopt, false);
    std::vector<std::string> handed;
    d.setOpener([&](const std::string& url) {
        handed.push_back(url);
        return true;
    });
    EXPECT_TRUE(d.openUrl("https://example.org/more-games"));
    EXPECT_FALSE(d.openUrl("file:///etc/passwd"));
    EXPECT_EQ(handed, std::vector<std::string>{"https://example.org/more-games"});
}

// quit both sets the flag and calls the handler, once.
TEST(Device, QuitCallsTheAppsHandler) {
    TempDir dir;
    Device d(dir.path(), std::nullopt, true);
    int calls = 0;
    d.setQuitHandler([&] { ++calls; });
    EXPECT_FALSE(d.quitRequested());
    d.quit();
    EXPECT_TRUE(d.quitRequested());
    EXPECT_EQ(calls, 1);
}

}  // namespace
