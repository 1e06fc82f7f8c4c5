/*
 * Evaluates conditions on variables, engine settings, impulses and animation playback, and turns
 * each answer into output impulses. The answer is either taken directly in UpdateOp or prepared
 * beforehand in a member: Compare and the counter switch fill theirs in
 * PublishLinkedVariableValues, while the two logic nodes collect input bits in
 * NotifyImpulseReceived. UpdateOp then fires from that member, and returning false keeps the node
 * waiting for another tick. DeActivated puts the member back to its empty value, so one
 * activation's result does not leak into the next.
 */
#include "Sequence/Condition/SeqCond.h"

#include "Sequence/SeqTrace.h"
#include "Sequence/SequenceVariable.h"
#include "Sequence/Variables/VariableData.h"

#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "Tomora/QzEngine.h"

namespace {

// The bit position is the output number, because fireFlagged fires output i for bit i. Reordering
// these values would rewire existing graphs: kLessOrEqual is 1 << 3 = 8 and so belongs to output
// 3.
enum : uint32_t {
    kEqual = 1u << 0,
    kNotEqual = 1u << 1,
    kLess = 1u << 2,
    kLessOrEqual = 1u << 3,
    kGreater = 1u << 4,
    kGreaterOrEqual = 1u << 5,
};

// Fires output i for every bit i of flags, lowest first.
void fireFlagged(SequenceOp& op, uint32_t flags)
{
    for (unsigned i = 0; i < 32; ++i)
        if (flags & (1u << i))
            op.ImpulseOutputStub(i, true);
}

// An index outside 0 to 31 is ignored, since a negative shift or one of 32 or more is undefined
// for a 32-bit value. Marking the same input twice leaves the set unchanged.
void markInput(uint32_t& set, int inputIndex)
{
    if (inputIndex >= 0 && inputIndex < 32)
        set |= 1u << inputIndex;
}

// The bits of the node's inputs that an impulse can mark.
uint32_t allInputs(const SequenceOp& op)
{
    size_t count = op.mInputStubs.size();
    // Three inputs give (1 << 3) - 1 = 7, the bits 0, 1 and 2. From 32 inputs on the full mask is
    // returned directly, because shifting by 32 would be undefined. No inputs give 0.
    return count >= 32 ? ~0u : (1u << count) - 1u;
}

} // namespace

// Flags are replaced, not added to: a queue entry taken after the node has
// finished in a tick must not mix its result into the next activation's.
void SeqCond_Compare::PublishLinkedVariableValues()
{
    // With fewer than two connectors the flags keep the value they had, which is 0 after a
    // deactivation.
    if (mVarStubs.size() < 2)
        return;
    VariableData left;
    VariableData right;
    if (SequenceVariable* variable = mVarStubs[0].mLinkedVariable)
        if (!variable->GetValue_Impl(left)) {
            SEQ_TRACE("SeqCond_Compare: Parse parameter1 failed!\n");
            // Whatever a failed read left behind is dropped, so the operand counts as missing in
            // the type test below and no output is chosen.
            left.Clear();
        }
    if (SequenceVariable* variable = mVarStubs[1].mLinkedVariable)
        if (!variable->GetValue_Impl(right)) {
            SEQ_TRACE("SeqCond_Compare: Parse parameter2 failed!\n");
            right.Clear();
        }
    uint32_t flags = 0;
    if (left.GetType() != VariableData::EDT_None && right.GetType() != VariableData::EDT_None) {
        // Several outputs can fire for one comparison. Equal operands set 1 | 8 | 32 = 41, so
        // outputs 0, 3 and 5 fire. A left operand that is unequal and smaller sets 2 | 4 | 8 = 14,
        // so outputs 1, 2 and 3 fire. If neither ordering test holds for unequal operands, output
        // 1 fires alone.
        flags |= left == right ? kEqual | kLessOrEqual | kGreaterOrEqual : kNotEqual;
        if (left < right)
            flags |= kLess | kLessOrEqual;
        if (left > right)
            flags |= kGreater | kGreaterOrEqual;
    }
    mResultFlags = flags;
}

// Activation leaves the flags alone, so a result that is already published survives until UpdateOp
// reads it.
void SeqCond_Compare::Activated() {}

bool SeqCond_Compare::UpdateOp(float)
{
    // Flags of 0 fire nothing, yet the node still finishes in this tick; a missing operand does
    // not make it wait.
    fireFlagged(*this, mResultFlags);
    return true;
}

void SeqCond_Compare::DeActivated() { mResultFlags = 0; }

bool SeqCond_IsLaunchFromHUD::UpdateOp(float)
{
    ImpulseOutputStub(Tomora::QzEngine::instance().isPageLaunchFromHUD() ? 0 : 1, true);
    return true;
}

// The impulse that starts the node is noted before it is activated, so
// activation keeps the set; only the end of an activation clears it.
void SeqCond_LogicAnd::NotifyImpulseReceived(SequenceOp*, int inputIndex) { markInput(mImpulsedInputs, inputIndex); }
void SeqCond_LogicAnd::Activated() {}
void SeqCond_LogicAnd::DeActivated() { mImpulsedInputs = 0; }

bool SeqCond_LogicAnd::UpdateOp(float)
{
    uint32_t all = allInputs(*this);
    // Inputs may arrive in any order and over several ticks. With three inputs the mask is 7:
    // after inputs 0 and 2 the set is 5 and the node waits, and input 1 brings it to 7 and fires.
    // A node without inputs has a mask of 0 and fires at its first update.
    if ((mImpulsedInputs & all) != all)
        return false;
    ImpulseOutputStub(0, true);
    return true;
}

void SeqCond_LogicOr::NotifyImpulseReceived(SequenceOp*, int inputIndex) { markInput(mImpulsedInputs, inputIndex); }
void SeqCond_LogicOr::Activated() {}
void SeqCond_LogicOr::DeActivated() { mImpulsedInputs = 0; }

bool SeqCond_LogicOr::UpdateOp(float)
{
    // Any marked bit is enough, so no mask is needed. Several inputs marked before the same update
    // still fire output 0 once.
    if (mImpulsedInputs == 0)
        return false;
    ImpulseOutputStub(0, true);
    return true;
}

SEQ_PROP_TABLE(SeqCond_NoAnimationPlaying,
               RFLX_PROP(SeqCond_NoAnimationPlaying, ResourcePath, 0, "ResourcePath", nullptr))

// An object that is not a touch animation counts as playing nothing.
bool SeqCond_NoAnimationPlaying::UpdateOp(float)
{
    // The path is resolved at every update and the pointer is not kept, so the node holds no
    // reference to an object that the scene may destroy.
    _XUIOBJ* object = ISCore_FindObject(ResourcePath.c_str(), nullptr, nullptr);
    if (!object) {
        SEQ_TRACE("Can not found animable object %s\n, NoAnimationPlaying return false\n", ResourcePath.c_str());
        // A missing object ends the node without an output, so it is not treated as an object that
        // plays nothing.
        return true;
    }
    if (!ISAnim_IsPlaying(object, -1))
        ImpulseOutputStub(0, true);
    // While something is playing the node also finishes, just without firing. It tests once and
    // does not wait for the animation to end.
    return true;
}

// Reduces the linked integer to an output number in mSelected, or to -1, which UpdateOp reads as a
// reason to wait. A value of 7 selects output 7; a value of 10 selects nothing and is traced.
void SeqCond_Switch_Counter::PublishLinkedVariableValues()
{
    // Without a linked variable mSelected is left as it was, so a freshly reset node stays at -1
    // and keeps waiting.
    if (mVarStubs.empty() || !mVarStubs[0].mLinkedVariable)
        return;
    int value = 0;
    if (!mVarStubs[0].mLinkedVariable->GetInt_Impl(&value)) {
        SEQ_TRACE("SeqCond_Switch_Counter: Get value failed!\n");
        // A failed read counts as the value 0 and therefore selects output 0; it does not make the
        // node wait.
        value = 0;
    }
    if (value >= 0 && value <= 9) {
        mSelected = value;
    } else {
        mSelected = -1;
        SEQ_TRACE("SeqCond_Switch_Counter: Value is out of range!\n");
    }
}

void SeqCond_Switch_Counter::Activated() {}

bool SeqCond_Switch_Counter::UpdateOp(float)
{
    // The node stays active until a later publish brings the value into range.
    if (mSelected < 0)
        return false;
    ImpulseOutputStub(static_cast<unsigned>(mSelected), true);
    return true;
}

void SeqCond_Switch_Counter::DeActivated() { mSelected = -1; }

bool SeqCond_Switch_ReadLevel::UpdateOp(float)
{
    switch (Tomora::QzEngine::instance().getReadLevel()) {
    case Tomora::ELI_Level1: ImpulseOutputStub(0, true); break;
    case Tomora::ELI_Level2: ImpulseOutputStub(1, true); break;
    case Tomora::ELI_Level3: ImpulseOutputStub(2, true); break;
    case Tomora::ELI_AllLevel: ImpulseOutputStub(3, true); break;
    // Any other level fires no output, but the node still finishes.
    default: break;
    }
    return true;
}

bool SeqCond_Switch_ReadMode::UpdateOp(float)
{
    // Outputs are assigned case by case, so they do not depend on the numeric values of the enum.
    // A mode not listed finishes the node without an output.
    switch (Tomora::QzEngine::instance().getReadMode()) {
    case Tomora::ERM_ReadToMe: ImpulseOutputStub(0, true); break;
    case Tomora::ERM_ReadWithMe: ImpulseOutputStub(1, true); break;
    case Tomora::ERM_ReadOnMyOwn: ImpulseOutputStub(2, true); break;
    default: break;
    }
    return true;
}

// The registered name is a string given beside the class, so renaming a class here does not by
// itself change the name it is registered under.
RFLX_AUTO_REGISTER(SeqCond_Compare, SeqCond_Compare, SequenceCondition, "SeqCond_Compare", "SequenceCondition")
RFLX_AUTO_REGISTER(SeqCond_IsLaunchFromHUD, SeqCond_IsLaunchFromHUD, SequenceCondition, "SeqCond_IsLaunchFromHUD",
                   "SequenceCondition")
RFLX_AUTO_REGISTER(SeqCond_LogicAnd, SeqCond_LogicAnd, SequenceCondition, "SeqCond_LogicAnd", "SequenceCondition")
RFLX_AUTO_REGISTER(SeqCond_LogicOr, SeqCond_LogicOr, SequenceCondition, "SeqCond_LogicOr", "SequenceCondition")
RFLX_AUTO_REGISTER(SeqCond_NoAnimationPlaying, SeqCond_NoAnimationPlaying, SequenceCondition,
                   "SeqCond_NoAnimationPlaying", "SequenceCondition")
RFLX_AUTO_REGISTER(SeqCond_Switch_Counter, SeqCond_Switch_Counter, SequenceCondition, "SeqCond_Switch_Counter",
                   "SequenceCondition")
RFLX_AUTO_REGISTER(SeqCond_Switch_ReadLevel, SeqCond_Switch_ReadLevel, SequenceCondition, "SeqCond_Switch_ReadLevel",
                   "SequenceCondition")
RFLX_AUTO_REGISTER(SeqCond_Switch_ReadMode, SeqCond_Switch_ReadMode, SequenceCondition, "SeqCond_Switch_ReadMode",
                   "SequenceCondition")
