/*
 * Builds the address and body of a leaderboard request and reads the reply, turning an unusable
 * reply into a missing value instead of a failure.
 */
#include "leaderboards/ServiceEnvelope.hpp"

#include <algorithm>
#include <cctype>

namespace game {

std::string requestAddress(std::string_view link, std::string_view stamp) {
    std::string address(link);
    address += "?unq=";
    address += stamp;
    return address;
}

std::string requestBody(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    platform::JsonWriter body;
    for (const auto& [name, value] : members) body.add(name, value);
    return platform::toAscii(body.str());
}

platform::JsonReader parseObject(std::string_view body, std::string* error) {
    auto doc = platform::JsonReader::parse(body, error);
    if (!doc || !doc->isObject()) return {};
    return *doc;
}

bool resultIsTrue(const platform::JsonReader& reply) {
    std::string flag = reply["result"].text();
    if (flag.empty()) return false;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold for non-ASCII bytes.
    std::transform(flag.begin(), flag.end(), flag.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return flag != "false";
}

}  // namespace game
