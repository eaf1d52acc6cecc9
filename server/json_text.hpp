#pragma once
// Replies written straight as JSON text: the hot replies (boards, totals) are a fixed shape, and
// building a document tree for each one costs more than the rest of the request.

#include <string>
#include <string_view>

namespace leaderboard {

// Appends text as a JSON string: quoted, with quotes, backslashes and control characters
// escaped; everything else (valid UTF-8) as it is.
void append_json_string(std::string& out, std::string_view text);

}  // namespace leaderboard
