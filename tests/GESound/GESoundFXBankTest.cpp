// The effect bank: the XML effect list, effect plays (random and blend), 3D
// set-up and the listener update.
#include "SoundTestSupport.h"

#include "GESound/GESoundBuffer.h"
#include "GESound/GESoundChannel.h"
#include "GESound/GESoundChannel_ZUVO.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace GESound;
using soundtest::RecordingListener;

namespace {

// Loads one XML effect list into the bank before each test, then checks what the bank kept and
// what playing those effects does. Checks on the list read the effects through fx(); checks on
// playing go through playFX(), which returns a handle, and then look at the instance or channel
// behind that handle. Messages are checked in two places, the log text and captured stdout, so a
// capture has to surround the call that writes them. The 3D test moves the listener by hand and
// reads the channel's volume and pan after each move.
class GESoundFXBankTest : public soundtest::SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        const std::string dir = std::string(SB_TEST_DIR) + "/Data/";
        testing::internal::CaptureStdout();
        ASSERT_EQ(0, bank->loadSoundFXFile((dir + "effects.xml").c_str(), dir.c_str()));
        loadTrace = testing::internal::GetCapturedStdout();
    }

    // Looks the name up through its id. An unknown name records a failure but still yields a
    // reference, to an empty effect, so the calling check goes on instead of following a null
    // pointer.
    const GESoundFX& fx(const char* name)
    {
        GESoundFX* effect = bank->getSoundFX(bank->getSoundFXID(name));
        EXPECT_NE(nullptr, effect) << name;
        static GESoundFX none;
        return effect ? *effect : none;
    }

    // Plays an effect by name; the result code, and the handle through out.
    HSndErr playFX(const char* name, SFXInstID* out, bool is3D = false, int x = 0, int y = 0, int maxDist = 0,
                   int minDist = 0, GESoundFXListener* listener = nullptr)
    {
        // The -1 asks for no particular handle, and eSoundType_Any leaves the type to the effect:
        // chord, played this way, is then found as music. Note that maxDist comes before minDist.
        return system->play(bank->getSoundFXID(name), out, eSoundType_Any, listener, is3D, x, y, maxDist, minDist, -1,
                            nullptr);
    }

    std::string loadTrace;
};

bool endsWith(const char* text, const char* tail)
{
    size_t a = strlen(text), b = strlen(tail);
    // The length test must come first, since a - b is unsigned and would wrap for a tail longer
    // than the text. With x/tone16m.wav (13) and tone16m.wav (11) the comparison starts at offset
    // 2.
    return a >= b && !strcmp(text + a - b, tail);
}

TEST_F(GESoundFXBankTest, ListKeepsUsableEffectsOnly)
{
    std::vector<std::string> names;
    for (const auto& entry : bank->getSFXList())
        names.push_back(entry.first);
    EXPECT_EQ((std::vector<std::string>{"chord", "ding", "far", "flat3d", "many", "near", "pair", "repeat"}), names);
    const std::string text = log.newText();
    EXPECT_NE(std::string::npos, text.find("loading sfxlist "));
    EXPECT_NE(std::string::npos, text.find("no sound buffer for"));   // "nobuffer" had none
    // The failed lookup itself writes the message checked next, so it has to run before the log is
    // read again.
    EXPECT_EQ(-1, bank->getSoundFXID("nobuffer"));
    EXPECT_NE(std::string::npos, log.newText().find("GESoundFXBank::getSoundFXID failed: no found nobuffer\n"));
}

TEST_F(GESoundFXBankTest, ListCases)
{
    const std::string text = log.newText();
    // A duplicate name keeps the first effect.
    EXPECT_TRUE(endsWith(fx("ding").getSample(0).buffer->getFileName(), "tone16m.wav"));
    EXPECT_NE(std::string::npos, text.find("SoundFX is ready exist! : ding, please delete it."));
    // SampleNum 3 with two usable samples.
    EXPECT_EQ(2, fx("pair").getSampleNum());
    EXPECT_NE(std::string::npos, text.find("GESoundFXBank::loadSoundFXFile pair: sfx->sampleNum[3] != sampleNum[2] \n"));
    // Eleven samples keep ten.
    EXPECT_EQ(10, fx("many").getSampleNum());
    EXPECT_NE(std::string::npos, loadTrace.find("many: sample is too many! must less than 10"));
    EXPECT_NE(std::string::npos, text.find("many: sample is too many! must less than 10\n"));
    // "MaxDist" alone is not 3D.
    EXPECT_FALSE(fx("far").is3D());
    EXPECT_TRUE(fx("near").is3D());
    EXPECT_EQ(100, fx("near").getMaxDist());
    EXPECT_EQ(10, fx("near").getMinDist());

    const GESoundFXSample& ding = fx("ding").getSample(0);
    EXPECT_EQ(200, ding.volume);
    EXPECT_EQ(-20, ding.pan);   // 236 in one signed byte
    EXPECT_EQ(100, ding.priority);
    EXPECT_EQ(128, ding.probability);
    const GESoundFXSample& repeat = fx("repeat").getSample(0);
    EXPECT_EQ(255, repeat.volume);   // 300 clamped
    // A minus sign in the list is cut to 0, so a negative pan comes from a value above 127, as
    // with ding: 236 - 256 = -20.
    EXPECT_EQ(0, repeat.pan);        // -20 clamped
    EXPECT_EQ(eSoundPlayType_Repeat, repeat.playType);
    EXPECT_EQ(3, repeat.loopCount);
    EXPECT_EQ(eSoundType_Speech, fx("repeat").getSoundType());
    EXPECT_TRUE(fx("chord").isBlend());
    EXPECT_TRUE(fx("chord").isLoop());
    // Samples of one file share one buffer.
    EXPECT_EQ(ding.buffer, fx("many").getSample(3).buffer);
}

TEST_F(GESoundFXBankTest, UnreadableListLeavesTheBankAlone)
{
    const size_t before = bank->getSFXList().size();
    const std::string dir = std::string(SB_TEST_DIR) + "/Data/";
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, bank->loadSoundFXFile((dir + "broken.xml").c_str(), dir.c_str()));
    EXPECT_EQ(-1, bank->loadSoundFXFile((dir + "missing.xml").c_str(), dir.c_str()));
    EXPECT_EQ(-1, bank->loadSoundFXFile(nullptr, dir.c_str()));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("broken.xml: cannot read the list"));
    // None of the three failures, the null name included, may add or drop an effect.
    EXPECT_EQ(before, bank->getSFXList().size());
}

TEST_F(GESoundFXBankTest, PlaysCarryTheSampleSettings)
{
    SFXInstID handle = -1;
    ASSERT_EQ(SND_OK, playFX("ding", &handle));
    GESoundChannel* channel = channelOf(handle);
    EXPECT_EQ(200u, channel->getVolume());
    EXPECT_EQ(-20, channel->getPan());
    // The platform's pan scale is smaller: -20 * 100 / 128 is -15.6, cut towards zero.
    EXPECT_EQ(-15, audio.GetAudioPan(static_cast<GESoundChannel_ZUVO*>(channel)->getAudioId()));
    EXPECT_EQ(bank->getSoundFXID("ding"), system->findSFXInstance(handle, eSoundType_Any)->sfxId);

    EXPECT_EQ(SND_EMPTY_POINTERS, system->play(999, &handle, eSoundType_Any, nullptr, false, 0, 0, 0, 0, -1, nullptr));
    // A requested handle is taken as it is.
    SFXInstID requested = -1;
    ASSERT_EQ(SND_OK, system->play(bank->getSoundFXID("ding"), &requested, eSoundType_Music, nullptr, false, 0, 0, 0,
                                   0, 777, nullptr));
    EXPECT_EQ(777, requested);
    EXPECT_TRUE(system->isValid(777, eSoundType_Music));
}

TEST_F(GESoundFXBankTest, RandomChoiceFollowsTheWeights)
{
    GESoundFX& pair = *bank->getSoundFX(bank->getSoundFXID("pair"));
    // A fixed seed makes the draws repeatable. Of 400 draws about 3 should pick the first sample
    // (400 / 128), and the bound below allows 15.
    srand(7);
    int second = 0;
    for (int i = 0; i < 400; ++i) {
        pair.genNextSampleRandom();
        second += pair.getNextSample();
    }
    // Weights 0 and 128: the first only when the draw is 0 (1 in 128).
    EXPECT_GE(second, 385);
    GESoundFX& ding = *bank->getSoundFX(bank->getSoundFXID("ding"));
    ding.genNextSampleRandom();
    EXPECT_EQ(0, ding.getNextSample());
}

TEST_F(GESoundFXBankTest, BlendStartsEverySampleAndReportsPartialPlays)
{
    RecordingListener listener;
    SFXInstID handle = -1;
    ASSERT_EQ(SND_OK, playFX("chord", &handle, false, 0, 0, 0, 0, &listener));
    const GESoundFXInstance* chord = system->findSFXInstance(handle, eSoundType_Music);
    ASSERT_NE(nullptr, chord);
    EXPECT_EQ(2, chord->channelNum);
    EXPECT_TRUE(chord->looping);
    // Two channels, yet one notification: listeners hear about the instance, not about its
    // samples.
    ASSERT_EQ(1u, listener.received.size());
    system->stopSFXInstance(handle, eSoundType_Any, false);

    // The MIDI channel is held at top priority: the last sample fails, and
    // the caller still learns the handle of what plays.
    PlayParams top;
    top.priority = 255;
    ASSERT_NE(-1, playFile("silent.mid", top));
    SFXInstID partial = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(SND_PART_OK, playFX("chord", &partial));
    EXPECT_NE(std::string::npos,
              testing::internal::GetCapturedStdout().find("play sound [chord, sample[1]] failed! : no free channels"));
    ASSERT_NE(-1, partial);
    EXPECT_EQ(1, system->findSFXInstance(partial, eSoundType_Any)->channelNum);
}

TEST_F(GESoundFXBankTest, ThreeDSetUp)
{
    SFXInstID handle = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(SND_FAIL, playFX("flat3d", &handle));
    // Equal distances leave no range over which the volume could fall, so the play is refused even
    // for an effect that is not 3D by itself.
    EXPECT_EQ(SND_FAIL, playFX("far", &handle, true, 5, 5, 40, 40));
    EXPECT_NE(std::string::npos,
              testing::internal::GetCapturedStdout().find("3D sound parameters are invalid! maxDist == minDist"));
    EXPECT_NE(nullptr, system->findEmptySFXInstance());

    // The call says is3D false and gives no distances; the effect's own 10 and 100 make it a 3D
    // sound.
    ASSERT_EQ(SND_OK, playFX("near", &handle, false, 0, 0));
    GESoundChannel* channel = channelOf(handle);
    EXPECT_EQ(0u, channel->getVolume());   // 3D sounds start silent
    struct Case {
        int listenerX, listenerY;
        unsigned volume;
        int pan;
    };
    // The sound is at (0, 0), heard from 10 at full and silent from 100.
    const Case cases[] = {
        {0, 5, 255, 0},        // nearer than the minimum distance
        {55, 0, 127, -70},     // half-way: gain 0.5, pan (0 - 55) * 128 / 100
        {-100, 0, 0, 128},     // at the maximum distance
        {0, 3000, 0, 0},       // far away on one axis
    };
    for (const Case& c : cases) {
        // Passing true recomputes a sound that has not moved, which these cases need because the
        // sound stays put and the listener moves. Gain is (100 - distance) / (100 - 10), so 55
        // gives 45 / 90 and 127 of 255. Pan follows the x difference alone.
        system->updateAccordingToListenerPos(c.listenerX, c.listenerY, true);
        EXPECT_EQ(c.volume, channel->getVolume()) << c.listenerX << "," << c.listenerY;
        EXPECT_EQ(c.pan, channel->getPan()) << c.listenerX << "," << c.listenerY;
    }
    // Without `all`, only moved sounds are updated.
    system->updateAccordingToListenerPos(0, 5, false);
    EXPECT_EQ(0u, channel->getVolume());
    // The move marks the sound for the next update. From (1, 1) to (0, 5) is about 4.1, inside the
    // minimum distance, hence full volume.
    system->updateSoundInstancePosition(handle, 1, 1);
    system->updateAccordingToListenerPos(0, 5, false);
    EXPECT_EQ(255u, channel->getVolume());
}

} // namespace
