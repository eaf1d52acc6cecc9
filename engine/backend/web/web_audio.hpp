#pragma once

// Sound in the page: Web Audio buffers made once per clip from the game's PCM, one voice
// per playing source. Browsers start audio only after the player's first touch or key,
// so until then sounds are skipped (not queued up to burst out later).

#include <memory>
#include <unordered_map>

#include "engine/audio/audio.hpp"

namespace engine {

class WebAudio : public AudioDevice {
public:
    WebAudio() = default;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;
    ~WebAudio() override;

    void play(const AudioSource& source) override;
    void stop(const AudioSource& source) override;
    void setPaused(bool paused) override;
    bool paused() const { return paused_; }
    int playingVoices() const;

private:
    struct Clip {
        std::weak_ptr<const AudioClip> clip;
        int id = 0;
    };
    int clipId(const AudioClipRef& clip);

    bool paused_ = false;
    int nextClip_ = 1;
    std::unordered_map<const AudioClip*, Clip> clips_;
    std::unordered_map<const AudioSource*, int> voices_;
};

}  // namespace engine
