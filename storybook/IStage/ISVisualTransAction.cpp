/*
 * Carries out the mini-game transitions: starting a game, uncovering it, going back to the book
 * and uncovering that. An action raises the any-input count of AppGameManager in Start and lowers
 * it in its destructor, so the raise lasts until the action is destroyed. DoAction does the work,
 * and IsDone is then polled until ISCore or ISAnim shows that nothing is left to wait for. Loading
 * a game and its intro belong together: the first raises the asynchronous-loading count and the
 * second releases it.
 */
#include "IStage/ISVisualTransAction.h"

#include "BaseFramework/AppGameManager.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "Tomora/QzEngine.h"

namespace IStage {

void VisualTransAction::RaiseBusy()
{
    // Without a manager the flag stays false, so a later LowerBusy does not take away a count that
    // was not raised.
    if (mBusyRaised || !Singleton<AppGameManager, Tag_Singleton_Manual>::exists())
        return;
    Singleton<AppGameManager, Tag_Singleton_Manual>::instance().RaiseAnyInput();
    mBusyRaised = true;
}

void VisualTransAction::LowerBusy()
{
    if (!mBusyRaised)
        return;
    mBusyRaised = false;
    if (Singleton<AppGameManager, Tag_Singleton_Manual>::exists())
        Singleton<AppGameManager, Tag_Singleton_Manual>::instance().LowerAnyInput();
}

const rflx::PropDef* VisualTransAction::_getPropDefs(unsigned* count)
{
    if (count)
        *count = 0;
    return nullptr;
}

rflx::ErrorCode VisualTransAction::_destroyInstance(rflx::RflxObject* object)
{
    delete static_cast<VisualTransAction*>(object);
    return rflx::ec_ok;
}

// Loading a mini-game.

const rflx::PropDef* ISLoadMiniGameAction::_getPropDefs(unsigned* count)
{
    static const rflx::PropDef defs[] = {
        RFLX_PROP(ISLoadMiniGameAction, MiniGameId, 0, "MiniGameId", nullptr),
        RFLX_PROP(ISLoadMiniGameAction, IsFromHud, 1, "IsFromHud", nullptr),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

// The initializer reads the count before the body raises it: from 0 it keeps 0 and raises to 1.
// This class does not lower it again; ~ISMiniGameIntroAction does.
ISLoadMiniGameAction::ISLoadMiniGameAction() : mLoadingCount(ISCore_GetAsyncLoadingCount())
{
    ISCore_AsyncLoadingAddCount();
    ISCore_SetLoadingScreenShown(1);
}

// The defaulted base destructor does not call LowerBusy, so an action that raises has to lower in
// its own.
ISLoadMiniGameAction::~ISLoadMiniGameAction() { LowerBusy(); }

void ISLoadMiniGameAction::Start() { RaiseBusy(); }

void ISLoadMiniGameAction::DoAction()
{
    ISCore_SetLoadingScreenShown(0);
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    // A refused game would leave the page waiting for it behind the cover:
    // its page opens as a page instead, as it does without the transition.
    if (!engine.launchMiniGame(MiniGameId, IsFromHud, false))
        engine.openMiniGamePageAsPage(MiniGameId);
}

// Done when only this action's raise is left: with mLoadingCount 0, a count of 2 means another
// load still runs, 1 that it is over.
int ISLoadMiniGameAction::IsDone() { return ISCore_GetAsyncLoadingCount() == mLoadingCount + 1 ? 1 : 0; }

// The game's intro.

const rflx::PropDef* ISMiniGameIntroAction::_getPropDefs(unsigned* count)
{
    rflx::RflxObjectName<HXUIOBJ>::name("ScriptPtrWrapper<_XUIOBJ*>");
    static const rflx::PropDef defs[] = {
        RFLX_PROP(ISMiniGameIntroAction, AnimationPlayer, 0, "AnimationPlayer", nullptr),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

ISMiniGameIntroAction::~ISMiniGameIntroAction()
{
    ISCore_AsyncLoadingReleaseCount();
    LowerBusy();
    ISCore_SetLoadingScreenShown(1);
}

void ISMiniGameIntroAction::Start() { RaiseBusy(); }

int ISMiniGameIntroAction::IsDone()
{
    // The conditional applies to the whole || expression: a nil player gives 1 without get() being
    // called, as does one that has stopped playing.
    return AnimationPlayer.isNil() || ISAnim_IsPlaying(AnimationPlayer.get(), -1) == 0 ? 1 : 0;
}

// The book's outro after a game.

ISMiniGameOutroAction::~ISMiniGameOutroAction() { LowerBusy(); }

void ISMiniGameOutroAction::Start() { RaiseBusy(); }

// Back to the book.

const rflx::PropDef* ISLoadBookFromGameAction::_getPropDefs(unsigned* count)
{
    if (count)
        *count = 0;
    return nullptr;
}

ISLoadBookFromGameAction::~ISLoadBookFromGameAction()
{
    LowerBusy();
    ISCore_SetLoadingScreenShown(1);
}

void ISLoadBookFromGameAction::Start() { RaiseBusy(); }

void ISLoadBookFromGameAction::DoAction()
{
    ISCore_SetLoadingScreenShown(1);
    Tomora::QzEngine::instance().exitMiniGame(false);
}

// The end of the game alone is not enough: the action holds the queue while ISCore still reports
// loading.
int ISLoadBookFromGameAction::IsDone() { return !ISCore_IsLoading() && !ISCore_IsMiniGameRunning() ? 1 : 0; }

} // namespace IStage

// The last string of the actions below has to match the name registered here for their base.
RFLX_AUTO_REGISTER(IStage_VisualTransAction, IStage::VisualTransAction, rflx::RflxObject, "IStage_VisualTransAction",
                   "RflxObject")
RFLX_AUTO_REGISTER(ISLoadMiniGameAction, IStage::ISLoadMiniGameAction, IStage::VisualTransAction,
                   "ISLoadMiniGameAction", "IStage_VisualTransAction")
RFLX_AUTO_REGISTER(ISMiniGameIntroAction, IStage::ISMiniGameIntroAction, IStage::VisualTransAction,
                   "ISMiniGameIntroAction", "IStage_VisualTransAction")
RFLX_AUTO_REGISTER(ISMiniGameOutroAction, IStage::ISMiniGameOutroAction, IStage::VisualTransAction,
                   "ISMiniGameOutroAction", "IStage_VisualTransAction")
RFLX_AUTO_REGISTER(ISLoadBookFromGameAction, IStage::ISLoadBookFromGameAction, IStage::VisualTransAction,
                   "ISLoadBookFromGameAction", "IStage_VisualTransAction")
