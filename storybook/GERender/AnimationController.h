// Sprite animation playback: the controller advances time through one
// animation of a sprite's animation set, turns key frames into its output
// (frame image, offsets, boxes) and raises playback events and key-frame
// sounds.
#pragma once

#include <cstdint>

#include "GERender/AnimatedSpriteData.h"

namespace anim2d {

enum eAnimationPlaybackEvent {
    APE_STARTED = 1,
    APE_STOPPED = 2,
    APE_LOOPED = 3,
    APE_LOOPED_BACK = 4,
    APE_TURNED = 5,
    APE_KEYFRAME = 6,
    APE_SOUND = 7,  // to the sound handler or hooks only
};

// Key-frame event codes above 240 are run by the controller itself.
enum eAnimationKeyCommand {
    AKC_STOP = 241,
    AKC_GOTO = 242,    // to the key whose index is the parameter
    AKC_HOLD = 243,    // later updates do nothing until started again
    AKC_REWIND = 244,
};

enum ePlayMode { APM_ONCE = 0, APM_LOOP = 1, APM_BACK_AND_FORTH = 2 };

struct AnimationTrack {
    float speed = 1.0f;  // the sign is the direction
    float time = 0.0f;
    float length = 0.0f;
    uint8_t animation = 255;
    uint8_t playMode = 0;
    uint8_t reverse = 0;
    uint8_t eventCode = 0;
    uint8_t eventParam = 0;
    uint8_t playing = 0;
    int16_t sound = 0;
};

struct AnimOutput : KeyFrame {
    uint8_t valid = 0;
    uint8_t keyChanged = 0;
    uint8_t lastKey = 255;
    const AnimationSet* set = nullptr;
};

class AnimationPlaybackEventHandler {
public:
    virtual ~AnimationPlaybackEventHandler() {}
    virtual void HandleAnimationCallback(eAnimationPlaybackEvent event, AnimationTrack const& track) = 0;
};

class AnimationSFXHandler {
public:
    virtual ~AnimationSFXHandler() {}
    // currentSound may be replaced by the handler.
    virtual void HandleSFXCallback(int& currentSound, int sound, AnimationTrack const& track) = 0;
};

class AnimationController {
public:
    enum { kStopped = 0, kRunning = 1, kHeld = 2 };
    // Events one update can list; more are dropped with a trace.
    static constexpr unsigned kMaxEvents = 31;

    explicit AnimationController(const AnimationSet* set);
    static AnimationController* CreateAnimationController(const AnimationSet* set);

    void AdvanceTime(float dt);
    void GetTrackDesc(AnimationTrack* out) const { *out = m_Track; }
    void SetTrackDesc(AnimationTrack const& track);
    void Stop();
    void ResetTime();
    bool GotoFrame(unsigned index);
    const KeyFrame* GetKeyFrame(unsigned animation, unsigned index) const;

    AnimationPlaybackEventHandler* m_pEventHandler;
    AnimationSFXHandler* m_pSFXHandler;
    const AnimationSet* m_pSet;
    AnimationTrack m_Track;
    AnimOutput m_Output;
    int m_iState;
    int m_iCurrentSound;

private:
    const AnimationData* current() const;
    void list(eAnimationPlaybackEvent event, uint8_t code, uint8_t param, int16_t sound);
    void visitKeys(const AnimationData& animation, int newKey, bool forward, bool silent);
    void deliver(bool silent);
    bool runCommand(uint8_t code, uint8_t param);
};

}  // namespace anim2d
