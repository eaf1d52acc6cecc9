#pragma once

// The audio device of the window: SDL_mixer channels playing the game's PCM clips.
// Each clip is converted once to the device's format and kept while the clip lives.
// When no sound device can be opened the game runs silent and says so once.

#include <SDL_mixer.h>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.hpp"

namespace engine {

class MixerAudio : public AudioDevice {
public:
    MixerAudio();
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;
    ~MixerAudio() override;

    bool isOpen() const { return open_; }
    void play(const AudioSource& source) override;
    void stop(const AudioSource& source) override;
    void setPaused(bool paused) override;
    bool paused() const { return paused_; }
    int playingChannels() const;

private:
    struct Converted {
        std::weak_ptr<const AudioClip> clip;
        std::vector<Uint8> pcm;  // in the device's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunkFor(const AudioClipRef& clip);
    void dropExpired();
    void release(Converted& c);

    bool open_ = false;
    bool paused_ = false;
    int frequency_ = 0, channels_ = 0;
    Uint16 format_ = 0;
    std::unordered_map<const AudioClip*, Converted> clips_;
    std::unordered_map<const AudioSource*, int> playing_;
};

}  // namespace engine
