/*
 * Keeps the World's templates by name: registering a name again replaces its template, and an
 * unknown name finds null.
 */
#include "engine/world.hpp"

namespace engine {

void World::registerTemplate(std::string name, Template tmpl) { templates_[std::move(name)] = std::move(tmpl); }

const Template* World::findTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

}  // namespace engine
