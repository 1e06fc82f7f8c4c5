// The actions the transition scene runs behind a full-screen animation: each
// is a reflected object created by its class name, so that the book engine
// can post one by name and set its properties by name.
#pragma once
#include "GEBase/RflxBind.h"
#include "IStage/ISScriptBinding.h"
#include "Tomora/TomoraEnums.h"

namespace IStage {

// The base of every transition action; it cannot be created by itself.
class VisualTransAction : public rflx::RttiBind<VisualTransAction, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    static rflx::ErrorCode _createInstance(rflx::RflxObject**) { return rflx::ec_unsupported; }
    static rflx::ErrorCode _destroyInstance(rflx::RflxObject* object);

    virtual ~VisualTransAction() = default;
    // The action's work, run when the visual's animation has ended.
    virtual void DoAction() = 0;
    // Non-zero once the action has finished and may be destroyed.
    virtual int IsDone() = 0;
    // Run when the action reaches the head of the queue.
    virtual void Start() {}

protected:
    // While an action runs, input reaches the title only as any-input
    // messages. Only a raise is lowered again: an action dropped before it
    // started leaves the count of others alone.
    void RaiseBusy();
    void LowerBusy();

private:
    bool mBusyRaised = false;
};

// Starts a mini-game once the transition has covered the book.
class ISLoadMiniGameAction : public rflx::RttiBind<ISLoadMiniGameAction, VisualTransAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(ISLoadMiniGameAction)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    ISLoadMiniGameAction();
    ~ISLoadMiniGameAction() override;
    void Start() override;
    void DoAction() override;
    int IsDone() override;

    Tomora::EMiniGameID MiniGameId = Tomora::MGID_INVALID;
    bool IsFromHud = false;
    // The stage's asynchronous-loading count before this action raised it.
    int mLoadingCount = 0;
};

// Uncovers the game once its loading page has gone.
class ISMiniGameIntroAction : public rflx::RttiBind<ISMiniGameIntroAction, VisualTransAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(ISMiniGameIntroAction)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    ~ISMiniGameIntroAction() override;
    void Start() override;
    void DoAction() override {}
    int IsDone() override;

    // The element whose animation uncovers the game; nil when none.
    HXUIOBJ AnimationPlayer;
};

// Uncovers the book after a game; it has no work of its own.
class ISMiniGameOutroAction : public rflx::RttiBind<ISMiniGameOutroAction, VisualTransAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(ISMiniGameOutroAction)

    ~ISMiniGameOutroAction() override;
    void Start() override;
    void DoAction() override {}
    int IsDone() override { return 1; }
};

// Leaves the game for the book once the transition has covered the game.
class ISLoadBookFromGameAction : public rflx::RttiBind<ISLoadBookFromGameAction, VisualTransAction> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(ISLoadBookFromGameAction)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    ~ISLoadBookFromGameAction() override;
    void Start() override;
    void DoAction() override;
    int IsDone() override;
};

} // namespace IStage
