// Condition nodes: when started they test something and fire the output that
// names the result. The latent ones (logic and, logic or, the counter switch)
// stay active and test again each tick until their condition holds.
#pragma once
#include "Sequence/SequenceObject.h"

#include <cstdint>
#include <string>

// Compares variable connector 0 with connector 1 by the variables' kinds and
// fires 0 equal, 1 not equal, 2 less, 3 less or equal, 4 greater, 5 greater
// or equal; nothing when either operand is missing.
class SeqCond_Compare : public rflx::RttiBind<SeqCond_Compare, SequenceCondition> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqCond_Compare)

    bool UpdateOp(float elapsedMs) override;
    void Activated() override;
    void DeActivated() override;
    void PublishLinkedVariableValues() override;

    uint32_t mResultFlags = 0;   // bit i: output i fires
};

// Output 0 when the current page was opened from the HUD, else output 1.
class SeqCond_IsLaunchFromHUD : public rflx::RttiBind<SeqCond_IsLaunchFromHUD, SequenceCondition> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqCond_IsLaunchFromHUD)

    bool UpdateOp(float elapsedMs) override;
};

// Output 0 once every input of the node has been impulsed since it started.
class SeqCond_LogicAnd : public rflx::RttiBind<SeqCond_LogicAnd, SequenceCondition> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqCond_LogicAnd)

    bool UpdateOp(float elapsedMs) override;
    void Activated() override;
    void DeActivated() override;
    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;

    uint32_t mImpulsedInputs = 0;   // bit i: input i
};

// Output 0 once any input has been impulsed.
class SeqCond_LogicOr : public rflx::RttiBind<SeqCond_LogicOr, SequenceCondition> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqCond_LogicOr)

    bool UpdateOp(float elapsedMs) override;
    void Activated() override;
    void DeActivated() override;
    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;

    uint32_t mImpulsedInputs = 0;
};

// Output 0 when the touch animation named by ResourcePath in the current
// scene plays nothing.
class SeqCond_NoAnimationPlaying : public rflx::RttiBind<SeqCond_NoAnimationPlaying, SequenceCondition> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqCond_NoAnimationPlaying)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    bool UpdateOp(float elapsedMs) override;

    std::string ResourcePath;
};

// Fires the output numbered by variable connector 0's integer (0 to 9); waits
// while the value is outside that range.
class SeqCond_Switch_Counter : public rflx::RttiBind<SeqCond_Switch_Counter, SequenceCondition> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqCond_Switch_Counter)

    bool UpdateOp(float elapsedMs) override;
    void Activated() override;
    void DeActivated() override;
    void PublishLinkedVariableValues() override;

    int32_t mSelected = -1;   // the output to fire, -1 for none
};

// Output 0 to 2 for reading levels 1 to 3, output 3 for all levels.
class SeqCond_Switch_ReadLevel : public rflx::RttiBind<SeqCond_Switch_ReadLevel, SequenceCondition> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqCond_Switch_ReadLevel)

    bool UpdateOp(float elapsedMs) override;
};

// Output 0 read to me, 1 read with me, 2 read on my own.
class SeqCond_Switch_ReadMode : public rflx::RttiBind<SeqCond_Switch_ReadMode, SequenceCondition> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqCond_Switch_ReadMode)

    bool UpdateOp(float elapsedMs) override;
};
