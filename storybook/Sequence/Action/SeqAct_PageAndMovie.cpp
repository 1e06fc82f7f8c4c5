/*
 * Turns pages, plays movies and reports achievement keys on behalf of sequence nodes. The page and
 * achievement nodes make one call and finish in the same UpdateOp, while the movie node returns
 * false over many ticks and keeps its progress in mRemainingPlays. That counter is loaded by
 * Reset, used up by UpdateOp and reloaded on deactivation.
 */
#include "Sequence/Action/SeqAct_PageAndMovie.h"

#include "Sequence/SeqTrace.h"

#include "IStage/ISAchievement.h"
#include "Tomora/QzEngine.h"

#include <algorithm>

namespace {

// Achievement keys have a fixed room in the configured achievements.
std::string limitKey(const char* node, std::string key, size_t limit)
{
    // A key of exactly the limit passes unchanged; the trace comes before the cut so that it shows
    // the full key.
    if (key.size() > limit) {
        SEQ_TRACE("%s: achievement key \"%s\" is longer than %zu characters; it is cut\n", node, key.c_str(), limit);
        key.resize(limit);
    }
    return key;
}

}  // namespace

SEQ_PROP_TABLE(SeqAct_Cinematic, RFLX_PROP(SeqAct_Cinematic, Interruptable, 0, "Interruptable", nullptr),
               RFLX_PROP(SeqAct_Cinematic, LoopCount, 1, "LoopCount", nullptr),
               RFLX_PROP(SeqAct_Cinematic, MoviePath, 2, "MoviePath", nullptr))

SEQ_PROP_TABLE(SeqAct_FindHiddenLetter, RFLX_PROP(SeqAct_FindHiddenLetter, Story, 0, "Story", nullptr),
               RFLX_PROP(SeqAct_FindHiddenLetter, Letter, 1, "Letter", nullptr))

SEQ_PROP_TABLE(SeqAct_PlayInteractable, RFLX_PROP(SeqAct_PlayInteractable, Interact, 0, "Interact", nullptr),
               RFLX_PROP(SeqAct_PlayInteractable, Target, 1, "Target", nullptr))

bool SeqAct_GotoNextPage::UpdateOp(float)
{
    Tomora::QzEngine::instance().internal_GotoNextPage();
    return true;
}

bool SeqAct_GotoPrevPage::UpdateOp(float)
{
    Tomora::QzEngine::instance().internal_GotoPrevPage();
    return true;
}

void SeqAct_Cinematic::Reset() { mRemainingPlays = LoopCount; }

void SeqAct_Cinematic::NotifyImpulseReceived(SequenceOp*, int inputIndex)
{
    // Loads only a counter below 0, so another impulse during a run does not restart the count.
    if (inputIndex == 0 && mRemainingPlays < 0)
        Reset();
}

bool SeqAct_Cinematic::UpdateOp(float)
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    // This also waits for the node's own showing, which is what separates one loop from the next.
    if (engine.isMoviePlaying())
        return false;
    // With LoopCount 2, the first free tick starts a movie and leaves 1, the next free tick leaves
    // 0, and the one after that fires the output. A LoopCount of 0 or less fires it at the first
    // free tick.
    if (mRemainingPlays >= 1) {
        --mRemainingPlays;
        std::replace(MoviePath.begin(), MoviePath.end(), '\\', '/');
        // A movie that cannot be opened is taken and finishes at once: it
        // ends the node like a refused one, not one showing per tick.
        if (engine.playMovie(MoviePath) && engine.isMoviePlaying())
            return false;
    }
    ImpulseOutputStub(0, true);
    return true;
}

// A finished run leaves the counter at 0, which the impulse handler does not reload, so without
// this the next activation would play nothing.
void SeqAct_Cinematic::DeActivated() { Reset(); }

std::string SeqAct_FindHiddenLetter::Key() const
{
    // Story 12 with Letter "A" gives "12-A"; the cut takes characters from the end, so the story
    // number goes last.
    return limitKey("SeqAct_FindHiddenLetter", std::to_string(Story) + "-" + Letter, 15);
}

bool SeqAct_FindHiddenLetter::UpdateOp(float)
{
    ISCore_CheckAchievement(EAT_HiddenLetter, Key());
    return true;
}

std::string SeqAct_PlayInteractable::Key() const
{
    // An overlong key loses the end of Target first, so two long targets with the same beginning
    // can give the same key.
    return limitKey("SeqAct_PlayInteractable", Interact + ":" + Target, 31);
}

bool SeqAct_PlayInteractable::UpdateOp(float)
{
    ISCore_CheckAchievement(EAT_Interactable, Key());
    return true;
}

RFLX_AUTO_REGISTER(SeqAct_GotoNextPage, SeqAct_GotoNextPage, SequenceAction, "SeqAct_GotoNextPage", "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_GotoPrevPage, SeqAct_GotoPrevPage, SequenceAction, "SeqAct_GotoPrevPage", "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_Cinematic, SeqAct_Cinematic, SequenceAction, "SeqAct_Cinematic", "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_FindHiddenLetter, SeqAct_FindHiddenLetter, SequenceAction, "SeqAct_FindHiddenLetter",
                   "SequenceAction")
RFLX_AUTO_REGISTER(SeqAct_PlayInteractable, SeqAct_PlayInteractable, SequenceAction, "SeqAct_PlayInteractable",
                   "SequenceAction")
