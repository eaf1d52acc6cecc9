/*
 * Reads the two team lists from a JSON file and finds names in them whatever the case of their
 * ASCII letters. The text is read, parsed under bounds and checked to be an object before each
 * member becomes a list. Loading and lookup share one comparison, so a list that loads has at most
 * one match for a name.
 */
#include "teams.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "bounded_json.hpp"

namespace leaderboard {

namespace {

// Changes A to Z only; bytes of multi-byte UTF-8 pass through, so "É" and "é" stay different.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads b as far as a reaches.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return fold(x) == fold(y); });
}

std::vector<std::string> read_list(const nlohmann::ordered_json& doc, const char* member,
                                   const std::string& path) {
  const auto it = doc.find(member);
  if (it == doc.end() || !it->is_array() || it->empty()) {
    throw std::runtime_error(path + ": \"" + member + "\" must be a non-empty array of team names");
  }
  std::vector<std::string> teams;
  for (const auto& entry : *it) {
    if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) {
      throw std::runtime_error(path + ": every entry of \"" + member +
                               "\" must be a non-empty string");
    }
    const auto& name = entry.get_ref<const std::string&>();
    // "Ajax" and "AJAX" in one list count as twice; the same name may still stand in both lists.
    if (find_team(teams, name))
      throw std::runtime_error(path + ": team \"" + name + "\" is listed twice");
    teams.push_back(name);
  }
  return teams;
}

}  // namespace

TeamLists load_team_lists(const std::string& path) {
  const std::string text = read_json_file(path, "teams file");
  auto parsed = parse_bounded_json(text);
  if (!parsed.error.empty()) throw std::runtime_error(path + " is " + parsed.error);
  const auto& doc = parsed.doc;
  if (!doc.is_object()) throw std::runtime_error(path + " is not a JSON object");
  return TeamLists{read_list(doc, "league", path), read_list(doc, "worldcup", path)};
}

const std::string* find_team(const std::vector<std::string>& teams, std::string_view name) {
  for (const auto& team : teams) {
    // The pointer leads into the caller's vector and lasts only while that vector is unchanged.
    if (same_ignoring_case(team, name)) return &team;
  }
  return nullptr;
}

}  // namespace leaderboard
