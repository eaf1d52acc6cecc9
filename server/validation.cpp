#include "validation.hpp"

#include <vector>

namespace leaderboard {

std::optional<std::int64_t> parse_whole_number(std::string_view text, std::int64_t min, std::int64_t max) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

namespace {

// Splits UTF-8 into code points; false on ill-formed input.
bool decode_utf8(std::string_view text, std::vector<std::pair<char32_t, std::size_t>>& points) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      length = 1;
      cp = lead;
    } else if ((lead & 0xe0) == 0xc0) {
      length = 2;
      cp = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
      length = 3;
      cp = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
      length = 4;
      cp = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (cont & 0x3f);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    points.emplace_back(cp, i);
    i += length;
  }
  return true;
}

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f); }

}  // namespace

std::optional<std::string> clean_player_name(std::string_view raw, std::string& why) {
  std::vector<std::pair<char32_t, std::size_t>> points;
  if (!decode_utf8(raw, points)) {
    why = "name is not valid UTF-8";
    return std::nullopt;
  }
  for (const auto& [cp, offset] : points) {
    if (is_control(cp)) {
      why = "name contains a control character";
      return std::nullopt;
    }
  }
  std::size_t first = 0;
  std::size_t last = points.size();
  while (first < last && points[first].first == U' ') ++first;
  while (last > first && points[last - 1].first == U' ') --last;
  if (last - first > max_name_characters) last = first + max_name_characters;
  while (last > first && points[last - 1].first == U' ') --last;  // the cut may end on a space
  if (first == last) {
    why = "name is empty";
    return std::nullopt;
  }
  const std::size_t begin = points[first].second;
  const std::size_t end = last < points.size() ? points[last].second : raw.size();
  return std::string(raw.substr(begin, end - begin));
}

bool valid_device_id(std::string_view uid) {
  if (uid.empty() || uid.size() > 128) return false;
  for (const char c : uid) {
    if (c <= 0x20 || c >= 0x7f) return false;
  }
  return true;
}

bool valid_player_id(std::string_view id) {
  return !id.empty() && id.front() != '0' && parse_whole_number(id, 1, INT64_MAX).has_value();
}

}  // namespace leaderboard
