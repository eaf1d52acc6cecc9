/*
 * Turns untrusted request text into checked values, answering with an empty optional or false
 * where the text is refused. The digit parser is the base for the stamp and player id checks,
 * which add their own rules on top. Names take a longer path: bytes become code points with their
 * offsets, the code points are screened, trimmed and counted, and the offsets then cut the result
 * out of the original bytes.
 */
#include "validation.hpp"

#include <vector>

namespace leaderboard {

std::optional<std::int64_t> parse_whole_number(std::string_view text, std::int64_t min,
                                               std::int64_t max) {
  // Eighteen digits reach at most 999999999999999999, below the int64 maximum, so the loop cannot
  // overflow. Leading zeros count towards the 18 and are accepted: "007" gives 7.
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
    // A sequence cut off by the end of the text is refused before its missing bytes would be read.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xc0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82, then 0x20AC.
      cp = (cp << 6) | (cont & 0x3f);
    }
    // Indexed by sequence length, this refuses overlong forms: C0 AF decodes to 0x2F, below the
    // 0x80 that two bytes must reach. Surrogates and values past 0x10FFFF go too.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    points.emplace_back(cp, i);
    i += length;
  }
  return true;
}

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f); }

// Unicode's format characters (general category Cf): invisible, and able to reorder or hide
// what a board shows.
bool is_format(char32_t cp) {
  static constexpr std::pair<char32_t, char32_t> ranges[] = {
      {0x00ad, 0x00ad},   {0x0600, 0x0605},   {0x061c, 0x061c},   {0x06dd, 0x06dd},
      {0x070f, 0x070f},   {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x180e, 0x180e},
      {0x200b, 0x200f},   {0x202a, 0x202e},   {0x2060, 0x2064},   {0x2066, 0x206f},
      {0xfeff, 0xfeff},   {0xfff9, 0xfffb},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd},
      {0x13430, 0x1343f}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0001, 0xe0001},
      {0xe0020, 0xe007f},
  };
  for (const auto& [first, last] : ranges) {
    if (cp >= first && cp <= last) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> clean_player_name(std::string_view raw, std::string& why) {
  std::vector<std::pair<char32_t, std::size_t>> points;
  if (!decode_utf8(raw, points)) {
    why = "name is not valid UTF-8";
    return std::nullopt;
  }
  // The whole text is screened before trimming and cutting, so a tab at the end or a control
  // character past the 32nd position still refuses the name.
  for (const auto& [cp, offset] : points) {
    if (is_control(cp)) {
      why = "name contains a control character";
      return std::nullopt;
    }
    if (is_format(cp)) {
      why = "name contains an invisible formatting character";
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
  if (last - first < min_name_characters) {
    why = "name must have at least 3 characters";
    return std::nullopt;
  }
  // Positions in points become byte offsets here. For "  Zoë " first is 2 and last is 5, giving
  // bytes 2 up to 6: four bytes for three characters. When nothing was dropped at the end there is
  // no point at last, so the text's size is used.
  const std::size_t begin = points[first].second;
  const std::size_t end = last < points.size() ? points[last].second : raw.size();
  return std::string(raw.substr(begin, end - begin));
}

std::optional<std::int64_t> stamp_seconds(std::string_view unq) {
  // With all 18 characters known to be digits, each slice taken by field parses, and its optional
  // can be dereferenced. The last four digits are checked here but do not affect the result.
  if (unq.size() != 18 || !parse_whole_number(unq, 0, INT64_MAX)) return std::nullopt;
  const auto field = [&](std::size_t at, std::size_t length) {
    return static_cast<int>(*parse_whole_number(unq.substr(at, length), 0, 9999));
  };
  const int year = field(0, 4), month = field(4, 2), day = field(6, 2);
  const int hour = field(8, 2), minute = field(10, 2), second = field(12, 2);
  static constexpr int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > month_days[month - 1] ||
      hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  // Days from the civil date (proleptic Gregorian calendar).
  const int y = year - (month <= 2 ? 1 : 0);
  // The year is counted from March, which puts a leap day at its end; January and February belong
  // to the year before. An era is 400 years, or 146097 days.
  const int era = y / 400;
  const int year_of_era = y - era * 400;
  // March 1 gives 0 and January 1 gives 306.
  const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // The subtraction moves day 0 to 1970-01-01: that date has era 4 and day_of_era 135080, and
  // 584388 + 135080 - 719468 is 0.
  const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + day_of_era - 719468;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

bool valid_device_id(std::string_view uid) {
  if (uid.empty() || uid.size() > 128) return false;
  for (const char c : uid) {
    // Bytes from 0x80 up are refused whether char is signed (they are negative) or unsigned (they
    // exceed 0x7f).
    if (c <= 0x20 || c >= 0x7f) return false;
  }
  return true;
}

bool valid_player_id(std::string_view id) {
  // Refusing a leading zero leaves one spelling per id: "7" passes, "07" does not.
  return !id.empty() && id.front() != '0' && parse_whole_number(id, 1, INT64_MAX).has_value();
}

}  // namespace leaderboard
