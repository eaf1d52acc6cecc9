#include "engine/backend/sdl/mixer_audio.hpp"

#include <SDL.h>
#include <cstring>

#include "engine/log.hpp"

namespace engine {

MixerAudio::MixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warning(std::string("window: no sound device, playing silent: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log::warning(std::string("window: cannot open the sound device, playing silent: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(16);
    open_ = true;
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [k, c] : clips_) release(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::release(Converted& c) {
    if (!c.chunk) return;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
        if (Mix_GetChunk(ch) == c.chunk) Mix_HaltChannel(ch);
    Mix_FreeChunk(c.chunk);
    c.chunk = nullptr;
}

void MixerAudio::dropExpired() {
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (it->second.clip.expired()) {
            release(it->second);
            it = clips_.erase(it);
        } else {
            ++it;
        }
    }
}

Mix_Chunk* MixerAudio::chunkFor(const AudioClipRef& clip) {
    auto it = clips_.find(clip.get());
    if (it != clips_.end() && it->second.clip.lock() == clip) return it->second.chunk;
    dropExpired();
    if (clip->samples.empty() || clip->sampleRate <= 0) return nullptr;

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip->sampleRate, format_, static_cast<Uint8>(channels_), frequency_) <
        0) {
        log::warning("window: cannot convert the clip " + clip->name + ": " + SDL_GetError());
        return nullptr;
    }
    Converted c;
    c.clip = clip;
    cvt.len = static_cast<int>(clip->samples.size() * sizeof(std::int16_t));
    c.pcm.resize(static_cast<std::size_t>(cvt.len) * static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(c.pcm.data(), clip->samples.data(), static_cast<std::size_t>(cvt.len));
    cvt.buf = c.pcm.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        log::warning("window: cannot convert the clip " + clip->name + ": " + SDL_GetError());
        return nullptr;
    }
    c.pcm.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    // The conversion needs room for its widest step (16 times a mono 22 kHz clip for
    // stereo 44 kHz); the result is a quarter of that, and only the result is kept.
    c.pcm.shrink_to_fit();
    c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
    if (!c.chunk) return nullptr;
    Mix_Chunk* chunk = c.chunk;
    clips_[clip.get()] = std::move(c);  // the vector's buffer moves with it, unchanged
    return chunk;
}

void MixerAudio::play(const AudioSource& source) {
    if (!open_ || !source.clip) return;
    Mix_Chunk* chunk = chunkFor(source.clip);
    if (!chunk) return;
    // A source plays one sound at a time: a new play replaces what it was playing.
    stop(source);
    int ch = Mix_PlayChannel(-1, chunk, source.loop ? -1 : 0);
    if (ch < 0) return;  // every channel busy: this sound is dropped
    Mix_Volume(ch, static_cast<int>(source.volume * MIX_MAX_VOLUME));
    if (paused_) Mix_Pause(ch);
    playing_[&source] = ch;
}

void MixerAudio::stop(const AudioSource& source) {
    auto it = playing_.find(&source);
    if (it == playing_.end()) return;
    int ch = it->second;
    playing_.erase(it);
    if (!open_) return;
    // The channel may have finished and been reused by another source since.
    for (auto& [src, other] : playing_)
        if (other == ch) return;
    Mix_HaltChannel(ch);
}

void MixerAudio::setPaused(bool paused) {
    paused_ = paused;
    if (!open_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

int MixerAudio::playingChannels() const { return open_ ? Mix_Playing(-1) : 0; }

}  // namespace engine
