// Action nodes that turn the page along the reading path, play a movie a
// number of times, and report a found hidden letter or an interaction to the
// achievement check.
#pragma once
#include "Sequence/SequenceObject.h"

#include <string>

class SeqAct_GotoNextPage : public rflx::RttiBind<SeqAct_GotoNextPage, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_GotoNextPage)

    bool UpdateOp(float elapsedMs) override;
};

class SeqAct_GotoPrevPage : public rflx::RttiBind<SeqAct_GotoPrevPage, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_GotoPrevPage)

    bool UpdateOp(float elapsedMs) override;
};

// Plays "MoviePath" "LoopCount" times, waiting for any movie already
// playing; output 0 when no showing is left or the movie did not start.
// Input 0 loads the showings.
class SeqAct_Cinematic : public rflx::RttiBind<SeqAct_Cinematic, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_Cinematic)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    void Reset() override;
    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;
    bool UpdateOp(float elapsedMs) override;
    void DeActivated() override;

    bool Interruptable = false;
    int LoopCount = 0;
    std::string MoviePath;

    int mRemainingPlays = -1;   // below 0: not loaded yet
};

// Reports "<Story>-<Letter>" (at most 15 characters) as a found hidden letter.
class SeqAct_FindHiddenLetter : public rflx::RttiBind<SeqAct_FindHiddenLetter, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_FindHiddenLetter)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    bool UpdateOp(float elapsedMs) override;
    // The key as reported; a longer one is traced and cut.
    std::string Key() const;

    int Story = 0;
    std::string Letter;
};

// Reports "<Interact>:<Target>" (at most 31 characters) as an interaction.
class SeqAct_PlayInteractable : public rflx::RttiBind<SeqAct_PlayInteractable, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_PlayInteractable)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    bool UpdateOp(float elapsedMs) override;
    std::string Key() const;

    std::string Interact;
    std::string Target;
};
