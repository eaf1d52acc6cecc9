/*
 * Turns audio sources and clips into the integer ids the page's audio script works with. play()
 * stops the source's earlier voice, gets an id for its clip from clipId(), which hands over the
 * samples when the page lacks them, and records the new voice so that stop() can find it. Sources
 * are told apart by address, clips by address plus a weak reference.
 */
#include "engine/backend/web/web_audio.hpp"

#include <emscripten.h>

// clang-format off
EM_JS(int, cricket_audio_make_clip, (int id, const short* samples, int count, int rate), {
  return Module.cricketBackend.makeClip(id, samples, count, rate) ? 1 : 0;
});
EM_JS(int, cricket_audio_has_clip, (int id), { return Module.cricketBackend.hasClip(id) ? 1 : 0; });
EM_JS(void, cricket_audio_drop_clip, (int id), { Module.cricketBackend.dropClip(id); });
EM_JS(int, cricket_audio_play, (int id, int loop, float volume), { return Module.cricketBackend.play(id, loop, volume); });
EM_JS(void, cricket_audio_stop, (int voice), { Module.cricketBackend.stop(voice); });
EM_JS(void, cricket_audio_pause, (int paused), { Module.cricketBackend.setPaused(!!paused); });
EM_JS(int, cricket_audio_playing, (), { return Module.cricketBackend.playing(); });
// clang-format on

namespace engine {

WebAudio::~WebAudio() {
    for (auto& [source, voice] : voices_) cricket_audio_stop(voice);
    for (auto& [ptr, c] : clips_) cricket_audio_drop_clip(c.id);
}

int WebAudio::clipId(const AudioClipRef& clip) {
    auto it = clips_.find(clip.get());
    if (it != clips_.end() && it->second.clip.lock() != clip) {
        cricket_audio_drop_clip(it->second.id);  // a new clip at a freed one's address
        clips_.erase(it);
        it = clips_.end();
    }
    if (it == clips_.end()) {
        // A clip not met before is also the moment to sweep out entries whose clips are gone, so
        // the map does not keep growing. Taking the next iterator from erase() keeps the loop
        // valid.
        for (auto e = clips_.begin(); e != clips_.end();) {
            if (e->second.clip.expired()) {
                cricket_audio_drop_clip(e->second.id);
                e = clips_.erase(e);
            } else {
                ++e;
            }
        }
        it = clips_.emplace(clip.get(), Clip{clip, nextClip_++}).first;
    }
    int id = it->second.id;
    // The buffer needs the page's audio context, which exists only after the first gesture.
    if (!cricket_audio_has_clip(id) && !clip->samples.empty() && clip->sampleRate > 0)
        cricket_audio_make_clip(id, clip->samples.data(), static_cast<int>(clip->samples.size()), clip->sampleRate);
    return id;
}

void WebAudio::play(const AudioSource& source) {
    if (!source.clip) return;
    // A source plays one sound at a time: a new play replaces what it was playing.
    stop(source);
    // The stop comes before this check, so a play while paused still silences the source but
    // starts nothing, and the request is not kept for later.
    if (paused_) return;
    int voice = cricket_audio_play(clipId(source.clip), source.loop ? 1 : 0, source.volume);
    // Without a positive voice number there is nothing to stop later, so no entry is made.
    if (voice > 0) voices_[&source] = voice;
}

void WebAudio::stop(const AudioSource& source) {
    auto it = voices_.find(&source);
    if (it == voices_.end()) return;
    cricket_audio_stop(it->second);
    voices_.erase(it);
}

void WebAudio::setPaused(bool paused) {
    paused_ = paused;
    cricket_audio_pause(paused ? 1 : 0);
}

int WebAudio::playingVoices() const { return cricket_audio_playing(); }

}  // namespace engine
