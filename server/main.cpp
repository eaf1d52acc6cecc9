// cricket-leaderboard: the game's leaderboard and settings-feed service.
// Prints the port it listens on as the first line of stdout; logs go to stderr.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

#include "clock.hpp"
#include "engine/resources/resources_dir.hpp"
#include "feed.hpp"
#include "http_server.hpp"
#include "leaderboard_service.hpp"
#include "log.hpp"
#include "store.hpp"
#include "teams.hpp"
#include "validation.hpp"

namespace {

// CLI11 parses straight into these fields, so their initialisers are the defaults. Times stay in
// the units typed on the command line until caps_of turns them into seconds.
struct Options {
  std::string listen = "127.0.0.1:8080";
  std::string store = "sqlite:leaderboard.db";
  // Found beside the binary, as the game finds its own: a build tree and an installed tree
  // (<prefix>/bin next to <prefix>/share/cricket/resources) both work from any folder.
  std::string feed = engine::resourcePath("feed.json").string();
  std::string teams = engine::resourcePath("leaderboard-teams.json").string();
  std::string promo_dir = engine::resourcePath("promo").string();
  std::string public_url;
  std::string clock_file;
  std::string web_dir;
  int threads = 0;            // 0: one per CPU (SQLite) or per two CPUs (Redis) it may run on
  int redis_connections = 0;  // 0: one per two CPUs, at most 4
  int connections_per_address = 64;
  int max_connections = 16384;
  double request_deadline = 10;
  int latency_log_seconds = 60;
  double player_rate = 2;
  double player_burst = 10;
  double address_rate = 50;
  double address_burst = 200;
  std::int64_t seed_players = 0;
  int seed_level = 1;
  std::int64_t wal_limit_mb = 64;
  // Its count and run caps are set directly by their options, but the two rates are filled in only
  // by run and the two time spans only by caps_of, so pass on a completed copy rather than this
  // one.
  leaderboard::WriteLimits limits;
  double replay_window_hours = 24;
  double audit_retention_days = 90;
};

struct AdminOptions {
  std::string player;
  std::string day;  // YYYY-MM-DD; empty: today (UTC)
  int top = 20;
  int days = 7;
};

// "YYYY-MM-DD" as a UTC day number; throws on anything else.
std::int64_t parse_day(const std::string& text) {
  // The length and dashes are checked here and the rest is left to stamp_seconds: "2024-03-05"
  // becomes "20240305" plus ten zeros. Text of another shape goes in as an empty string.
  const auto stamp = leaderboard::stamp_seconds(
      text.size() == 10 && text[4] == '-' && text[7] == '-'
          ? text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2) + "0000000000"
          : std::string());
  if (!stamp) throw std::invalid_argument("--day must be YYYY-MM-DD, not \"" + text + "\"");
  return leaderboard::utc_day(*stamp);
}

// The way back from parse_day: day 19787 is second 1709596800, which prints as 2024-03-05.
std::string day_text(std::int64_t day) {
  const std::time_t seconds = day * 86400;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

// The CPUs this process may run on (a taskset or a container's share), at least 1.
int usable_cpus() {
  // Pid 0 asks about the calling thread. The call fails when the system's mask does not fit in
  // cpu_set_t, and one CPU is then assumed.
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return std::max(CPU_COUNT(&cpus), 1);
}

// Works on a copy and leaves options as typed: 24 hours become 86400 seconds, 90 days 7776000.
// Both run and run_admin go through here, so the same options give the store the same replay
// window.
leaderboard::WriteCaps caps_of(const Options& options) {
  auto caps = options.limits.caps;
  caps.replay_window_seconds = static_cast<std::int64_t>(options.replay_window_hours * 3600);
  caps.audit_retention_seconds = static_cast<std::int64_t>(options.audit_retention_days * 86400);
  return caps;
}

// cricket-leaderboard admin ...: operator tools on the same store the service uses.
int run_admin(const CLI::App& admin, const Options& options, const AdminOptions& args) {
  using namespace leaderboard;
  // One connection is enough, since an admin command makes its store calls one after another. The
  // shift turns MiB into bytes: 64 becomes 67108864.
  auto store = open_store(options.store, StoreOptions{1, options.wal_limit_mb << 20,
                                                      caps_of(options).replay_window_seconds});
  // Admin commands go by the system clock even when --clock-file is given.
  const auto now = SystemClock().now_utc_seconds();
  // Adds an operator's action to the audit record, where history finds it later. The three -1 fill
  // score, balls and level, which such an action lacks. Call it after the change has succeeded, so
  // that a refused command leaves no accepted line.
  const auto note = [&](const std::string& what) {
    store->append_audit(
        {AuditRecord{now, args.player, "operator", "admin", "", "", -1, -1, -1, "accepted", what}},
        caps_of(options));
  };
  if (admin.got_subcommand("suspicious")) {
    const auto day = args.day.empty() ? utc_day(now) : parse_day(args.day);
    std::printf("players with the most team runs on %s (UTC), then the most refused writes\n",
                day_text(day).c_str());
    std::printf("%-10s %-34s %10s %10s %10s %8s %s\n", "player", "name", "team subs", "team runs",
                "personal", "refused", "");
    // Both ends are midnights in epoch seconds: day 19787 runs from 1709596800 to 1709683200.
    for (const auto& p : store->activity(day * 86400, (day + 1) * 86400, args.top)) {
      std::printf("%-10s %-34s %10lld %10lld %10lld %8lld %s\n", p.player.c_str(), p.name.c_str(),
                  static_cast<long long>(p.team_submissions), static_cast<long long>(p.team_runs),
                  static_cast<long long>(p.personal_submissions), static_cast<long long>(p.refused),
                  p.banned ? "banned" : "");
    }
    return 0;
  }
  if (admin.got_subcommand("history")) {
    // The LL keeps the product out of int, which 24856 days would overflow. The end lies a day
    // past now, so lines stamped slightly ahead of this clock still show. The player is not looked
    // up first, so an unknown id is no error here.
    for (const auto& r : store->audit_of(args.player, now - args.days * 86400LL, now + 86400)) {
      std::printf("%lld %s %s %s %s score %lld balls %lld level %lld %s %s\n",
                  static_cast<long long>(r.time), r.address.c_str(), r.path.c_str(),
                  r.board.c_str(), r.team.c_str(), static_cast<long long>(r.score),
                  static_cast<long long>(r.balls), static_cast<long long>(r.level),
                  r.verdict.c_str(), r.reason.c_str());
    }
    return 0;
  }
  // A store call that returns false is taken to mean there is no such player; exit code 1 tells
  // that from the 2 of a thrown error.
  const auto unknown = [&] {
    std::fprintf(stderr, "cricket-leaderboard admin: no player %s\n", args.player.c_str());
    return 1;
  };
  if (admin.got_subcommand("ban") || admin.got_subcommand("unban")) {
    const bool ban = admin.got_subcommand("ban");
    // The change comes first and the note second. If writing the note throws, the ban already
    // stands although main exits with 2.
    if (!store->set_banned(args.player, ban)) return unknown();
    note(ban ? "banned" : "unbanned");
    std::printf("player %s %s\n", args.player.c_str(),
                ban ? "banned: writes refused, entries hidden" : "unbanned");
    return 0;
  }
  if (admin.got_subcommand("delete-entries")) {
    if (!store->delete_entries(args.player)) return unknown();
    note("entries deleted");
    std::printf("player %s: personal bests and team contributions deleted\n", args.player.c_str());
    return 0;
  }
  if (admin.got_subcommand("recompute-teams")) {
    store->recompute_team_totals();
    note("team totals recomputed");
    std::printf("team totals recomputed from the contributions of players who are not banned\n");
    return 0;
  }
  // Parsing already demands a subcommand, so this is reached only by one that was added in main
  // without a branch above.
  std::fprintf(stderr, "%s", admin.help().c_str());
  return 2;
}

// Serves until stopped, or seeds the store and returns. The caller must have blocked stop_signals
// before any thread existed. Clock, store, service and server are declared in that order and so
// destroyed in reverse: the service keeps references to the store and the clock and must go before
// them.
int run(const Options& options, const sigset_t& stop_signals) {
  using namespace leaderboard;
  const auto listen = parse_listen_address(options.listen);
  if (!listen)
    throw std::invalid_argument("--listen must be HOST:PORT, not \"" + options.listen + "\"");

  std::unique_ptr<Clock> clock;
  if (options.clock_file.empty()) {
    clock = std::make_unique<SystemClock>();
  } else {
    clock = std::make_unique<FileClock>(options.clock_file);
  }
  // Nothing waits for the store on the event loops, so a few loops serve many connections. On
  // SQLite the reads run on the loops: one loop per CPU. On Redis each loop talks to Redis on a
  // connection of its own, and the store's work is mostly in Redis: one loop per two CPUs. A
  // loop with more connections finds more of them ready each time it wakes, and sends their
  // commands as one batch (measured at 64 connections on 6 CPUs: 20-25 % less CPU a submission
  // with 3 loops than with 6). The pipelined connections with a thread each carry the work off
  // the loops (start-up, the audit record): one per two CPUs, at most 4.
  const int cpus = usable_cpus();
  const bool on_redis = options.store.starts_with("redis:");
  // On 6 CPUs this gives 3 loops for Redis and 6 for SQLite; halving 1 CPU gives 0, which max
  // lifts back to 1.
  const int threads =
      options.threads > 0 ? options.threads : (on_redis ? std::max(cpus / 2, 1) : cpus);
  // Without an explicit count, 1 CPU gives 1 connection, 6 give 3 and 16 are held to 4.
  const int connections =
      options.redis_connections > 0 ? options.redis_connections : std::clamp(cpus / 2, 1, 4);
  auto store = open_store(options.store, StoreOptions{connections, options.wal_limit_mb << 20,
                                                      caps_of(options).replay_window_seconds});
  auto limits = options.limits;
  limits.caps = caps_of(options);

  // Seeding returns before the feed and the team lists are loaded, so it needs neither file. With
  // the signals still blocked, Ctrl-C would stay pending, because the thread that waits for them
  // is not started on this path.
  if (options.seed_players > 0) {
    // Interrupting a seed is fine: its one transaction is simply not committed.
    pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);
    store->seed_players(options.seed_players, options.seed_level,
                        utc_day(clock->now_utc_seconds()));
    log_info("seeded " + std::to_string(options.seed_players) + " players on level " +
             std::to_string(options.seed_level));
    return 0;
  }

  const Feed feed(options.feed);
  limits.per_player = RateLimit{options.player_rate, options.player_burst};
  limits.per_address = RateLimit{options.address_rate, options.address_burst};
  LeaderboardService service(*store, load_team_lists(options.teams), *clock, limits);
  // Filled by position, so the order must match the fields of HttpOptions; a swap of two ints
  // would still compile. The settings below are named instead.
  HttpOptions http_options{*listen,
                           threads,
                           options.promo_dir,
                           options.public_url,
                           options.connections_per_address,
                           options.max_connections,
                           options.request_deadline};
  http_options.web_dir = options.web_dir;
  http_options.latency_log_seconds = options.latency_log_seconds;
  HttpServer server(service, feed, std::move(http_options));

  // With port 0 the real port is known only once bound. The flush matters when stdout is a pipe:
  // it is then fully buffered, and a parent waiting for the first line would not get it.
  const int port = server.bind();
  std::printf("%d\n", port);
  std::fflush(stdout);
  log_info("listening on " + listen->host + ":" + std::to_string(port) + ", store " +
           options.store.substr(0, options.store.find(':')));

  // sigwait hands over the signal as an ordinary return, so logging and stopping here need not be
  // async-signal-safe. A signal that arrived during start-up has stayed pending and is taken at
  // once.
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    log_info("stopping on signal " + std::to_string(signal));
    server.stop();
  });
  const bool served = server.serve();
  if (stopper.joinable()) {
    // The thread has SIGTERM blocked, so the signal ends its sigwait instead of the process. The
    // join must come before the locals are destroyed, as the thread uses server by reference.
    pthread_kill(stopper.native_handle(),
                 SIGTERM);  // wakes the waiter when serving ended by itself
    stopper.join();
  }
  return served ? 0 : 1;
}

}  // namespace

// Prepares signals and limits for the whole process, parses the command line and hands over to run
// or run_admin. A standard exception from either ends as one line on stderr and exit code 2.
int main(int argc, char** argv) {
  // SIGINT and SIGTERM stop the server from a thread of their own. They are blocked here, before
  // any thread exists (the stores start threads of their own), so every thread inherits the mask
  // and none of them is killed by the signal's default action.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a connection the client has closed then fails with EPIPE instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  // Every open connection is a descriptor: take all the system allows this process.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  Options options;
  CLI::App app{"The cricket game's leaderboard and settings-feed service"};
  // A flag given twice takes its last value, so a wrapper's defaults can be overridden.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  const char* store_help =
      "sqlite:PATH, redis://ADDRESS for one Redis, or redis://ADDRESS[,ADDRESS...] for a store "
      "split over several Redis processes (always the same list in the same order: the shard "
      "count is fixed for the store's life); each ADDRESS is HOST:PORT, or unix:/PATH for the "
      "Unix socket of a Redis on this host (an absolute path of at most 107 bytes)";
  app.add_option("--listen", options.listen, "HOST:PORT to listen on; port 0 picks a free one")
      ->capture_default_str();
  app.add_option("--store", options.store, store_help)->capture_default_str();
  app.add_option("--feed", options.feed, "JSON file served at /feed")->capture_default_str();
  app.add_option("--teams", options.teams, "JSON file with the league and world-cup team lists")
      ->capture_default_str();
  app.add_option("--promo-dir", options.promo_dir, "folder served under /promo/")
      ->capture_default_str();
  app.add_option("--public-url", options.public_url,
                 "base address of relative picture addresses in the feed");
  // The folder must exist when the flag is given; the check does not run on the default.
  app.add_option("--web", options.web_dir, "folder of the game's built web page, served at /")
      ->check(CLI::ExistingDirectory);
  app.add_option("--clock-file", options.clock_file,
                 "file holding the UTC epoch second to use as now (tests)");
  app.add_option("--threads", options.threads,
                 "event-loop threads; 0: one per CPU the service may run on with SQLite, one per "
                 "two with Redis")
      ->check(CLI::Range(0, 1024))
      ->capture_default_str();
  app.add_option("--redis-connections", options.redis_connections,
                 "Redis: pipelined connections for work off the event loops (each loop has its "
                 "own), each with a thread; 0: one per two CPUs the "
                 "service may run on, at most 4")
      ->check(CLI::Range(0, 8))
      ->capture_default_str();
  app.add_option("--connections-per-address", options.connections_per_address,
                 "open connections one client address may hold; 0: no cap")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--max-connections", options.max_connections, "open connections in all")
      ->check(CLI::Range(1, 1 << 20))
      ->capture_default_str();
  app.add_option("--request-deadline", options.request_deadline,
                 "seconds a client has for a request's head and body, and a connection may idle")
      ->check(CLI::Range(0.1, 3600.0))
      ->capture_default_str();
  app.add_option("--latency-log", options.latency_log_seconds,
                 "seconds between log lines summing up how long requests took; 0: none")
      ->check(CLI::Range(0, 86400))
      ->capture_default_str();
  app.add_option("--player-rate", options.player_rate,
                 "submissions per second per player; 0: no limit")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  // The rate may be 0 to switch the limit off, but a burst of 0 would leave room for no
  // submission.
  app.add_option("--player-burst", options.player_burst, "submissions a player may make at once")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--address-rate", options.address_rate,
                 "writes per second per client address; 0: no limit")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--address-burst", options.address_burst, "writes an address may make at once")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  // Zero cannot be given, so the default 0 in Options reliably means that no seeding was asked
  // for.
  app.add_option("--seed-players", options.seed_players,
                 "write this many synthetic players to the store and exit")
      ->check(CLI::PositiveNumber);
  app.add_option("--seed-level", options.seed_level, "the level the synthetic players score on")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_option("--wal-limit-mb", options.wal_limit_mb,
                 "SQLite: fold the write-ahead log back and rewind it once it passes this many MiB")
      ->check(CLI::Range(1, 1 << 20))
      ->capture_default_str();
  auto& limits = options.limits;
  app.add_option("--runs-per-wicket-cap", limits.runs_per_wicket_cap,
                 "a personal score above level x this is refused")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--team-score-cap", limits.team_score_cap,
                 "a team contribution above this is refused")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--team-daily-count", limits.caps.team_daily_count,
                 "team contributions per player per UTC day; 0: no cap")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--team-daily-runs", limits.caps.team_daily_runs,
                 "team runs per player per UTC day; 0: no cap")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--registrations-per-address", limits.caps.registrations_per_address,
                 "new players per client address per UTC day; 0: no cap")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--reregistrations-per-device", limits.caps.reregistrations_per_device,
                 "registrations of a known uid per UTC day; 0: no cap")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  // At least 1, since with none kept no key of a player could sign.
  app.add_option("--keys-kept", limits.caps.keys_kept, "a player's newest keys that still sign")
      ->check(CLI::Range(1, 16))
      ->capture_default_str();
  // Hours and days are floating point, so the window can go down to one minute, given as a
  // fraction of an hour.
  app.add_option("--replay-window-hours", options.replay_window_hours,
                 "a repeated (player, path, unq) within this many hours is answered as the first")
      ->check(CLI::Range(1.0 / 60, 24.0 * 30))
      ->capture_default_str();
  app.add_option("--audit-retention-days", options.audit_retention_days,
                 "days the audit record keeps a line")
      ->check(CLI::Range(1.0, 36500.0))
      ->capture_default_str();

  AdminOptions admin_args;
  // admin has its own --store on the same field, so the flag works before or after the word admin.
  // The other service settings belong to the main command.
  auto* admin =
      app.add_subcommand("admin", "operator tools on the store (see docs/leaderboard-service.md)");
  admin->add_option("--store", options.store, store_help)->capture_default_str();
  admin->require_subcommand(1);
  auto* suspicious =
      admin->add_subcommand("suspicious", "players with the most team runs and refusals on a day");
  suspicious->add_option("--day", admin_args.day, "UTC day, YYYY-MM-DD (default today)");
  suspicious->add_option("--top", admin_args.top, "players listed")->capture_default_str();
  auto* history =
      admin->add_subcommand("history", "a player's lines in the audit record (renames included)");
  history->add_option("player", admin_args.player, "player id (dId)")->required();
  history->add_option("--days", admin_args.days, "days back")->capture_default_str();
  // These three take the same single argument. run_admin asks for each by name, so a renamed
  // command must change there as well. The names are compared as std::string because == on two
  // char pointers compares addresses.
  for (const auto* name : {"ban", "unban", "delete-entries"}) {
    auto* command = admin->add_subcommand(
        name, std::string(name) == "ban" ? "refuse the player's writes and hide their entries"
              : std::string(name) == "unban"
                  ? "accept the player's writes and show their entries again"
                  : "delete the player's personal bests and team contributions");
    command->add_option("player", admin_args.player, "player id (dId)")->required();
  }
  admin->add_subcommand("recompute-teams",
                        "rebuild team totals from the contributions of players not banned");
  // On --help or a bad argument this macro prints and returns from main, so no store has been
  // opened by then.
  CLI11_PARSE(app, argc, argv);

  try {
    if (admin->parsed()) return run_admin(*admin, options, admin_args);
    return run(options, stop_signals);
  } catch (const std::exception& e) {
    std::cerr << "cricket-leaderboard: " << e.what() << "\n";
    return 2;
  }
}
