#include "redis_sharded_store.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <tuple>

#include "personal_boards_merge.hpp"
#include "redis_store.hpp"
#include "shard_routing.hpp"

namespace leaderboard {

namespace {

// Counts down the answers of the parts of one request, which may come on any thread: the part
// that arrives last puts the answer together. The first error of any part is kept.
class Countdown {
 public:
  explicit Countdown(int parts) : left_(parts) {}
  // True for the last part; what a part wrote before is visible to it.
  bool arrived(std::exception_ptr error) {
    if (error) {
      std::lock_guard lock(mutex_);
      if (!error_) error_ = error;
    }
    return left_.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }
  std::exception_ptr error() {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  std::atomic<int> left_;
  std::mutex mutex_;
  std::exception_ptr error_;
};

using Partials = std::shared_ptr<const std::vector<TeamTotal>>;

// Each team's total over the shards' partial totals, by team name.
std::vector<TeamTotal> summed(const std::vector<Partials>& partials) {
  std::vector<TeamTotal> all;
  for (const auto& part : partials) all.insert(all.end(), part->begin(), part->end());
  std::sort(all.begin(), all.end(),
            [](const TeamTotal& a, const TeamTotal& b) { return a.team < b.team; });
  std::vector<TeamTotal> totals;
  for (auto& total : all) {
    if (!totals.empty() && totals.back().team == total.team) {
      totals.back().score += total.score;
    } else {
      totals.push_back(std::move(total));
    }
  }
  return totals;
}

// A registration that waits for its address's slot before it goes to its device's shard.
struct PendingRegistration {
  RedisStore* device_home;
  std::string uid, name, key, address;
  std::int64_t now;
  WriteCaps caps;
  Done<Registration> done;

  void register_device() {
    device_home->async_register_device(uid, name, key, address, now, caps, std::move(done));
  }
  void fail(std::exception_ptr error) { done(Registration{}, error); }
  void refuse() {
    Registration refused;
    refused.verdict = Verdict::over_address_cap;
    done(std::move(refused), nullptr);
  }
};

}  // namespace

ShardedRedisStore::ShardedRedisStore(const std::vector<RedisAddress>& shards, int connections,
                                     std::int64_t replay_window_seconds) {
  const int count = static_cast<int>(shards.size());
  for (int i = 0; i < count; ++i) {
    totals_reads_.emplace_back();
    for (const auto board : {TeamBoard::league, TeamBoard::worldcup}) {
      totals_reads_.back()[board == TeamBoard::league ? 0 : 1] =
          std::make_unique<TotalsRead>([this, i, board](Done<std::vector<TeamTotal>> done) {
            shards_[static_cast<std::size_t>(i)]->async_team_board(board, std::move(done));
          });
    }
  }
  for (int i = 0; i < count; ++i) {
    const auto& address = shards[static_cast<std::size_t>(i)];
    shards_.push_back(std::make_unique<RedisStore>(address, connections, replay_window_seconds,
                                                   RedisShard{i, count}));
  }
}

ShardedRedisStore::~ShardedRedisStore() = default;

RedisStore& ShardedRedisStore::player_shard(const std::string& player_id) {
  return *shards_[static_cast<std::size_t>(shard_of_player(player_id, count()))];
}

void ShardedRedisStore::read_partials(int shard, TeamBoard board, TotalsRead::Reader done) {
  totals_reads_[static_cast<std::size_t>(shard)][board == TeamBoard::league ? 0 : 1]->read(
      std::move(done));
}

// A new device registers on its uid's shard; the address's count of the day lives on the
// address's shard. When they differ: ask the uid's shard whether the device is known; if not,
// take one of the address's registrations on its shard (refused there: over the cap); then
// register on the uid's shard with the address cap left to that slot. Two registrations of one
// new device at once may both take a slot: the count may come out high, never low.
void ShardedRedisStore::async_register_device(const std::string& uid, const std::string& name,
                                              const std::string& key, const std::string& address,
                                              std::int64_t now, const WriteCaps& caps,
                                              Done<Registration> done) {
  const int uid_shard = shard_of_text(uid, count());
  const int address_shard = shard_of_text(address, count());
  auto& device_home = *shards_[static_cast<std::size_t>(uid_shard)];
  if (uid_shard == address_shard || caps.registrations_per_address <= 0) {
    device_home.async_register_device(uid, name, key, address, now, caps, std::move(done));
    return;
  }
  auto pending = std::make_shared<PendingRegistration>(
      PendingRegistration{&device_home, uid, name, key, address, now, caps, std::move(done)});
  pending->caps.registrations_per_address = 0;
  auto& address_home = *shards_[static_cast<std::size_t>(address_shard)];
  device_home.async_device_known(
      uid, [pending, &address_home, cap = caps.registrations_per_address](
               bool known, std::exception_ptr error) {
        if (error) return pending->fail(error);
        if (known) return pending->register_device();
        address_home.async_take_address_slot(pending->address, pending->now, cap,
                                             [pending](bool taken, std::exception_ptr slot_error) {
                                               if (slot_error) return pending->fail(slot_error);
                                               if (!taken) return pending->refuse();
                                               pending->register_device();
                                             });
      });
}

void ShardedRedisStore::async_player_keys(const std::string& player_id,
                                          Done<std::vector<std::string>> done) {
  player_shard(player_id).async_player_keys(player_id, std::move(done));
}

namespace {

// A team write on its player's shard and, beside it, the other shards' partial totals.
struct PendingTeamWrite {
  explicit PendingTeamWrite(int shards, Done<TeamWrite> done)
      : parts(shards), partials(static_cast<std::size_t>(shards)), done(std::move(done)) {}
  Countdown parts;
  TeamWrite write;
  std::exception_ptr write_error;
  std::vector<Partials> partials;  // per shard; the player's from the write
  Done<TeamWrite> done;

  void finish() {
    if (write_error) return done(TeamWrite{}, write_error);
    // A refusal needs no totals, so the other shards' reads do not matter to it.
    if (write.verdict != Verdict::accepted && write.verdict != Verdict::repeated)
      return done(std::move(write), nullptr);
    if (const auto error = parts.error()) return done(TeamWrite{}, error);
    write.totals = summed(partials);
    done(std::move(write), nullptr);
  }
};

}  // namespace

void ShardedRedisStore::async_add_team_score(TeamBoard board, const std::string& team,
                                             std::int64_t score, const WriteOrigin& origin,
                                             const WriteCaps& caps, Done<TeamWrite> done) {
  const int home = shard_of_player(origin.player_id, count());
  auto pending = std::make_shared<PendingTeamWrite>(count(), std::move(done));
  shards_[static_cast<std::size_t>(home)]->async_add_team_score(
      board, team, score, origin, caps, [pending, home](TeamWrite write, std::exception_ptr error) {
        pending->write_error = error;
        pending->partials[static_cast<std::size_t>(home)] =
            std::make_shared<const std::vector<TeamTotal>>(std::move(write.totals));
        pending->write = std::move(write);
        if (pending->parts.arrived(nullptr)) pending->finish();
      });
  for (int shard = 0; shard < count(); ++shard) {
    if (shard == home) continue;
    read_partials(shard, board, [pending, shard](Partials totals, std::exception_ptr error) {
      pending->partials[static_cast<std::size_t>(shard)] = std::move(totals);
      if (pending->parts.arrived(error)) pending->finish();
    });
  }
}

void ShardedRedisStore::async_team_board(TeamBoard board, Done<std::vector<TeamTotal>> done) {
  struct Pending {
    Pending(int shards, Done<std::vector<TeamTotal>> done)
        : parts(shards), partials(static_cast<std::size_t>(shards)), done(std::move(done)) {}
    Countdown parts;
    std::vector<Partials> partials;
    Done<std::vector<TeamTotal>> done;
  };
  // Each shard's own read, shared only by the reads that go out in one batch with it: a read
  // of a board waits for no read already on the wire, as it would to join the shared one.
  auto pending = std::make_shared<Pending>(count(), std::move(done));
  for (int shard = 0; shard < count(); ++shard) {
    shards_[static_cast<std::size_t>(shard)]->async_team_board(
        board, [pending, shard](std::vector<TeamTotal> totals, std::exception_ptr error) {
          pending->partials[static_cast<std::size_t>(shard)] =
              std::make_shared<const std::vector<TeamTotal>>(std::move(totals));
          if (!pending->parts.arrived(error)) return;
          if (const auto failed = pending->parts.error()) return pending->done({}, failed);
          pending->done(summed(pending->partials), nullptr);
        });
  }
}

void ShardedRedisStore::async_add_personal_score(int level, std::int64_t runs, std::int64_t balls,
                                                 std::int64_t day, const WriteOrigin& origin,
                                                 const WriteCaps& caps, Done<PersonalWrite> done) {
  player_shard(origin.player_id)
      .async_add_personal_score(level, runs, balls, day, origin, caps, std::move(done));
}

// The player's shard answers first (its top entries and the player's entries); then the other
// shards, at once, with their top entries and the count of their entries above the player's.
void ShardedRedisStore::async_personal_boards(const std::string& player_id, std::int64_t day,
                                              std::span<const int> levels, int top,
                                              Done<PersonalBoards> done) {
  struct Pending {
    Pending(int others, std::span<const int> wanted, std::int64_t on_day, int count,
            Done<PersonalBoards> answer)
        : parts(others),
          others(static_cast<std::size_t>(others)),
          levels(wanted.begin(), wanted.end()),
          day(on_day),
          top(count),
          done(std::move(answer)) {}
    Countdown parts;
    PersonalBoards home;
    std::vector<PersonalBoards> others;
    std::vector<int> levels;
    std::int64_t day;
    int top;
    Done<PersonalBoards> done;
  };
  const int home = shard_of_player(player_id, count());
  auto pending = std::make_shared<Pending>(count() - 1, levels, day, top, std::move(done));
  shards_[static_cast<std::size_t>(home)]->async_personal_boards(
      player_id, day, levels, top,
      [this, pending, home](PersonalBoards boards, std::exception_ptr error) {
        if (error) return pending->done({}, error);
        if (pending->others.empty()) return pending->done(std::move(boards), nullptr);
        pending->home = std::move(boards);
        std::size_t slot = 0;
        for (int shard = 0; shard < count(); ++shard) {
          if (shard == home) continue;
          shards_[static_cast<std::size_t>(shard)]->async_boards_above(
              pending->day, pending->levels, pending->top, pending->home,
              [pending, slot](PersonalBoards above, std::exception_ptr above_error) {
                pending->others[slot] = std::move(above);
                if (!pending->parts.arrived(above_error)) return;
                if (const auto failed = pending->parts.error()) return pending->done({}, failed);
                complete_now(pending->done, [&] {
                  return merge_personal_boards(std::move(pending->home), pending->others,
                                               pending->top);
                });
              });
          ++slot;
        }
      });
}

// The blocking forms, for start-up and operator tools.
Registration ShardedRedisStore::register_device(const std::string& uid, const std::string& name,
                                                const std::string& key, const std::string& address,
                                                std::int64_t now, const WriteCaps& caps) {
  return wait_for<Registration>([&](Done<Registration> done) {
    async_register_device(uid, name, key, address, now, caps, std::move(done));
  });
}

std::vector<std::string> ShardedRedisStore::player_keys(const std::string& player_id) {
  return player_shard(player_id).player_keys(player_id);
}

TeamWrite ShardedRedisStore::add_team_score(TeamBoard board, const std::string& team,
                                            std::int64_t score, const WriteOrigin& origin,
                                            const WriteCaps& caps) {
  return wait_for<TeamWrite>([&](Done<TeamWrite> done) {
    async_add_team_score(board, team, score, origin, caps, std::move(done));
  });
}

std::vector<TeamTotal> ShardedRedisStore::team_board(TeamBoard board) {
  return wait_for<std::vector<TeamTotal>>(
      [&](Done<std::vector<TeamTotal>> done) { async_team_board(board, std::move(done)); });
}

PersonalWrite ShardedRedisStore::add_personal_score(int level, std::int64_t runs,
                                                    std::int64_t balls, std::int64_t day,
                                                    const WriteOrigin& origin,
                                                    const WriteCaps& caps) {
  return player_shard(origin.player_id).add_personal_score(level, runs, balls, day, origin, caps);
}

PersonalBoards ShardedRedisStore::personal_boards(const std::string& player_id, std::int64_t day,
                                                  std::span<const int> levels, int top) {
  return wait_for<PersonalBoards>([&](Done<PersonalBoards> done) {
    async_personal_boards(player_id, day, levels, top, std::move(done));
  });
}

// Each shard seeds its share; the ids it makes are its own (id % N == its index).
void ShardedRedisStore::seed_players(std::int64_t count, int level, std::int64_t day) {
  const auto shards = static_cast<std::int64_t>(shards_.size());
  for (std::int64_t i = 0; i < shards; ++i) {
    const auto share = count / shards + (i < count % shards ? 1 : 0);
    if (share > 0) shards_[static_cast<std::size_t>(i)]->seed_players(share, level, day);
  }
}

// A record goes to its player's shard; one that names no player to its address's.
void ShardedRedisStore::append_audit(const std::vector<AuditRecord>& records,
                                     const WriteCaps& caps) {
  std::vector<std::vector<AuditRecord>> per_shard(shards_.size());
  for (const auto& record : records) {
    const int shard = record.player.empty() ? shard_of_text(record.address, count())
                                            : shard_of_player(record.player, count());
    per_shard[static_cast<std::size_t>(shard)].push_back(record);
  }
  for (std::size_t i = 0; i < shards_.size(); ++i) shards_[i]->append_audit(per_shard[i], caps);
}

std::vector<AuditRecord> ShardedRedisStore::audit_of(const std::string& player_id,
                                                     std::int64_t from, std::int64_t to) {
  return player_shard(player_id).audit_of(player_id, from, to);
}

// Players are disjoint across the shards, so the top of all is among the shards' tops.
std::vector<PlayerActivity> ShardedRedisStore::activity(std::int64_t from, std::int64_t to,
                                                        int top) {
  std::vector<PlayerActivity> list;
  for (const auto& shard : shards_) {
    for (auto& player : shard->activity(from, to, top)) list.push_back(std::move(player));
  }
  keep_most_active(list, top);
  return list;
}

bool ShardedRedisStore::set_banned(const std::string& player_id, bool banned) {
  return player_shard(player_id).set_banned(player_id, banned);
}

bool ShardedRedisStore::delete_entries(const std::string& player_id) {
  return player_shard(player_id).delete_entries(player_id);
}

// Each shard rebuilds its partial totals from its own players' contributions.
void ShardedRedisStore::recompute_team_totals() {
  for (const auto& shard : shards_) shard->recompute_team_totals();
}

}  // namespace leaderboard
