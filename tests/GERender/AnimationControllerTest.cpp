/*
 * Feeds hand-made animations to an AnimationController and checks its time, state, output and
 * reported events after each step. start() puts an animation on the track, AdvanceTime moves it,
 * and a Recorder set as the handler collects the events in order. The handler is set before
 * start(), which reports APE_STARTED itself, so most tests clear the recorder before they advance.
 * The controller works on the set it is given by pointer, so the set is declared first and
 * outlives it.
 */
#include "GERender/AnimationController.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "GERender/SFXFeatures.h"

using namespace anim2d;

namespace {

struct KeySpec {
    float time;
    uint8_t event;
    uint8_t param;
    int16_t sound;
};

AnimationData animation(uint32_t mode, float length, const std::vector<KeySpec>& keys)
{
    AnimationData data;
    data.playMode = mode;
    data.length = length;
    data.m_uiKeyNum = uint32_t(keys.size());
    int16_t sprite = 0;
    for (const KeySpec& spec : keys) {
        KeyFrame key;
        key.time = spec.time;
        // Sprites are numbered like the keys, so the sprite in the output tells which key it came
        // from.
        key.sprite = sprite++;
        key.eventCode = spec.event;
        key.eventParam = spec.param;
        key.sound = spec.sound;
        data.keys.push_back(key);
    }
    return data;
}

struct Recorder : AnimationPlaybackEventHandler {
    std::vector<std::pair<int, int>> events;  // event, event code
    void HandleAnimationCallback(eAnimationPlaybackEvent event, AnimationTrack const& track) override
    {
        events.push_back({int(event), int(track.eventCode)});
    }
};

// Sets the track up by hand instead of going through a model. It can be called again on a
// controller that has already run, even one that is held.
void start(AnimationController& controller, unsigned index, float speed = 1.0f, float time = 0.0f)
{
    const AnimationData& data = controller.m_pSet->animations[index];
    AnimationTrack track;
    track.animation = uint8_t(index);
    track.length = data.length;
    track.playMode = uint8_t(data.playMode);
    track.speed = speed;
    track.time = time;
    track.playing = 1;
    controller.SetTrackDesc(track);
    // 255 stands for no key visited yet; otherwise a second start would inherit the last key of
    // the run before.
    controller.m_Output.lastKey = 255;
    controller.m_iState = AnimationController::kRunning;
}

std::vector<int> gPlayed;
int recordPlay(int id)
{
    gPlayed.push_back(id);
    return id;
}

} // namespace

TEST(AnimationController, LoopsWrapOncePerUpdate)
{
    AnimationSet set;
    set.animations.push_back(animation(APM_LOOP, 1.0f, {{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 0, 0, 0}}));
    AnimationController controller(&set);
    Recorder recorder;
    controller.m_pEventHandler = &recorder;
    start(controller, 0);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{APE_STARTED, 0}}), recorder.events);
    recorder.events.clear();
    // One length is taken off per update, however far the step goes: 2.5 - 1 = 1.5, which is still
    // past the end, with a single APE_LOOPED.
    controller.AdvanceTime(2.5f);
    EXPECT_FLOAT_EQ(1.5f, controller.m_Track.time);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{APE_LOOPED, 0}}), recorder.events);
    EXPECT_EQ(AnimationController::kRunning, controller.m_iState);
    EXPECT_EQ(1, controller.m_Output.valid);

    recorder.events.clear();
    controller.m_Track.speed = -1.0f;
    controller.m_Track.time = 0.2f;
    // Backwards the length is added: 0.2 - 0.5 = -0.3, and -0.3 + 1 = 0.7.
    controller.AdvanceTime(0.5f);
    EXPECT_FLOAT_EQ(0.7f, controller.m_Track.time);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{APE_LOOPED_BACK, 0}}), recorder.events);
}

TEST(AnimationController, OnceRunBackwardsStopsAtTheStart)
{
    AnimationSet set;
    set.animations.push_back(animation(APM_ONCE, 1.0f, {{0, 0, 0, 0}, {1, 0, 0, 0}}));
    AnimationController controller(&set);
    Recorder recorder;
    controller.m_pEventHandler = &recorder;
    start(controller, 0, -1.0f, 0.3f);
    recorder.events.clear();
    // 0.3 - 0.5 falls below 0, so the time is held at 0 and the track stops, just as at the far
    // end.
    controller.AdvanceTime(0.5f);
    EXPECT_EQ(0.0f, controller.m_Track.time);
    EXPECT_EQ(0, controller.m_Track.playing);
    EXPECT_EQ(AnimationController::kStopped, controller.m_iState);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{APE_STOPPED, 0}}), recorder.events);
}

TEST(AnimationController, BackAndForthTurnsAtBothEnds)
{
    AnimationSet set;
    set.animations.push_back(animation(APM_BACK_AND_FORTH, 1.0f, {{0, 0, 0, 0}, {1, 0, 0, 0}}));
    AnimationController controller(&set);
    Recorder recorder;
    controller.m_pEventHandler = &recorder;
    start(controller, 0, 1.0f, 0.5f);
    recorder.events.clear();
    // 0.5 + 0.75 passes the end by 0.25. The excess is dropped, not played backwards: the time
    // stays at 1 and the direction turns.
    controller.AdvanceTime(0.75f);
    EXPECT_EQ(1.0f, controller.m_Track.time);
    EXPECT_EQ(1, controller.m_Track.reverse);
    controller.AdvanceTime(0.25f);
    EXPECT_FLOAT_EQ(0.75f, controller.m_Track.time);
    // 0.75 - 2 is cut to 0 in the same way, and the track turns forwards again.
    controller.AdvanceTime(2.0f);
    EXPECT_EQ(0.0f, controller.m_Track.time);
    EXPECT_EQ(0, controller.m_Track.reverse);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{APE_TURNED, 0}, {APE_TURNED, 0}}), recorder.events);
}

TEST(AnimationController, SkippedKeysAreAllReportedWithAHandler)
{
    AnimationSet set;
    set.animations.push_back(
        animation(APM_ONCE, 2.0f, {{0, 0, 0, 0}, {0.2f, 10, 0, 0}, {0.4f, 11, 0, 0}, {0.6f, 12, 0, 0}, {2, 0, 0, 0}}));
    AnimationController controller(&set);
    Recorder recorder;
    controller.m_pEventHandler = &recorder;
    start(controller, 0);
    recorder.events.clear();
    // One step passes the keys at 0.2, 0.4 and 0.6, and their events arrive in the order of time.
    controller.AdvanceTime(1.0f);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{APE_KEYFRAME, 10}, {APE_KEYFRAME, 11}, {APE_KEYFRAME, 12}}),
              recorder.events);
    // The output is that of the last key visited with an event.
    EXPECT_EQ(3, controller.m_Output.sprite);
    EXPECT_EQ(3, controller.m_Output.lastKey);
}

TEST(AnimationController, CommandsHoldJumpAndSkipMissingKeys)
{
    AnimationSet set;
    set.animations.push_back(animation(APM_LOOP, 2.0f, {{0, 0, 0, 0}, {0.5f, AKC_HOLD, 0, 0}, {2, 0, 0, 0}}));
    set.animations.push_back(
        animation(APM_LOOP, 2.0f, {{0, 0, 0, 0}, {0.5f, AKC_GOTO, 99, 0}, {1.0f, 5, 0, 0}, {2, 0, 0, 0}}));
    AnimationController controller(&set);
    // No handler is set for this part: the hold command works without one.
    start(controller, 0);
    controller.AdvanceTime(0.6f);
    // The time stays at the 0.6 it reached and is not set back to the key's 0.5; the next update
    // leaves it there.
    EXPECT_EQ(AnimationController::kHeld, controller.m_iState);
    controller.AdvanceTime(0.6f);
    EXPECT_FLOAT_EQ(0.6f, controller.m_Track.time);
    start(controller, 0);
    controller.AdvanceTime(0.1f);
    EXPECT_FLOAT_EQ(0.1f, controller.m_Track.time);

    Recorder recorder;
    controller.m_pEventHandler = &recorder;
    start(controller, 1);
    recorder.events.clear();
    controller.AdvanceTime(1.2f);
    // The jump names no key: it is skipped, and as a command it ends the
    // visit, so the later key is not reported.
    EXPECT_FLOAT_EQ(1.2f, controller.m_Track.time);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(AnimationController::kRunning, controller.m_iState);
}

TEST(AnimationController, EventsPastTheListAreDropped)
{
    std::vector<KeySpec> keys;
    // Forty keys with an event, 0.025 apart, the last at 0.975.
    for (int i = 0; i < 40; ++i)
        keys.push_back({i / 40.0f, 5, uint8_t(i), 0});
    keys.push_back({1, 0, 0, 0});
    AnimationSet set;
    set.animations.push_back(animation(APM_ONCE, 1.0f, keys));
    AnimationController controller(&set);
    Recorder recorder;
    controller.m_pEventHandler = &recorder;
    start(controller, 0);
    recorder.events.clear();
    // Passes all forty keys in one step but stays short of the end at 1, so no stop event joins
    // the list.
    controller.AdvanceTime(0.99f);
    EXPECT_EQ(AnimationController::kMaxEvents, recorder.events.size());
}

TEST(AnimationController, KeySoundsPlayOnlyWhenTimeMoves)
{
    SFXFeatures hooks = SFXFeatures::Get();
    hooks.sndPlay = recordPlay;
    SFXFeatures::Set(&hooks);
    gPlayed.clear();
    AnimationSet set;
    set.animations.push_back(animation(APM_LOOP, 1.0f, {{0, 0, 0, 7}, {0.5f, 0, 0, 8}, {1, 0, 0, 0}}));
    AnimationController controller(&set);
    start(controller, 0);
    // The track stands on the first key, whose sound is 7, but a step of zero plays nothing.
    controller.AdvanceTime(0.0f);
    EXPECT_TRUE(gPlayed.empty());
    controller.AdvanceTime(0.6f);
    // The step to 0.6 lands on the second key and plays its sound alone; the 7 of the key left
    // behind is not made up for.
    EXPECT_EQ(std::vector<int>{8}, gPlayed);
    SFXFeatures::Set(nullptr);
    // With the default hooks back, the play hook answers -1 and recordPlay is no longer reached.
    EXPECT_EQ(-1, SFXFeatures::Get().sndPlay(3));
}
