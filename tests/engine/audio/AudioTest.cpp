/*
 * Tests sound from decoding to mixed output without needing an audio device. Most tests start a
 * source, pull a chosen number of frames from the shared mixer, and compare single samples with
 * the value worked out from clip level and volumes. Pulling is also what moves playback on, so the
 * order and the size of the pulls decide where each source stands. Others let the frame loop pass
 * the time, drive sources from Lua, load clips from a bundle, or copy a source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RegisterAudioTypes.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/script/ScriptMachine.h"
#include "pack/BundleWriter.h"
#include "support/SineOgg.h"

using namespace Tessel;
using VeskTest::EncodeSine;

namespace {

// Samples are interleaved, left then right, so frame n is at index 2 * n and its right side at 2 *
// n + 1. Each call advances whatever is playing.
std::vector<float> Pull(std::size_t frames) {
    std::vector<float> stereo(2 * frames);
    AudioMixer::Instance().Mix(stereo);
    return stereo;
}

/// A source on an object that also hears, playing a clip of `frames` frames all at `level`.
struct Speaker {
    // The listener is needed for output: with it disabled, the mixer gives silence.
    SceneObject* object = SceneObject::Create("speaker");
    AudioListener* ears = object->AddComponent<AudioListener>();
    AudioSource* source = object->AddComponent<AudioSource>();
    // The defaults give a mono clip of 100 frames at the mixer's own rate, so one clip frame is
    // one output frame and sample positions can be checked exactly.
    explicit Speaker(float level = 0.5f, int frames = 100, int rate = AudioMixer::Frequency) {
        source->set_clip(
            AudioClip::Create("tone", std::vector<float>(static_cast<std::size_t>(frames), level), 1, rate));
    }
};

}  // namespace

TEST(AudioClip, DecodesOggVorbisAndRefusesOtherBytes) {
    Bytes ogg = EncodeSine(2, 22050, 0.5f, 441, 0.5f);
    AudioClip* clip = AudioClip::FromOggVorbis(ogg, "sine");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
    // The root mean square of a sine is its peak divided by the square root of 2, here 0.5 /
    // 1.414, or about 0.354. This checks the loudness without depending on exact decoded samples,
    // as the codec is lossy.
    double energy = 0;
    for (float s : *clip->data()) energy += s * s;
    EXPECT_NEAR(std::sqrt(energy / static_cast<double>(clip->data()->size())), 0.5 / std::sqrt(2.0), 0.02);

    const Bytes broken[] = {
        {}, ToBytes("OggS but nothing else"), Bytes(ogg.begin(), ogg.begin() + 40), Bytes(500, 0x4f)};
    for (const Bytes& bytes : broken) EXPECT_THROW(AudioClip::FromOggVorbis(bytes), DataError) << bytes.size();
    // Three samples cannot be shared out evenly between two channels.
    EXPECT_THROW(AudioClip::Create("x", {1, 2, 3}, 2, 44100), ArgumentError);
}

TEST(AudioSource, MixesWhatPlaysAtItsVolume) {
    Speaker speaker;
    AudioSource& s = *speaker.source;
    EXPECT_FALSE(s.isPlaying());
    s.set_volume(0.5f);
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    // The clip level 0.5 times the source volume 0.5 gives 0.25. The clip fills frames 0 to 99,
    // and the remaining 50 frames are silent.
    auto out = Pull(150);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);  // a mono clip on both sides
    EXPECT_FLOAT_EQ(out[2 * 99], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 100], 0);  // the clip has ended
    EXPECT_FALSE(s.isPlaying());

    s.set_loop(true);
    s.Play();
    // 250 frames run through the 100-frame clip twice and end halfway through the third pass, so
    // the last frame still sounds.
    out = Pull(250);
    EXPECT_FLOAT_EQ(out[2 * 249], 0.25f);
    EXPECT_TRUE(s.isPlaying());

    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    float at = s.time();
    EXPECT_FLOAT_EQ(Pull(10)[0], 0);
    EXPECT_FLOAT_EQ(s.time(), at);
    s.UnPause();
    s.set_mute(true);
    EXPECT_FLOAT_EQ(Pull(10)[0], 0);
    EXPECT_GT(s.time(), at);  // muted, it still moves on
    s.set_mute(false);

    // A second source adds to the first, and the sum is held within -1..1.
    auto* loud = speaker.object->AddComponent<AudioSource>();
    loud->set_clip(AudioClip::Create("loud", std::vector<float>(100, 0.9f), 1, AudioMixer::Frequency));
    loud->set_loop(true);
    loud->Play();
    // The sum would be 0.25 + 0.9 = 1.15, which is cut to 1.
    EXPECT_FLOAT_EQ(Pull(1)[0], 1);
    loud->set_volume(0.5f);
    EXPECT_FLOAT_EQ(Pull(1)[0], 0.25f + 0.45f);

    AudioListener::set_volume(0.5f);
    // The listener's volume scales the whole mix: (0.25 + 0.45) * 0.5 = 0.35.
    EXPECT_FLOAT_EQ(Pull(1)[0], 0.35f);
    AudioListener::set_pause(true);
    EXPECT_FLOAT_EQ(Pull(1)[0], 0);
    AudioListener::set_pause(false);
    speaker.ears->set_enabled(false);  // nobody hears
    EXPECT_FLOAT_EQ(Pull(1)[0], 0);
    speaker.ears->set_enabled(true);
    speaker.source->set_enabled(false);  // disabling stops
    EXPECT_FALSE(speaker.source->isPlaying());
}

TEST(AudioSource, ResamplesClipsOfOtherFrequencies) {
    // At half the mixer's rate each clip frame covers two output frames, so 100 frames last for
    // 200. The checks use frames 199 and 201, one on each side of that end. Pitch 2 then doubles
    // the speed and brings the length back to 100.
    Speaker speaker(0.5f, 100, AudioMixer::Frequency / 2);
    speaker.source->Play();
    auto out = Pull(250);
    EXPECT_FLOAT_EQ(out[2 * 199], 0.5f);  // half the frequency lasts twice as long
    EXPECT_FLOAT_EQ(out[2 * 201], 0);
    speaker.source->set_pitch(2);
    speaker.source->Play();
    out = Pull(150);
    EXPECT_FLOAT_EQ(out[2 * 99], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 101], 0);
}

TEST(AudioSource, TimePassesSilentlyWithNoDevice) {
    // With a fixed step each frame lasts a thirtieth of a second whatever the machine's speed. Two
    // frames make about 0.067 s, inside the 0.1 s clip; four make about 0.133 s, past its end.
    Clock::Instance().SetFixedStep(true);
    Speaker speaker(0.5f, AudioMixer::Frequency / 10);  // a tenth of a second
    speaker.source->Play();
    FrameLoop::Instance().Run(2);
    EXPECT_TRUE(speaker.source->isPlaying());
    EXPECT_NEAR(speaker.source->time(), 2.0f / 30, 1e-3);
    FrameLoop::Instance().Run(2);
    EXPECT_FALSE(speaker.source->isPlaying());
}

TEST(AudioSource, ScriptsPlaySounds) {
    // The script reaches the component classes by name, so their types are registered before it
    // runs.
    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    RegisterAudioTypes(types);
    ScriptMachine lua;
    // A volume of 2 is held to 1. The source is kept in the global jukebox so that the later chunk
    // can stop it.
    lua.Run(R"lua(
        local o = Tessel.SceneObject("jukebox")
        o:AddComponent("Tessel.AudioListener")
        local s = o:AddComponent("Tessel.AudioSource")
        s.clip = Tessel.AudioClip.Create("beep", {0.5, 0.5, 0.5, 0.5}, 1, 44100)
        assert(s.clip.samples == 4 and s.clip.channels == 1)
        s.volume = 2
        assert(s.volume == 1)
        s.loop = true
        s:Play()
        assert(s.isPlaying)
        s:Pause()
        assert(not s.isPlaying)
        s:UnPause()
        Tessel.AudioListener.volume = 0.5
        jukebox = s
    )lua",
            "=test");
    // Clip level 0.5, source volume 1 and listener volume 0.5 multiply to 0.25; hearing it also
    // shows that UnPause resumed the source.
    EXPECT_FLOAT_EQ(Pull(1)[0], 0.25f);
    lua.Run("jukebox:Stop()", "=test");
    EXPECT_FLOAT_EQ(Pull(1)[0], 0);
}

TEST(AudioClip, BundlesHoldClipsAndRefuseBrokenOnes) {
    RegisterSceneTypes(TypeRegistry::Instance());
    RegisterAudioTypes(TypeRegistry::Instance());
    Bytes broken = EncodeSine(1, 22050, 0.1f, 440, 0.5f);
    // Forty bytes are too few for a whole Ogg Vorbis stream, so this clip cannot be decoded.
    broken.resize(40);
    Bundle* bundle =
        Bundle::LoadFromMemory(VeskPack::PackBundle("sfx.ab", {{"sfx/Tone.ogg", EncodeSine(2, 22050, 0.5f, 440, 0.5f)},
                                                               {"sfx/Cut.ogg", broken}})
                                   .bytes);
    // The broken clip does not stop the bundle from loading; it fails only when it is asked for.
    ASSERT_NE(bundle, nullptr);
    auto* tone = bundle->LoadAsset<AudioClip>("Tone");
    ASSERT_NE(tone, nullptr);
    // The clip is found by its short name but carries its full path without the extension.
    EXPECT_EQ(tone->name(), "sfx/Tone");
    EXPECT_EQ(tone->channels(), 2);
    EXPECT_NEAR(tone->length(), 0.5f, 0.01f);
    EXPECT_EQ(bundle->LoadAsset("Cut"), nullptr);  // an error on the console, no clip
}

TEST(AudioSource, ACopyKeepsItsClipAndSettings) {
    RegisterSceneTypes(TypeRegistry::Instance());
    RegisterAudioTypes(TypeRegistry::Instance());
    auto* o = SceneObject::Create("Speaker");
    auto* source = o->AddComponent<AudioSource>();
    source->set_clip(AudioClip::FromOggVorbis(EncodeSine(1, 22050, 0.1f, 440, 0.5f)));
    source->set_volume(0.25f);
    source->set_loop(true);
    source->set_pitch(2);
    source->set_mute(true);
    auto* copy = SceneObject::Instantiate(o)->GetComponent<AudioSource>();
    // The clip is compared by pointer: the copy shares it and does not decode or duplicate the
    // samples.
    EXPECT_EQ(copy->clip(), source->clip());
    EXPECT_EQ(copy->volume(), 0.25f);
    EXPECT_TRUE(copy->loop());
    EXPECT_EQ(copy->pitch(), 2);
    EXPECT_TRUE(copy->mute());
}
