/*
 * Plays a touch animation or a scene timeline for a set number of passes and tells the graph when
 * the last one is over. An impulse on input 0 finds the target and starts a pass; the update then
 * polls the stage, counts the ended pass and starts the next. mRemainingPlays joins the two:
 * whatever sets it to zero, be it a stop, a refused start or a destroyed target, lets the update
 * fire output 0 and finish. mAnimInstance names the running play for the stage, with -1 for none.
 */
#include "Sequence/Action/SeqAct_PlayAnimation.h"

#include "Sequence/SeqTrace.h"

#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISTouchAnimation.h"

#include <cstring>

// The layer names graph files give "Scene": the stage's own record.
struct SeqSceneNavIDEnum {
    static const rflx::EnumInfo* _InitEnumInfo() { return IStage::SceneNavIDEnumInfo(); }
};
RFLX_ENUM_TYPE(IStage::SceneNavID, SeqSceneNavIDEnum);

namespace {

// Decides which stage calls apply: the ISAnim_ ones for a touch animation, the ISSpread_Timeline
// ones for a scene.
bool isTouchAnimation(_XUIOBJ* obj) { return IStage::ISObjectCast<IStage::ISTouchAnimation>(obj) != nullptr; }
bool isScene(_XUIOBJ* obj) { return IStage::ISObjectCast<IStage::ISSceneBase>(obj) != nullptr; }

} // namespace

SEQ_PROP_TABLE(SeqAct_PlayAnimation, RFLX_PROP(SeqAct_PlayAnimation, ResourcePath, 0, "ResourcePath", nullptr),
               RFLX_PROP(SeqAct_PlayAnimation, AnimationName, 1, "AnimationName", nullptr),
               RFLX_PROP(SeqAct_PlayAnimation, LoopCount, 2, "LoopCount", nullptr),
               RFLX_PROP(SeqAct_PlayAnimation, Interruptable, 3, "Interruptable", nullptr),
               RFLX_PROP(SeqAct_PlayAnimation, SuspendAtEnd, 4, "SuspendAtEnd", nullptr),
               RFLX_PROP(SeqAct_PlayAnimation, IdleAtEnd, 5, "IdleAtEnd", nullptr),
               RFLX_PROP(SeqAct_PlayAnimation, Scene, 6, "Scene", nullptr))

void SeqAct_PlayAnimation::CacheResourceObjects()
{
    _XUIOBJ* scene = ISCore_CurrentScene(static_cast<unsigned>(Scene));
    _XUIOBJ* target = scene;
    if (!ResourcePath.empty()) {
        const char* sceneId = scene ? Xui::XuiObjectId(scene) : nullptr;
        // An object found under the path wins over the scene itself. With a scene called "Page"
        // and the path "Page", a hit from the search is used and the clash traced; only without a
        // hit does the path mean the scene.
        bool namedLikeScene = sceneId && ResourcePath == sceneId;
        target = ISCore_FindObject(ResourcePath.c_str(), scene, nullptr);
        if (target && namedLikeScene)
            SEQ_TRACE("SeqAct_PlayAnimation::CacheResourceObjects: Resource name conflict with Scene's name: [%s]\n",
                      ResourcePath.c_str());
        if (!target && namedLikeScene)
            target = scene;
    }
    mTargetObject = LiveObjects::Ref<_XUIOBJ>(target);
}

bool SeqAct_PlayAnimation::DoAction()
{
    _XUIOBJ* target = mTargetObject.get();
    if (!target)
        return true;
    if (isTouchAnimation(target)) {
        // For a non-interruptible Ex node a busy animation is taken as this pass: true is returned
        // without a new start, and UpdateOp then waits on the same instance.
        if (mWaitForBusyControl && !Interruptable && ISAnim_IsPlaying(target, mAnimInstance))
            return true;
        if (!ISAnim_Play(target, AnimationName.c_str(), nullptr, !SuspendAtEnd, IdleAtEnd, &mAnimInstance)) {
            SEQ_TRACE("SeqAct_PlayAnimation::Activated: ISAnim_Play failed with animation {%s[%s]}\n",
                      ResourcePath.c_str(), AnimationName.c_str());
            return false;
        }
        return true;
    }
    if (isScene(target)) {
        // A timeline another play has taken over answers non-zero and plays
        // nothing: the pass then ends at the next poll.
        if (!ISSpread_TimelineGoTo(AnimationName.c_str(), 1, target, &mAnimInstance)) {
            SEQ_TRACE("SeqAct_PlayAnimation::Activated: ISSpread_TimelineGoTo failed with animation {%s[%s]}\n",
                      ResourcePath.c_str(), AnimationName.c_str());
            return false;
        }
    }
    return true;
}

bool SeqAct_PlayAnimation::UndoAction()
{
    // Cleared before the stage is asked, so the node finishes at its next update even when the
    // stop is refused.
    mRemainingPlays = 0;
    _XUIOBJ* target = mTargetObject.get();
    if (isTouchAnimation(target)) {
        // With mStopOnlySuspended set and SuspendAtEnd off the stage call is skipped and the
        // animation is left to run; the instance is still forgotten below.
        if ((!mStopOnlySuspended || SuspendAtEnd) && !ISAnim_Stop(target, mAnimInstance)) {
            SEQ_TRACE("SeqAct_PlayAnimation::Activated: ISAnim_Stop failed with animation {%s[%s]}\n",
                      ResourcePath.c_str(), AnimationName.c_str());
            return false;
        }
    } else if (isScene(target) && !ISSpread_TimelineStop(target, mAnimInstance)) {
        SEQ_TRACE("SeqAct_PlayAnimation::Activated: ISSpread_TimelineStop failed with animation {%s[%s]}\n",
                  ResourcePath.c_str(), AnimationName.c_str());
        return false;
    }
    mAnimInstance = -1;
    return true;
}

void SeqAct_PlayAnimation::NotifyImpulseReceived(SequenceOp*, int inputIndex)
{
    bool active = (mOpFlags & OpActive) != 0;
    if (inputIndex == 0) {
        // Only the impulse that wakes an idle node loads the count. A restart of an active one
        // keeps it: with LoopCount 3 and one pass ended, 2 is left, and the restarted pass is the
        // first of those two. A LoopCount of 0 or less plays nothing, and the next update fires
        // output 0.
        if (!active)
            mRemainingPlays = LoopCount;
        else if (!Interruptable)
            return;
        if (mRemainingPlays <= 0)
            return;
        CacheResourceObjects();
        // A target of another class could never end a pass and would hold
        // the graph for ever: it plays nothing and the node finishes.
        _XUIOBJ* target = mTargetObject.get();
        if (target && !isTouchAnimation(target) && !isScene(target)) {
            SEQ_TRACE("SeqAct_PlayAnimation: {%s} is neither a touch animation nor a scene; nothing plays\n",
                      ResourcePath.c_str());
            mRemainingPlays = 0;
            return;
        }
        if (!DoAction())
            mRemainingPlays = 0;
    } else if (inputIndex == 1) {
        if (active && (mStopWithoutInstance || mAnimInstance != -1))
            UndoAction();
    }
}

bool SeqAct_PlayAnimation::UpdateOp(float)
{
    if (mRemainingPlays > 0 && mTargetObject.ended()) {
        SEQ_TRACE("SeqAct_PlayAnimation: {%s} was destroyed; its animation ends\n", ResourcePath.c_str());
        mTargetObject = {};
        mRemainingPlays = 0;
        mAnimInstance = -1;
    }
    _XUIOBJ* target = mTargetObject.get();
    if (mRemainingPlays > 0 && target) {
        bool running = isTouchAnimation(target) ? ISAnim_IsPlaying(target, mAnimInstance) != 0
                                                : ISSpread_TimelineIsStopped(target, mAnimInstance) == 0;
        if (running)
            return false;
        if (--mRemainingPlays > 0) {
            // A scene forgets the instance of a play that ran to its end, so
            // the next pass takes a new one; while another play holds the
            // timeline, the old instance stays and that play is left alone.
            if (!isTouchAnimation(target) && ISSpread_TimelineIsStopped(target, -1))
                mAnimInstance = -1;
            DoAction();
        }
        // Also taken after the last pass: the count is 0 by now, and output 0 follows one tick
        // later.
        return false;
    }
    // Reached as well when passes are left but no target was found, so a missing object does not
    // hold the graph.
    ImpulseOutputStub(0, true);
    return true;
}

void SeqAct_PlayAnimation::DeActivated()
{
    if (mRemainingPlays > 0 && Interruptable)
        UndoAction();
    // Kept only by a non-interruptible Ex node, whose next activation can then recognise its
    // animation as still playing.
    if (!mKeepInstance || Interruptable)
        mAnimInstance = -1;
}

SeqAct_PlayAnimationEx::SeqAct_PlayAnimationEx()
{
    mWaitForBusyControl = true;
    mStopOnlySuspended = true;
    mStopWithoutInstance = true;
    mKeepInstance = true;
}

RFLX_AUTO_REGISTER(SeqAct_PlayAnimation, SeqAct_PlayAnimation, SequenceAction, "SeqAct_PlayAnimation",
                   "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_PlayAnimationEx, SeqAct_PlayAnimationEx, SequenceAction, "SeqAct_PlayAnimationEx",
                   "SequenceAction")
