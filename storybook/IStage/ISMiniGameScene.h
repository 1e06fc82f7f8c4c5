// "ISMiniGameScene": the scene that hosts a mini-game on the mini-game layer.
// The stage hands it the game's name and parameters
// (XM_IS_SET_MINI_GAME_PARAMS); it makes the game, feeds it the UI's messages,
// one update per UI frame while the engine is in its mini-game state, and the
// mini-game HUD's state codes, and asks the engine to leave once it is over.
#pragma once
#include <cstdint>
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

class IMiniGameBase;

namespace IStage {

class ISMiniGameScene : public XuiObjectImplBase<ISMiniGameScene> {
public:
    static constexpr const char* kClassName = "ISMiniGameScene";
    static constexpr const char* kBaseClassName = "ISBaseScene";

    ~ISMiniGameScene();

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnNotifyTimelineStateChanged(_XUIOBJ* source, ISTimelineStateChanged* changed, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* owner, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTimelineStart(_XUIOBJ* owner, int32_t& handled);
    XUIRESULT OnTransitionStart(XUIMessageTransition* transition, int32_t& handled);
    XUIRESULT OnTransitionEnd(XUIMessageTransition* transition, int32_t& handled);
    XUIRESULT OnKeyDown(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnDragDrop(XUIMessageDragDrop* drop, int32_t& handled);
    XUIRESULT OnPress(XUIMessagePress* press, int32_t& handled);
    // The stage's messages: sound state, page changed, the game's
    // parameters and the HUD's state codes.
    XUIRESULT OnOtherMessage(XUIMessage* message);

    XUIRESULT OnSoundStateChanged(XUIMessage* message, int32_t& handled);
    XUIRESULT OnStagePageChanged(XUIMessage* message, int32_t& handled);
    XUIRESULT OnSetMiniGameParams(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMiniGameStateChanged(XUIMessage* message, int32_t& handled);

    // Pauses or resumes the hosted game; nothing without one.
    void PauseGame(bool pause);
    // Starts a world game's level again; nothing for another game.
    void ReplayGame();

    // The hosted game, owned; null until the parameters arrive or when the
    // factory made none.
    IMiniGameBase* m_pGame = nullptr;
    // Set once the game reported that it is over.
    int32_t m_bOverReported = 0;
    // The skins loaded at Init, empty when none was.
    std::string m_SkinFile;
    std::string m_SkinFile2;
};

}  // namespace IStage
