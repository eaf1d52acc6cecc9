#pragma once
// Checks on the texts a request carries: whole numbers, player names, device ids, player ids.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace leaderboard {

// Decimal digits only (no sign, no spaces, at most 18 digits), within [min, max].
std::optional<std::int64_t> parse_whole_number(std::string_view text, std::int64_t min,
                                               std::int64_t max);

inline constexpr std::size_t max_name_characters = 32;
inline constexpr std::size_t min_name_characters = 3;  // the game asks for at least 3

// The name as stored: spaces trimmed at both ends, cut to 32 characters (code points).
// Refuses ill-formed UTF-8, control characters, invisible format characters (zero-width
// spaces and joiners, bidirectional overrides and the like) and names of fewer than 3
// characters after trimming; on refusal returns nothing and sets why.
std::optional<std::string> clean_player_name(std::string_view raw, std::string& why);

// The UTC epoch second of an 18-digit "yyyyMMddHHmmssffff" stamp that reads as a real date
// and time; nothing for any other text.
std::optional<std::int64_t> stamp_seconds(std::string_view unq);

// A device identifier: 1 to 128 printable ASCII characters without spaces.
bool valid_device_id(std::string_view uid);

// A player id as the service hands them out: a positive decimal number.
bool valid_player_id(std::string_view id);

}  // namespace leaderboard
