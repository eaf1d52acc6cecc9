#include "teams.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace leaderboard {

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

std::vector<std::string> read_list(const nlohmann::json& doc, const char* member, const std::string& path) {
  const auto it = doc.find(member);
  if (it == doc.end() || !it->is_array() || it->empty()) {
    throw std::runtime_error(path + ": \"" + member + "\" must be a non-empty array of team names");
  }
  std::vector<std::string> teams;
  for (const auto& entry : *it) {
    if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) {
      throw std::runtime_error(path + ": every entry of \"" + member + "\" must be a non-empty string");
    }
    const auto& name = entry.get_ref<const std::string&>();
    if (find_team(teams, name)) throw std::runtime_error(path + ": team \"" + name + "\" is listed twice");
    teams.push_back(name);
  }
  return teams;
}

}  // namespace

TeamLists load_team_lists(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open teams file " + path);
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw std::runtime_error(path + " is not a JSON object");
  return TeamLists{read_list(doc, "league", path), read_list(doc, "worldcup", path)};
}

const std::string* find_team(const std::vector<std::string>& teams, std::string_view name) {
  for (const auto& team : teams) {
    if (same_ignoring_case(team, name)) return &team;
  }
  return nullptr;
}

}  // namespace leaderboard
