// The music and ambient player over the stage's sequencer and the audio
// stand-in, on the sample book: Page1 plays "<0>Sample_Theme" (300 ms) and
// then "<0>Sample_Birds".
#include "Tomora/MusicAndAmbient.h"

#include "ConfigSystem/ConfigFile.h"
#include "GEBase/Rflx.h"
#include "GEBase/sys.h"
#include "IStage/SequencerTestSupport.h"
#include "Selk/HostControl.h"
#include "Tomora/PageStates.h"
#include "Tomora/QzEngine.h"

#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Tomora::MusicAndAmbient;
using Tomora::QzEngine;

using tomoratest::engine;
using tomoratest::tracesOf;

MusicAndAmbient& player() { return *engine().getMusicAndAmbient(); }

// One frame of sound as the stage runs it.
void soundFrame()
{
    Quorvel::Selk::Host::AdvanceClock(16000);
    ISSnd_RunSequencer(16);
    GESound::sndUpdate(16.0f);
}

int anySequencePlaying() { return ISSnd_IsSequencePlaying(0xFFFFFFFFu); }

class MusicAndAmbientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        seqtest::startSound();
        ASSERT_TRUE(sys::pushPath((std::string(SB_SOURCE_DIR) + "/sample").c_str()));
        ASSERT_TRUE(gConfigFile.load("Data/config"));
        engine().setBookName("Sample");
        ASSERT_TRUE(engine().loadBook("Data/Sample/Book.xml"));
        ASSERT_EQ(0, ISSnd_InitSequencer());
        Tomora::bFirstView = false;
    }
    void TearDown() override
    {
        QzEngine& e = engine();
        e.switchTo(Tomora::ESS_Dummy);
        e.step(0);
        player().stop();
        player().set("", "");
        e.markDestinationPage(-1, -1, static_cast<Tomora::EReadMode>(-1));
        e.setReadMode(Tomora::ERM_ReadWithMe, false);
        e.unloadBook();
        seqtest::stopSequencerAndSound();
        e.setBookName("");
        gConfigFile.unload();
        sys::popPath();
    }

    // Page1 of the sample in its intro.
    void enterPage1Intro(Tomora::EReadMode mode)
    {
        QzEngine& e = engine();
        ASSERT_TRUE(e.internal_LoadSpreadData(0, 0));
        e.setReadMode(mode, false);
        e.switchTo(Tomora::ESS_Intro);
        e.step(0);
        ASSERT_EQ(e.getCurrentStateId(), Tomora::ESS_Intro);
    }
};

TEST_F(MusicAndAmbientTest, SpecsNameACueAndItsPackage)
{
    const std::string token64(64, '0');
    const std::string token63 = std::string(62, '0') + "4";
    struct Case {
        std::string spec;
        std::string name;
        int package;
        const char* trace;
    };
    const Case cases[] = {
        {"Plain", "Plain", 0, nullptr},
        {"<2>Two", "Two", 2, nullptr},
        {"<>Empty", "Empty", 0, nullptr},
        {"<7>x", "x", 0, "Sound sequence data package is invalid: <7>x"},
        {"<-1>x", "x", 0, "package is invalid"},
        {"<3x", "<3x", 0, "Incomplete sound sequence data package token: <3x"},
        {"<" + token63 + ">Long", "Long", 4, nullptr},
        // No package number is that long: the spec is refused.
        {"<" + token64 + ">Long", "", 0, "token is too long"},
    };
    for (const Case& c : cases) {
        bool changed = false;
        const std::string out = tracesOf([&] { changed = player().set(c.spec, "Other" + c.spec); });
        EXPECT_TRUE(changed) << c.spec;
        EXPECT_EQ(player().musicName(), c.name) << c.spec;
        EXPECT_EQ(player().musicPackage(), c.package) << c.spec;
        EXPECT_EQ(player().ambientName(), "Other" + c.spec);
        if (c.trace)
            EXPECT_NE(out.find(c.trace), std::string::npos) << c.spec << "\n" << out;
        else
            EXPECT_EQ(out, "") << c.spec;
    }
    EXPECT_LT(player().playMusic(), 0);
    EXPECT_FALSE(player().isMusicDone());
}

// The run: read with me plays the theme at the intro and the birds
// after it; read to me waits for the theme, then asks for Page1's outro
// towards Page2.
TEST_F(MusicAndAmbientTest, Page1PlaysItsThemeThenItsAmbient)
{
    enterPage1Intro(Tomora::ERM_ReadWithMe);
    EXPECT_EQ(player().musicName(), "Sample_Theme");
    EXPECT_EQ(player().ambientName(), "Sample_Birds");
    EXPECT_TRUE(player().isMusicPlaying());
    int frames = 0;
    while (player().isMusicPlaying() && frames < 100) {
        soundFrame();
        ++frames;
    }
    EXPECT_NEAR(frames, 300 / 16, 3);
    EXPECT_TRUE(player().isAmbientPlaying());
    EXPECT_TRUE(player().isAmbientDone());
    // The ambient's start clears the music's mark.
    EXPECT_FALSE(player().isMusicDone());
    // The ambient loops until it is stopped.
    for (int i = 0; i < 40; ++i)
        soundFrame();
    EXPECT_TRUE(player().isAmbientPlaying());
    EXPECT_EQ(player().stop(), 0);
    EXPECT_EQ(0, anySequencePlaying());
}

TEST_F(MusicAndAmbientTest, ReadToMeTurnsToPage2AfterTheNarration)
{
    enterPage1Intro(Tomora::ERM_ReadToMe);
    QzEngine& e = engine();
    ASSERT_TRUE(player().isMusicPlaying());
    // Page1's intro graph runs its script node for a few steps.
    for (int steps = 0; steps < 5 && e.getCurrentStateId() == Tomora::ESS_Intro; ++steps)
        e.step(0);
    ASSERT_EQ(e.getCurrentStateId(), Tomora::ESS_ReadStory);
    // The story lasts as long as Page1's narration (7.5 s), by which time the
    // theme (300 ms) has ended.
    int frames = 0;
    while (e.getPendingState() != e.getState(Tomora::ESS_Outro) && frames < 600) {
        EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_ReadStory);
        EXPECT_EQ(e.getDestPage(), -1);
        soundFrame();
        e.step(16);
        ++frames;
    }
    EXPECT_NEAR(frames, 7500 / 16, 4);
    EXPECT_EQ(e.getDestSpread(), 0);
    EXPECT_EQ(e.getDestPage(), 1);
    // In read to me the theme's end starts nothing; the turn, with no music
    // left to wait for, stops the player and clears its flags.
    EXPECT_FALSE(player().isPlaying());
    EXPECT_FALSE(player().isMusicDone());
    EXPECT_EQ(0, anySequencePlaying());
}

TEST_F(MusicAndAmbientTest, SetStopsWhatPlaysAndNeverLeavesItUntracked)
{
    engine().setReadMode(Tomora::ERM_ReadWithMe, false);
    ASSERT_TRUE(player().set("<0>Sample_Theme", "<0>Sample_Birds"));
    ASSERT_GE(player().playMusic(), 0);
    // The same specs: false, and the music stops without the ambient.
    EXPECT_FALSE(player().set("<0>Sample_Theme", "<0>Sample_Birds"));
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(0, anySequencePlaying());

    // New specs: the music's stop does not chain to an ambient nobody tracks.
    ASSERT_GE(player().playMusic(), 0);
    EXPECT_TRUE(player().set("Sample_Birds", "Sample_Theme"));
    EXPECT_EQ(0, anySequencePlaying());
    EXPECT_FALSE(player().isMusicDone());

    // The ambient plays alone; playing the music stops it.
    ASSERT_GE(player().playAmbient(), 0);
    EXPECT_TRUE(player().isAmbientPlaying());
    EXPECT_FALSE(player().pauseMusic());
    ASSERT_GE(player().playMusic(), 0);
    EXPECT_TRUE(player().isMusicPlaying());
    EXPECT_FALSE(player().isAmbientDone());
    EXPECT_EQ(player().stop(), 0);
    EXPECT_EQ(0, anySequencePlaying());
    EXPECT_FALSE(player().resumeMusic());
}

TEST_F(MusicAndAmbientTest, PausedMusicStartsAgainOnResume)
{
    engine().setReadMode(Tomora::ERM_ReadWithMe, false);
    ASSERT_TRUE(player().set("Sample_Theme", "Sample_Birds"));
    ASSERT_GE(player().playMusic(), 0);
    soundFrame();
    ASSERT_TRUE(player().pauseMusic());
    EXPECT_FALSE(player().pauseAmbient());
    // The fade's stop does not start the ambient of a paused music.
    for (int i = 0; i < 40; ++i)
        soundFrame();
    EXPECT_FALSE(player().isAmbientPlaying());
    EXPECT_TRUE(player().resumeMusic());
    EXPECT_TRUE(player().isMusicPlaying());
    EXPECT_FALSE(player().resumeAmbient());
}

} // namespace
