/*
 * Connects the engine, the story text, the motion sensor and the page's graph to an inner machine
 * of four sub-states. onEnter connects the engine's request signals, binds the words and starts
 * the graph; onUpdate then drives the sensor, the graph and the inner machine in that order. Word
 * presses and graph reports end in switchSubState, which hands the pressed object over as the
 * enter value. Requests for pages, reading and levels go back to the engine's own methods. onExit
 * undoes the connections and must run before the next onEnter, which connects everything again.
 */
#include "Tomora/InteractingState.h"

#include "DataBase/Curriculum/CurriculaBase.h"
#include "DataBase/StoryTextBase.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISEvent.h"
#include "IStage/ISICanRead.h"
#include "IStage/ISMediaText.h"
#include "Sequence/Sequence.h"
#include "Tomora/InteractingState/GeneralState.h"
#include "Tomora/InteractingState/SisiState.h"
#include "Tomora/InteractingState/SlidingSisiState.h"
#include "Tomora/InteractingState/VisualDictionaryState.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"

#include <sigc++/adaptors/retype_return.h>

namespace Tomora {

namespace {

QzEngine& engine() { return QzEngine::instance(); }

// The book's SISI types: a pressed word is sounded whole, or followed by
// the sliding finger.
const int kSisiGlobal = 0;
const int kSisiSliding = 1;

void pushDeviceEvent(int type, int number)
{
    ISEvent event;
    event.mType = type;
    event.mNumber = number;
    ISEQueue_Push(&event);
}

} // namespace

InteractingState::InteractingState() : mSensor(this)
{
    mSubStates.addState(new GeneralState());
    mSubStates.addState(new SisiState());
    mSubStates.addState(new SlidingSisiState());
    mSubStates.addState(new VisualDictionaryState());
    mSubStates.setDefaultState(EISS_General);
}

InteractingState::~InteractingState() { dropTextConnections(); }

void InteractingState::onEnter()
{
    QzEngine& e = engine();
    e.mSigGotoNextPage.connect(sigc::mem_fun(*this, &InteractingState::onGotoNextPage));
    e.mSigGotoPrevPage.connect(sigc::mem_fun(*this, &InteractingState::onGotoPrevPage));
    e.mSigReadStory.connect(sigc::mem_fun(*this, &InteractingState::onReadStory));
    // hide_return drops the handler's bool, so that it fits a signal slot without a result.
    e.mSigChangeReadMode.connect(sigc::hide_return(sigc::mem_fun(*this, &InteractingState::onChangeReadMode)));
    e.mSigChangeReadLevel.connect(sigc::hide_return(sigc::mem_fun(*this, &InteractingState::onChangeReadLevel)));
    e.mSigReadModeChanged.connect(sigc::mem_fun(*this, &InteractingState::onReadModeChanged));
    e.mSigReadLevelChanged.connect(sigc::mem_fun(*this, &InteractingState::onReadLevelChanged));
    e.mSigLaunchActivity.connect(sigc::mem_fun(*this, &InteractingState::onLaunchActivity));
    e.mSigVisualDictionary.connect(sigc::mem_fun(*this, &InteractingState::onVisualDictionaryEvent));

    rebind();

    ISUI_ShowMenu(1);
    ISCore_IndicatorEnterNewPage();
    ISUI_ReflushHUD();

    mSequence = e.getSequencePkg(ESPT_TNR);
    // Ticked first by the update of the same engine step.
    if (mSequence)
        mSequence->BeginPlay();
    mSigPageInteractingStart.emit();

    MusicAndAmbient* music = e.getMusicAndAmbient();
    if (music && !music->isMusicPlaying() && !music->isAmbientDone())
        music->playAmbient();

    ISCore_AchievementCheckAccessStory();
    ISCore_AchievementCheckROMO();
}

void InteractingState::onExit()
{
    // The graph is ended while the pointer is still held; onEnter fetches the sequence afresh on
    // the next visit.
    if (mSequence)
        mSequence->EndPlay();
    mSequence = nullptr;
    dropTextConnections();
    // This sigc::trackable call cuts the slots bound to this object. It is what ends the engine
    // connections, since onEnter keeps no connection objects for them.
    notify_callbacks();
    // Calls the exit hook directly instead of switching. A Sisi word still sounding is stopped
    // here, and its end report asks the inner machine for General.
    if (InteractingSubStateMachine::State* current = mSubStates.getCurrentState())
        current->onExit();
}

void InteractingState::onUpdate(const int& ms)
{
    // A blow latched for this frame, not one that arrived after the latch.
    const InputManager& input = InputManager::instance();
    const bool blow = input.isMicrophoneEvent();
    // With blow true, the comparison holds only while the pending flag is false. A step of 0 ms
    // emits nothing.
    if (blow && blow != input.isMicrophoneEventPending() && ms != 0)
        mSigBnR.emit();
    mSensor.tick(ms);
    // The graph runs before the inner machine, so a sub-state requested by one of its nodes is
    // already pending when step is called.
    if (mSequence)
        mSequence->TickSequence(static_cast<float>(ms));
    mSubStates.step(ms);
}

void InteractingState::interrupt()
{
    // A graph that is missing or not running is left alone; a touch does not start it.
    if (mSequence && mSequence->IsRunning()) {
        mSequence->EndPlay();
        mSequence->BeginPlay();
    }
}

void InteractingState::rebind() { rebindText(); }

void InteractingState::rebindText()
{
    // The old connections go first, otherwise a word bound before would be connected twice and
    // answer one press two times.
    dropTextConnections();
    if (_XUIOBJ* presenter = engine().getStoryTextPresenter(-1, ELI_Invalid)) {
        bindStoryText(presenter);
        return;
    }
    // Reached only without a presenter. Each button of the scene is then bound as if it were a
    // presenter of its own.
    if (IStage::ISICanRead* scene = IStage::ISCastTo<IStage::ISICanRead>(ISCore_CurrentScene(0)))
        for (IStage::ISMediaText* button : scene->mButtons)
            if (button)
                bindStoryText(button->m_hObj);
}

void InteractingState::bindStoryText(_XUIOBJ* object)
{
    IStage::ISMediaText* text = IStage::ISCastTo<IStage::ISMediaText>(object);
    if (!text)
        return;
    // Listening to the content change lets words that appear later be bound through
    // onPresenterChanged, without a full rebind.
    mTextConnections.push_back(
        text->m_SigContentChanged.connect(sigc::mem_fun(*this, &InteractingState::onPresenterChanged)));
    bindWords(text);
}

// Only appends to mTextConnections, so the next rebind or exit also cuts these connections. With a
// SISI type other than 0 or 1 no word is connected, and words flagged as not narrated are passed
// over with either type.
void InteractingState::bindWords(IStage::ISMediaText* text)
{
    const int sisiType = engine().getSISIType();
    for (IStage::ISActiveText* word : text->m_Words) {
        if (!word || (word->m_Word.flags & Word::kNotNarrated))
            continue;
        if (sisiType == kSisiGlobal)
            mTextConnections.push_back(
                word->m_SigGlobalPress.connect(sigc::mem_fun(*this, &InteractingState::onWordGlobalPress)));
        else if (sisiType == kSisiSliding)
            mTextConnections.push_back(
                word->m_SigSlidingPress.connect(sigc::mem_fun(*this, &InteractingState::onWordSlidingPress)));
    }
}

void InteractingState::dropTextConnections()
{
    // Clearing the vector alone would leave the slots connected, because destroying a
    // sigc::connection does not disconnect it.
    for (sigc::connection& connection : mTextConnections)
        connection.disconnect();
    mTextConnections.clear();
}

void InteractingState::onPresenterChanged(IStage::ISMediaText* text)
{
    onOSTEditChanged(text ? text->m_hObj : nullptr);
}

void InteractingState::onOSTEditChanged(_XUIOBJ* presenter)
{
    if (IStage::ISMediaText* text = IStage::ISCastTo<IStage::ISMediaText>(presenter))
        bindWords(text);
}

// A null word still switches to the Sisi sub-state, whose player takes it as a request to stop.
void InteractingState::onWordGlobalPress(IStage::ISActiveText* word) { onSisiEvent(word ? word->m_hObj : nullptr); }

void InteractingState::onWordSlidingPress(IStage::ISActiveText* word)
{
    onSlidingSisiEvent(word ? word->m_hObj : nullptr);
}

void InteractingState::onSisiEvent(_XUIOBJ* word) { switchSubState(EISS_Sisi, word); }

void InteractingState::onSlidingSisiEvent(_XUIOBJ* word)
{
    if (!word)
        rebindText();
    else
        switchSubState(EISS_SlidingSisi, word);
}

// A null record is passed on as well: the sub-state then repeats the sequence it kept from the
// last record.
void InteractingState::onVisualDictionaryEvent(const IStage::ISMBVisualDictionary* record)
{
    switchSubState(EISS_VisualDictionary, record);
}

void InteractingState::onBnREvent()
{
    ISCore_NotifyIndicatorDone(2);
    // The cast fixes the template's type as _XUIOBJ*; a bare nullptr would be deduced as
    // std::nullptr_t.
    switchSubState(EISS_General, static_cast<_XUIOBJ*>(nullptr));
}

void InteractingState::onTnREvent(_XUIOBJ* object) { switchSubState(EISS_General, object); }

void InteractingState::onPTAEvent(_XUIOBJ* word) { switchSubState(EISS_General, word); }

void InteractingState::onTiltEvent(int)
{
    ISCore_NotifyIndicatorDone(0);
    switchSubState(EISS_General, static_cast<_XUIOBJ*>(nullptr));
}

void InteractingState::onShakeEvent(int)
{
    ISCore_NotifyIndicatorDone(0);
    switchSubState(EISS_General, static_cast<_XUIOBJ*>(nullptr));
}

// This and the next four handlers serve signals of the engine by calling back into it, so the
// state answers such requests only between onEnter and onExit.
bool InteractingState::onGotoNextPage() { return engine().internal_GotoNextPage(); }

bool InteractingState::onGotoPrevPage() { return engine().internal_GotoPrevPage(); }

bool InteractingState::onReadStory() { return engine().internal_ReadStory(); }

bool InteractingState::onChangeReadMode(EReadMode mode, bool keep) { return engine().setReadMode(mode, keep); }

bool InteractingState::onChangeReadLevel(ELevelId level) { return engine().setReadLevel(level); }

// A new mode or level may bring another presenter or other words, so the bindings are rebuilt from
// what the engine returns now.
void InteractingState::onReadModeChanged() { rebind(); }

void InteractingState::onReadLevelChanged() { rebind(); }

bool InteractingState::onLaunchActivity()
{
    QzEngine& e = engine();
    if (!e.hasActivity())
        return false;
    // Checked in addition to hasActivity, because the curriculum pointer is read below to give the
    // next state its activity type.
    const PageResource* page = e.getCurPage();
    if (!page || !page->activityCurriculum)
        return false;
    return e.switchToWithData(ESS_Activity, page->activityCurriculum->mType);
}

// The report goes out twice: first to the signal's listeners with level and intensity, then as a
// queued event that carries the level alone.
void InteractingState::onShakeDeviceNotify(int level, float intensity)
{
    mSigShakeDevice.emit(level, intensity);
    pushDeviceEvent(Event_ShakeDevice, level);
}

void InteractingState::onTiltDeviceNotify(int grade)
{
    mSigTiltDevice.emit(grade);
    pushDeviceEvent(Event_TiltDevice, grade);
}

} // namespace Tomora
