// Motion tracks: the name list, track files with their defaults, shared
// tracks released with their last instance, and what an instance reports to
// its owner while it plays.
#include "GE2D/Map/IMotionEvent.h"
#include "GE2D/Map/Motion2DData.h"
#include "GE2D/Map/Motion2DDataManager.h"
#include "GE2D/Map/MotionInstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../GERender/GLTestSupport.h"
#include "../ScratchDir.h"

namespace {

// Writes small track files and name lists into a scratch folder, points the manager's static path
// at that folder, and plays the tracks through MotionInstance. The manager turns a name or number
// into a shared track; an instance holds a handle to it, advances its own time in update and
// reports ids and events to the owner it was given. The manager is a singleton that outlives each
// test, so track counts are compared with the count at the start, and tests that use numbers
// reload the name list first. An instance has to be set running before update moves it.
typedef tMath::tVector<float, 2> Vec2;

// Keeps reports in order of arrival, so a test can tell a value reported once from one repeated at
// each update. An owner is declared before its instance and is therefore destroyed after it, which
// keeps the pointer the instance holds valid.
struct MotionRecorder : IMotionEvent {
    bool HandleMotionEvent(eMotionEvent event, const char*) override
    {
        events.push_back(int(event));
        return true;
    }
    bool HandleMotionAnimation(int animation) override
    {
        animations.push_back(animation);
        return true;
    }
    std::vector<int> events;
    std::vector<int> animations;
};

class MotionTrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old path is saved before the assertion because TearDown runs even when SetUp fails,
        // and it would otherwise restore an empty string.
        std::strcpy(saved, Motion2DDataManager::sMotionTrackPath);
        // Strictly less, so that the terminating zero of the copied path fits too.
        ASSERT_LT(folder.path().size(), sizeof Motion2DDataManager::sMotionTrackPath);
        std::strcpy(Motion2DDataManager::sMotionTrackPath, folder.path().c_str());
    }
    void TearDown() override { std::strcpy(Motion2DDataManager::sMotionTrackPath, saved); }

    void write(const std::string& name, const std::string& text)
    {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the manager opens the file. Binary mode keeps "\r\n" as written on every
        // platform.
        std::ofstream(folder.path(name), std::ios::binary) << text;
    }
    static Motion2DDataManager& manager() { return Motion2DDataManagerSingleton::instance(); }

    scratch::ScratchDir folder{"motiontrack"};
    char saved[256] = {};
};

const char* const kLine = R"(<AnimatedMotion>
  <KeyFrame x="0" y="0" time="0"/>
  <KeyFrame x="100" y="0" time="2"/>
</AnimatedMotion>)";

TEST_F(MotionTrackTest, NameListNumbersLinesLongerThanTwoCharacters)
{
    write("MotionTrack.txt", "a\nbridge\n\nlift");
    ASSERT_TRUE(manager().reLoadMotionName2ID());
    EXPECT_STREQ("bridge", manager().getMotionNameByID(0));
    EXPECT_STREQ("lift", manager().getMotionNameByID(1));
    EXPECT_EQ(nullptr, manager().getMotionNameByID(2));
    EXPECT_EQ(nullptr, manager().getMotionNameByID(-1));

    // Reloading replaces the old names instead of adding to them, and a trailing carriage return
    // or tab is not part of a name.
    write("MotionTrack.txt", "gate\r\nrope\t\n");
    ASSERT_TRUE(manager().reLoadMotionName2ID());
    EXPECT_STREQ("gate", manager().getMotionNameByID(0));
    EXPECT_STREQ("rope", manager().getMotionNameByID(1));

    // A failed load also empties the list: number 0 was "gate" just before.
    EXPECT_FALSE(manager().LoadMotionName2ID(folder.path("missing.txt").c_str()));
    EXPECT_EQ(nullptr, manager().getMotionNameByID(0));
}

TEST_F(MotionTrackTest, TwoInstancesShareATrackReleasedWithTheLast)
{
    write("line.xml", kLine);
    const int before = manager().getCount();
    // Allocated with new so that the test decides when each instance lets go of the track. Without
    // an owner there is nobody to report to, and null is accepted for that.
    auto* first = new MotionInstance(nullptr);
    auto* second = new MotionInstance(nullptr);
    ASSERT_TRUE(first->init("line", false));
    ASSERT_TRUE(second->init("line", false));
    EXPECT_EQ(first->mHandle, second->mHandle);
    EXPECT_EQ(first->mMovement, second->mMovement);
    EXPECT_EQ(before + 1, manager().getCount());
    delete first;
    ASSERT_NE(nullptr, manager().getData(second->mHandle));
    EXPECT_EQ(Vec2(100, 0), second->mMovement->mEndPos);
    // Copied out first, since the handle must still be known after its instance is gone.
    const int handle = second->mHandle;
    delete second;
    EXPECT_EQ(nullptr, manager().getData(handle));
    EXPECT_EQ(before, manager().getCount());
}

TEST_F(MotionTrackTest, RunningInstanceFollowsTheKeyTimesToTheEnd)
{
    write("line.xml", kLine);
    MotionRecorder owner;
    MotionInstance instance(&owner);
    ASSERT_TRUE(instance.init("line", false));
    EXPECT_EQ(0, *instance.getMotionInfo());
    Vec2 pos(7, 7);
    // The track has no speed, so its key times count: 100 pixels in 2 s.
    instance.update(1);  // not running: nothing moves
    EXPECT_TRUE(instance.getPosValue(pos));
    EXPECT_EQ(Vec2(0, 0), pos);

    instance.setStatus(0, true, false);
    // One of 2 seconds gives half the way, x = 50. The next update brings the time to 2.5, past
    // the end: the position stays at the last key point and getPosValue returns false to say that
    // the movement is over.
    instance.update(1);
    EXPECT_TRUE(instance.getPosValue(pos));
    EXPECT_EQ(Vec2(50, 0), pos);
    instance.update(1.5f);
    EXPECT_FALSE(instance.getPosValue(pos));
    EXPECT_EQ(Vec2(100, 0), pos);
    // No key frame has an event: none is ever reported.
    EXPECT_TRUE(owner.events.empty());

    float time = 0;
    bool running = false, paused = true;
    // A start time outside the track is clamped to its range: 9 becomes the total time 2, and -3
    // below becomes 0.
    instance.setStatus(9, true, true);
    instance.getStatus(time, running, paused);
    EXPECT_FLOAT_EQ(2, time);
    EXPECT_TRUE(running);
    EXPECT_TRUE(paused);
    instance.setStatus(-3, false, false);
    instance.getStatus(time, running, paused);
    EXPECT_FLOAT_EQ(0, time);

    int count = 0;
    std::vector<Vec2> points;
    EXPECT_TRUE(instance.getTrackDataSize(count));
    EXPECT_EQ(2, count);
    EXPECT_TRUE(instance.getTrackData(points));
    EXPECT_EQ(Vec2(100, 0), points.at(1));
}

TEST_F(MotionTrackTest, AnimationIdsAndEventsAreReportedOnChange)
{
    // The reported animation is the id minus one, so id 1 arrives as 0 and id 3 as 2, while id 0
    // means that the key frame leaves the animation as it is. An event is reported when it differs
    // from the last one reported, and the first update reports the starting value even if it is no
    // event.
    write("ids.xml", R"(<AnimatedMotion speed="2.5" moveMode="3">
  <KeyFrame id="1" x="0" time="0"/>
  <KeyFrame id="0" x="10" time="1" event="ChangeDirection"/>
  <KeyFrame id="3" x="20" time="2" event="changedirection"/>
  <KeyFrame id="9" x="30" time="3"/>
</AnimatedMotion>)");
    MotionRecorder owner;
    MotionInstance instance(&owner);
    ASSERT_TRUE(instance.init("ids", false));
    EXPECT_EQ(3, *instance.getMotionInfo());
    // "2.5" is read as an integer speed: 30 pixels take 15 s.
    EXPECT_FLOAT_EQ(2, instance.mMovement->mSpeed);
    EXPECT_FLOAT_EQ(15, instance.mMovement->mTotalTime);

    // Timed by speed 2, the key frames' own times still pick the ids.
    instance.setStatus(0, true, false);
    // The time lies in the first key interval, 0 to 1, which takes its id and event from the key
    // frame that opens it.
    instance.update(0.5f);
    EXPECT_EQ(std::vector<int>{0}, owner.animations);
    EXPECT_EQ(std::vector<int>{0}, owner.events);
    instance.update(1);  // t = 1.5: id 0 changes nothing; ChangeDirection
    EXPECT_EQ(std::vector<int>{0}, owner.animations);
    EXPECT_EQ((std::vector<int>{0, 1}), owner.events);
    instance.update(1);  // t = 2.5: animation 2; the wrong case is no event
    EXPECT_EQ((std::vector<int>{0, 2}), owner.animations);
    EXPECT_EQ((std::vector<int>{0, 1, 0}), owner.events);
    instance.update(10);  // the last key frame's id 9 is never reported
    EXPECT_EQ((std::vector<int>{0, 2}), owner.animations);
}

TEST_F(MotionTrackTest, BadTracksLeaveTheOwnerWithoutOne)
{
    // Number 0 has a track file, number 1 is listed without one, and 7 is beyond the list.
    write("MotionTrack.txt", "line\nnowhere\n");
    write("line.xml", kLine);
    write("one.xml", R"(<AnimatedMotion><KeyFrame x="1"/></AnimatedMotion>)");
    // Four key frames, so that the unknown curve type and not a lack of points is the reason for
    // the refusal.
    write("kind.xml", R"(<AnimatedMotion curveType="3"><KeyFrame/><KeyFrame/><KeyFrame/><KeyFrame/></AnimatedMotion>)");
    write("other.xml", R"(<Motion><KeyFrame/><KeyFrame/></Motion>)");
    write("broken.xml", R"(<AnimatedMotion><KeyFrame)");
    ASSERT_TRUE(manager().reLoadMotionName2ID());
    const int before = manager().getCount();
    // A refused track gives handle 0 and leaves the instance without a movement. The remaining
    // calls must then do nothing: the position passed in keeps its 7, 7, and neither update nor
    // render may touch the absent track.
    for (const char* name : {"missing", "one", "kind", "other", "broken"}) {
        EXPECT_EQ(0, manager().add(name)) << name;
        MotionRecorder owner;
        MotionInstance instance(&owner);
        EXPECT_FALSE(instance.init(name, true)) << name;
        Vec2 pos(7, 7);
        EXPECT_FALSE(instance.getPosValue(pos));
        EXPECT_EQ(Vec2(7, 7), pos);
        int count = 0;
        EXPECT_FALSE(instance.getTrackDataSize(count));
        instance.setStatus(1, true, false);
        instance.update(1);
        instance.render();
        EXPECT_EQ(0, *instance.getMotionInfo());
        EXPECT_TRUE(owner.events.empty() && owner.animations.empty());
    }
    EXPECT_EQ(before, manager().getCount());

    MotionInstance byNumber(nullptr);
    EXPECT_TRUE(byNumber.init(0, false));
    EXPECT_FALSE(byNumber.init(1, false));
    EXPECT_FALSE(byNumber.init(7, false));
}

// A track nested 300,000 elements deep (which would overflow the stack of
// the XML library's recursive parsing) is refused with a trace that names it.
TEST_F(MotionTrackTest, ATrackNested300000DeepIsRefusedByName)
{
    const int depth = 300000;
    std::string nested = "<AnimatedMotion>";
    // A level takes 3 characters to open and 4 to close, and the outer element adds 33, so 40
    // spare characters avoid any regrowth.
    nested.reserve(size_t(depth) * 7 + 40);
    for (int i = 0; i < depth; ++i)
        nested += "<a>";
    for (int i = 0; i < depth; ++i)
        nested += "</a>";
    write("deep.xml", nested + "</AnimatedMotion>");
    MotionRecorder owner;
    MotionInstance instance(&owner);
    // The trace goes to standard output, so capturing has to start before init and end before the
    // text is searched.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(instance.init("deep", true));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, said.find("deep.xml: XML nested deeper than 256 elements; the file is refused"))
        << said;
}

// A track folder deeper than the old fixed name buffers held still works.
TEST_F(MotionTrackTest, LongTrackFolderWorks)
{
    std::string deep = folder.path();
    // A step adds 14 characters, so a shorter scratch path ends between 200 and 213; the track's
    // file name adds another 22.
    while (deep.size() < 200)
        deep += "/deeper_folder";
    std::filesystem::create_directories(deep);
    std::ofstream(deep + "/MotionTrack.txt") << "a_long_track_name\n";
    std::ofstream(deep + "/a_long_track_name.xml") << kLine;
    // Replaces the path set by SetUp; TearDown restores the one saved before both.
    std::strcpy(Motion2DDataManager::sMotionTrackPath, deep.c_str());
    ASSERT_TRUE(manager().reLoadMotionName2ID());
    MotionInstance instance(nullptr);
    EXPECT_TRUE(instance.init(0, false));
    // A name longer than a path may be is refused with a trace.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(instance.init(std::string(5000, 'x').c_str(), false));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, said.find("refused")) << said;
}

// The debug path: a polyline's key points, a spline sampled every 4 px of
// its length, drawn as a line strip from the track's vertex buffer.
TEST_F(MotionTrackTest, DebugPathIsALineStripOfTheTrack)
{
    // The context must be current before init, because asking for the debug path already creates a
    // vertex buffer.
    gltest::makeCurrent();
    // At y = 50.5 the line runs through the centres of pixel row 50, so rounding cannot move it to
    // a neighbouring row.
    write("flat.xml", R"(<AnimatedMotion><KeyFrame x="10" y="50.5" time="0"/><KeyFrame x="200" y="50.5" time="1"/>
</AnimatedMotion>)");
    write("curve.xml", R"(<AnimatedMotion curveType="2" speed="10">
  <KeyFrame x="0" y="0"/><KeyFrame x="40" y="0"/><KeyFrame x="80" y="0"/></AnimatedMotion>)");
    MotionInstance flat(nullptr);
    ASSERT_TRUE(flat.init("flat", true));
    EXPECT_NE(0u, flat.mVertexBuffer);
    EXPECT_EQ(2, flat.mVertexCount);
    // The buffer belongs to the shared track: a second instance gets the same one.
    MotionInstance again(nullptr);
    ASSERT_TRUE(again.init("flat", true));
    EXPECT_EQ(flat.mVertexBuffer, again.mVertexBuffer);
    MotionInstance curve(nullptr);
    ASSERT_TRUE(curve.init("curve", true));
    // One vertex per full 4 pixels plus the starting one: a length of 80 would give 21.
    EXPECT_EQ(int(curve.mMovement->mTotalLength / 4) + 1, curve.mVertexCount);
    // Whether an instance has a debug path is its own choice at init: this one shows no buffer
    // although "curve" is loaded with one.
    MotionInstance none(nullptr);
    ASSERT_TRUE(none.init("curve", false));
    EXPECT_EQ(0u, none.mVertexBuffer);
    // A track of any length has at most 4096 vertices: a billion pixels gave
    // 250 million, and a length beyond int a count no int holds.
    for (const char* far : {"1e9", "1e30"}) {
        write("far.xml", std::string(R"(<AnimatedMotion curveType="2" speed="10"><KeyFrame x="0" y="0"/>)") +
                             "<KeyFrame x=\"" + far + R"(" y="0"/><KeyFrame x="0" y="0"/></AnimatedMotion>)");
        // Declared inside the loop so that the track is released before the next turn. Were it
        // still held, init would share the old track instead of reading the rewritten file.
        MotionInstance track(nullptr);
        ASSERT_TRUE(track.init("far", true)) << far;
        EXPECT_EQ(4096, track.mVertexCount) << far;
    }

    // The strip covers x from 10 to 200, so (100, 50) is on it, (100, 60) lies below and (220, 50)
    // past its end.
    flat.render();
    EXPECT_EQ(gltest::kWhite, gltest::pixel(100, 50));
    EXPECT_EQ(gltest::kBlack, gltest::pixel(100, 60));
    EXPECT_EQ(gltest::kBlack, gltest::pixel(220, 50));
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    // Drawing the untextured line must leave texturing enabled for whatever is drawn next.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

}  // namespace
