#pragma once

// The envelope every leaderboard request shares: the address with its "unq" stamp, the
// compact body sent as ASCII, and the success flag of a reply.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/json.hpp"

namespace game {

// The endpoint address followed by "?unq=" and the local clock stamp.
std::string requestAddress(std::string_view link, std::string_view stamp);

// One compact JSON object of string members in the given order, without white space,
// as ASCII bytes: every character outside 7-bit ASCII is sent as '?'.
std::string requestBody(std::initializer_list<std::pair<std::string_view, std::string_view>> members);

// A reply body as a JSON object; a missing value (every member reads empty) when the
// body is not one (then `error`, when given, may say why).
platform::JsonReader parseObject(std::string_view body, std::string* error = nullptr);

// The reply's success flag: "result" is false when it reads false (in any letter case)
// or is empty, null or missing; any other text counts as true.
bool resultIsTrue(const platform::JsonReader& reply);

}  // namespace game
