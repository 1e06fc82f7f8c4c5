/*
 * Each node splits its work over three overrides that share only mValue:
 * PublishLinkedVariableValues computes into it, UpdateOp fires output 0 and reports the node
 * finished, and PopulateLinkedVariableValues writes it to the target connector. Publishing
 * therefore has to come before populating, or the target gets an older result. The helpers in the
 * unnamed namespace hold the logic, and the add and mod nodes differ only in the connector count,
 * operator and target index they pass.
 */
#include "Sequence/Action/Math/SeqAct_Math.h"

#include "Sequence/SeqTrace.h"
#include "Sequence/SequenceVariable.h"

#include <cmath>

namespace {

// Gives null both for a connector the node lacks and for one with nothing linked, so callers need
// a single test.
SequenceVariable* linkedAt(const SequenceOp& op, size_t stub)
{
    return stub < op.mVarStubs.size() ? op.mVarStubs[stub].mLinkedVariable : nullptr;
}

// An operand of an add or mod node: 0.0 without a linked variable or when
// the read fails.
double readOperand(const SequenceOp& op, size_t stub, const char* className, int parameter)
{
    double value = 0.0;
    if (SequenceVariable* variable = linkedAt(op, stub)) {
        if (!variable->GetFloat_Impl(&value)) {
            SEQ_TRACE("%s: Parse parameter%d failed!\n", className, parameter);
            // Drops anything the failed read may have left behind, so the operand is 0.0 as if
            // unlinked.
            value = 0.0;
        }
    }
    return value;
}

// Computes first (+ or fmod) second into value when the node has its stubs.
void publishBinary(const SequenceOp& op, size_t needed, bool mod, const char* className, VariableData& value)
{
    // With too few connectors the value stays untouched; populateTarget is given the same count
    // and so writes nothing either.
    if (op.mVarStubs.size() < needed)
        return;
    double first = readOperand(op, 0, className, 1);
    double second = readOperand(op, 1, className, 2);
    // The remainder takes the sign of the first operand: -7 mod 3 gives -1, not 2.
    value.SetNumber(mod ? std::fmod(first, second) : first + second);
}

void populateTarget(const SequenceOp& op, size_t needed, size_t target, const char* message,
                    const VariableData& value)
{
    if (op.mVarStubs.size() < needed)
        return;
    // An unlinked target is skipped silently; only a refused write is traced.
    if (SequenceVariable* variable = linkedAt(op, target))
        if (!variable->SetValue_Impl(value))
            SEQ_TRACE("%s\n", message);
}

bool fireAndFinish(SequenceOp& op)
{
    op.ImpulseOutputStub(0, true);
    return true;
}

} // namespace

bool SeqAct_MathAdd::UpdateOp(float) { return fireAndFinish(*this); }
void SeqAct_MathAdd::PublishLinkedVariableValues() { publishBinary(*this, 3, false, "SeqAct_MathAdd", mValue); }
void SeqAct_MathAdd::PopulateLinkedVariableValues()
{
    populateTarget(*this, 3, 2, "SeqAct_MathAdd: Set return value failed!", mValue);
}

bool SeqAct_MathAddSelf::UpdateOp(float) { return fireAndFinish(*this); }
void SeqAct_MathAddSelf::PublishLinkedVariableValues()
{
    publishBinary(*this, 2, false, "SeqAct_MathAddSelf", mValue);
}
void SeqAct_MathAddSelf::PopulateLinkedVariableValues()
{
    // Target 0 is also the first operand, so results build up: with 5 and 3 linked, one activation
    // stores 8 and the next 11.
    populateTarget(*this, 2, 0, "SeqAct_MathAddSelf: Set return value failed!", mValue);
}

bool SeqAct_MathMod::UpdateOp(float) { return fireAndFinish(*this); }
void SeqAct_MathMod::PublishLinkedVariableValues() { publishBinary(*this, 3, true, "SeqAct_MathMod", mValue); }
void SeqAct_MathMod::PopulateLinkedVariableValues()
{
    populateTarget(*this, 3, 2, "SeqAct_MathMod: Set return value failed!", mValue);
}

bool SeqAct_MathModSelf::UpdateOp(float) { return fireAndFinish(*this); }
void SeqAct_MathModSelf::PublishLinkedVariableValues()
{
    publishBinary(*this, 2, true, "SeqAct_MathModSelf", mValue);
}
void SeqAct_MathModSelf::PopulateLinkedVariableValues()
{
    // The next activation starts from the stored remainder: 17 by 5 leaves 2, and 2 by 5 stays 2.
    populateTarget(*this, 2, 0, "SeqAct_MathModSelf: Set return value failed!", mValue);
}

bool SeqAct_MathAssign::UpdateOp(float) { return fireAndFinish(*this); }

void SeqAct_MathAssign::PublishLinkedVariableValues()
{
    if (mVarStubs.size() < 2)
        return;
    // Reads straight into mValue instead of through readOperand, which would force the value into
    // a double.
    if (SequenceVariable* source = linkedAt(*this, 1))
        if (!source->GetValue_Impl(mValue))
            SEQ_TRACE("SeqAct_MathAssign: Parse src value failed!\n");
}

// Without a linked source the value is empty and the target refuses it.
void SeqAct_MathAssign::PopulateLinkedVariableValues()
{
    populateTarget(*this, 2, 0, "SeqAct_MathAssign: assign value failed!", mValue);
}

RFLX_AUTO_REGISTER(SeqAct_MathAdd, SeqAct_MathAdd, SequenceAction, "SeqAct_MathAdd", "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_MathAddSelf, SeqAct_MathAddSelf, SequenceAction, "SeqAct_MathAddSelf", "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_MathAssign, SeqAct_MathAssign, SequenceAction, "SeqAct_MathAssign", "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_MathMod, SeqAct_MathMod, SequenceAction, "SeqAct_MathMod", "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_MathModSelf, SeqAct_MathModSelf, SequenceAction, "SeqAct_MathModSelf", "SequenceAction")
