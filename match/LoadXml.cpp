#include "match/LoadXml.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/log.hpp"
#include "match/Singleton.hpp"
#include "menus/TopMatches.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"

namespace game {

namespace {

// The element's whole text content: every text and CDATA piece under it, in order.
std::string wholeText(const pugi::xml_node& node) {
    std::string out;
    for (pugi::xml_node n = node.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != node && !n.next_sibling()) n = n.parent();
        if (!n || n == node) break;
        n = n.next_sibling();
    }
    return out;
}

// A decimal integer in the 16-bit signed range, optionally signed and surrounded by
// white space.
std::optional<int> parseInt16(std::string_view text) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < -32768 || value > 32767) return std::nullopt;
    return static_cast<int>(value);
}

struct RowError {
    std::string message;
};

pugi::xml_node required(const pugi::xml_node& row, const char* name, int rowNumber) {
    pugi::xml_node n = row.child(name);
    if (!n) throw RowError{"catalogue row " + std::to_string(rowNumber) + ": missing element " + name};
    return n;
}

int readInt(const pugi::xml_node& row, const char* name, int rowNumber) {
    std::string text = wholeText(required(row, name, rowNumber));
    auto v = parseInt16(text);
    if (!v)
        throw RowError{"catalogue row " + std::to_string(rowNumber) + ": " + name + " is not a 16-bit integer: \"" +
                       text + "\""};
    return *v;
}

}  // namespace

void LoadXml::fields(platform::Fields& f, LoadXml& x) { f.field("directorsXML", x.directorsXML); }

void LoadXml::start() { LoadResource(); }

bool LoadXml::LoadResource() const {
    std::ifstream in(directorsXML, std::ios::binary);
    if (!in) {
        if (Singleton::instance) Singleton::instance->list.clear();
        engine::log::error("LoadXml: cannot read the catalogue " + directorsXML);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Load(text.str());
}

bool LoadXml::Load(const std::string& xmlText) {
    if (!Singleton::instance) {
        engine::log::error("LoadXml: no game state to load the catalogue into");
        return false;
    }
    auto& list = Singleton::instance->list;
    list.clear();

    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xmlText.data(), xmlText.size());
    if (!parsed) {
        engine::log::error(std::string("LoadXml: the catalogue is not well-formed XML: ") + parsed.description() +
                           " at offset " + std::to_string(parsed.offset));
        return false;
    }

    int rowNumber = 0;
    try {
        for (const pugi::xpath_node& x : doc.select_nodes("History/history")) {
            pugi::xml_node node = x.node();
            ++rowNumber;
            HistoryData row;
            row.team1_id = readInt(node, "Team1", rowNumber);
            row.team2_id = readInt(node, "Team2", rowNumber);
            row.matchId = readInt(node, "Id", rowNumber);
            row.target_score = readInt(node, "TargetScore", rowNumber);
            row.curr_score = readInt(node, "CurrScore", rowNumber);
            row.remaining_balls = readInt(node, "RemainingBalls", rowNumber);
            row.remaining_wickets = readInt(node, "RemainingWickets", rowNumber);
            row.lock_status = readInt(node, "LockStatus", rowNumber);
            row.flag = readInt(node, "Flag", rowNumber);
            row.details = wholeText(required(node, "Details", rowNumber));
            row.date = wholeText(required(node, "Date", rowNumber));
            row.ground = wholeText(required(node, "Ground", rowNumber));
            row.result = wholeText(required(node, "Result", rowNumber));
            list.push_back(std::move(row));
        }
    } catch (const RowError& e) {
        engine::log::error("LoadXml: " + e.message + "; loading stopped after " + std::to_string(list.size()) +
                           " rows");
        return false;
    }

    TopMatches::unlockedMatches = platform::Services::get().prefs().getInt("unlockedMatches", 1);
    engine::log::info("unlockedMatches: " + std::to_string(TopMatches::unlockedMatches));
    int unlock = std::clamp(TopMatches::unlockedMatches, 0, static_cast<int>(list.size()));
    for (int i = 0; i < unlock; ++i) list[static_cast<std::size_t>(i)].lock_status = 1;
    return true;
}

}  // namespace game
