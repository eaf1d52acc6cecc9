// cricket-leaderboard: the game's leaderboard and settings-feed service.
// Prints the port it listens on as the first line of stdout; logs go to stderr.

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <thread>

#include "clock.hpp"
#include "feed.hpp"
#include "http_server.hpp"
#include "leaderboard_service.hpp"
#include "log.hpp"
#include "store.hpp"
#include "teams.hpp"

namespace {

struct Options {
  std::string listen = "127.0.0.1:8080";
  std::string store = "sqlite:leaderboard.db";
  std::string feed = CRICKET_SERVER_RESOURCES_DIR "/feed.json";
  std::string teams = CRICKET_SERVER_RESOURCES_DIR "/leaderboard-teams.json";
  std::string promo_dir = CRICKET_SERVER_RESOURCES_DIR "/promo";
  std::string public_url;
  std::string clock_file;
  std::string web_dir;
  int threads = 128;
  double player_rate = 2;
  double player_burst = 10;
  double address_rate = 50;
  double address_burst = 200;
  std::int64_t seed_players = 0;
  int seed_level = 1;
};

int run(const Options& options, const sigset_t& stop_signals) {
  using namespace leaderboard;
  const auto listen = parse_listen_address(options.listen);
  if (!listen) throw std::invalid_argument("--listen must be HOST:PORT, not \"" + options.listen + "\"");

  std::unique_ptr<Clock> clock;
  if (options.clock_file.empty()) {
    clock = std::make_unique<SystemClock>();
  } else {
    clock = std::make_unique<FileClock>(options.clock_file);
  }
  auto store = open_store(options.store, options.threads);

  if (options.seed_players > 0) {
    // Interrupting a seed is fine: its one transaction is simply not committed.
    pthread_sigmask(SIG_UNBLOCK, &stop_signals, nullptr);
    store->seed_players(options.seed_players, options.seed_level, utc_day(clock->now_utc_seconds()));
    log_info("seeded " + std::to_string(options.seed_players) + " players on level " + std::to_string(options.seed_level));
    return 0;
  }

  const Feed feed(options.feed);
  LeaderboardService service(*store, load_team_lists(options.teams), *clock,
                             WriteLimits{RateLimit{options.player_rate, options.player_burst},
                                         RateLimit{options.address_rate, options.address_burst}});
  HttpServer server(service, feed,
                    HttpOptions{*listen, options.threads, options.promo_dir, options.public_url, options.web_dir});

  const int port = server.bind();
  std::printf("%d\n", port);
  std::fflush(stdout);
  log_info("listening on " + listen->host + ":" + std::to_string(port) + ", store " +
           options.store.substr(0, options.store.find(':')));

  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stop_signals, &signal);
    log_info("stopping on signal " + std::to_string(signal));
    server.stop();
  });
  const bool served = server.serve();
  if (stopper.joinable()) {
    pthread_kill(stopper.native_handle(), SIGTERM);  // wakes the waiter when serving ended by itself
    stopper.join();
  }
  return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // SIGINT and SIGTERM stop the server from a thread of their own. They are blocked here, before
  // any thread exists (the stores start threads of their own), so every thread inherits the mask
  // and none of them is killed by the signal's default action.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  Options options;
  CLI::App app{"The cricket game's leaderboard and settings-feed service"};
  app.add_option("--listen", options.listen, "HOST:PORT to listen on; port 0 picks a free one")->capture_default_str();
  app.add_option("--store", options.store, "sqlite:PATH or redis://HOST:PORT")->capture_default_str();
  app.add_option("--feed", options.feed, "JSON file served at /feed")->capture_default_str();
  app.add_option("--teams", options.teams, "JSON file with the league and world-cup team lists")->capture_default_str();
  app.add_option("--promo-dir", options.promo_dir, "folder served under /promo/")->capture_default_str();
  app.add_option("--public-url", options.public_url, "base address of relative picture addresses in the feed");
  app.add_option("--web", options.web_dir, "folder of the game's built web page, served at /")
      ->check(CLI::ExistingDirectory);
  app.add_option("--clock-file", options.clock_file, "file holding the UTC epoch second to use as now (tests)");
  app.add_option("--threads", options.threads, "worker threads (connections served at once)")
      ->check(CLI::Range(1, 4096))
      ->capture_default_str();
  app.add_option("--player-rate", options.player_rate, "submissions per second per player; 0: no limit")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--player-burst", options.player_burst, "submissions a player may make at once")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--address-rate", options.address_rate, "writes per second per client address; 0: no limit")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  app.add_option("--address-burst", options.address_burst, "writes an address may make at once")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--seed-players", options.seed_players, "write this many synthetic players to the store and exit")
      ->check(CLI::PositiveNumber);
  app.add_option("--seed-level", options.seed_level, "the level the synthetic players score on")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  try {
    return run(options, stop_signals);
  } catch (const std::exception& e) {
    std::cerr << "cricket-leaderboard: " << e.what() << "\n";
    return 2;
  }
}
