/*
 * Gives plain functions over three things: touch animations on controls, short-lived effects, and
 * the timeline of a spread scene. Each call casts the handle it gets to the stage class it needs
 * and returns a neutral result when the cast fails. Touch animations and scenes carry a play id,
 * so a caller holding the id of an earlier play cannot stop or query a later one, while -1 skips
 * that check. The spread functions go through SpreadScene, which falls back to the book layer's
 * current scene, and starting a timeline with an id pointer replaces the scene's id.
 */
#include "IStage/ISAnim.h"

#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISCore.h"
#include "IStage/ISDynamicVisualScene.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/IStageModule.h"
#include "IStage/ISTouchAnimation.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiTimeline.h"

#include <cctype>
#include <cstring>
#include <string>

using IStage::ISObjectCast;
using IStage::ISSceneBase;
using IStage::ISTouchAnimation;

namespace {

// "[command" or "[command]": enable, disable, show or hide the control.
void RunCommand(_XUIOBJ* obj, const char* text)
{
    // Text after the closing bracket is dropped and case is ignored: "Hide] now" becomes "hide"
    // and hides the control. An unknown command does nothing.
    std::string command(text);
    const size_t close = command.find(']');
    if (close != std::string::npos)
        command.resize(close);
    for (char& c : command)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (command == "enable" || command == "disable")
        XuiControlSetEnable(obj, command == "enable" ? 1 : 0);
    else if (command == "show" || command == "hide")
        XuiElementSetShow(obj, command == "show" ? 1 : 0);
}

_XUIOBJ* SceneOrSpread(_XUIOBJ* scene) { return scene ? scene : ISCore_CurrentScene(IStage::NavID_Book); }

// The scene and its timeline control; null for a scene that keeps no play id.
ISSceneBase* SpreadScene(_XUIOBJ* scene) { return ISObjectCast<ISSceneBase>(SceneOrSpread(scene)); }

// Accepts a null scene, so callers can chain it after SpreadScene and test only the timeline: a
// non-null timeline means the scene is there too.
XUITimeline* TimelineOf(ISSceneBase* base)
{
    XUITimeline* timeline = nullptr;
    if (base)
        XuiElementGetTimeline(base->m_hObj, &timeline);
    return timeline;
}

// With the scene at id 7, an instId of 7 or -1 is accepted and 5 is foreign.
bool ForeignId(const ISSceneBase& base, int instId) { return instId != -1 && instId != base.m_nAnimInst; }

// Plays the scene's timeline, children included, from frame to the end; a
// new play id when asked for.
int PlayFrom(ISSceneBase& base, int frame, int* outInstId)
{
    // A failed start returns before a new id is taken, so the id of the earlier play stays valid.
    if (XUI_FAILED(XuiElementPlayTimeline(base.m_hObj, frame, frame, -1, 0, 1)))
        return 0;
    if (outInstId) {
        base.m_nAnimInst = IStage::ISGenAnimInst();
        *outInstId = base.m_nAnimInst;
    }
    return 1;
}

void TouchPosition(float& x, float& y)
{
    int32_t px = 0, py = 0;
    InputManager::instance().getTouchScreen().getPointerPosition(px, py);
    x = static_cast<float>(px);
    y = static_cast<float>(py);
}

}  // namespace

int ISAnim_Play(_XUIOBJ* obj, const char* name, const char* endName, int notifyEnd, int backToNormal,
                int* outInstId)
{
    ISTouchAnimation* animation = ISObjectCast<ISTouchAnimation>(obj);
    if (!animation || !name || !*name)
        return 0;
    if (name[0] == '<') {
        if (const char* close = std::strchr(name, '>')) {
            // "<Star>Glow" sets the visual "Star" and then plays "Glow" on it; the visual is
            // switched first so that the name is looked up in the new one. A "<" without a closing
            // ">" is no prefix, and the whole text is played as a name.
            const std::string visual(name + 1, close);
            Xui::XuiControlSetVisual(obj, visual.c_str());
            return animation->PlayAnimation(close + 1, endName, notifyEnd, backToNormal, outInstId);
        }
    } else if (name[0] == '[') {
        RunCommand(obj, name + 1);
        // Reports success for unknown commands too, and leaves outInstId unwritten because no
        // animation was started.
        return 1;
    }
    return animation->PlayAnimation(name, endName, notifyEnd, backToNormal, outInstId);
}

int ISAnim_Stop(_XUIOBJ* obj, int instId)
{
    ISTouchAnimation* animation = ISObjectCast<ISTouchAnimation>(obj);
    if (!animation)
        return 0;
    // A control at id 7 refuses 5 but accepts 7 and -1. A control whose own id is -1 accepts any
    // instId, which is looser than ISAnim_IsPlaying.
    if (instId != -1 && instId != animation->m_nAnimInst && animation->m_nAnimInst != -1)
        return 0;
    animation->Idle();
    return 1;
}

int ISAnim_IsPlaying(_XUIOBJ* obj, int instId)
{
    const ISTouchAnimation* animation = ISObjectCast<ISTouchAnimation>(obj);
    if (!animation)
        return 0;
    // Here a control without an id does not match a specific instId: 5 against -1 answers 0.
    if (instId != -1 && instId != animation->m_nAnimInst)
        return 0;
    return animation->m_bPlaying;
}

int ISAnim_GetInstId(_XUIOBJ* obj)
{
    const ISTouchAnimation* animation = ISObjectCast<ISTouchAnimation>(obj);
    return animation ? animation->m_nAnimInst : 0;
}

const char* ISAnim_GetCurrentPlayingAnimationName(_XUIOBJ* obj)
{
    const ISTouchAnimation* animation = ISObjectCast<ISTouchAnimation>(obj);
    if (!animation)
        return nullptr;
    // The pointer refers to the control's own string, so copy the name if it must outlast the next
    // animation or the control.
    return animation->m_LastAnimation.empty() ? "Normal" : animation->m_LastAnimation.c_str();
}

int ISAnim_PlaySFX(float x, float y, const char* visual, const char* startFrame, const char* endFrame,
                   _XUIOBJ* parent, const char* prefix)
{
    using IStage::ISDynamicVisualScene;
    const int id = ISDynamicVisualScene::CreateSFX(visual, parent, prefix);
    _XUIOBJ* effect = ISDynamicVisualScene::FindHandleFrom(id);
    // Without a handle there is nothing to place or play, and the caller gets the id exactly as
    // CreateSFX returned it.
    if (!effect)
        return id;
    const XUIVector position = {x, y, 0.0f};
    XuiElementSetPosition(effect, &position);
    // The effect has no timeline of its own: the range plays on its visual,
    // whose end removes the effect.
    XuiControlPlayVisualRange(effect, startFrame, startFrame, endFrame);
    return id;
}

// The cast turns the failure code 0x80004005 into a negative int, so a caller can test for a
// result below 0.
int ISAnim_StopSFX(int id) { return static_cast<int>(IStage::ISDynamicVisualScene::DestroySFX(id)); }

int ISAnim_PlayRightSFX(float x, float y, _XUIOBJ* parent)
{
    return ISAnim_PlaySFX(x, y, "Press_Right", "Play", "EndPlay", parent, nullptr);
}

int ISAnim_PlayWrongSFX(float x, float y, _XUIOBJ* parent)
{
    return ISAnim_PlaySFX(x, y, "Press_Wrong", "Play", "EndPlay", parent, nullptr);
}

int ISAnim_PlayActivityResponseCA()
{
    float x = 0.0f, y = 0.0f;
    TouchPosition(x, y);
    // The null parent puts the effect on the effects layer, whose screen coordinates match the
    // touch position.
    return ISAnim_PlayRightSFX(x, y, nullptr);
}

int ISAnim_PlayActivityResponseWA()
{
    float x = 0.0f, y = 0.0f;
    TouchPosition(x, y);
    return ISAnim_PlayWrongSFX(x, y, nullptr);
}

int ISSpread_TimelinePlay(_XUIOBJ* scene, int* outInstId)
{
    ISSceneBase* base = SpreadScene(scene);
    XUITimeline* timeline = TimelineOf(base);
    if (!timeline)
        return 0;
    // Play resumes at the frame the timeline stands on now, not at its beginning.
    return PlayFrom(*base, XuiTimeToFrame(timeline->nTime), outInstId);
}

int ISSpread_TimelineGoTo(const char* frameName, int play, _XUIOBJ* scene, int* inOutInstId)
{
    ISSceneBase* base = SpreadScene(scene);
    if (!base)
        return 0;
    // The id is read before it is written, so the caller must set it to -1 or to the scene's
    // current id. A play then replaces it with the new id; a plain jump leaves it unchanged.
    if (inOutInstId && ForeignId(*base, *inOutInstId))
        return -1;
    int32_t frame = -1;
    if (!frameName || XUI_FAILED(XuiElementFindNamedFrame(base->m_hObj, frameName, &frame)) || frame < 0)
        return 0;
    if (play)
        return PlayFrom(*base, frame, inOutInstId);
    XuiElementGotoTimeline(base->m_hObj, frame, 1);
    return 1;
}

int ISSpread_TimelineGotoNextStopNamedFrame(_XUIOBJ* scene, int)
{
    ISSceneBase* base = SpreadScene(scene);
    XUITimeline* timeline = TimelineOf(base);
    if (!timeline)
        return 0;
    const int32_t current = XuiTimeToFrame(timeline->nTime);
    for (uint32_t i = 0; i < timeline->nNamedFrames; ++i) {
        const XUINamedFrame& named = timeline->pNamedFrames[i];
        // The comparison is strict so that a scene resting on a stop frame moves on: with stops at
        // 10, 40 and 90 and the timeline at 40, it jumps to 90. The first match in table order
        // wins, which is the nearest stop as long as the table is sorted by frame.
        if (named.nCommand == XUI_NAMEDFRAME_STOP && named.nFrame > current) {
            XuiElementGotoTimeline(base->m_hObj, named.nFrame, 1);
            return 1;
        }
    }
    return 0;
}

int ISSpread_TimelineStop(_XUIOBJ* scene, int instId)
{
    ISSceneBase* base = SpreadScene(scene);
    if (!base || ForeignId(*base, instId))
        return 0;
    return XUI_SUCCEEDED(XuiElementStopTimeline(base->m_hObj, 1)) ? 1 : 0;
}

int ISSpread_TimelineGetPosition(_XUIOBJ* scene, int instId)
{
    ISSceneBase* base = SpreadScene(scene);
    // The 0 for a missing scene is also the position of a timeline at its start, so the result
    // alone does not tell them apart.
    if (!base)
        return 0;
    XUITimeline* timeline = TimelineOf(base);
    if (ForeignId(*base, instId) || !timeline)
        return -1;
    return timeline->nTime;
}

int ISSpread_TimelineIsPlaying(_XUIOBJ* scene, int instId)
{
    ISSceneBase* base = SpreadScene(scene);
    if (!base || ForeignId(*base, instId))
        return 0;
    XUITimeline* timeline = TimelineOf(base);
    return timeline && XUITimeline_IsPlaying(timeline) ? 1 : 0;
}

int ISSpread_TimelineIsPaused(_XUIOBJ* scene, int instId)
{
    ISSceneBase* base = SpreadScene(scene);
    if (!base || ForeignId(*base, instId))
        return 0;
    XUITimeline* timeline = TimelineOf(base);
    // A scene without a timeline answers 1, but a missing scene or a foreign id has already
    // answered 0.
    return !timeline || XUITimeline_IsPaused(timeline) ? 1 : 0;
}

int ISSpread_TimelineIsStopped(_XUIOBJ* scene, int instId)
{
    ISSceneBase* base = SpreadScene(scene);
    // A missing scene answers 0 here as in the playing and paused queries, so 0 does not prove
    // that a timeline is running.
    if (!base)
        return 0;
    if (ForeignId(*base, instId))
        return 1;
    XUITimeline* timeline = TimelineOf(base);
    return !timeline || XUITimeline_IsStopped(timeline) ? 1 : 0;
}
