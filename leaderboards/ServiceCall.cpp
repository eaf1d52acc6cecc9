#include "leaderboards/ServiceCall.hpp"

#include "engine/log.hpp"
#include "leaderboards/ServiceEnvelope.hpp"
#include "platform/secret.hpp"
#include "platform/services.hpp"

namespace game {

namespace {
std::string prefixed(std::string_view prefix, std::string_view text) {
    std::string line(prefix);
    line += ": ";
    line += text;
    return line;
}

// The registration reply for the log, with the issued key masked.
std::string maskedReply(const platform::HttpReply& http) {
    auto doc = nlohmann::ordered_json::parse(http.body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return "(" + std::to_string(http.body.size()) + " bytes, not a JSON object)";
    if (auto data = doc.find("data"); data != doc.end() && data->is_object() && data->contains("key"))
        (*data)["key"] = std::string(platform::Secret::kMask);
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace

engine::Completion<platform::HttpReply> postToService(std::string_view logPrefix, const std::string& link,
                                                      std::string body) {
    auto& services = platform::Services::get();
    std::string address = envelope::requestAddress(link, services.device().clockStamp());
    engine::log::info(prefixed(logPrefix, "POST " + address + " " + body));
    return services.http().post(address, std::move(body), "Content-Type", "application/json");
}

ServiceReply readServiceReply(std::string_view logPrefix, const platform::HttpReply& http, ReplyLog mode) {
    ServiceReply reply;
    if (!http.ok) {
        engine::log::warning(prefixed(logPrefix, "Error While Sending: " + http.error));
        reply.failed = true;
        return reply;
    }
    engine::log::info(prefixed(logPrefix, "reply: " + (mode == ReplyLog::whole ? http.body : maskedReply(http))));
    reply.json = envelope::parseObject(http.body);
    if (reply.json.isMissing()) engine::log::warning(prefixed(logPrefix, "reply is not a JSON object"));
    return reply;
}

}  // namespace game
