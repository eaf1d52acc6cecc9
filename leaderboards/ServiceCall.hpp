#pragma once

// Sending one leaderboard request and reading its reply, shared by the client and the
// registration panel: the address with its stamp, POST with the one JSON content header,
// the log lines of address, body and reply, and the failure rule.

#include <string>
#include <string_view>

#include "engine/routine.hpp"
#include "platform/http.hpp"
#include "platform/json.hpp"

namespace game {

// Posts `body` to `link` + "?unq=" + the local clock stamp, logging address and body
// under `logPrefix` (`loggedBody` in the body's place when it is given: the body with a
// credential masked).
engine::Completion<platform::HttpReply> postToService(std::string_view logPrefix, const std::string& link,
                                                      std::string body, std::string_view loggedBody = {});

// An identifier for the log: its first four characters, then "…".
std::string maskedId(std::string_view id);

struct ServiceReply {
    // No connection, no reply or an HTTP error status; logged as "Error While Sending: ".
    bool failed = false;
    // The body as a JSON object; a missing value when it was none, which reads like a
    // reply whose "result" is false.
    platform::JsonReader json;
};

enum class ReplyLog {
    whole,           // the reply text as received
    maskSigningKey,  // the registration reply: "data" -> "key" is never written out
};

ServiceReply readServiceReply(std::string_view logPrefix, const platform::HttpReply& http, ReplyLog mode);

}  // namespace game
