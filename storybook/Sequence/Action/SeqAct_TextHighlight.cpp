/*
 * Action nodes that light up text on the current page: one the whole story, a number of times, the
 * other the words that match one entry. The story node counts its passes in mRemainingPlays, polls
 * the stage at each update and fires output 0 after the last. The word node collects its words at
 * each impulse and is held open by mHighlightInstance alone: while that is not -1 the update
 * answers false, until a stop or the loss of the words sets it back.
 */
#include "Sequence/Action/SeqAct_TextHighlight.h"

#include "DataBase/StoryTextBase.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISText.h"
#include "Sequence/SeqTrace.h"
#include "Tomora/QzEngine.h"

#include <algorithm>

SEQ_PROP_TABLE(SeqAct_PlayStoryTextHighlight,
               RFLX_PROP(SeqAct_PlayStoryTextHighlight, Interruptable, 0, "Interruptable", nullptr),
               RFLX_PROP(SeqAct_PlayStoryTextHighlight, LoopCount, 1, "LoopCount", nullptr))

SEQ_PROP_TABLE(SeqAct_PlayTextHighlight, RFLX_PROP(SeqAct_PlayTextHighlight, WordId, 0, "WordId", nullptr))

namespace {

_XUIOBJ* currentPresenter()
{
    return Tomora::QzEngine::instance().getStoryTextPresenter(-1, Tomora::ELI_Invalid);
}

}  // namespace

// ---- SeqAct_PlayStoryTextHighlight ----

bool SeqAct_PlayStoryTextHighlight::DoAction() { return ISText_PlayStoryHighlight(mStoryPresenter.get()) != 0; }

bool SeqAct_PlayStoryTextHighlight::UndoAction() { return ISText_StopStoryHighlight(mStoryPresenter.get()) != 0; }

void SeqAct_PlayStoryTextHighlight::NotifyImpulseReceived(SequenceOp*, int inputIndex)
{
    const bool active = (mOpFlags & OpActive) != 0;
    if (inputIndex == 0) {
        if (!active)
            mRemainingPlays = LoopCount;
        else if (!Interruptable)
            return;
        if (mRemainingPlays <= 0)
            return;
        // Every play reads the text of the current page and level: after a
        // change of reading level the story is read again, and the text that
        // was shown before is hidden, its words neither lit nor turned.
        _XUIOBJ* current = currentPresenter();
        // Must come before the reference is replaced, since UndoAction stops whatever
        // mStoryPresenter refers to. A restart on the same presenter makes no stop call here.
        if (mStoryPresenter.get() && mStoryPresenter.get() != current)
            UndoAction();
        mStoryPresenter = LiveObjects::Ref<_XUIOBJ>(current);
        if (!DoAction())
            mRemainingPlays = 0;
    } else if (inputIndex == 1) {
        if (active)
            UndoAction();
    }
}

bool SeqAct_PlayStoryTextHighlight::UpdateOp(float)
{
    // Checked first, because a destroyed text can no longer be polled for its end; with the count
    // at 0 the node finishes in this same update.
    if (mRemainingPlays > 0 && mStoryPresenter.ended()) {
        SEQ_TRACE("SeqAct_PlayStoryTextHighlight: the story text was destroyed; the highlight ends\n");
        mStoryPresenter = {};
        mRemainingPlays = 0;
    }
    if (mRemainingPlays > 0 && mStoryPresenter.get()) {
        if (ISText_IsPlaying(mStoryPresenter.get()))
            return false;
        // LoopCount 2: the first end leaves 1 and starts again, the second leaves 0, and output 0
        // comes on the following tick.
        if (--mRemainingPlays > 0)
            DoAction();
        return false;
    }
    ImpulseOutputStub(0, true);
    return true;
}

void SeqAct_PlayStoryTextHighlight::DeActivated() { UndoAction(); }

// ---- SeqAct_PlayTextHighlight ----

void SeqAct_PlayTextHighlight::CacheResourceObjects()
{
    // Emptied before the lookups, so a missing presenter or entry leaves no words from an earlier
    // impulse to be lit.
    mWordObjects.clear();
    auto* presenter = IStage::ISObjectCast<IStage::ISMediaText>(currentPresenter());
    if (!presenter)
        return;
    StoryText* entry = Tomora::QzEngine::instance().getGlobalWordText(WordId);
    if (!entry)
        return;
    int count = 0;
    IStage::ISActiveText** words = presenter->FindWordList(entry->text.c_str(), &count, 0);
    // References to the word objects are kept, not the list itself, as the page may close while
    // the node runs.
    for (int i = 0; words && i < count; ++i)
        mWordObjects.emplace_back(words[i]->m_hObj);
}

std::vector<_XUIOBJ*> SeqAct_PlayTextHighlight::LiveWords()
{
    std::vector<_XUIOBJ*> live;
    for (const LiveObjects::Ref<_XUIOBJ>& word : mWordObjects) {
        if (_XUIOBJ* object = word.get())
            live.push_back(object);
    }
    if (live.size() != mWordObjects.size())
        SEQ_TRACE("SeqAct_PlayTextHighlight: %zu of the words of [%s] were destroyed\n",
                  mWordObjects.size() - live.size(), WordId.c_str());
    return live;
}

bool SeqAct_PlayTextHighlight::DoAction()
{
    std::vector<_XUIOBJ*> words = LiveWords();
    if (words.empty())
        return true;
    // Reset first: if the stage hands back no instance, it stays -1 and the next update ends the
    // node.
    mHighlightInstance = -1;
    return ISText_PlayHighlight(words.data(), static_cast<int>(words.size()), &mHighlightInstance) != 0;
}

bool SeqAct_PlayTextHighlight::UndoAction()
{
    std::vector<_XUIOBJ*> words = LiveWords();
    // A refused stop keeps the instance, so the node stays open and input 1 can try again. With no
    // live word left the call is skipped and the instance just forgotten.
    if (!words.empty() && !ISText_StopHighlight(words.data(), static_cast<int>(words.size()), mHighlightInstance))
        return false;
    mHighlightInstance = -1;
    return true;
}

void SeqAct_PlayTextHighlight::NotifyImpulseReceived(SequenceOp*, int inputIndex)
{
    CacheResourceObjects();
    if (inputIndex == 0)
        DoAction();
    else if (inputIndex == 1 && (mOpFlags & OpActive) && mHighlightInstance != -1)
        UndoAction();
}

// Fires no output itself. An empty word list is kept out of the test because all_of is true for an
// empty range and would report words as destroyed that were never there.
bool SeqAct_PlayTextHighlight::UpdateOp(float)
{
    // Words whose page was closed can no longer be told to stop: the node
    // ends instead of holding its graph for an input 1 that has nothing left.
    if (mHighlightInstance != -1 && !mWordObjects.empty() &&
        std::all_of(mWordObjects.begin(), mWordObjects.end(),
                    [](const LiveObjects::Ref<_XUIOBJ>& word) { return word.ended(); })) {
        SEQ_TRACE("SeqAct_PlayTextHighlight: the words of [%s] were destroyed; the highlight ends\n", WordId.c_str());
        mWordObjects.clear();
        mHighlightInstance = -1;
    }
    return mHighlightInstance == -1;
}

void SeqAct_PlayTextHighlight::DeActivated() { UndoAction(); }

RFLX_AUTO_REGISTER(SeqAct_PlayStoryTextHighlight, SeqAct_PlayStoryTextHighlight, SequenceAction,
                   "SeqAct_PlayStoryTextHighlight", "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_PlayTextHighlight, SeqAct_PlayTextHighlight, SequenceAction, "SeqAct_PlayTextHighlight",
                   "SequenceAction")
