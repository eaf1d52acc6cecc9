// A --config document on any text, against the game's real field tables: it loads, or it
// stops with a ConfigError naming what is wrong.

#include "fuzz_support.hpp"
#include "platform/fields.hpp"
#include "platform/json.hpp"
#include "platform/services.hpp"
#include "scenes/install.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::Config config = [] {
        platform::Config c;
        platform::Services::registerSettings(c);
        game::registerSettings(c);
        return c;
    }();
    std::optional<platform::Json> document = platform::parseBounded<platform::Json>(fuzz_test::text(data, size));
    if (!document) return 0;
    try {
        config.load(*document);
    } catch (const platform::ConfigError&) {
    }
    return 0;
}
