// The script functions of the page sequences' script nodes, and the tie of
// each running script-node coroutine to its node, through which they find it.
#pragma once

struct lua_State;
class SeqAct_Script;

// Makes "Vudizu_ImpulseOutput", "Vudizu_GetVariableValue" and
// "Vudizu_SetVariableValue" global in the current script state.
void _RegisterVudizuAPI();

// The node whose script runs on that Lua thread, until it is unbound.
void SeqScript_Bind(lua_State* thread, SeqAct_Script* node);
// Unbinds the thread when it is bound to that node.
void SeqScript_Unbind(lua_State* thread, const SeqAct_Script* node);
// Null when no script node's coroutine runs on the thread.
SeqAct_Script* SeqScript_BoundNode(lua_State* thread);
