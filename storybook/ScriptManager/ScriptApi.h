// Script manager: runs the title's Lua scripts as coroutines of one Lua
// state. A script waits with WaitFrame or WaitTime and is resumed by cmRun,
// once per frame, when its wait has run out; hosts may run scripts of their
// own with cmRunScript.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Fixed names of the manager.
extern const char* SCRIPT_ENTRY_NAME;          // "main"
extern const char* SCRIPT_EXIT_CALLBACK_NAME;  // "onTerminate"
extern const char* SCRIPT_INITIALIZE_FUNC_NAME; // "Initialize"
extern const char* SCRIPT_USER_DATA_NAME;      // "name_userData"

namespace crim {

struct LuaContext;

struct LuaThreadInfo {
    lua_State* mThread;    // null once the script has ended
    int mReference;        // registry reference keeping the thread; 0 once released
    int mWaitFrames;       // runs still to skip
    int mWaitMs;           // time still to wait; may go below 0
    int mRunTime;          // milliseconds of all runs, waits included
    bool mDead;            // set by Terminate: the script ends at its next run
};

struct _CMScript : LuaThreadInfo {
    std::string mSource;   // empty for scripts started from a string

    // Bookkeeping: the owning context, whether the record sits in its map,
    // and a close asked for while the script itself was running.
    LuaContext* mContext;
    bool mInContext;
    bool mRunning;
    bool mClosePending;
};

// Scripts that their owner runs and closes together.
struct _CMBank : std::vector<_CMScript*> {};

struct LuaContext {
    struct PostRunFileInfo {
        std::string mPath;
    };

    explicit LuaContext(const char* name);

    lua_State* mState;
    std::string mName;
    // The context's own scripts, run by cmRun, in thread-address order.
    std::map<lua_State*, _CMScript*> mScripts;
    // Files queued by RunFile, started at the end of the current cmRun.
    std::vector<PostRunFileInfo> mPostRunFiles;
    // cmRun's collector step rests while the collector has nothing to do
    // (stepCollector); mGcEndBytes is the heap when the last cycle ended.
    bool mGcResting = false;
    size_t mGcEndBytes = 0;
};
typedef LuaContext _CMContext;

extern LuaContext _Default_LuaContext;
extern LuaContext* _Current_LuaContext;
// Bytes held by the default state's allocator.
extern size_t memUsed;

int cmInit();
int cmExecute();
// Closes the default state, after the title's systems have gone. Scripts
// cannot make finalisers of their own: the only ones, which run here, are the
// classes' destructors.
int cmUninit();

_CMContext* cmCreateContext(const char* name);
void cmDestroyContext(_CMContext* context);
void cmMakeCurrent(_CMContext* context);
_CMContext* cmGetCurrentContext();
const char* cmGetName(_CMContext* context);

void cmRegisterRawFunction(const char* name, lua_CFunction function);
void cmRegisterGlobalMethod(const char* name, bool (*function)());

_CMScript* cmCreateThread();
_CMScript* cmCompileSource(const char* path);
int cmRunFile(const char* path, const char* entry, _CMScript* script, _CMBank* bank, lua_CFunction loadErrorHandler,
              lua_CFunction errorHandler, void* userData);
int cmRunString(const char* source, const char* entry, _CMScript* script, _CMBank* bank,
                lua_CFunction loadErrorHandler, lua_CFunction errorHandler, void* userData);
int cmRun(int elapsedMs);
int cmRunScript(_CMScript* script, int elapsedMs);
int cmRunScript(_CMBank* bank, int elapsedMs);
int cmResume(_CMScript* script);
bool cmIsYield(_CMScript* script);
bool cmIsDead(_CMScript* script);
bool cmIsValid(_CMScript* script);
int cmClose(_CMScript* script);
int cmCloseAll(_CMBank* bank);
_CMBank* cmCreateBank();
void cmDestroyBank(_CMBank* bank);

// The standard error handler: the error text, then the call stack.
int cmOnError(lua_State* L);
int cmReportMemory();

namespace _internal {
lua_State* _current_lua_context();
lua_State* _script_2_lua_state(_CMScript* script);
} // namespace _internal

} // namespace crim
