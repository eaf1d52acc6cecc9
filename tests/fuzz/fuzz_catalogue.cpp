// The match catalogue loader on any text: rows are read or the load stops with a log line.

#include "fuzz_support.hpp"
#include "match/LoadXml.hpp"
#include "match/Singleton.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz_test::Platform platform("catalogue");
    static bool made = [] {
        platform.world.create("Singleton").addComponent<game::Singleton>();
        return true;
    }();
    (void)made;
    game::LoadXml::Load(std::string(fuzz_test::text(data, size)));
    return 0;
}
