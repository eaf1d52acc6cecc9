#pragma once
// The settings and promotion feed: one JSON document read from a file at start. Picture
// addresses written as a path ("/promo/1.png") are served by this service and are made
// absolute with the address the client reached it at, so they work wherever it runs.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace leaderboard {

class Feed {
 public:
  // Throws with a message when the file is missing or is not a JSON object.
  explicit Feed(const std::string& path);

  // The document as sent to a client; base is "http://host:port" of this service.
  std::string render(std::string_view base) const;

 private:
  nlohmann::ordered_json doc_;
};

// "http://" + host when host is a plain host[:port] (letters, digits, '.', '-', ':', '[', ']');
// fallback otherwise.
std::string base_url_for(std::string_view host_header, const std::string& fallback);

}  // namespace leaderboard
