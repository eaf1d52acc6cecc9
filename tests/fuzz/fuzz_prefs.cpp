// The preference file on any bytes: loaded, or moved aside with defaults; what loads is
// saved again and must read back the same.

#include <cstdlib>
#include <fstream>

#include "fuzz_support.hpp"
#include "platform/prefs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = fuzz_test::scratchDir("prefs");
    static const std::filesystem::path file = dir / "prefs.json";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    platform::Prefs prefs(file);
    nlohmann::ordered_json loaded = prefs.dump();
    prefs.setInt("fuzz.written", 1);
    platform::Prefs again(file);
    nlohmann::ordered_json reread = again.dump();
    reread.erase("fuzz.written");
    loaded.erase("fuzz.written");
    if (reread != loaded) std::abort();  // a save lost or changed a loaded value
    return 0;
}
