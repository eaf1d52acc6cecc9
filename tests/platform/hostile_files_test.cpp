// Outside JSON and files that try to crash, hang or fool the platform layer: nesting far
// past any real document, FIFOs and links in the data folder, oversized files, numbers
// that do not fit their field, and text that would forge log lines.

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/world.hpp"
#include "platform/atomic_file.hpp"
#include "platform/fields.hpp"
#include "platform/json.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/services.hpp"
#include "tests/support/driver_process.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using support_test::LogCapture;
using support_test::TempDir;

// Builds the opening text, the inner text and the closing text in turn: nested(3) gives [[[]]].
// Objects need an inner value, as a member cannot be empty: two levels of objects around 1 give
// {"a":{"a":1}}.
std::string nested(int levels, const char* open = "[", const char* close = "]", const char* inner = "") {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += inner;
    for (int i = 0; i < levels; ++i) s += close;
    return s;
}

// The stream is a temporary that closes at the end of the statement, so the text is in the file
// before the caller goes on. An existing file is replaced.
void writeFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A settings class for the config tests.
struct Tunables {
    // The types differ on purpose: an int, a long long, a float and a list of ints each have their
    // own limits for the range tests.
    int rateUsCount = 1;
    long long big = 0;
    float scale = 1;
    std::vector<int> counts;
    // Ties each JSON key to the variable whose type the value has to fit.
    void fields(platform::Fields& f) {
        f.field("rateUsCount", rateUsCount);
        f.field("big", big);
        f.field("scale", scale);
        f.field("counts", counts);
    }
};

// Loads texts as config files against one registered class, "DataGame", and turns a ConfigError
// into text that the tests can search.
class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback fills a Tunables that is thrown away, so a load checks names, types and
        // ranges without leaving values behind.
        config.registerClass("DataGame", [](platform::Fields& f) {
            Tunables t;
            t.fields(f);
        });
    }
    // The ConfigError text of loading `text` as a config file; empty when it loads.
    std::string loadError(const std::string& text) {
        writeFile(file, text);
        // Only ConfigError is caught; another kind of exception would leave the helper and fail
        // the test.
        try {
            config.loadFile(file.string());
        } catch (const platform::ConfigError& e) {
            return e.what();
        }
        return {};
    }
    platform::Config config;
    // Must stand before the file member, whose initial value uses the directory's path.
    TempDir dir;
    std::filesystem::path file = dir.path() / "config.json";
};

// Arrays and objects count towards one limit: an array around 63 objects is 64 levels and passes,
// while 65 arrays do not. The unclosed case shows that depth is noticed before the missing
// brackets are.
TEST(BoundedJson, NestingPastTheLimitIsRefusedWhereverItStands) {
    struct Case {
        const char* what;
        std::string text;
        bool parses;
    } cases[] = {
        {"64 arrays", nested(64), true},
        {"65 arrays", nested(65), false},
        {"64 objects and arrays", "[" + nested(63, "{\"a\":", "}", "1") + "]", true},
        {"100,000 arrays", nested(100000), false},
        {"100,000 objects", nested(100000, "{\"a\":", "}", "1"), false},
        {"100,000 unclosed", std::string(100000, '['), false},
        {"deep inside a reply", R"({"result":"1","data":{"leaderboard":)" + nested(100000) + "}}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto reader = platform::JsonReader::parse(c.text, &error);
        EXPECT_EQ(reader.has_value(), c.parses) << error;
        // The second way in, which gives no message here, must agree with the reader on every
        // case.
        auto ordered = platform::parseBounded<platform::Json>(c.text);
        EXPECT_EQ(ordered.has_value(), c.parses);
        if (!c.parses) {
            EXPECT_NE(error.find("nested deeper than 64 levels"), std::string::npos) << error;
        } else {
            // The inputs hold no spare white space, so their compact form has the same length.
            EXPECT_EQ(reader->text().size(), c.text.size()) << "read back as its compact text";
        }
    }
}

// Containers are described by kind and by the number of direct members, so {"a":[[[1]]],"b":2} is
// an object of 2 members however deep it goes. Strings are quoted with their line breaks escaped,
// which keeps a message on one line.
TEST(BoundedJson, WrongTypedValuesAreDescribedNotDumped) {
    platform::Json doc = *platform::parseBounded<platform::Json>(
        R"({"o":{"a":[[[1]]],"b":2},"a":[1,2,3],"s":"line\nbreak","n":-4.5,"t":true,"z":null})");
    doc["long"] = std::string(1000, 'y');
    EXPECT_EQ(platform::describeValue(doc["o"]), "an object of 2 members");
    EXPECT_EQ(platform::describeValue(doc["a"]), "an array of 3 elements");
    EXPECT_EQ(platform::describeValue(doc["s"]), R"(the string "line\nbreak")");
    EXPECT_EQ(platform::describeValue(doc["n"]), "the number -4.5");
    EXPECT_EQ(platform::describeValue(doc["t"]), "true");
    EXPECT_EQ(platform::describeValue(doc["z"]), "null");
    // The 1,000 letters are cut: 11 characters for the lead, 64 and 3 more make 78 in all.
    EXPECT_EQ(platform::describeValue(doc["long"]).size(), std::string("the string ").size() + 64 + 3);
    // By contrast, compactText writes the whole value out, without spaces.
    EXPECT_EQ(platform::compactText(doc["o"]), R"({"a":[[[1]]],"b":2})");
    EXPECT_EQ(platform::compactText(platform::Json::array()), "[]");
}

// Each case plants something unusable at the path, then expects the defaults and a log line giving
// the reason.
TEST(PrefsFile, DeepOversizedOrNonRegularFilesStartWithDefaultsAndSaySo) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> plant;
        const char* logged;
    } cases[] = {
        {"100,000 levels", [](auto& p) { writeFile(p, R"({"coins":)" + nested(100000) + "}"); },
         "nested deeper than 64 levels"},
        {"a FIFO", [](auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
        {"a link",
         [](auto& p) {
             // The target is a valid file with coins in it, so if the link were followed the
             // hasKey check below would find the key.
             writeFile(p.string() + ".real", R"({"coins":5})");
             std::filesystem::create_symlink(p.string() + ".real", p);
         },
         "symbolic link"},
        {"over the size cap", [](auto& p) { writeFile(p, R"({"a":")" + std::string(1 << 20, 'x') + "\"}"); },
         "is larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto file = dir.path() / "prefs.json";
        c.plant(file);
        // Must be in place before Prefs is built, because the constructor reads the file and logs
        // the reason.
        LogCapture log;
        platform::Prefs prefs(file);  // a FIFO would hang here if it were opened blocking
        EXPECT_FALSE(prefs.hasKey("coins"));
        EXPECT_TRUE(log.contains(c.logged)) << log.all();
        // Saving has to work over whatever was planted. A second Prefs reads the value back from
        // disk and not from the first one's memory.
        prefs.setInt("coins", 3);
        EXPECT_EQ(platform::Prefs(file).getInt("coins"), 3) << "a fresh regular file is written";
    }
}

// Links wait at two names that a temporary file might take, both leading to a file that must not
// change. Twenty saves in a row give a write through either link many chances to show.
TEST(PrefsFile, APlantedTemporaryLinkIsNeverFollowed) {
    TempDir dir;
    auto file = dir.path() / "prefs.json";
    auto victim = dir.path() / "victim";
    writeFile(victim, "keep me");
    for (const char* name : {"prefs.json.tmp", "prefs.json.tmp-0000000000000000"})
        std::filesystem::create_symlink(victim, dir.path() / name);
    platform::Prefs prefs(file);
    for (int i = 0; i < 20; ++i) prefs.setInt("coins", i);
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_EQ(platform::Prefs(file).getInt("coins"), 19);
    struct stat st {};
    // lstat looks at the path itself; stat would follow a link and report on its target.
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(ConfigFile, DeepOversizedOrNonRegularFilesStopWithAMessage) {
    EXPECT_NE(loadError(R"({"DataGame":{"counts":)" + nested(100000) + "}}").find("nested deeper than 64 levels"),
              std::string::npos);
    // The file is nothing but spaces, which is not JSON either; a message about size shows that
    // the cap is checked before parsing.
    EXPECT_NE(loadError(std::string(platform::Config::kMaxConfigBytes + 1, ' ')).find("larger than"),
              std::string::npos);
    auto fifo = dir.path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Written out here because loadError would first write its text to the fixture's own file.
    // Reaching ADD_FAILURE means that no error was thrown.
    try {
        config.loadFile(fifo.string());
        ADD_FAILURE() << "a FIFO loaded";
    } catch (const platform::ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
    // A wrong-typed value nested as deep as allowed is named by its type, not written out.
    std::string error = loadError(R"({"DataGame":{"rateUsCount":)" + nested(62) + "}}");
    EXPECT_NE(error.find("DataGame.rateUsCount: expected a whole number"), std::string::npos) << error;
    EXPECT_NE(error.find("got an array of 1 elements"), std::string::npos) << error;
}

// Each value past a limit must be refused rather than wrapped. Cut to 32 bits, 4294967299 would
// become 3, a believable count, and -2147483649 would become 2147483647. The largest unsigned
// 64-bit number would turn into -1 in a long long, and 1e39 is beyond a float's range. The limits
// themselves load. A bad element in a list is reported under the name of the list.
TEST_F(ConfigFile, NumbersOutsideTheirFieldsRangeStopNamingTheField) {
    struct Case {
        const char* text;
        const char* field;  // nullptr: loads
    } cases[] = {
        {R"({"DataGame":{"rateUsCount":4294967299}})", "DataGame.rateUsCount"},
        {R"({"DataGame":{"rateUsCount":9223372036854775807}})", "DataGame.rateUsCount"},
        {R"({"DataGame":{"rateUsCount":-2147483649}})", "DataGame.rateUsCount"},
        {R"({"DataGame":{"rateUsCount":2147483647}})", nullptr},
        {R"({"DataGame":{"rateUsCount":-2147483648}})", nullptr},
        {R"({"DataGame":{"big":18446744073709551615}})", "DataGame.big"},
        {R"({"DataGame":{"big":9223372036854775807}})", nullptr},
        {R"({"DataGame":{"scale":1e39}})", "DataGame.scale"},
        {R"({"DataGame":{"counts":[1,4294967296]}})", "DataGame.counts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error = loadError(c.text);
        if (!c.field) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        // The message also has to say what was expected, not just which field was wrong.
        EXPECT_NE(error.find(": expected "), std::string::npos) << error;
    }
}

TEST(ReadWholeFile, DevicesAreRefusedAtOnceAndSizesAreCapped) {
    std::string error;
    // /dev/zero has no end, so a read up to the end of the file would not return; the refusal has
    // to come from the type of the file.
    EXPECT_FALSE(platform::readWholeFile("/dev/zero", error, {1 << 20, true}));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    TempDir dir;
    writeFile(dir.path() / "f", std::string(100, 'x'));
    // The limit is inclusive: 100 bytes are refused at 99 and read at 100.
    EXPECT_FALSE(platform::readWholeFile(dir.path() / "f", error, {99, false}));
    EXPECT_NE(error.find("larger than 99 bytes"), std::string::npos) << error;
    EXPECT_EQ(platform::readWholeFile(dir.path() / "f", error, {100, false}).value_or(""), std::string(100, 'x'));
    // A missing file gives no value and no message, which lets a caller tell it from a refused
    // one. The string is shared by the calls above, so no older text may be left in it either.
    EXPECT_FALSE(platform::readWholeFile(dir.path() / "none", error));
    EXPECT_EQ(error, "") << "a missing file is no error";
}

// What the log file gets from text with line breaks and terminal escapes: one line each,
// the controls written out, the rest of the text as it was.
TEST(LogFile, OutsideTextCannotForgeLinesOrReachTheTerminal) {
    TempDir dir;
    auto file = dir.path() / "game.log";
    {
        // The inner block destroys the log before the file is read, so what it wrote is complete
        // by then.
        platform::Log log(file, false);
        // The text carries a line break, a clear-screen escape, a carriage return, a delete and
        // the control U+009B in its two UTF-8 bytes. The literal is split before 1m because the
        // digit would otherwise be taken into the hex escape.
        engine::log::info(
            "link: https://x.test/a\n12:00:00.000 [error] forged\x1b[2J\r\x7f \xc2\x9b"
            "1m");
        // 300 letters and a two-byte é make 302 bytes, the total named after the cut; 256 letters
        // are kept without a limit being given.
        engine::log::info("name: " + engine::log::outside(std::string(300, 'n') + "\xc3\xa9"));
        // A limit of 256 falls between the two bytes of the é, so the cut moves back to 255.
        engine::log::info(engine::log::outside(std::string(255, 'a') + "\xc3\xa9", 256));
    }
    std::string text = readFile(file);
    // Three calls, three line breaks: the one inside the first text was written as a backslash and
    // an n.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_NE(text.find(R"(https://x.test/a\n12:00:00.000 [error] forged\x1b[2J\r\x7f \x9b1m)"), std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string(256, 'n') + "... (302 bytes)"), std::string::npos);
    EXPECT_NE(text.find(std::string(255, 'a') + "... (257 bytes)"), std::string::npos)
        << "never cut inside a character";
}

// FIFOs planted at every file of the data folder: the platform starts without waiting
// on any of them, says so in the log, and keeps going with defaults.
TEST(DataFolder, FifosInPlaceOfItsFilesNeitherHangNorStopTheStart) {
    TempDir dir;
    // No process holds the other end of these FIFOs, so a plain blocking open of any of them would
    // wait for good.
    for (const char* name : {"prefs.json", "device_id", "analytics.jsonl"})
        ASSERT_EQ(::mkfifo((dir.path() / name).c_str(), 0600), 0) << name;
    engine::World world{1};
    platform::Options options;
    options.dataDir = dir.path();
    options.logToStderr = false;
    platform::Services services(world, options);
    // Gives analytics something to write, so its file is tried as well.
    services.analytics().setUserId("ravi");
    std::string log;
    // The services keep their log lines in memory, so the reasons can be read from there and not
    // from a file.
    for (auto& line : services.log().takeLines()) log += line.text + "\n";
    EXPECT_NE(log.find("prefs.json is not a regular file"), std::string::npos) << log;
    EXPECT_NE(log.find("device_id is not a regular file"), std::string::npos) << log;
    EXPECT_NE(log.find("analytics.jsonl: "), std::string::npos) << log;  // ENXIO: no reader, no wait
    // The id cannot be read from the FIFO, yet it has the full 32 characters.
    EXPECT_EQ(services.device().uniqueId().size(), 32u) << "a new id is made";
}

}  // namespace
