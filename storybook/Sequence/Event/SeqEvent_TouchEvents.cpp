/*
 * Binds graph nodes to touches on scene controls and on words of the page's story text.
 * RegisterEvent looks up the target by path or by glossary word and connects a handler to its
 * signal, so the scene or text must exist by then. For presses and words the handler first tells
 * the interacting state which object was touched and then fires through SequenceEvent::OnReceive.
 * The sliding node instead queues the reported index in mPendingOutputs before it fires.
 */
#include "Sequence/Event/SeqEvent_TouchEvents.h"

#include "Sequence/Event/SeqEventPageState.h"
#include "Sequence/SeqTrace.h"

#include "DataBase/StoryTextBase.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISSlidingTouchAnim.h"
#include "IStage/ISText.h"
#include "IStage/ISTouchAnimation.h"
#include "Tomora/InteractingState.h"
#include "Tomora/QzEngine.h"

#include <sigc++/functors/mem_fun.h>

namespace {

// The control of class T at path in the current page scene, or null.
template <class T>
T* findPageControl(const std::string& path)
{
    _XUIOBJ* scene = Tomora::QzEngine::instance().curISScene();
    // Having no scene is reported as null, just like a control that was not found, so callers need
    // a single test.
    if (!scene)
        return nullptr;
    return IStage::ISCastTo<T>(ISCore_FindObject(path.c_str(), scene, T::s_hClass));
}

} // namespace

SEQ_PROP_TABLE(SeqEvent_TnR, RFLX_PROP(SeqEvent_TnR, Instigator, 0, "Instigator", nullptr))

void SeqEvent_TnR::RegisterEvent()
{
    // An empty path leaves the node unbound without a trace; only a path that finds no control is
    // reported.
    if (Instigator.empty())
        return;
    IStage::ISTouchAnimation* control = findPageControl<IStage::ISTouchAnimation>(Instigator);
    if (!control) {
        SEQ_TRACE("SeqEvent_TnR::RegisterEvent failed with instigator path: %s\n", Instigator.c_str());
        return;
    }
    // Stored before the signal is connected, because OnReceive passes this reference to the
    // interacting state.
    mInstigator = LiveObjects::Ref<_XUIOBJ>(control->m_hObj);
    control->m_SigPress.connect(sigc::mem_fun(*this, &SeqEvent_TnR::OnReceive));
    // The size already includes the connection just made, so 2 means that another one existed.
    // This is only traced: the earlier connections stay, and each of them is called on a press.
    if (control->m_SigPress.size() > 1)
        SEQ_TRACE("SeqEvent_TnR::RegisterEvent multiple-registered! %s\n", Instigator.c_str());
}

void SeqEvent_TnR::OnReceive()
{
    if (Tomora::InteractingState* state = SeqEvent_CurrentInteractingState())
        state->onTnREvent(mInstigator.get());
    SequenceEvent::OnReceive();
}

SEQ_PROP_TABLE(SeqEvent_PTA, RFLX_PROP(SeqEvent_PTA, WordId, 0, "WordId", nullptr))

void SeqEvent_PTA::RegisterEvent()
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    IStage::ISMediaText* presenter = nullptr;
    StoryText* entry = nullptr;
    // The page's own text, not the topmost scene's: a key or touch restarts
    // the graph while a box may cover the page, and its words still stand.
    if (ISText_GetPageStory()) {
        // Without a page story both pointers stay null and the node takes the same failure path as
        // for an unknown word.
        entry = engine.getGlobalWordText(WordId);
        presenter = IStage::ISCastTo<IStage::ISMediaText>(engine.getStoryTextPresenter(-1, Tomora::ELI_Invalid));
    }
    if (!presenter || !entry) {
        SEQ_TRACE("SeqEvent_PTA[%s]::RegisterEvent failed with [%s]\n", Name.c_str(), WordId.c_str());
        return;
    }
    int count = 0;
    // The search uses the text of the glossary entry, not WordId, and can return several
    // occurrences; each one gets its own connection, so touching any of them fires this node.
    IStage::ISActiveText** words = presenter->FindWordList(entry->text.c_str(), &count, 0);
    // A word that does not occur on the page leaves the node unbound without a trace.
    if (!words || count < 1)
        return;
    for (int i = 0; i < count; ++i) {
        if (!words[i])
            continue;
        // The last node registered for a word is the one that answers.
        words[i]->m_SigTouched.clear();
        words[i]->m_SigTouched.connect(sigc::mem_fun(*this, &SeqEvent_PTA::onWordTouched));
    }
}

// Reduces the touched word to its object handle, with null standing for no word.
void SeqEvent_PTA::onWordTouched(IStage::ISActiveText* word) { _OnReceive(word ? word->m_hObj : nullptr); }

void SeqEvent_PTA::_OnReceive(_XUIOBJ* word)
{
    if (Tomora::InteractingState* state = SeqEvent_CurrentInteractingState())
        state->onPTAEvent(word);
    SequenceEvent::OnReceive();
}

SEQ_PROP_TABLE(SeqEvent_AnimSliding, RFLX_PROP(SeqEvent_AnimSliding, AnimationName, 0, "AnimationName", nullptr),
               RFLX_PROP(SeqEvent_AnimSliding, SubType, 1, "SubType", nullptr))

bool SeqEvent_AnimSliding::UpdateOp(float) { return true; }

void SeqEvent_AnimSliding::RegisterEvent()
{
    // The property text is translated at each registration, and the comparison is case-sensitive.
    // Any other text leaves mSubType as it was.
    if (SubType == "Sliding")
        mSubType = SubType_Sliding;
    else if (SubType == "Press")
        mSubType = SubType_Press;
    if (AnimationName.empty())
        return;
    IStage::ISSlidingTouchAnim* control = findPageControl<IStage::ISSlidingTouchAnim>(AnimationName);
    if (!control)
        return;
    if (mSubType == SubType_Sliding)
        control->m_SigSlide.connect(sigc::mem_fun(*this, &SeqEvent_AnimSliding::onEventSliding));
    else
        control->m_SigTouch.connect(sigc::mem_fun(*this, &SeqEvent_AnimSliding::onEventPress));
}

void SeqEvent_AnimSliding::onEventSliding(int index)
{
    // The type is checked again here, so a connection made while SubType was different does not
    // fire the node.
    if (mSubType == SubType_Sliding)
        fire(index);
}

void SeqEvent_AnimSliding::onEventPress(int index)
{
    if (mSubType == SubType_Press)
        fire(index);
}

void SeqEvent_AnimSliding::fire(int index)
{
    // The index is queued before OnReceive, so it is already in place when the event is processed.
    // Being appended, indices 1 and then 3 stay in that order if both arrive before the queue is
    // emptied.
    mPendingOutputs.push_back(index);
    SequenceEvent::OnReceive();
}

RFLX_AUTO_REGISTER(SeqEvent_TnR, SeqEvent_TnR, SequenceEvent, "SeqEvent_TnR", "SequenceEvent")
RFLX_AUTO_REGISTER(SeqEvent_PTA, SeqEvent_PTA, SequenceEvent, "SeqEvent_PTA", "SequenceEvent")
RFLX_AUTO_REGISTER(SeqEvent_AnimSliding, SeqEvent_AnimSliding, SequenceEvent, "SeqEvent_AnimSliding",
                   "SequenceEvent")
