/*
 * Splits at the last colon, so the colons inside "[::1]:8080" stay with the host, which comes out
 * as "::1"; an empty host, an unclosed or empty bracket or a port outside 0 to 65535 gives
 * nullopt.
 */
#include "listen_address.hpp"

#include "validation.hpp"

namespace leaderboard {

std::optional<ListenAddress> parse_listen_address(std::string_view text) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  }
  const auto port = parse_whole_number(text.substr(colon + 1), 0, 65535);
  if (!port) return std::nullopt;
  return ListenAddress{std::string(host), static_cast<int>(*port)};
}

}  // namespace leaderboard
