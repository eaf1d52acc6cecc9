/*
 * Lets engine tests check the order of calls by comparing lists of strings. Probes given the same
 * vector append to it as the engine calls them, so lines from several objects stand in the order
 * they ran. A hook, if set, runs after its own line is written, so whatever the hook triggers is
 * logged later. Tests advance the world with steps() and then compare the whole log, or the part
 * that only() picks out.
 */
#pragma once

// Test helpers: a component that writes each lifecycle call to a shared log, and a
// frame stepper. A log line is "<call>:<label>", e.g. "awake:A", "trigger:A<B".

#include <functional>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "tests/support/log_capture.hpp"

namespace engine_test {

using Log = std::vector<std::string>;
constexpr double kFrame = 1.0 / 60.0;

inline void steps(engine::World& world, int frames) {
    for (int i = 0; i < frames; ++i) world.step(kFrame);
}

// Keeps only the lines that start with `prefix`.
inline Log only(const Log& log, const std::string& prefix) {
    Log out;
    // Searching backwards from position 0 can match only at the start, so a prefix found later in
    // a line does not count.
    for (auto& line : log)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

using support_test::LogCapture;

class Probe : public engine::Component {
public:
    Probe(Log& log, std::string label, int order = 0) : log_(&log), label_(std::move(label)), order_(order) {}

    bool logFrames = true;  // update and fixedUpdate lines
    std::function<void(Probe&)> atAwake, atStart, atUpdate, atFixedUpdate;
    std::function<void(Probe&, engine::GameObject&)> atTrigger;
    std::function<void(Probe&)> atDestroy;
    // Both counters go up even with logFrames off, so long runs can be counted without filling the
    // log.
    int updates = 0;
    int fixedUpdates = 0;

    void write(const std::string& call) { log_->push_back(call + ":" + label_); }
    const std::string& label() const { return label_; }

    int startOrder() const override { return order_; }
    void awake() override {
        write("awake");
        if (atAwake) atAwake(*this);
    }
    void onEnable() override { write("onEnable"); }
    void start() override {
        write("start");
        if (atStart) atStart(*this);
    }
    void update() override {
        ++updates;
        if (logFrames) write("update");
        if (atUpdate) atUpdate(*this);
    }
    void fixedUpdate() override {
        ++fixedUpdates;
        if (logFrames) write("fixedUpdate");
        if (atFixedUpdate) atFixedUpdate(*this);
    }
    // The line reads "who heard < whom it met" and is built before the hook runs, so the hook may
    // destroy the other object.
    void onTriggerEnter(engine::GameObject& other) override {
        log_->push_back("trigger:" + label_ + "<" + other.name());
        if (atTrigger) atTrigger(*this, other);
    }
    void onDisable() override { write("onDisable"); }
    void onDestroy() override {
        write("onDestroy");
        if (atDestroy) atDestroy(*this);
    }

private:
    Log* log_;
    std::string label_;
    int order_;
};

}  // namespace engine_test
