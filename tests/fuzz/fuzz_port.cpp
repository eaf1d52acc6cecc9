// The automation port's command line on any text: split into a name, words and the rest,
// numbers read from words, and always exactly one JSON answer line.

#include <cstdlib>

#include "fuzz_support.hpp"
#include "platform/automation.hpp"
#include "platform/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::Automation port;
    static platform::PortEntries entries = [] {
        platform::PortEntries e;
        e.push_back(port.addCommand("echo", [](const platform::CommandArgs& args) {
            return platform::Json{{"words", args.words}, {"rest", args.rest}};
        }));
        e.push_back(port.addCommand("num", [](const platform::CommandArgs& args) {
            return platform::Json{{"number", args.number(0, "a number")},
                                  {"integer", args.integer(1, "a whole number")}};
        }));
        e.push_back(port.addCommand("word", [](const platform::CommandArgs& args) {
            return platform::Json{{"w", args.at(2, "a word")}};
        }));
        return e;
    }();
    std::string line(fuzz_test::text(data, size));
    // The app hands the port one line at a time.
    if (line.find('\n') != std::string::npos) return 0;
    std::string answer = port.execute(line);
    if (answer.empty() || answer.front() != '{' || answer.find('\n') != std::string::npos) std::abort();
    if (!platform::parseBounded<platform::Json>(answer)) std::abort();  // the answer is JSON
    return 0;
}
