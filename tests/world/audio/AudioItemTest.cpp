/*
 * Drives AudioItem channels from a packed clip to audible sound. PackClip writes a bundle, Play
 * starts loading it, frames run until the load ends, and Loudness measures what the mixer really
 * puts out, so the checks do not rest on flags alone. RefCount watches the resource cache to show
 * when a channel gives its clip back. The channels of a test share one mixer, so a channel left
 * playing is heard in later measurements too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RegisterAudioTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"
#include "resources/ResCachePool.h"
#include "support/SineOgg.h"
#include "world/audio/AudioItem.h"
#include "world/load/WorldLoadTest.h"

using namespace VeskTest;
using Vesk::VeskEngine::Game::AudioItem;
using Vesk::VeskEngine::Game::ChannelType;

namespace {

struct Audio : WorldLoadTest {
    Audio() {
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterAudioTypes(types);
        Vesk::VeskEngine::Game::DescribeLoadGoItem(types);
        Vesk::VeskEngine::Game::DescribeAudioItem(types);
        // Runs for each test, after the classes are described, so a test that calls Init again
        // finds a second listener on the pool object.
        AudioItem::Init();
    }
    /// A bundle holding one clip: a sine of `seconds` at amplitude 0.5.
    void PackClip(const std::string& path, float seconds = 1) {
        // "Vesk/Audio/Theme" gives the stem "Theme", so the bundle Vesk/Audio/Theme.ab holds
        // Theme.ogg. Without a slash, rfind returns npos, the sum wraps to 0 and the whole path is
        // the stem.
        const auto stem = path.substr(path.rfind('/') + 1);
        PackFiles(path + ".ab", {{stem + ".ogg", EncodeSine(1, 44100, seconds, 441, 0.5f)}});
    }
    /// The loudness of the next frames of the mix (root mean square of both sides).
    static double Loudness(std::size_t frames = 4410) {
        std::vector<float> stereo(2 * frames);
        // Mixing also moves playback on by that many frames, so a call serves to pass time as well
        // as to measure, and two calls hear different parts of a clip.
        Tessel::AudioMixer::Instance().Mix(stereo);
        double energy = 0;
        for (float s : stereo) energy += s * s;
        return std::sqrt(energy / static_cast<double>(stereo.size()));
    }
    static std::shared_ptr<AudioItem> Channel(ChannelType type = ChannelType::Music) {
        return std::make_shared<AudioItem>(static_cast<std::int32_t>(type));
    }
    int RefCount(const std::string& path) {
        // The lookup adds no reference of its own. 0 means cached but unused, while -1 means the
        // item is no longer in the pool.
        auto item = Res().cachePool().OnlyGetResItem(path + ".ab");
        return item ? item->refCount() : -1;
    }
};

}  // namespace

TEST_F(Audio, AChannelIsSilentUntilItHasAVolumeAndItsClipIsHeardInTheMix) {
    PackClip("Vesk/Audio/Theme");
    auto music = Channel();
    ASSERT_NE(music->channel(), nullptr);
    EXPECT_EQ(music->channel()->sceneObject()->name(), "Music");
    EXPECT_EQ(music->channel()->spatialBlend, 0);
    music->Play("Vesk/Audio/Theme");
    // Play only starts the load; the clip arrives in a later frame unless its resource is already
    // cached.
    EXPECT_TRUE(music->isLoading());
    ASSERT_TRUE(FramesUntil([&] { return !music->isLoading(); }));
    ASSERT_NE(music->clip(), nullptr);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_LT(Loudness(), 1e-6);  // volume 0 after the reset

    music->set_volume(1);
    // A sine of amplitude 0.5 has a root mean square of about 0.354. Getting that over both sides
    // shows the one-channel clip reaches each side at full level.
    EXPECT_NEAR(Loudness(), 0.5 / std::sqrt(2.0), 0.03);  // the sine's own level
    music->set_pause(true);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_LT(Loudness(), 1e-6);
    music->set_pause(false);
    music->set_mute(true);
    EXPECT_LT(Loudness(), 1e-6);
    music->set_mute(false);
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_LT(Loudness(), 1e-6);
    // Stop keeps the clip, so Replay sounds at once without another load.
    music->Replay();
    EXPECT_GT(Loudness(), 0.3);

    // The pool object hears and carries both shared objects; a second Init adds a listener only.
    AudioItem::Init();
    EXPECT_EQ(AudioItem::pool()->GetComponents<Tessel::AudioListener>().size(), 2u);
    EXPECT_EQ(AudioItem::pool()->transform()->childCount(), 2);

    // This reference does not keep the source alive; it turns false once Dispose has destroyed the
    // object.
    Tessel::Ref<Tessel::AudioSource> source = music->channel();
    music->Dispose();
    EXPECT_FALSE(source);
    EXPECT_LT(Loudness(), 1e-6);
    EXPECT_EQ(RefCount("Vesk/Audio/Theme"), 0);  // given back, left to the cache
}

TEST_F(Audio, PlayAfterLoadWaitsForReplayAndAnEmptyPathChangesNothing) {
    PackClip("Vesk/Audio/Hit", 0.5f);
    auto sfx = Channel(ChannelType::SoundFx);
    // The first argument keeps a loaded clip from starting by itself, the second is the volume,
    // and the third makes the clip loop.
    sfx->SetChannelVo(false, 1, true);
    sfx->Play("Vesk/Audio/Hit");
    ASSERT_TRUE(FramesUntil([&] { return sfx->clip() != nullptr; }));
    EXPECT_EQ(sfx->channel()->clip(), sfx->clip());
    EXPECT_FALSE(sfx->isPlaying());
    EXPECT_LT(Loudness(), 1e-6);
    sfx->Play("");
    EXPECT_NE(sfx->clip(), nullptr);
    EXPECT_FALSE(sfx->isLoading());
    sfx->Replay();
    Loudness(44100);  // past the clip's end: it loops
    EXPECT_TRUE(sfx->isPlaying());
    EXPECT_GT(Loudness(), 0.3);

    // A path that is no clip, or none at all, leaves no clip, and the old one goes on meanwhile.
    PackFiles("Vesk/Audio/Text.ab", {File("Text.txt", "not a sound")});
    sfx->Play("Vesk/Audio/Text");
    // clip() is empty as soon as the new load starts, yet the source still plays the old sound, so
    // the two must not be taken as one state.
    EXPECT_EQ(sfx->clip(), nullptr);
    EXPECT_TRUE(sfx->isPlaying());
    ASSERT_TRUE(FramesUntil([&] { return !sfx->isLoading(); }));
    EXPECT_EQ(sfx->clip(), nullptr);
    sfx->Play("Vesk/Audio/Missing");
    ASSERT_TRUE(FramesUntil([&] { return !sfx->isLoading(); }));
    EXPECT_EQ(sfx->clip(), nullptr);
}

TEST_F(Audio, ForceDisposeGivesTheReferenceBackOnceAndSparesAClipAnotherChannelPlays) {
    PackClip("Vesk/Audio/Theme");
    PackClip("Vesk/Audio/Battle");
    auto first = Channel();
    auto second = Channel();
    for (auto* c : {first.get(), second.get()}) {
        c->set_ForceDispose(true);
        c->set_volume(1);
        c->Play("Vesk/Audio/Theme");
    }
    ASSERT_TRUE(FramesUntil([&] { return first->clip() && second->clip(); }));
    // Each channel holds its own reference to the one cached item.
    EXPECT_EQ(RefCount("Vesk/Audio/Theme"), 2);

    first->Play("Vesk/Audio/Theme");  // the same path: the resource is kept between the two
    EXPECT_EQ(RefCount("Vesk/Audio/Theme"), 2);
    EXPECT_NE(first->clip(), nullptr);  // cached, so loaded inside the call

    first->Play("Vesk/Audio/Battle");
    EXPECT_EQ(RefCount("Vesk/Audio/Theme"), 1);  // one reference back, the item still cached
    ASSERT_TRUE(FramesUntil([&] { return first->clip() != nullptr; }));
    EXPECT_TRUE(second->isPlaying());
    EXPECT_GT(Loudness(), 0.3);

    first->Dispose();
    EXPECT_EQ(RefCount("Vesk/Audio/Battle"), -1);  // nobody else held it: destroyed and gone
    // The last holder of the theme goes here, and with ForceDispose set that removes the item
    // instead of leaving it cached at 0.
    second->Dispose();
    EXPECT_EQ(RefCount("Vesk/Audio/Theme"), -1);
    EXPECT_LT(Loudness(), 1e-6);
}

TEST_F(Audio, ScriptsDriveAChannelAndAnUnknownKindIgnoresEverything) {
    PackClip("Vesk/Audio/Theme");
    // One machine serves both scripts: music is a global, so the second script finds the channel
    // the first one made. A failed assert is thrown out of Run and fails the test.
    Tessel::ScriptMachine lua;
    lua.Run(R"lua(
        local G = Vesk.VeskEngine.Game
        assert(G.ChannelType.Music == 1 and G.ChannelType.SoundFx == 2)
        bad = G.AudioItem(3)
        bad:SetChannelVo(true, 1, true)
        bad:Play("Vesk/Audio/Theme")
        bad:Replay()
        bad:Stop()
        bad.pause = true
        bad.volume = 1
        assert(not bad.isPlaying)
        bad:Dispose()
        music = G.AudioItem(G.ChannelType.Music)
        music.volume = 1
        music.loop = true
        music:Play("Vesk/Audio/Theme")
        assert(music.isLoading)
    )lua");
    // Kind 3 is reported but still yields an object, and the calls made on it neither raise an
    // error nor start a sound.
    EXPECT_TRUE(Logged("没有对应的Channel类型：3"));
    Frames(3);
    lua.Run(R"lua(
        assert(not music.isLoading and music.isPlaying and music.clip ~= nil)
        assert(not music.ForceDispose)
    )lua");
    EXPECT_GT(Loudness(), 0.3);
}
