#pragma once

// The catalogue loader of the menu scene: each time the scene starts it rebuilds
// Singleton::list from the catalogue text and applies the stored unlock count.

#include <cstdint>
#include <string>

#include "engine/object.hpp"

namespace platform {
class Fields;
}

namespace game {

class LoadXml : public engine::Component {
public:
    // The catalogue resource: a file path (set in the scene; overridable by --config).
    std::string directorsXML;

    void start() override;

    // Rebuilds the catalogue from XML text. Returns false (and logs the error) when the
    // text stops the load; rows read before the fault stay in the list.
    static bool Load(const std::string& xmlText);
    // Reads the resource and loads it; a missing file (or one that is not a regular file,
    // or is larger than kMaxCatalogueBytes) is logged and loads nothing.
    bool LoadResource() const;
    static constexpr std::uintmax_t kMaxCatalogueBytes = 4 << 20;

    static void fields(platform::Fields& f, LoadXml& x);
};

}  // namespace game
