#include "engine/backend/sdl/mixer_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "engine/audio/audio.hpp"
#include "engine/world.hpp"
#include "tests/window/window_fixture.hpp"

namespace {

engine::AudioClipRef tone(int rate, double seconds) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = "tone";
    c->sampleRate = rate;
    for (int i = 0; i < static_cast<int>(rate * seconds); ++i)
        c->samples.push_back(static_cast<std::int16_t>(8000 * std::sin(i * 0.1)));
    return c;
}

// Sources play through SDL_mixer on the dummy sound device; the global pause holds every
// channel, sounds started while paused included; stop frees the channel.
TEST(MixerAudio, PlaysPausesAndStopsSources) {
    window_test::server();  // sets SDL_AUDIODRIVER=dummy
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    {
        engine::World world(1);
        engine::MixerAudio audio;
        ASSERT_TRUE(audio.isOpen()) << "the dummy sound device did not open";
        world.setAudioDevice(&audio);
        auto& music = world.create("Music").addComponent<engine::AudioSource>();
        music.clip = tone(22050, 2.0);
        music.loop = true;
        auto& knock = world.create("Knock").addComponent<engine::AudioSource>();
        knock.clip = tone(44100, 0.5);  // another rate: converted too

        music.play();
        EXPECT_EQ(audio.playingChannels(), 1);
        world.setAudioPaused(true);
        EXPECT_EQ(Mix_Paused(-1), 1);
        knock.play();
        EXPECT_EQ(audio.playingChannels(), 2);
        EXPECT_EQ(Mix_Paused(-1), 2) << "a sound started during the pause must wait too";
        world.setAudioPaused(false);
        EXPECT_EQ(Mix_Paused(-1), 0);
        music.play();  // again: replaces its own sound, no second channel
        EXPECT_EQ(audio.playingChannels(), 2);
        music.stop();
        knock.stop();
        EXPECT_EQ(audio.playingChannels(), 0);
        world.setAudioDevice(nullptr);
    }
    SDL_Quit();
}

}  // namespace
