// Action nodes that play a named animation on a touch animation, or a scene's
// timeline from a named frame, a number of times one after the other, then
// fire output 0. Input 0 plays, input 1 stops. The Ex variant waits for an
// animation already playing instead of restarting it, and keeps its instance
// between activations unless interruptible.
#pragma once
#include "Sequence/SequenceObject.h"

#include "GEBase/LiveObjects.h"
#include "IStage/IStageModule.h"

#include <string>

struct _XUIOBJ;

class SeqAct_PlayAnimation : public rflx::RttiBind<SeqAct_PlayAnimation, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_PlayAnimation)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;
    bool UpdateOp(float elapsedMs) override;
    void DeActivated() override;

    // Finds the target in the current scene of the layer Scene.
    void CacheResourceObjects();
    // Starts one pass; false when the stage refused it.
    bool DoAction();
    // Stops the running pass; false when the stage refused it.
    bool UndoAction();

    std::string ResourcePath;    // empty: the scene itself
    std::string AnimationName;
    int LoopCount = 1;
    bool Interruptable = false;
    bool SuspendAtEnd = false;
    bool IdleAtEnd = false;
    IStage::SceneNavID Scene = IStage::NavID_Book;

    // A script may close the page under the running graph.
    LiveObjects::Ref<_XUIOBJ> mTargetObject;
    int mRemainingPlays = 0;     // counting the running pass
    int mAnimInstance = -1;

protected:
    // What differs in the Ex variant.
    bool mWaitForBusyControl = false;   // an animation already playing counts as the pass
    bool mStopOnlySuspended = false;    // a touch animation is stopped only when it holds its end
    bool mStopWithoutInstance = false;  // input 1 stops whenever the node is active
    bool mKeepInstance = false;         // the instance outlives the activation unless interruptible
};

class SeqAct_PlayAnimationEx : public rflx::RttiBind<SeqAct_PlayAnimationEx, SeqAct_PlayAnimation> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_PlayAnimationEx)

    SeqAct_PlayAnimationEx();
};
