// "ISMiniGameScene": the scene that hosts a mini-game on the mini-game layer;
// the stage hands it the game's name and parameters (XM_IS_SET_MINI_GAME_PARAMS).
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISMiniGameScene : public XuiObjectImplBase<ISMiniGameScene> {
public:
    static constexpr const char* kClassName = "ISMiniGameScene";
    static constexpr const char* kBaseClassName = "ISBaseScene";
};

}  // namespace IStage
