/*
 * Playback state is worked out from the world's audio clock, so a source reports playing or
 * finished even without a device.
 */
#include "engine/audio/audio.hpp"

#include "engine/world.hpp"

namespace engine {

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::play() {
    if (!clip) return;
    playing_ = true;
    startedAt_ = world().audioTime();
    length_ = clip->duration();
    lastPlayed_ = clip;
    ++playCount_;
    if (auto* d = world().audioDevice()) d->play(*this);
}

void AudioSource::playOneShot(AudioClipRef other) {
    if (!other) return;
    // play() reads the member, so the one-shot borrows it; lastPlayed_ and length_ stay the
    // one-shot's.
    auto keep = clip;
    clip = std::move(other);
    play();
    clip = keep;
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    if (auto* d = world().audioDevice()) d->stop(*this);
}

bool AudioSource::isPlaying() const {
    if (!playing_ || world().audioPaused()) return false;
    // playing_ stays set when a clip runs out: 2 s begun at 10 reads false from 12.
    return loop || world().audioTime() - startedAt_ < length_;
}

}  // namespace engine
