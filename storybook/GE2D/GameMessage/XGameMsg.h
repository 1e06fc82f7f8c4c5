// Game messages: the fixed-size record that game objects and their world
// exchange through the world's message bus (an XMessageDaemon<XGameMsg> of 100
// pending messages and 100 handlers that its world ticks itself), and the
// names of the message types.
#pragma once
#include "GE2D/BaseObject/XObjectID.h"
#include "GEBase/DataStream.h"
#include "GEBase/RflxAccess.h"

enum XGameMsgType {
    XGM_UnDefine,
    XGM_Debug,
    XGM_InputMessage,
    XGM_Entity_Manager_Begin,
    XGM_CreateObject,
    XGM_DeleteObject,
    XGM_ReclaimObject,
    XGM_ChangeLevel,
    XGM_SetPlayer,
    XGM_ShowObject,
    XGM_ScreenEffect,
    XGM_LaunchMiniGame,
    XGM_LaunchScript,
    XGM_ForceCameraPosition,
    XGM_LayerScroll,
    XGM_SystemSound,
    XGM_SFXSound,
    XGM_AmbientSound,
    XGM_PlayMusic,
    XGM_SwitchTripMode,
    XGM_Entity_Manager_End,
    XGM_Notify_LevelEnter,
    XGM_Notify_LevelRefresh,
    XGM_Notify_PlayerIDChanged,
    XGM_Notify_LevelExit,
    XGM_Notify_Active,
    XGM_Transmission,
    XGM_SetPosition,
    XGM_CollisionDetected,
    XGM_StartMotion,
    XGM_TriggerBlock,
    XGM_GotItem,
    XGM_ChangeAnimation,
    XGM_RunActionScript,
    XGM_NearBy,
    XGM_Wait,
    XGM_Stop,
    XGM_PickUp,
    XGM_SetRenderMode,
    XGM_ShowHint,
    XGM_Jump,
    XGM_BindSFXSound,
    XGM_AdjustSpeed,
    XGM_ChangeLayer,
    XGM_TimeUp,
    XGM_Score,
    XGM_Count
};

struct ENUM_XGameMsgType {
    // Registers the enumeration "XGameMsgType" on the first call.
    static const rflx::EnumInfo* _InitEnumInfo();
};
RFLX_ENUM_TYPE(XGameMsgType, ENUM_XGameMsgType);

struct XGameMsg {
    // Raw values in the order the sender wrote them; read back with an
    // RDataStreamShell over the buffer.
    FXDataStream<64> mParams;
    XObjectID mSender;
    XObjectID mReceiver;
    XGameMsgType mType = XGM_UnDefine;
};

namespace GameMessage {

// The 46 names in type order, then empty entries.
extern const char* const GameMsgName[87];

// "XGM_UnDefine" for a type of 46 or more.
const char* getGameMessageName(unsigned int type);
// Exact, case-sensitive; XGM_UnDefine when no name matches.
XGameMsgType getGameMessageFromName(const char* name);

} // namespace GameMessage
