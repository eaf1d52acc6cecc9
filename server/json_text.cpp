/*
 * Builds the quoted string in one pass over the bytes, appending to the caller's buffer so that a
 * whole reply grows in one string.
 */
#include "json_text.hpp"

namespace leaderboard {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // As a signed char, a UTF-8 byte from 0x80 up would compare below 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      switch (c) {
        case '\n':
          out += "\\n";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        default:
          out += "\\u00";
          out += hex[byte >> 4];
          out += hex[byte & 15];
      }
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace leaderboard
