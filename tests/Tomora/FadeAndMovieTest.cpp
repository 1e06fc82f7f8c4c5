// The engine's fade timing and its movie playback.
#include "Tomora/QzEngine.h"

#include "GEBase/Singleton.h"
#include "GEBase/TestFiles.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "Selk/HostControl.h"
#include "Selk/VideoPlayback.h"

#include "../GERender/GLTestSupport.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Tomora::FadeEffectCallback;
using tomoratest::engine;

// The frame (from 1) of each notification.
struct Recorder : FadeEffectCallback {
    void notify(EFadeStage stage) override { events.push_back({stage, frame}); }
    struct Event {
        EFadeStage stage;
        int frame;
    };
    std::vector<Event> events;
    int frame = 0;
};

TEST(FadeTest, TwentyMillisecondFrames)
{
    Tomora::QzEngine& e = engine();
    Recorder recorder;
    ASSERT_TRUE(e.beginFadeEffect(200.0f, &recorder));
    EXPECT_FALSE(e.beginFadeEffect(200.0f, nullptr)) << "a fade is running";
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].stage, FadeEffectCallback::EFS_Begin);
    while (e.isFadeEffectRunning() && recorder.frame < 200) {
        ++recorder.frame;
        e.tickFadeEffect(20.0f);
    }
    ASSERT_EQ(recorder.events.size(), 3u);
    // 400 ms of covering is 20 frames; the screen is full one frame later.
    EXPECT_EQ(recorder.events[1].stage, FadeEffectCallback::EFS_Full);
    EXPECT_EQ(recorder.events[1].frame, 21);
    // Six frames of hold (0 to 100 ms, then the switch), 20 of uncovering,
    // the end one frame after alpha reached 0.
    EXPECT_EQ(recorder.events[2].stage, FadeEffectCallback::EFS_Finished);
    EXPECT_EQ(recorder.events[2].frame, 21 + 6 + 20 + 1);

    // A second fade holds again, and works without a callback.
    ASSERT_TRUE(e.beginFadeEffect(200.0f, nullptr));
    int frames = 0;
    while (e.isFadeEffectRunning() && frames < 200) {
        ++frames;
        e.tickFadeEffect(20.0f);
    }
    EXPECT_EQ(frames, 48);
}

// The fade drawn on the 480 x 272 screen: white over all of it once covered,
// nothing drawn once it has ended.
TEST(FadeTest, FullCoverIsAWhiteScreenAndTheEndDrawsNothing)
{
    gltest::makeCurrent();
    gltest::initDynamicRender();
    Tomora::QzEngine& e = engine();
    // Every pixel of the screen after clearing it black and drawing the fade.
    auto screenAfterFade = [&e] {
        RH_ClearScreen();
        e.renderFadeFffect();
        std::vector<gltest::Rgba> pixels(480 * 272);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 480, 272, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    auto allOf = [](const std::vector<gltest::Rgba>& pixels, gltest::Rgba colour) {
        for (const gltest::Rgba& pixel : pixels) {
            if (pixel.r != colour.r || pixel.g != colour.g || pixel.b != colour.b)
                return false;
        }
        return true;
    };

    Recorder recorder;
    ASSERT_TRUE(e.beginFadeEffect(200.0f, &recorder));
    while (recorder.events.size() < 2 && recorder.frame < 200) {
        ++recorder.frame;
        e.tickFadeEffect(20.0f);
    }
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_TRUE(allOf(screenAfterFade(), gltest::kWhite));
    // Half way back the screen is a grey between the two.
    for (int frame = 0; frame < 6 + 10; ++frame)
        e.tickFadeEffect(20.0f);
    const gltest::Rgba grey = screenAfterFade()[136 * 480 + 240];
    EXPECT_GT(grey.r, 64);
    EXPECT_LT(grey.r, 192);
    while (e.isFadeEffectRunning() && recorder.frame < 200) {
        ++recorder.frame;
        e.tickFadeEffect(20.0f);
    }
    ASSERT_FALSE(e.isFadeEffectRunning());
    EXPECT_TRUE(allOf(screenAfterFade(), gltest::kBlack));
}

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Quorvel::Selk::Host::UseVirtualClock(true);
        mFolder = freshTestFolder("TomoraMovie");
        std::ofstream(mFolder + "/Intro.mp4") << "movie";
        engine().setBookBasePath(mFolder + "/");
    }
    void TearDown() override
    {
        engine().stopMoviePlaying();
        engine().setBookBasePath("");
    }
    static void touch(bool down)
    {
        TPData data;
        data.down = down;
        TouchScreen& screen = Singleton<InputManager, Tag_Singleton_Auto>::instance().getTouchScreen();
        screen.setTpData(data);
        screen.update();
    }
    std::string mFolder;
};

TEST_F(MovieTest, ATouchStopsAPlayingMovie)
{
    Tomora::QzEngine& e = engine();
    EXPECT_TRUE(e.isMovieStop());
    ASSERT_TRUE(e.playMovie("Intro.mp4"));
    EXPECT_TRUE(e.isMoviePlaying());
    EXPECT_FALSE(e.playMovie("Intro.mp4")) << "one movie at a time";
    int ms = 20;
    e.onUpdate(ms);
    EXPECT_TRUE(e.isMoviePlaying());
    touch(true);
    e.onUpdate(ms);
    EXPECT_TRUE(e.isMovieStop());
    touch(false);
}

TEST_F(MovieTest, AMissingMovieNeverCountsAsPlaying)
{
    Tomora::QzEngine& e = engine();
    e.playMovie("Missing.mp4");
    EXPECT_FALSE(e.isMoviePlaying());
    int ms = 20;
    e.onUpdate(ms);
    EXPECT_TRUE(e.isMovieStop());
    // Stopping without a movie is harmless.
    e.stopMoviePlaying();
    EXPECT_TRUE(e.isMovieStop());
}

} // namespace
