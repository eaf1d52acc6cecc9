#pragma once

#include <vector>

namespace engine {

// Something the World advances in its animation step, on scaled time.
class Animated {
public:
    virtual ~Animated();
    virtual void advance(double scaledSeconds) = 0;

private:
    friend class AnimatedSet;
    class AnimatedSet* set_ = nullptr;  // the set it is in, if any
};

// The animated things of a World, in the order they were added. advance() visits those
// that were in the set when it began and still are when their turn comes (a thing
// removed and added again during the step keeps its turn); what is added during the
// step waits for the next one.
class AnimatedSet {
public:
    AnimatedSet() = default;
    AnimatedSet(const AnimatedSet&) = delete;
    AnimatedSet& operator=(const AnimatedSet&) = delete;
    ~AnimatedSet() { clear(); }

    void add(Animated& a);
    void remove(Animated& a);
    bool contains(const Animated& a) const { return a.set_ == this; }
    void clear();
    void advance(double scaledSeconds);

private:
    std::vector<Animated*> items_;
    std::vector<Animated*> snapshot_;
};

}  // namespace engine
