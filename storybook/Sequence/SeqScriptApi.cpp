#include "Sequence/SeqScriptApi.h"

#include "Sequence/Action/SeqAct_Script.h"
#include "Sequence/SequenceVariable.h"

#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

#include <map>
#include <string>

namespace {

// Each script node's coroutine, by its Lua thread. The functions find their
// node from the thread that calls them, so scripts that interleave each
// drive their own node, and a thread whose node has finished or gone finds
// none.
std::map<lua_State*, SeqAct_Script*>& boundNodes()
{
    static std::map<lua_State*, SeqAct_Script*> nodes;
    return nodes;
}

// A connector index from a number argument (a numeric text counts),
// truncated toward zero; -1 for anything else or a value no connector can
// have (a NaN included).
long indexArgument(lua_State* L, int arg)
{
    if (!lua_isnumber(L, arg))
        return -1;
    lua_Number value = lua_tonumber(L, arg);
    if (!(value > -1.0 && value < 2147483648.0))
        return -1;
    return static_cast<long>(value);
}

// The variable behind the bound node's connector at argument 1, or null.
SequenceVariable* variableArgument(lua_State* L)
{
    SeqAct_Script* node = SeqScript_BoundNode(L);
    long index = indexArgument(L, 1);
    if (!node || index < 0 || static_cast<size_t>(index) >= node->mVarStubs.size())
        return nullptr;
    return node->mVarStubs[index].mLinkedVariable;
}

// Vudizu_ImpulseOutput(index): fires that output of the node; an index it
// does not have is ignored.
int Vudizu_ImpulseOutput(lua_State* L)
{
    SeqAct_Script* node = SeqScript_BoundNode(L);
    long index = indexArgument(L, 1);
    if (node && index >= 0)
        node->ImpulseOutputStub(static_cast<unsigned>(index), true);
    return 0;
}

// Vudizu_GetVariableValue(index) -> the variable's value in its own kind, or
// nothing.
int Vudizu_GetVariableValue(lua_State* L)
{
    SequenceVariable* variable = variableArgument(L);
    if (!variable)
        return 0;
    switch (variable->GetType_Impl()) {
    case SequenceVariable::EVT_Bool: {
        bool value = false;
        variable->GetBool_Impl(&value);
        lua_pushboolean(L, value);
        return 1;
    }
    case SequenceVariable::EVT_Int: {
        int value = 0;
        variable->GetInt_Impl(&value);
        lua_pushinteger(L, value);
        return 1;
    }
    case SequenceVariable::EVT_Float: {
        double value = 0.0;
        variable->GetFloat_Impl(&value);
        lua_pushnumber(L, value);
        return 1;
    }
    case SequenceVariable::EVT_String: {
        std::string value;
        variable->GetString_Impl(&value);
        lua_pushlstring(L, value.data(), value.size());
        return 1;
    }
    default:
        return 0;
    }
}

// Vudizu_SetVariableValue(index, value) -> whether the variable took it:
// numbers go through its number setter, texts (numeric ones too) through its
// text setter, booleans through its truth setter.
int Vudizu_SetVariableValue(lua_State* L)
{
    SequenceVariable* variable = variableArgument(L);
    bool done = false;
    if (variable) {
        switch (lua_type(L, 2)) {
        case LUA_TNUMBER:
            done = variable->SetFloat_Impl(lua_tonumber(L, 2));
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(L, 2, &length);
            done = variable->SetString_Impl(std::string(text, length));
            break;
        }
        case LUA_TBOOLEAN:
            done = variable->SetBool_Impl(lua_toboolean(L, 2) != 0);
            break;
        default:
            break;
        }
    }
    lua_pushboolean(L, done);
    return 1;
}

} // namespace

void _RegisterVudizuAPI()
{
    crim::cmRegisterRawFunction("Vudizu_ImpulseOutput", Vudizu_ImpulseOutput);
    crim::cmRegisterRawFunction("Vudizu_GetVariableValue", Vudizu_GetVariableValue);
    crim::cmRegisterRawFunction("Vudizu_SetVariableValue", Vudizu_SetVariableValue);
}

void SeqScript_Bind(lua_State* thread, SeqAct_Script* node)
{
    if (thread && node)
        boundNodes()[thread] = node;
}

void SeqScript_Unbind(lua_State* thread, const SeqAct_Script* node)
{
    auto found = boundNodes().find(thread);
    if (found != boundNodes().end() && found->second == node)
        boundNodes().erase(found);

    // Starting the script named the node in "name_userData"; the name must
    // not outlive the node's run.
    lua_State* L = crim::_internal::_current_lua_context();
    if (!L)
        return;
    // Raw: no metamethod a script gave the globals runs here, outside any
    // protected call.
    lua_tinker::push_raw_global(L, SCRIPT_USER_DATA_NAME);
    bool named = lua_touserdata(L, -1) == node;
    lua_pop(L, 1);
    if (named) {
        lua_pushstring(L, SCRIPT_USER_DATA_NAME);
        lua_pushnil(L);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
}

SeqAct_Script* SeqScript_BoundNode(lua_State* thread)
{
    auto found = boundNodes().find(thread);
    return found == boundNodes().end() ? nullptr : found->second;
}
