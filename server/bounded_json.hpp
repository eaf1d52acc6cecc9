#pragma once

// JSON from outside (request bodies, the feed and teams files) parsed with a bound on its
// nesting, so a document of a hundred thousand brackets is refused instead of building a
// tree that later walks (copy, dump) would recurse through.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace leaderboard {

inline constexpr int max_json_depth = 64;

struct BoundedJson {
  nlohmann::ordered_json doc;  // discarded when `error` is set
  std::string error;           // empty on success
};

BoundedJson parse_bounded_json(std::string_view text, int max_depth = max_json_depth);

// The whole of a small JSON file the service is started with (`what` names it in errors).
// Refuses what is not a regular file and anything over max_json_file_bytes.
inline constexpr std::size_t max_json_file_bytes = 1 << 20;
std::string read_json_file(const std::string& path, const char* what);

}  // namespace leaderboard
