// Action nodes over the page's story text: the word-by-word story highlight
// played a number of times, and every occurrence of one glossary word
// highlighted until input 1.
#pragma once
#include "Sequence/SequenceObject.h"

#include "GEBase/LiveObjects.h"

#include <string>
#include <vector>

struct _XUIOBJ;

// Input 0 plays, input 1 stops the running pass. Output 0 when no pass is
// left.
class SeqAct_PlayStoryTextHighlight : public rflx::RttiBind<SeqAct_PlayStoryTextHighlight, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_PlayStoryTextHighlight)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;
    bool UpdateOp(float elapsedMs) override;
    void DeActivated() override;

    bool DoAction();
    bool UndoAction();

    bool Interruptable = true;
    int LoopCount = 1;

    // The presenter of the current page and level, found by each play and
    // kept while it lives: a script may close the page under the running
    // graph.
    LiveObjects::Ref<_XUIOBJ> mStoryPresenter;
    int mRemainingPlays = 0;
};

// Input 0 highlights the words whose text is the entry "<WordId>_Word",
// input 1 removes the highlight. No output.
class SeqAct_PlayTextHighlight : public rflx::RttiBind<SeqAct_PlayTextHighlight, SequenceAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SeqAct_PlayTextHighlight)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    void NotifyImpulseReceived(SequenceOp* source, int inputIndex) override;
    bool UpdateOp(float elapsedMs) override;
    void DeActivated() override;

    void CacheResourceObjects();
    bool DoAction();
    bool UndoAction();

    std::string WordId;

    // The words live: an ended one is left out (traced).
    std::vector<_XUIOBJ*> LiveWords();

    std::vector<LiveObjects::Ref<_XUIOBJ>> mWordObjects;
    int mHighlightInstance = -1;
};
