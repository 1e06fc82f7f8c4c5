// What every catch scene shares: the game states with the HUD ranges they
// play, the first-tick start of the game, the item list with its pausing and
// cleaning, the HUD's state codes and the scene's life cycle (skins, HUD,
// parameter file, item factory, frame timer).
#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "MiniGames/CatchObject/FrameWork/HudScene.h"
#include "xui/Core/XuiTypes.h"

class CatchObjectItemFactory;
struct XUIMessage;
struct XUIMessageInit;
struct XUIMessageMouse;
struct XUIMessageTimer;

class CatchObjectSceneBase : public HudScene {
public:
    enum GameState {
        State_Running = 0,
        State_Won = 1,
        State_Lost = 2,
        State_CountDown = 3,
        State_Outro = 4,
        State_Paused = 5,
        State_Exit = 6,
        State_Retry = 7,
        State_Continue = 8,
        State_Intro = 9,
        State_Tutorial = 11,
        State_Waiting = 12,
    };

    ~CatchObjectSceneBase() override;

    virtual void EnterGame() = 0;
    virtual void ChangeGameState(int state) = 0;
    virtual void PauseGameElement(int paused) = 0;
    virtual void ResetGame() = 0;
    virtual void CleanItem() = 0;
    virtual void GameEnd() {}

    int GetGameState() const { return mGameState; }

    void BaseChangeGameState(int state);
    void BasePauseGameElement(int paused);
    // Removes the items whose hot point left the play area across.
    void BaseCleanItem();

    void OnBaseCreate(_XUIOBJ** handle);
    XUIRESULT OnBaseInit(XUIMessageInit* init);
    XUIRESULT OnBaseSetMiniGameParams(XUIMessage* message);
    XUIRESULT OnBaseInitResources();
    XUIRESULT OnBaseDestroy();
    XUIRESULT OnBaseTimer();
    XUIRESULT OnBaseTimelineEnd(int32_t& handled);
    XUIRESULT OnBaseMouseDown(int32_t& handled);
    XUIRESULT OnBaseMiniGameStateChanged(XUIMessage* message, int32_t& handled);
    XUIRESULT OnBaseNotifyPress(int32_t& handled);
    XUIRESULT OnBaseNotifyPressRelease(int32_t&) { return XUI_S_OK; }

    _XUIOBJ** mSceneHandle = nullptr;
    std::string mSkin;
    std::string mSkin2;
    CatchObjectItemFactory* mItemFactory = nullptr;  // owned
    std::list<_XUIOBJ*> mItemList;
    int32_t mTickCount = 0;
    std::string mConfigFilePath;
    int32_t mGameState = State_Paused;
    int32_t mNextState = State_Running;
    // Exit or continue was asked for: the next tick closes the HUD and leaves.
    bool mExitPending = false;

protected:
    _XUIOBJ* Scene() const { return mSceneHandle ? *mSceneHandle : nullptr; }
    // Clears the mouse user's focus when it lies in the item, then unlinks
    // and destroys the item's element.
    static void DestroyItem(_XUIOBJ* item);
};
