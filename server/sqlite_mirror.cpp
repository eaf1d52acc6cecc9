/*
 * Answers the writer's ban, key and team total lookups from memory, querying a table only for what
 * is not yet held. Rows gather in a local container that is moved into place after the last one,
 * so a step that throws leaves nothing half read.
 */
#include "sqlite_mirror.hpp"

#include <algorithm>

namespace leaderboard::sqlite {

void WriterMirror::clear() {
  banned_.reset();
  keys_.clear();
  for (auto& totals : totals_) totals.reset();
}

bool WriterMirror::banned(Connection& db, std::int64_t player) {
  // An empty set still counts as read: with nobody banned, the query runs once, not at every
  // check.
  if (!banned_) {
    std::unordered_set<std::int64_t> players;
    auto stmt = db.prepare("SELECT player FROM banned");
    while (stmt.step()) players.insert(stmt.integer(0));
    banned_ = std::move(players);
  }
  return banned_->contains(player);
}

bool WriterMirror::key_signs(Connection& db, std::int64_t player, const std::string& key) {
  auto it = keys_.find(player);
  if (it == keys_.end()) {
    // Bounded: past the limit the players' keys are read again as they come.
    if (keys_.size() >= max_players_) keys_.clear();
    std::vector<std::string> keys;
    auto stmt = db.prepare("SELECT key FROM player_keys WHERE player = ?1");
    stmt.bind(1, player);
    while (stmt.step()) keys.push_back(stmt.text(0));
    // A player without keys is held too, as an empty list, so a key added later goes unseen until
    // forget_keys or clear.
    it = keys_.emplace(player, std::move(keys)).first;
  }
  return std::find(it->second.begin(), it->second.end(), key) != it->second.end();
}

void WriterMirror::forget_keys(std::int64_t player) { keys_.erase(player); }

const std::vector<TeamTotal>& WriterMirror::team_totals(Connection& db, int board) {
  auto& totals = totals_.at(static_cast<std::size_t>(board));
  if (!totals) {
    std::vector<TeamTotal> read;
    auto stmt = db.prepare("SELECT team, score FROM team_totals WHERE board = ?1");
    stmt.bind(1, board);
    while (stmt.step()) read.push_back(TeamTotal{stmt.text(0), stmt.integer(1)});
    totals = std::move(read);
  }
  // The reference is good only until clear() resets the totals.
  return *totals;
}

void WriterMirror::add_to_team(int board, const std::string& team, std::int64_t score) {
  auto& totals = totals_.at(static_cast<std::size_t>(board));
  if (!totals) return;  // read afresh when asked, with this addition in it
  const auto it = std::find_if(totals->begin(), totals->end(),
                               [&](const TeamTotal& total) { return total.team == team; });
  if (it == totals->end()) {
    // A team's first score starts its entry: 30, then 20, leaves one entry of 50.
    totals->push_back(TeamTotal{team, score});
  } else {
    it->score += score;
  }
}

}  // namespace leaderboard::sqlite
