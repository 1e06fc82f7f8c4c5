/*
 * Plays one animation of an AnimationSet: AdvanceTime moves the track's time by the play mode,
 * finds the key in force, copies it to m_Output and lists what happened on the way. Only when
 * time, output and state are settled does deliver pass the list on, running command codes itself
 * and sending the rest to the event or sound handler. That order lets a callback or command change
 * the controller without the update overwriting it. The list is shared by all controllers, and the
 * set must stay alive while a controller uses it.
 */
#include "GERender/AnimationController.h"

#include <cmath>

#include "GEBase/trace.h"
#include "GERender/SFXFeatures.h"

namespace anim2d {

namespace {

// Steps smaller than this count as zero, which makes the update silent.
const float kMinStep = 1e-6f;
// Stored in lastKey when no key has been reached since a stop or a wrap. Key indexes are stored
// there as uint8_t, so a real index must stay below 255.
const uint8_t kNoKey = 255;
// Event codes 241 to 244 are commands that deliver carries out. Codes from 245 up also end a key
// walk, but reach the event handler like ordinary events.
const uint8_t kFirstCommand = 241;
const uint8_t kLastCommand = 244;

// Carries a copy of the track from the moment of listing, so a handler sees the time and flags of
// that point.
struct ListedEvent {
    eAnimationPlaybackEvent event;
    AnimationTrack track;
};

// One list for every controller: updates run one after another on the main
// thread.
ListedEvent gEvents[AnimationController::kMaxEvents];
unsigned gEventCount = 0;

}  // namespace

AnimationController::AnimationController(const AnimationSet* set)
    : m_pEventHandler(nullptr), m_pSFXHandler(nullptr), m_pSet(set), m_iState(kRunning), m_iCurrentSound(-1)
{
}

// The caller owns the new controller.
AnimationController* AnimationController::CreateAnimationController(const AnimationSet* set)
{
    return new AnimationController(set);
}

const AnimationData* AnimationController::current() const
{
    if (!m_pSet || m_Track.animation >= m_pSet->animations.size())
        return nullptr;
    return &m_pSet->animations[m_Track.animation];
}

// Null for a missing key, unlike AnimationData::GetKeyFrame, which returns an empty one.
const KeyFrame* AnimationController::GetKeyFrame(unsigned animation, unsigned index) const
{
    if (!m_pSet || animation >= m_pSet->animations.size())
        return nullptr;
    const AnimationData& data = m_pSet->animations[animation];
    return index < data.keys.size() ? &data.keys[index] : nullptr;
}

// A full list drops the event with a trace. Code, parameter and sound replace those of the copied
// track, so values left by an earlier GotoFrame do not leak into the event.
void AnimationController::list(eAnimationPlaybackEvent event, uint8_t code, uint8_t param, int16_t sound)
{
    if (gEventCount >= kMaxEvents) {
        trace(__FILE__, __LINE__, false, false, false, "AnimationController: more than %u events in one update",
              kMaxEvents);
        return;
    }
    ListedEvent& entry = gEvents[gEventCount++];
    entry.event = event;
    entry.track = m_Track;
    entry.track.eventCode = code;
    entry.track.eventParam = param;
    entry.track.sound = sound;
}

// The handler is told only when playing changes. It receives the previous description, while the
// controller already holds the new one.
void AnimationController::SetTrackDesc(AnimationTrack const& track)
{
    const AnimationTrack previous = m_Track;
    m_Track = track;
    if (!m_pEventHandler || bool(previous.playing) == bool(track.playing))
        return;
    m_pEventHandler->HandleAnimationCallback(track.playing ? APE_STARTED : APE_STOPPED, previous);
}

// Resetting lastKey makes the next update report its key as new. The callback comes last and only
// if the track was playing, so a handler can start a new track without Stop undoing it.
void AnimationController::Stop()
{
    const bool wasPlaying = m_Track.playing != 0;
    m_Track.playing = 0;
    m_Track.time = 0.0f;
    m_Output.lastKey = kNoKey;
    m_Output.valid = 0;
    m_iState = kStopped;
    if (wasPlaying && m_pEventHandler)
        m_pEventHandler->HandleAnimationCallback(APE_STOPPED, m_Track);
}

void AnimationController::ResetTime()
{
    if (m_Track.playing)
        m_Track.time = 0.0f;
}

// Moves the time but not m_Output, which follows at the next AdvanceTime. FindKeyFrame needs a
// time past the key: with keys at 0, 0.5 and 1, going to key 1 sets 0.5, and a step of 0.1 then
// shows key 1.
bool AnimationController::GotoFrame(unsigned index)
{
    const AnimationData* animation = current();
    if (!animation || index >= animation->keys.size())
        return false;
    const KeyFrame& key = animation->keys[index];
    m_Track.time = key.time;
    m_Track.eventCode = key.eventCode;
    m_Track.eventParam = key.eventParam;
    m_Track.sound = key.sound;
    return true;
}

// Runs a command code; false when it names a key that does not exist.
bool AnimationController::runCommand(uint8_t code, uint8_t param)
{
    switch (code) {
    case AKC_STOP: Stop(); return true;
    case AKC_GOTO: return GotoFrame(param);
    // AdvanceTime does nothing while held; among the methods here, Stop is what leaves this state.
    case AKC_HOLD: m_iState = kHeld; return true;
    case AKC_REWIND: ResetTime(); return true;
    default: return true;
    }
}

// Lists the events of each key passed since the last update, so a long step skips none between two
// keys. Forward from key 1 to key 4 visits 2, 3, 4; backward from 4 to 2 visits 3, 2. With no last
// key the walk starts at the first key, or at the last one when going backward.
void AnimationController::visitKeys(const AnimationData& animation, int newKey, bool forward, bool silent)
{
    const int last = m_Output.lastKey == kNoKey ? -1 : m_Output.lastKey;
    const int count = int(animation.keys.size());
    int from, step;
    if (forward) {
        if (last >= 0 && newKey < last)
            return;
        from = last + 1;
        step = 1;
    } else {
        from = last < 0 ? count - 1 : last - 1;
        step = -1;
    }
    for (int k = from; forward ? k <= newKey : k >= newKey; k += step) {
        if (k < 0 || k >= count)
            break;
        const KeyFrame& key = animation.keys[size_t(k)];
        if (key.eventCode) {
            // The cast assigns only the KeyFrame part, leaving valid, lastKey and the other output
            // fields alone. It also refills the event and sound fields that AdvanceTime cleared.
            static_cast<KeyFrame&>(m_Output) = key;
            list(APE_KEYFRAME, key.eventCode, key.eventParam, 0);
            // A command may change time or state, so the keys after it are not listed.
            if (key.eventCode >= kFirstCommand)
                return;
        }
        if (!silent && key.sound) {
            static_cast<KeyFrame&>(m_Output) = key;
            list(APE_SOUND, 0, 0, key.sound);
        }
    }
}

void AnimationController::AdvanceTime(float dt)
{
    // Returns before valid is cleared, so a held controller keeps showing its last output.
    if (m_iState == kHeld)
        return;
    m_Output.valid = 0;
    if (std::fabs(dt) < kMinStep)
        dt = 0.0f;
    // A zero step refreshes the output without starting sounds; key events are still listed.
    const bool silent = dt == 0.0f;
    gEventCount = 0;
    const AnimationData* animation = current();
    if (!m_Track.playing || !animation) {
        m_iState = kStopped;
        return;
    }
    const float length = m_Track.length;
    const float step = dt * m_Track.speed;
    const bool handler = m_pEventHandler != nullptr;
    switch (m_Track.playMode) {
    case APM_LOOP:
        m_Track.time += step;
        // The overshoot carries over: 0.9 plus a step of 0.3 at length 1 continues at 0.2.
        // Forgetting the last key lets the keys of the new round report again.
        if (m_Track.time >= length) {
            m_Track.time -= length;
            m_Output.lastKey = kNoKey;
            if (handler)
                list(APE_LOOPED, 0, 0, 0);
        } else if (m_Track.time < 0.0f) {
            m_Track.time += length;
            m_Output.lastKey = kNoKey;
            if (handler)
                list(APE_LOOPED_BACK, 0, 0, 0);
        }
        break;
    case APM_ONCE:
        m_Track.time += step;
        // Playing ends here, yet the code below still looks up the final key and delivers its
        // events.
        if (m_Track.time >= length || m_Track.time < 0.0f) {
            m_Track.time = m_Track.time < 0.0f ? 0.0f : length;
            m_Track.playing = 0;
            if (handler)
                list(APE_STOPPED, 0, 0, 0);
        }
        break;
    case APM_BACK_AND_FORTH:
        // The overshoot is dropped at a turn: 0.9 plus 0.3 at length 1 stops at 1, and the next
        // step of 0.3 leads to 0.7.
        m_Track.time += m_Track.reverse ? -step : step;
        if (m_Track.time >= length) {
            m_Track.time = length;
            m_Track.reverse = 1;
            if (handler)
                list(APE_TURNED, 0, 0, 0);
        }
        if (m_Track.time <= 0.0f) {
            m_Track.time = 0.0f;
            m_Track.reverse = 0;
            if (handler)
                list(APE_TURNED, 0, 0, 0);
        }
        break;
    default: break;
    }

    int index = -1;
    const KeyFrame* key = animation->FindKeyFrame(m_Track.time, &index);
    if (key) {
        m_Output.valid = 1;
        m_Output.set = m_pSet;
        // The same key as last time lists nothing, so its event and sound fire once however many
        // updates it lasts.
        if (index == m_Output.lastKey) {
            m_Output.keyChanged = 0;
        } else {
            m_Output.keyChanged = 1;
            static_cast<KeyFrame&>(m_Output) = *key;
            m_Output.sound = 0;
            m_Output.eventCode = 0;
            m_Output.eventParam = 0;
            // Without an event handler only the key now in force is listed; with one, the passed
            // keys are too.
            if (!handler) {
                if (key->eventCode)
                    list(APE_KEYFRAME, key->eventCode, key->eventParam, 0);
                if (key->sound && !silent)
                    list(APE_SOUND, 0, 0, key->sound);
            } else {
                visitKeys(*animation, index, m_Track.speed >= 0.0f, silent);
            }
            // Set after visitKeys, which needs the old value as its starting point.
            m_Output.lastKey = uint8_t(index);
        }
    }
    // Must precede deliver, since a hold or stop command sets the state there and would be
    // overwritten.
    m_iState = m_Track.playing ? kRunning : kStopped;
    deliver(silent);
}

void AnimationController::deliver(bool silent)
{
    const unsigned count = gEventCount;
    gEventCount = 0;
    // Copied out: a handler may advance another controller, which reuses the
    // shared list.
    ListedEvent events[kMaxEvents];
    for (unsigned i = 0; i < count; ++i)
        events[i] = gEvents[i];
    for (unsigned i = 0; i < count; ++i) {
        const ListedEvent& entry = events[i];
        // Commands run even without an event handler, and the handler is not told of them. Events
        // listed after a command that ends the delivery are dropped.
        if (entry.event == APE_KEYFRAME && entry.track.eventCode >= kFirstCommand &&
            entry.track.eventCode <= kLastCommand) {
            // A jump to a key that does not exist is skipped; any other
            // command ends the delivery.
            if (runCommand(entry.track.eventCode, entry.track.eventParam) || entry.track.eventCode != AKC_GOTO)
                return;
            continue;
        }
        if (entry.event == APE_SOUND) {
            if (silent)
                continue;
            // A sound handler decides for itself what to do with the current and the new sound.
            // Without one, a new sound starts only once the current one has finished, and is
            // otherwise skipped.
            if (m_pSFXHandler) {
                m_pSFXHandler->HandleSFXCallback(m_iCurrentSound, entry.track.sound, entry.track);
            } else {
                const SFXFeatures& hooks = SFXFeatures::Get();
                if (hooks.sndIsCurrentSoundFinished(m_iCurrentSound))
                    m_iCurrentSound = hooks.sndPlay(entry.track.sound);
            }
            continue;
        }
        if (m_pEventHandler)
            m_pEventHandler->HandleAnimationCallback(entry.event, entry.track);
    }
}

}  // namespace anim2d
