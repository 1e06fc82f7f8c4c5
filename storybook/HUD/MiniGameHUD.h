// "MiniGameHUD": the HUD scene of a mini-game. It loads its own skins (the
// scene's skin under a new prefix, the second skin under that prefix and
// "skin2"), draws blended, turns its buttons into mini-game state messages
// for the game scene and fills its time, score and goal displays.
#pragma once
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

struct XUIMessageRender;

namespace IStage {

class MiniGameHUD : public XuiObjectImplBase<MiniGameHUD> {
public:
    static constexpr const char* kClassName = "MiniGameHUD";
    static constexpr const char* kBaseClassName = "XuiScene";

    enum eHudDataType : int {
        eHDT_TimeLeft = 1,
        eHDT_TimeSlider = 2,
        eHDT_Times = 3,
        eHDT_Score = 4,
        eHDT_Goal = 5,
        eHDT_EngineSlider = 6,
    };

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnNotifyPress(_XUIOBJ* control, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* control, int32_t& handled);

    // Type 1 a float of seconds, 2/4/5/6 an int, 3 two texts (your time,
    // then the record); a missing control or another type does nothing.
    void setHudData(eHudDataType type, void* data);

    int m_nReserved = 0;
    std::string m_SkinFile;
    std::string m_SkinFile2;
};

}  // namespace IStage
