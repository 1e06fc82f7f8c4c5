// The book engine's script functions: page turns and the page turns a script
// takes over, the touch position, the accelerometer, blocked buttons and the
// script dictionary kept with the player's progress.
#include "Tomora/QzEngineAPI.h"

#include "BaseFramework/AppGameManager.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"

#include <cstdint>

namespace {

using Tomora::QzEngine;

struct Constant {
    const char* name;
    int value;
};

const Constant kConstants[] = {
    {"ESTN_Delegate_Next_Page", Tomora::ESTN_Delegate_Next_Page},
    {"ESTN_Delegate_Prev_Page", Tomora::ESTN_Delegate_Prev_Page},
    {"EButton_BUTTON_UP", 1},
    {"EButton_BUTTON_DOWN", 2},
    {"EButton_BUTTON_RIGHT", 4},
    {"EButton_BUTTON_LEFT", 8},
    {"EButton_BUTTON_A", 16},
    {"EButton_BUTTON_B", 32},
};

// The tag in the last argument when it is one of the two delegate tags.
bool ReadTag(lua_State* L, int& tag)
{
    if (lua_gettop(L) < 1 || lua_type(L, -1) != LUA_TNUMBER)
        return false;
    const lua_Number value = lua_tonumber(L, -1);
    if (value != Tomora::ESTN_Delegate_Next_Page && value != Tomora::ESTN_Delegate_Prev_Page)
        return false;
    tag = static_cast<int>(value);
    return true;
}

int AddScriptDelegateTag(lua_State* L)
{
    int tag = 0;
    if (ReadTag(L, tag))
        QzEngine::instance().addScriptDelegateTag(tag);
    return 0;
}

int RemoveScriptDelegateTag(lua_State* L)
{
    int tag = 0;
    if (ReadTag(L, tag))
        QzEngine::instance().removeScriptDelegateTag(tag);
    return 0;
}

int HasScriptDelegateTag(lua_State* L)
{
    int tag = 0;
    lua_pushboolean(L, ReadTag(L, tag) && QzEngine::instance().hasScriptDelegateTag(tag));
    return 1;
}

int ClearScriptDelegateTag(lua_State*)
{
    QzEngine::instance().clearScriptDelegateTag();
    return 0;
}

int GotoNextPage(lua_State*)
{
    QzEngine::instance().internal_GotoNextPage();
    return 0;
}

int GotoNextPageDest(lua_State*)
{
    QzEngine::instance().internal_GotoNextPage_Dest();
    return 0;
}

int GotoPrevPage(lua_State*)
{
    QzEngine::instance().internal_GotoPrevPage();
    return 0;
}

// A spread index (from 0) and a page number (from 1) in the last two
// arguments; true when both lie inside the book and the page is marked.
int MarkDestinationPage(lua_State* L)
{
    bool marked = false;
    if (lua_gettop(L) >= 2 && lua_type(L, -2) == LUA_TNUMBER && lua_type(L, -1) == LUA_TNUMBER) {
        QzEngine& engine = QzEngine::instance();
        const lua_Number spread = lua_tonumber(L, -2);
        const lua_Number page = lua_tonumber(L, -1);
        // Compared as numbers first: a huge or fractional value never
        // reaches an integer conversion.
        if (spread >= 0 && spread < engine.spreadNum() && spread == static_cast<int>(spread)) {
            const int spreadIndex = static_cast<int>(spread);
            if (page >= 1 && page <= engine.pageNum(spreadIndex) && page == static_cast<int>(page)) {
                engine.markDestinationPage(spreadIndex, static_cast<int>(page) - 1, engine.getReadMode());
                marked = true;
            }
        }
    }
    lua_pushboolean(L, marked);
    return 1;
}

int GetMousePosition(lua_State* L)
{
    int32_t x = 0;
    int32_t y = 0;
    Singleton<InputManager, Tag_Singleton_Auto>::instance().getTouchScreen().getPointerPosition(x, y);
    lua_pushinteger(L, x);
    lua_pushinteger(L, y);
    return 2;
}

int OpenAccelerometer(lua_State*)
{
    Singleton<InputManager, Tag_Singleton_Auto>::instance().getAccelerometer().setMode(1);
    return 0;
}

int CloseAccelerometer(lua_State*)
{
    Singleton<InputManager, Tag_Singleton_Auto>::instance().getAccelerometer().setMode(0);
    return 0;
}

int IsInOutroState(lua_State* L)
{
    lua_pushboolean(L, QzEngine::instance().getCurrentStateId() == Tomora::ESS_Outro);
    return 1;
}

// The OR of the number values of the table in the last argument becomes the
// excluded-button mask; other values are skipped, anything but a table
// changes nothing.
int ExcludeButtonInput(lua_State* L)
{
    if (lua_gettop(L) < 1 || !lua_istable(L, -1))
        return 0;
    const int table = lua_gettop(L);
    uint32_t mask = 0;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        if (lua_type(L, -1) == LUA_TNUMBER)
            mask |= static_cast<uint32_t>(lua_tinker::detail::to_int64(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
    Singleton<AppGameManager, Tag_Singleton_Manual>::instance().SetExcludedKeys(mask);
    return 0;
}

// The dictionary of the player's misc archive, created with it when missing.
std::map<std::string, std::string>& Dictionary() { return GetTitleArchiver()->data_of<ArchiveMess>()->mDictionary; }

void ScriptDictionary_AddPair(const char* key, const char* value)
{
    if (key && value)
        Dictionary()[key] = value;
}

// The value of the key, or nil when the key is missing.
int ScriptDictionary_FindValue(lua_State* L)
{
    const char* key = lua_gettop(L) >= 1 && lua_isstring(L, 1) ? lua_tostring(L, 1) : nullptr;
    const std::map<std::string, std::string>& dictionary = Dictionary();
    const auto found = key ? dictionary.find(key) : dictionary.end();
    if (found == dictionary.end())
        lua_pushnil(L);
    else
        lua_pushlstring(L, found->second.data(), found->second.size());
    return 1;
}

void ScriptDictionary_Clear() { Dictionary().clear(); }

} // namespace

void _RegisterQzEngineAPI()
{
    lua_State* L = crim::_internal::_current_lua_context();
    if (!L)
        return;
    for (const Constant& constant : kConstants) {
        lua_pushnumber(L, constant.value);
        lua_setglobal(L, constant.name);
    }
    lua_register(L, "Tomora_AddScriptDelegateTag", AddScriptDelegateTag);
    lua_register(L, "Tomora_RemoveScriptDelegateTag", RemoveScriptDelegateTag);
    lua_register(L, "Tomora_HasScriptDelegateTag", HasScriptDelegateTag);
    lua_register(L, "Tomora_ClearScriptDelegateTag", ClearScriptDelegateTag);
    lua_register(L, "Tomora_GotoNextPage", GotoNextPage);
    lua_register(L, "Tomora_GotoNextPage_Dest", GotoNextPageDest);
    lua_register(L, "Tomora_MarkDestinationPage", MarkDestinationPage);
    lua_register(L, "Tomora_GotoPrevPage", GotoPrevPage);
    lua_register(L, "Tomora_GetMousePosition", GetMousePosition);
    lua_register(L, "Tomora_OpenAccelerometer", OpenAccelerometer);
    lua_register(L, "Tomora_CloseAccelerometer", CloseAccelerometer);
    lua_register(L, "Tomora_IsInOutroState", IsInOutroState);
    lua_register(L, "Tomora_ExcludeButtonInput", ExcludeButtonInput);
    lua_tinker::def<ScriptDictionary_AddPair>(L, "ScriptDictionary_AddPair");
    lua_register(L, "ScriptDictionary_FindValue", ScriptDictionary_FindValue);
    lua_tinker::def<ScriptDictionary_Clear>(L, "ScriptDictionary_Clear");
}
