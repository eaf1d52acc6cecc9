#include "match/LoadXml.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <optional>

#include "engine/log.hpp"
#include "match/Singleton.hpp"
#include "menus/TopMatches.hpp"
#include "platform/atomic_file.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"
#include "platform/xml.hpp"

namespace game {

namespace {

// A decimal integer in the 16-bit signed range, optionally signed and surrounded by
// white space.
std::optional<int> parseInt16(std::string_view text) {
    // White space as the C locale has it, without a locale call per character.
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // One sign at most: a "+" may lead, but not before another sign ("+-5", "++5").
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < -32768 || value > 32767) return std::nullopt;
    return static_cast<int>(value);
}

struct RowError {
    std::string message;
};

// The thirteen elements of a row, in the order they are read.
constexpr std::array<std::string_view, 13> kElements{
    "Team1",      "Team2", "Id",      "TargetScore", "CurrScore", "RemainingBalls", "RemainingWickets",
    "LockStatus", "Flag",  "Details", "Date",        "Ground",    "Result"};
constexpr std::size_t kNumeric = 9;  // the first nine hold integers

// The index in kElements of an element name, or -1: the first letter leaves at most
// three names to compare.
int elementIndex(const char* name) {
    auto is = [name](std::size_t k) {
        std::string_view want = kElements[k];
        for (std::size_t i = 0; i < want.size(); ++i)
            if (name[i] != want[i]) return false;  // also stops at the name's end
        return name[want.size()] == '\0';
    };
    auto first = [&](std::initializer_list<std::size_t> ks) {
        for (std::size_t k : ks)
            if (is(k)) return static_cast<int>(k);
        return -1;
    };
    switch (name[0]) {
        case 'T': return first({0, 1, 3});
        case 'I': return first({2});
        case 'C': return first({4});
        case 'R': return first({5, 6, 12});
        case 'L': return first({7});
        case 'F': return first({8});
        case 'D': return first({9, 10});
        case 'G': return first({11});
        default: return -1;
    }
}

HistoryData readRow(const platform::XmlElement& node, int rowNumber) {
    // One pass over the row's children finds the first element of each name.
    std::array<const platform::XmlElement*, kElements.size()> found{};
    for (const platform::XmlElement& c : node.children) {
        int k = elementIndex(c.name.c_str());
        if (k >= 0 && !found[static_cast<std::size_t>(k)]) found[static_cast<std::size_t>(k)] = &c;
    }
    std::array<int, kNumeric> numbers{};
    std::array<std::string, kElements.size() - kNumeric> texts;
    for (std::size_t k = 0; k < kElements.size(); ++k) {
        if (!found[k])
            throw RowError{"catalogue row " + std::to_string(rowNumber) + ": missing element " +
                           std::string(kElements[k])};
        std::string_view text = found[k]->text;
        if (k < kNumeric) {
            auto v = parseInt16(text);
            if (!v)
                throw RowError{"catalogue row " + std::to_string(rowNumber) + ": " + std::string(kElements[k]) +
                               " is not a 16-bit integer: \"" + engine::log::outside(text, 64) + "\""};
            numbers[k] = *v;
        } else {
            texts[k - kNumeric] = std::string(text);
        }
    }
    HistoryData row;
    row.team1_id = numbers[0];
    row.team2_id = numbers[1];
    row.matchId = numbers[2];
    row.target_score = numbers[3];
    row.curr_score = numbers[4];
    row.remaining_balls = numbers[5];
    row.remaining_wickets = numbers[6];
    row.lock_status = numbers[7];
    row.flag = numbers[8];
    row.details = std::move(texts[0]);
    row.date = std::move(texts[1]);
    row.ground = std::move(texts[2]);
    row.result = std::move(texts[3]);
    return row;
}

}  // namespace

void LoadXml::fields(platform::Fields& f, LoadXml& x) { f.field("directorsXML", x.directorsXML); }

void LoadXml::start() { LoadResource(); }

bool LoadXml::LoadResource() const {
    std::string error;
    // A regular file of bounded size only: pointed at a FIFO or a device, the load fails
    // at once instead of hanging or reading without end.
    std::optional<std::string> text = platform::readWholeFile(directorsXML, error, {kMaxCatalogueBytes, true});
    if (!text) {
        Singleton::instance->list.clear();
        engine::log::error("LoadXml: cannot read the catalogue " + directorsXML +
                           (error.empty() ? ": no such file" : ": " + error));
        return false;
    }
    return Load(*text);
}

bool LoadXml::Load(const std::string& xmlText) {
    auto& list = Singleton::instance->list;
    list.clear();

    platform::XmlDocument doc(xmlText);
    if (!doc.ok()) {
        engine::log::error("LoadXml: the catalogue is not well-formed XML: " + doc.error()->message);
        return false;
    }

    int rowNumber = 0;
    try {
        std::vector<platform::XmlElement> rows = doc.select("History/history");
        list.reserve(rows.size());
        for (const platform::XmlElement& x : rows) list.push_back(readRow(x, ++rowNumber));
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
