#pragma once

// Audio sources and the device the window backend provides. Clips are PCM made by the
// game at start. isPlaying reads false while the global listener is paused.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.hpp"

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<std::int16_t> samples;  // mono
    double duration() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSource;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void play(const AudioSource& source) = 0;
    virtual void stop(const AudioSource& source) = 0;
    virtual void setPaused(bool paused) = 0;
};

class AudioSource : public Component {
public:
    AudioClipRef clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1.0f;

    void play();
    void playOneShot(AudioClipRef other);
    void stop();
    bool isPlaying() const;
    int playCount() const { return playCount_; }
    const AudioClipRef& lastPlayed() const { return lastPlayed_; }

    void awake() override;
    void onDisable() override;

private:
    double startedAt_ = 0.0;  // on the world's audio clock
    double length_ = 0.0;
    bool playing_ = false;
    int playCount_ = 0;
    AudioClipRef lastPlayed_;
};

}  // namespace engine
