/*
 * Opens the tracing popup when the activity is entered and paces it with an inner machine that
 * onUpdate steps. The popup reports strokes and animation ends through signals; the game-play
 * state answers by starting the next animation and blocking input until it ends. The end of the
 * letter's animation sets a flag that the machine reads as its transition to the outro, which
 * leaves the page. Both states work through the owner's mTracing, which load() sets and unload()
 * clears.
 */
#include "Tomora/ActivityState/TracingState.h"

#include <string>

#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISTracing.h"
#include "IStage/IStageModule.h"
#include "Tomora/QzEngine.h"

namespace Tomora {

const char LETTER_TRACING[] = "LetterTracing";

namespace {

const char kActivityFolder[] = "Data/Zot4/Activities/LetterTracing/";
const char kTracingSkinFile[] = "Skin_LetterTracing.xui";

// The tracing popup on the auxiliary popup layer, when one is open.
IStage::ISTracing* CurrentTracingPopup()
{
    return IStage::ISObjectCast<IStage::ISTracing>(
        ISCore_GetCurrentPopupPageEx(IStage::NavID_PopUp_Aux, IStage::ISTracing::s_hClass));
}

// The popup the state opened while it is still the open one: a popup closed
// by someone else is never touched through the kept pointer.
IStage::ISTracing* LivePopup(IStage::ISTracing* kept)
{
    return kept && CurrentTracingPopup() == kept ? kept : nullptr;
}

} // namespace

TracingState::TracingState()
{
    mInner.addState(new ST_LearningSeq);
    mInner.addState(new ST_Introduction);
    mInner.addState(new ST_Intro);
    mInner.addState(new ST_Prompt);
    mInner.addState(new ST_GamePlay(*this));
    mInner.addState(new ST_GoodAnswer);
    mInner.addState(new ST_BadAnswer);
    mInner.addState(new ST_Outro(*this));
    // Game play is the default, so the letter starts without passing through the earlier states,
    // which add no behaviour of their own.
    mInner.setDefaultState(LT_GamePlay);
}

void TracingState::onEnter()
{
    if (!enterCurriculum())
        return;
    load();
}

void TracingState::onUpdate(const int& ms) { mInner.step(ms); }

void TracingState::onExit()
{
    unload();
    mInner.forgetCurrentState();
}

void TracingState::load()
{
    const std::string folder(kActivityFolder);
    // The folder ends in a slash, so substr keeps all of it and the file name is simply appended.
    const std::string skin = folder.substr(0, folder.rfind('/') + 1) + kTracingSkinFile;
    char prefix[kISVisualPrefixSize] = {};
    ISUI_ShowActivityWithSkin(LETTER_TRACING, ISCore_CurrentScene(IStage::NavID_PopUp_Aux), nullptr, 0, skin.c_str(),
                              prefix);
    // The popup is looked up after the show call. If none opened, the pointer is null and
    // ST_GamePlay::onEnter connects nothing.
    mTracing = CurrentTracingPopup();
}

void TracingState::unload()
{
    ISUI_ShowMenu(1);
    // The popup put the activity HUD up; it goes with the popup, whichever
    // way the page is left (the letter's end, another page, replay).
    ISUI_ShowActivityMenu(0, AM_Auto);
    // The inner states' connections go with the popup they listen to.
    notify_callbacks();
    // The cast reaches the trackable side of each state. This runs before Close(), so a signal
    // raised while closing finds no handler.
    for (const auto& entry : mInner.getStates())
        if (auto* trackable = dynamic_cast<sigc::trackable*>(entry.second))
            trackable->notify_callbacks();
    if (IStage::ISTracing* popup = LivePopup(mTracing))
        popup->Close();
    mTracing = nullptr;
}

bool TracingState::replay()
{
    // A full exit and entry: the old popup is closed and a new one opened.
    onExit();
    onEnter();
    return true;
}

bool TracingState::terminate()
{
    ISUI_ShowActivityMenu(0, AM_Auto);
    ISCore_LogSetActivityExitReason(AER_Terminated);
    return leaveToInteracting();
}

// Game play

void ST_GamePlay::onEnter()
{
    // The state object outlives a replay, so its progress is cleared on each entry.
    mLetterDone = false;
    mOutSideCount = 0;
    IStage::ISTracing* popup = LivePopup(mOwner.mTracing);
    if (!popup)
        return;
    popup->mLiftUpSignal.connect(sigc::mem_fun(*this, &ST_GamePlay::onLiftUp));
    popup->mOutSideSignal.connect(sigc::mem_fun(*this, &ST_GamePlay::onOutSide));
    popup->mStrokeFinishSignal.connect(sigc::mem_fun(*this, &ST_GamePlay::onStrokeFinish));
    popup->mLetterFinishSignal.connect(sigc::mem_fun(*this, &ST_GamePlay::onLetterFinish));
    popup->mAnimEndSignal.connect(sigc::mem_fun(*this, &ST_GamePlay::onAnimEnd));
    popup->ShowIntro();
    // Input stays off until onAnimEnd receives TAF_Intro.
    popup->mInputEnabled = false;
}

void ST_GamePlay::onExit() { notify_callbacks(); }

void ST_GamePlay::onOutSide()
{
    IStage::ISTracing* popup = mOwner.mTracing;
    // The first report is tolerated and the second shows the animation: the count goes 0, 1
    // (return), 2, then back to 0, so every second report counts.
    if (!popup || ++mOutSideCount <= 1)
        return;
    mOutSideCount = 0;
    popup->ShowOutSide();
    popup->mInputEnabled = false;
}

void ST_GamePlay::onStrokeFinish()
{
    if (IStage::ISTracing* popup = mOwner.mTracing) {
        popup->ShowStrokeFinish();
        popup->mInputEnabled = false;
    }
}

void ST_GamePlay::onLetterFinish()
{
    if (IStage::ISTracing* popup = mOwner.mTracing) {
        popup->ShowLetterFinish();
        popup->mInputEnabled = false;
        popup->ShowDots(false);
    }
}

void ST_GamePlay::onAnimEnd(int flag)
{
    IStage::ISTracing* popup = mOwner.mTracing;
    if (!popup)
        return;
    switch (flag) {
    case IStage::ISTracing::TAF_Intro:
        popup->mInputEnabled = true;
        popup->ShowDots(true);
        break;
    case IStage::ISTracing::TAF_StrokeFinish:
    case IStage::ISTracing::TAF_OutSide: popup->mInputEnabled = true; break;
    // Only a flag is set; checkTrans_impl picks it up later, so the popup is not closed from
    // inside its own signal.
    case IStage::ISTracing::TAF_LetterFinish: mLetterDone = true; break;
    default: break;
    }
}

// Outro

void ST_Outro::onEnter() { mOwner.terminate(); }

} // namespace Tomora
