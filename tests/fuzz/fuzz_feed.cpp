// The promotion feed reply as the client reads it: bounded parse, then every member by
// the feed's reading rules into the working fields.

#include "fuzz_support.hpp"
#include "platform/json.hpp"
#include "services/inGamePromotion.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz_test::Platform platform("feed");
    std::string error;
    std::optional<platform::Json> document =
        platform::parseBounded<platform::Json>(fuzz_test::text(data, size), &error);
    if (!document || !document->is_object()) return 0;
    game::inGamePromotion promotion;
    promotion.ReadFeed(*document);
    return 0;
}
