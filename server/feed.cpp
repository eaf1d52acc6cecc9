/*
 * Keeps one JSON object parsed at construction and, on each render, rewrites a copy whose
 * top-level picture paths gain a base such as base_url_for builds.
 */
#include "feed.hpp"

#include <stdexcept>

#include "bounded_json.hpp"

namespace leaderboard {

namespace {

bool is_picture_member(const std::string& name) {
  // Index 10 is the character after "game_Image": "game_Image4" matches, "game_Image5" and
  // "game_Image12" do not.
  return name == "game_Image" || (name.size() == 11 && name.starts_with("game_Image") &&
                                  name[10] >= '1' && name[10] <= '4');
}

}  // namespace

Feed::Feed(const std::string& path) {
  const std::string text = read_json_file(path, "feed file");
  auto parsed = parse_bounded_json(text);
  if (!parsed.error.empty()) throw std::runtime_error("feed file " + path + " is " + parsed.error);
  if (!parsed.doc.is_object())
    throw std::runtime_error("feed file " + path + " is not a JSON object");
  doc_ = std::move(parsed.doc);
}

std::string Feed::render(std::string_view base) const {
  // A copy, because doc_ must keep the bare paths for the next call's base.
  auto out = doc_;
  for (auto& [name, value] : out.items()) {
    if (!is_picture_member(name) || !value.is_string()) continue;
    const auto& address = value.get_ref<const std::string&>();
    // The sum is built before the assignment replaces the string that address refers to.
    if (address.starts_with('/')) value = std::string(base) + address;
  }
  return out.dump();
}

std::string base_url_for(std::string_view host_header, const std::string& fallback) {
  if (host_header.empty() || host_header.size() > 255) return fallback;
  // One character outside the set, such as '/' or a space, discards the whole header, so no path
  // can slip into the base.
  for (const char c : host_header) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    if (!ok) return fallback;
  }
  return "http://" + std::string(host_header);
}

}  // namespace leaderboard
