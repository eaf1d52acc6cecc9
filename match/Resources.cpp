/*
 * Keeps a name-to-template map that is filled by registration and searched by name.
 */
#include "match/Resources.hpp"

#include <map>

namespace game::resources {

namespace {
// Built on first use, so registration works however early it runs. Registering a name again
// replaces its template.
std::map<std::string, engine::Template, std::less<>>& registry() {
    static std::map<std::string, engine::Template, std::less<>> r;
    return r;
}
}  // namespace

void registerTemplate(std::string name, engine::Template tmpl) { registry()[std::move(name)] = std::move(tmpl); }

const engine::Template* findTemplate(std::string_view name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

}  // namespace game::resources
