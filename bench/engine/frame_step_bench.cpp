// The cost of one frame step: an empty scene, and scenes of N objects with one
// updating component each. "per_component" is the frame time divided by N.

#include <benchmark/benchmark.h>

#include "engine/world.hpp"

namespace {

class Spinner : public engine::Component {
public:
    float angle = 0.0f;
    void update() override { angle += 90.0f * static_cast<float>(world().deltaTime()); }
};

constexpr double kFrame = 1.0 / 60.0;

void BM_EmptySceneFrame(benchmark::State& state) {
    engine::World world(1);
    world.registerScene("Empty", [](engine::World&) {});
    world.loadScene("Empty");
    world.step(kFrame);
    for (auto _ : state) world.step(kFrame);
}
BENCHMARK(BM_EmptySceneFrame);

void BM_FrameOfUpdatingObjects(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    engine::World world(1);
    world.registerScene("Crowd", [count](engine::World& w) {
        auto& root = w.create("Crowd");
        for (int i = 0; i < count; ++i) w.create("Fielder" + std::to_string(i), &root).addComponent<Spinner>();
    });
    world.loadScene("Crowd");
    world.step(kFrame);  // starts run once, out of the measured frames
    for (auto _ : state) world.step(kFrame);
    float sum = 0;
    for (auto* s : world.findObjectsOfType<Spinner>()) sum += s->angle;
    benchmark::DoNotOptimize(sum);
    // Seconds per component per frame, printed with an SI prefix ("19n" is 19 ns).
    state.counters["per_component"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfUpdatingObjects)->Arg(1000)->Arg(100)->Arg(10000);

}  // namespace
