/*
 * Translates message types to and from their text names and registers them with the reflection
 * system. One table serves both directions and the registration, so its order must follow
 * XGameMsgType.
 */
#include "GE2D/GameMessage/XGameMsg.h"

#include <cstring>

namespace GameMessage {

// The index is the type's value: a type inserted in the enumeration needs its name at the same
// position, or later names shift.
const char* const GameMsgName[87] = {
    "XGM_UnDefine", "XGM_Debug", "XGM_InputMessage", "XGM_Entity_Manager_Begin", "XGM_CreateObject",
    "XGM_DeleteObject", "XGM_ReclaimObject", "XGM_ChangeLevel", "XGM_SetPlayer", "XGM_ShowObject",
    "XGM_ScreenEffect", "XGM_LaunchMiniGame", "XGM_LaunchScript", "XGM_ForceCameraPosition", "XGM_LayerScroll",
    "XGM_SystemSound", "XGM_SFXSound", "XGM_AmbientSound", "XGM_PlayMusic", "XGM_SwitchTripMode",
    "XGM_Entity_Manager_End", "XGM_Notify_LevelEnter", "XGM_Notify_LevelRefresh", "XGM_Notify_PlayerIDChanged",
    "XGM_Notify_LevelExit", "XGM_Notify_Active", "XGM_Transmission", "XGM_SetPosition", "XGM_CollisionDetected",
    "XGM_StartMotion", "XGM_TriggerBlock", "XGM_GotItem", "XGM_ChangeAnimation", "XGM_RunActionScript",
    "XGM_NearBy", "XGM_Wait", "XGM_Stop", "XGM_PickUp", "XGM_SetRenderMode", "XGM_ShowHint", "XGM_Jump",
    "XGM_BindSFXSound", "XGM_AdjustSpeed", "XGM_ChangeLayer", "XGM_TimeUp", "XGM_Score",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};

const char* getGameMessageName(unsigned int type)
{
    // A negative value converted to unsigned becomes huge and also gets the fallback name.
    return type < XGM_Count ? GameMsgName[type] : GameMsgName[XGM_UnDefine];
}

XGameMsgType getGameMessageFromName(const char* name)
{
    if (!name)
        return XGM_UnDefine;
    // Stops at XGM_Count, so the empty entries are not compared and an empty name yields
    // XGM_UnDefine.
    for (int type = 0; type < XGM_Count; ++type)
        if (std::strcmp(GameMsgName[type], name) == 0)
            return static_cast<XGameMsgType>(type);
    return XGM_UnDefine;
}

} // namespace GameMessage

const rflx::EnumInfo* ENUM_XGameMsgType::_InitEnumInfo()
{
    // The static initializer runs once, so the start-up call and later ones share a single
    // registration.
    static const rflx::EnumInfo* info = [] {
        // Static so that the values outlive the call in case the registry keeps the pointer.
        static rflx::EnumValue items[XGM_Count];
        for (int type = 0; type < XGM_Count; ++type)
            items[type] = rflx::EnumValue{GameMessage::GameMsgName[type], type};
        return rflx::_internal::_addEnumInfo("XGameMsgType", items, XGM_Count);
    }();
    return info;
}

namespace {

// Level files and scripts name message types by text from the start.
const rflx::EnumInfo* const gXGameMsgTypeInfo = ENUM_XGameMsgType::_InitEnumInfo();

} // namespace
