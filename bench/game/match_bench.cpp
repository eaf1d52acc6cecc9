// Match play under load:
//  - autoplay throughput: whole deliveries of a headless practice game per CPU second;
//  - the frame step of a running GameScene (median and 99th percentile, from timing
//    every step of an autoplayed game);
//  - the load of a catalogue of N rows (linear in N).

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/world.hpp"
#include "match/LoadXml.hpp"
#include "match/Singleton.hpp"
#include "platform/automation.hpp"
#include "platform/services.hpp"
#include "scenes/autoplay.hpp"
#include "scenes/install.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A running game: world, services on a scratch data directory, and a practice game
// under autoplay.
struct Game {
    std::filesystem::path dir;
    engine::World world{7};
    std::unique_ptr<platform::Services> services;

    Game() {
        dir = std::filesystem::temp_directory_path() / ("match-bench-" + std::to_string(std::random_device{}()));
        platform::Options o;
        o.dataDir = dir;
        o.logToStderr = false;
        services = std::make_unique<platform::Services>(world, o);
        game::install(world);
        world.loadScene("MenuScene");
        world.step(kFrame);
        services->port().execute("start practice");
        game::AutoPlay::setEnabled(world, true);
        world.step(kFrame);
    }
    ~Game() {
        services.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    int deliveries() const {
        auto& s = *game::Singleton::instance;
        return s.noOfOvers * 6 + s.noOfBalls;
    }
};

void BM_AutoplayThroughput(benchmark::State& state) {
    Game g;
    long long delivered = 0;
    for (auto _ : state) {
        int before = g.deliveries();
        while (g.deliveries() == before) g.world.step(kFrame);
        ++delivered;
    }
    state.counters["deliveries_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
    state.counters["runs"] = game::Singleton::instance->score;
}
BENCHMARK(BM_AutoplayThroughput)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_GameSceneFrameStep(benchmark::State& state) {
    Game g;
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        g.world.step(kFrame);
        auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}
BENCHMARK(BM_GameSceneFrameStep)->Iterations(200000)->Unit(benchmark::kMicrosecond);

std::string catalogue(int rows) {
    std::string xml = "<?xml version=\"1.0\"?>\n<History>\n";
    for (int i = 1; i <= rows; ++i) {
        xml += "<history><Id>" + std::to_string(i) +
               "</Id><Team1>3</Team1><Team2>7</Team2>"
               "<TargetScore>168</TargetScore><CurrScore>112</CurrScore><RemainingBalls>42</RemainingBalls>"
               "<RemainingWickets>6</RemainingWickets><LockStatus>0</LockStatus><Flag>2</Flag>"
               "<Details>Chasing 168, 112 for 4 after 13 overs.</Details><Date>04 Mar 2016</Date>"
               "<Ground>Harbour Oval</Ground><Result>Fielding side won by 9 runs</Result></history>\n";
    }
    return xml + "</History>\n";
}

void BM_CatalogueLoad(benchmark::State& state) {
    Game g;  // the game state and the preference store the loader writes into
    const std::string xml = catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(game::LoadXml::Load(xml));
    state.SetComplexityN(state.range(0));
    state.counters["rows"] = static_cast<double>(game::Singleton::instance->list.size());
}
BENCHMARK(BM_CatalogueLoad)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
