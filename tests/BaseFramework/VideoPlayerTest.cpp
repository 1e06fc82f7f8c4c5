/*
 * Checks the video player against a playback that records the calls it gets instead of showing a
 * movie. The duration is set by the fixture and time moves only when a test advances the clock, so
 * the end of a movie is reached exactly and without waiting. The call log is shared by all
 * players, so it is cleared before each test.
 */
#include "Platform/Quorvel/VideoPlayer.h"
#include "Selk/HostControl.h"
#include "Selk/VideoPlayback.h"

#include <gtest/gtest.h>

namespace {

using Quorvel::Selk::CVideoPlayback;
using Calls = std::vector<std::string>;

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CVideoPlayback::ClearCallLog();
        // In the same unit as AdvanceClock.
        CVideoPlayback::SetDuration(1000000);
        mDataPath = std::string(SB_TEST_DIR) + "/Data/";
    }

    std::string mDataPath;
};

TEST_F(VideoPlayerTest, NothingOpenIsNotFinished)
{
    VideoPlayer player;
    EXPECT_EQ(player.OpenVideoPlayer(), EVEC_OK);
    EXPECT_FALSE(player.IsFinished());
    EXPECT_TRUE(CVideoPlayback::CallLog().empty());
}

TEST_F(VideoPlayerTest, PathAndNameAreJoinedWithoutSeparator)
{
    VideoPlayer player;
    player.SetVideoPath(mDataPath + "in");
    EXPECT_EQ(player.PlayVideo("tro.mov"), EVEC_OK);
    std::string full = mDataPath + "intro.mov";
    // The joined path is passed to the playback twice.
    EXPECT_EQ(CVideoPlayback::CallLog(), Calls({"Start " + full + " " + full}));
    EXPECT_FALSE(player.IsFinished());
    EXPECT_EQ(player.CloseVideoPlayer(), EVEC_OK);
}

TEST_F(VideoPlayerTest, PausedTimeDoesNotCountAndCloseAfterTheEndStillStops)
{
    using Quorvel::Selk::Host::AdvanceClock;
    VideoPlayer player;
    player.SetVideoPath(mDataPath);
    player.PlayVideo("intro.mov");
    // Played time: 600000 before the pause, none for the 5000000 paused, then 300000 makes 900000,
    // still short of 1000000. The last 100000 reaches the duration exactly, and that counts as
    // finished.
    AdvanceClock(600000);
    player.PauseVideo();
    AdvanceClock(5000000);
    EXPECT_FALSE(player.IsFinished());
    player.ResumeVideo();
    AdvanceClock(300000);
    EXPECT_FALSE(player.IsFinished());
    AdvanceClock(100000);
    EXPECT_TRUE(player.IsFinished());

    player.CloseVideoPlayer();
    EXPECT_FALSE(player.IsFinished());
    Calls calls = CVideoPlayback::CallLog();
    ASSERT_EQ(calls.size(), 5u);
    // Start is left out because it carries the path. Closing sends both Stop and End even though
    // the movie has already run out.
    EXPECT_EQ(Calls(calls.begin() + 1, calls.end()), Calls({"Pause", "Resume", "Stop", "End"}));

    // The player can play again once closed.
    player.PlayVideo("intro.mov");
    player.StopVideo();
    // A stopped movie counts as finished although its time is not up.
    EXPECT_TRUE(player.IsFinished());
    player.CloseVideoPlayer();
}

TEST_F(VideoPlayerTest, MissingMovieHasFinishedAtOnce)
{
    VideoPlayer player;
    player.SetVideoPath(mDataPath);
    player.PlayVideo("missing.mov");
    EXPECT_TRUE(player.IsFinished());
    // Destroying an open player releases the playback without ending it.
}

TEST_F(VideoPlayerTest, PlayingTwiceKeepsTheFirstMovie)
{
    VideoPlayer player;
    player.SetVideoPath(mDataPath);
    player.PlayVideo("a.mov");
    // Compared again after the second PlayVideo, to show that the refusal never reached the
    // playback.
    const size_t calls = CVideoPlayback::CallLog().size();
    testing::internal::CaptureStdout();
    player.PlayVideo("b.mov");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("b.mov not played"), std::string::npos);
    EXPECT_EQ(calls, CVideoPlayback::CallLog().size());
    player.CloseVideoPlayer();
    // Without a movie the calls change nothing.
    player.PauseVideo();
    player.ResumeVideo();
    player.StopVideo();
    player.CloseVideoPlayer();
}

} // namespace
