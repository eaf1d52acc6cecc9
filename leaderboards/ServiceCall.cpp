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

// Reply bodies are logged up to this many bytes.
constexpr std::size_t kLoggedReplyBytes = 1024;

// The registration reply for the log: its members rebuilt from their texts with the issued
// key masked, so the key never reaches the log whatever the reply's layout.
std::string maskedReply(const platform::JsonReader& reply, std::size_t bodyBytes) {
    if (reply.isMissing()) return "(" + std::to_string(bodyBytes) + " bytes, not a JSON object)";
    platform::JsonReader data = reply["data"];
    platform::JsonWriter out;
    out.add("result", engine::log::outside(reply["result"].text(), 64));
    if (!reply["message"].isMissing()) out.add("message", engine::log::outside(reply["message"].text()));
    if (data.isObject()) {
        if (!data["key"].isMissing()) out.add("data.key", platform::Secret::kMask);
        out.add("data.dId", engine::log::outside(data["dId"].text(), 64));
        out.add("data.name", engine::log::outside(data["name"].text(), 64));
    }
    return out.str();
}
}  // namespace

std::string maskedId(std::string_view id) {
    // Byte-wise, so a cut never needs more than the first four bytes of what was sent.
    if (id.size() <= 4) return std::string(id.empty() ? "" : "\xE2\x80\xA6");
    return std::string(id.substr(0, 4)) + "\xE2\x80\xA6";
}

engine::Completion<platform::HttpReply> postToService(std::string_view logPrefix, const std::string& link,
                                                      std::string body, std::string_view loggedBody) {
    auto& services = platform::Services::get();
    std::string address = requestAddress(link, services.device().clockStamp());
    engine::log::info(prefixed(
        logPrefix,
        "POST " + address + " " + engine::log::outside(loggedBody.empty() ? body : loggedBody, kLoggedReplyBytes)));
    return services.http().post(address, std::move(body), "Content-Type", "application/json");
}

ServiceReply readServiceReply(std::string_view logPrefix, const platform::HttpReply& http, ReplyLog mode) {
    ServiceReply reply;
    if (!http.ok) {
        engine::log::warning(prefixed(logPrefix, "Error While Sending: " + engine::log::outside(http.error)));
        reply.failed = true;
        return reply;
    }
    std::string why;
    reply.json = parseObject(http.body, &why);
    engine::log::info(
        prefixed(logPrefix, "reply: " + (mode == ReplyLog::whole ? engine::log::outside(http.body, kLoggedReplyBytes)
                                                                 : maskedReply(reply.json, http.body.size()))));
    if (reply.json.isMissing())
        engine::log::warning(prefixed(
            logPrefix,
            "reply is not a JSON object" + (why.empty() ? std::string() : " (" + engine::log::outside(why) + ")")));
    return reply;
}

}  // namespace game
