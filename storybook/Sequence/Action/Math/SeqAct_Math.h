// Action nodes that count and compute with graph variables: each reads its
// operands when started, fires output 0 and writes its target in the same
// tick. Operands and targets are the variables of the node's variable
// connectors by position; all arithmetic is on doubles and the target
// converts the result to its own kind.
#pragma once
#include "Sequence/SequenceObject.h"
#include "Sequence/Variables/VariableData.h"

// Connector 0 + connector 1 into connector 2.
class SeqAct_MathAdd : public rflx::RttiBind<SeqAct_MathAdd, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_MathAdd)

    bool UpdateOp(float elapsedMs) override;
    void PublishLinkedVariableValues() override;
    void PopulateLinkedVariableValues() override;

    VariableData mValue;   // the result of the last activation
};

// Connector 0 + connector 1 back into connector 0.
class SeqAct_MathAddSelf : public rflx::RttiBind<SeqAct_MathAddSelf, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_MathAddSelf)

    bool UpdateOp(float elapsedMs) override;
    void PublishLinkedVariableValues() override;
    void PopulateLinkedVariableValues() override;

    VariableData mValue;
};

// Connector 1's value, in its own kind, into connector 0.
class SeqAct_MathAssign : public rflx::RttiBind<SeqAct_MathAssign, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_MathAssign)

    bool UpdateOp(float elapsedMs) override;
    void PublishLinkedVariableValues() override;
    void PopulateLinkedVariableValues() override;

    VariableData mValue;   // kept from the last linked source
};

// The C remainder (fmod) of connector 0 by connector 1 into connector 2.
class SeqAct_MathMod : public rflx::RttiBind<SeqAct_MathMod, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_MathMod)

    bool UpdateOp(float elapsedMs) override;
    void PublishLinkedVariableValues() override;
    void PopulateLinkedVariableValues() override;

    VariableData mValue;
};

// The C remainder of connector 0 by connector 1 back into connector 0.
class SeqAct_MathModSelf : public rflx::RttiBind<SeqAct_MathModSelf, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_MathModSelf)

    bool UpdateOp(float elapsedMs) override;
    void PublishLinkedVariableValues() override;
    void PopulateLinkedVariableValues() override;

    VariableData mValue;
};
