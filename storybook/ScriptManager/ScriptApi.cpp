#include "ScriptManager/ScriptApi.h"

#include "GEBase/Math/tAABB.h"
#include "GEBase/Math/tVector.h"
#include "GEBase/Singleton.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "ScriptManager/ScriptBase.h"
#include "ScriptManager/ScriptPatterns.h"
#include "ScriptManager/lua_tinker.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* SCRIPT_ENTRY_NAME = "main";
const char* SCRIPT_EXIT_CALLBACK_NAME = "onTerminate";
const char* SCRIPT_INITIALIZE_FUNC_NAME = "Initialize";
const char* SCRIPT_USER_DATA_NAME = "name_userData";

namespace crim {

LuaContext::LuaContext(const char* name) : mState(nullptr), mName(name) {}

LuaContext _Default_LuaContext("<default>");
LuaContext* _Current_LuaContext = &_Default_LuaContext;
size_t memUsed = 0;

namespace {

const char kSourceName[] = "ScriptManager/ScriptApi";
const unsigned kRunFileTraceLine = 561;
const unsigned kRunStringTraceLine = 622;
const unsigned kReportMemoryTraceLine = 326;
const char kStartupScript[] = "Data/System/ScriptApi.lua";
// The button that ends a TraceBreak, and how often it is polled.
const uint32_t kBreakButton = 0x1000;
const unsigned kBreakPollMs = 10;
// A TracePrint message is cut to this many bytes, its terminator included.
const size_t kTraceTextLimit = 900;
// resumeScript's result when the script was closed during its own run.
const int kClosedWhileRunning = -1;

void* allocate(void*, void* block, size_t oldSize, size_t newSize)
{
    if (newSize == 0) {
        memUsed -= oldSize;
        free(block);
        return nullptr;
    }
    void* result = realloc(block, newSize);
    if (result)
        memUsed += newSize - oldSize;
    return result;
}

int panic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", message ? message : "?");
    return 0;
}

// Every script is entered in the globals under its thread's address, so that
// the functions below find their record from the calling thread. The
// manager reads and writes the globals raw: no metamethod a script gave them
// runs outside a protected call.
void setScriptEntry(lua_State* L, lua_State* thread, _CMScript* script)
{
    lua_pushnumber(L, static_cast<lua_Number>(reinterpret_cast<uintptr_t>(thread)));
    if (script)
        lua_pushlightuserdata(L, script);
    else
        lua_pushnil(L);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

_CMScript* findScript(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(reinterpret_cast<uintptr_t>(L)));
    lua_rawget(L, LUA_GLOBALSINDEX);
    _CMScript* script = lua_islightuserdata(L, -1) ? static_cast<_CMScript*>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 1);
    return script;
}

_CMScript* newScript(LuaContext* context)
{
    lua_State* L = context->mState;
    lua_State* thread = lua_newthread(L);
    if (!thread) {
        lua_pop(L, 1);
        return nullptr;
    }
    _CMScript* script = new _CMScript();
    script->mThread = thread;
    script->mReference = luaL_ref(L, LUA_REGISTRYINDEX);
    script->mContext = context;
    setScriptEntry(L, thread, script);
    return script;
}

void addToContext(LuaContext* context, _CMScript* script)
{
    // A record still waiting to be freed may name a thread whose address the
    // collector has since handed to this new one.
    _CMScript*& slot = context->mScripts[script->mThread];
    delete slot;
    slot = script;
    script->mInContext = true;
}

// Ends a script: its globals entry and registry reference go; the record stays.
void releaseScript(_CMScript* script)
{
    if (script->mReference > 0) {
        lua_State* L = script->mContext->mState;
        setScriptEntry(L, script->mThread, nullptr);
        luaL_unref(L, LUA_REGISTRYINDEX, script->mReference);
    }
    script->mThread = nullptr;
    script->mReference = 0;
}

void callExitCallback(lua_State* L)
{
    lua_pushcfunction(L, lua_tinker::on_error);
    int reporter = lua_gettop(L);
    lua_tinker::push_raw_global(L, SCRIPT_EXIT_CALLBACK_NAME);
    if (lua_isfunction(L, -1))
        lua_pcall(L, 0, 1, reporter);
    lua_settop(L, reporter - 1);
}

void closeScript(_CMScript* script)
{
    if (!script->mInContext) {
        releaseScript(script);
        delete script;
        return;
    }
    // Context records are only detached: cmRun frees them, so closing from
    // inside a run never disturbs that run's walk over the map.
    if (script->mThread && lua_status(script->mThread) == LUA_YIELD)
        callExitCallback(script->mContext->mState);
    releaseScript(script);
}

// Ends a run of the script's own code: a close asked for meanwhile happens
// now. True when the script was closed (a host's record is then freed).
bool finishRun(_CMScript* script)
{
    script->mRunning = false;
    if (!script->mClosePending)
        return false;
    script->mClosePending = false;
    closeScript(script);
    return true;
}

int resumeScript(_CMScript* script)
{
    script->mRunning = true;
    int status = lua_resume(script->mThread, 0);
    return finishRun(script) ? kClosedWhileRunning : status;
}

// One step of a script with e milliseconds elapsed.
void advance(_CMScript* script, int e)
{
    if (script->mReference == 0 || script->mRunning)
        return;
    if (!script->mDead) {
        if (script->mWaitMs > 0) {
            if (script->mWaitFrames > 0)
                --script->mWaitFrames;
            else
                script->mWaitMs -= e;
            script->mRunTime += e;
            return;
        }
        if (script->mWaitFrames > 0) {
            --script->mWaitFrames;
            script->mRunTime += e;
            return;
        }
    }
    if (lua_status(script->mThread) != LUA_YIELD)
        script->mDead = true;
    if (!script->mDead) {
        int status = resumeScript(script);
        if (status == kClosedWhileRunning)
            return;
        if (status == LUA_YIELD) {
            script->mRunTime += e;
            return;
        }
        // The thread keeps the error and its call stack for the report.
        if (status != 0)
            cmOnError(script->mThread);
    }
    releaseScript(script);
    script->mRunTime += e;
}

// Adds a script's wait, truncated, without overflowing the counter.
void addWait(int& counter, lua_Number amount)
{
    double sum = static_cast<double>(counter) + std::trunc(amount);
    if (sum != sum)
        return;
    counter = sum >= INT_MAX ? INT_MAX : sum <= INT_MIN ? INT_MIN : static_cast<int>(sum);
}

int startScript(const char* text, bool isFile, const char* entry, _CMScript* script, _CMBank* bank,
                lua_CFunction loadErrorHandler, lua_CFunction errorHandler, void* userData)
{
    LuaContext* context = _Current_LuaContext;
    // Lua would read a null file name as standard input.
    if (!context->mState || !text)
        return 1;
    if (script) {
        // An ended script has no thread left to load into.
        if (!script->mThread || script->mRunning || lua_status(script->mThread) == LUA_YIELD)
            return 1;
    } else {
        if (bank)
            return 1;
        script = newScript(context);
        if (!script)
            return 1;
        addToContext(context, script);
    }
    lua_State* L = context->mState;
    if (userData) {
        lua_pushstring(L, SCRIPT_USER_DATA_NAME);
        lua_pushlightuserdata(L, userData);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }

    lua_State* thread = script->mThread;
    int handler = 0;
    if (errorHandler) {
        lua_pushcfunction(thread, errorHandler);
        handler = lua_gettop(thread);
    }
    int loaded =
        isFile ? lua_tinker::loadfile(thread, text) : lua_tinker::loadbuffer(thread, text, strlen(text), text);
    if (loaded != 0) {
        if (loadErrorHandler)
            loadErrorHandler(thread);
        return 0;
    }
    if (isFile)
        script->mSource = text;

    int result = 0;
    int status = resumeScript(script);
    if (status == kClosedWhileRunning)
        return 0;
    const char* entryName = entry ? entry : SCRIPT_ENTRY_NAME;
    if (status != 0 && status != LUA_YIELD && errorHandler)
        errorHandler(thread);
    if (status != 0) {
        TraceCategoryGuard all(kTraceCategoryAll);
        trace(kSourceName, isFile ? kRunFileTraceLine : kRunStringTraceLine, false, false, false,
              "[ScriptApi::cmRunFile]: Entry function[%s] will not be called!", entryName);
    } else {
        lua_tinker::push_raw_global(thread, entryName);
        if (!lua_isfunction(thread, -1)) {
            lua_pop(thread, 1);
        } else {
            script->mRunning = true;
            int failed = lua_pcall(thread, 0, 0, handler);
            if (finishRun(script))
                return failed ? 1 : 0;
            if (failed) {
                lua_pop(thread, 1);
                releaseScript(script);
                result = 1;
            }
        }
    }
    if (bank && script->mReference)
        bank->push_back(script);
    return result;
}

// The digits of a field's width or precision, read past; a number too large
// for any text reads as that bound.
size_t fieldNumber(const char*& p)
{
    const size_t largest = 1u << 20;
    size_t n = 0;
    for (; isdigit(static_cast<unsigned char>(*p)); ++p)
        n = std::min(largest, n * 10 + static_cast<size_t>(*p - '0'));
    return n;
}

// Formats the script's message: the format at index 1 and the arguments
// after it. Each conversion must meet an argument of its own kind, so that a
// script's text never reaches printf with a mismatched argument.
void formatScriptText(lua_State* L, const char* function, char* out, size_t size)
{
    const char* format = lua_tostring(L, 1);
    int count = lua_gettop(L);
    if (count == 1) {
        snprintf(out, size, "%s", format);
        return;
    }
    size_t length = 0;
    int arg = 2;
    out[0] = '\0';
    for (const char* p = format; *p && length + 1 < size;) {
        if (*p != '%' || p[1] == '%') {
            out[length++] = *p;
            p += *p == '%' ? 2 : 1;
            out[length] = '\0';
            continue;
        }
        const char* start = p++;
        while (*p && strchr("-+ #0", *p))
            ++p;
        size_t widest = fieldNumber(p);
        if (*p == '.') {
            ++p;
            widest = std::max(widest, fieldNumber(p));
        }
        size_t specLength = static_cast<size_t>(p - start);
        // Length modifiers are dropped: the argument's type is chosen here.
        while (*p && strchr("hlLqjzt", *p))
            ++p;
        char conversion = *p;
        char spec[32];
        if (!conversion || specLength + 2 > sizeof(spec))
            luaL_error(L, "%s: bad conversion in format \"%s\"", function, format);
        if (conversion == 'n' || conversion == '*')
            luaL_error(L, "%s: %%%c is not allowed", function, conversion);
        ++p;
        memcpy(spec, start, specLength);
        spec[specLength] = conversion;
        spec[specLength + 1] = '\0';
        // The C library builds a whole field before it is cut to the text:
        // a width or precision of millions would cost as many bytes.
        if (widest >= size)
            luaL_error(L, "%s: %s is wider than a trace line", function, spec);
        if (arg > count)
            luaL_error(L, "%s: no argument for %s", function, spec);

        int type = lua_type(L, arg);
        int written = -1;
        if (strchr("diouxXc", conversion) && (type == LUA_TNUMBER || type == LUA_TBOOLEAN)) {
            // Integer conversions take the number truncated to an int, as
            // the scripts have always seen it; booleans are 0 or 1.
            int value = type == LUA_TBOOLEAN ? lua_toboolean(L, arg)
                                             : static_cast<int>(lua_tinker::detail::to_int64(lua_tonumber(L, arg)));
            written = snprintf(out + length, size - length, spec, value);
        } else if (strchr("fFeEgGaA", conversion) && type == LUA_TNUMBER) {
            written = snprintf(out + length, size - length, spec, lua_tonumber(L, arg));
        } else if (conversion == 's' && (type == LUA_TSTRING || type == LUA_TNUMBER)) {
            written = snprintf(out + length, size - length, spec, lua_tostring(L, arg));
        } else {
            luaL_error(L, "%s: %s does not take a %s (argument %d)", function, spec, luaL_typename(L, arg), arg - 1);
        }
        if (written < 0)
            luaL_error(L, "%s: cannot format %s", function, spec);
        length += static_cast<size_t>(written);
        if (length >= size)
            length = size - 1;
        ++arg;
    }
}

void traceScriptText(const char* text)
{
    TraceCategoryGuard all(kTraceCategoryAll);
    trace(nullptr, 0, false, false, false, "[Script Trace]: %s\n", text);
}

void traceLine(lua_State*, const char* line)
{
    TraceCategoryGuard all(kTraceCategoryAll);
    trace(nullptr, 0, false, false, false, "%s\n", line);
}

// Adds the number argument to one of the calling script's wait counters and
// yields; without a script record or a number it returns at once.
int addWaitAndYield(lua_State* L, int LuaThreadInfo::*counter)
{
    _CMScript* script = findScript(L);
    if (!script || !lua_isnumber(L, 1))
        return 0;
    addWait(script->*counter, lua_tonumber(L, 1));
    return lua_yield(L, 0);
}

int WaitFrame(lua_State* L)
{
    return addWaitAndYield(L, &LuaThreadInfo::mWaitFrames);
}

int WaitTime(lua_State* L)
{
    return addWaitAndYield(L, &LuaThreadInfo::mWaitMs);
}

int GetRunTime(lua_State* L)
{
    _CMScript* script = findScript(L);
    if (!script)
        return 0;
    lua_pushnumber(L, script->mRunTime);
    return 1;
}

int GetElapsedTime(lua_State* L)
{
    lua_pushnumber(L, sys::getElapsedTimeMS());
    return 1;
}

// Also works outside a script (from the start-up script's "Initialize"): the
// queue belongs to the current context, not to the calling script.
int RunFile(lua_State* L)
{
    const char* path = lua_tostring(L, 1);
    if (path)
        _Current_LuaContext->mPostRunFiles.push_back(LuaContext::PostRunFileInfo{path});
    return 0;
}

int TracePrint(lua_State* L)
{
    char text[1024];
    if (!lua_isstring(L, 1))
        return 0;
    formatScriptText(L, "TracePrint", text, kTraceTextLimit);
    traceScriptText(text);
    return 0;
}

// Blocks the main thread until the break button goes down. The frame's input
// update cannot run meanwhile, so the raw word the button listener stores is
// polled.
int TraceBreak(lua_State* L)
{
    char text[1024];
    if (lua_isstring(L, 1)) {
        formatScriptText(L, "TraceBreak", text, kTraceTextLimit);
        traceScriptText(text);
    }
    traceLine(L, "[Script] break...");
    GamePad& pad = Singleton<InputManager, Tag_Singleton_Auto>::instance().getGamePad();
    while (!(pad.getPendingKeys() & kBreakButton))
        sys::sleep(kBreakPollMs);
    traceLine(L, "[Script] continue...");
    return 0;
}

int GetSourceFile(lua_State* L)
{
    _CMScript* script = findScript(L);
    if (!script)
        return 0;
    lua_pushstring(L, script->mSource.c_str());
    return 1;
}

int Terminate(lua_State* L)
{
    _CMScript* script = findScript(L);
    if (!script)
        return 0;
    script->mDead = true;
    return lua_yield(L, 0);
}

void openLibrary(lua_State* L, lua_CFunction library)
{
    lua_pushcfunction(L, library);
    lua_call(L, 0, 0);
}

// The value classes every script can use.
void registerValueClasses(lua_State* L)
{
    typedef tMath::tVector<float, 2> Vector2;
    typedef tMath::tVector<float, 3> Vector3;
    typedef tMath::tVector<float, 4> Vector4;
    typedef tMath::tAABB<float, 2> Aabb2;
    using namespace lua_tinker;

    class_add<Vector4>(L, "Vector4");
    class_con<Vector4>(L, constructor<Vector4>);
    class_mem<Vector4>(L, "x", &Vector4::x);
    class_mem<Vector4>(L, "y", &Vector4::y);
    class_mem<Vector4>(L, "z", &Vector4::z);
    class_mem<Vector4>(L, "w", &Vector4::w);

    class_add<Vector3>(L, "Vector3");
    class_con<Vector3>(L, constructor<Vector3, float, float, float>);
    class_mem<Vector3>(L, "x", &Vector3::x);
    class_mem<Vector3>(L, "y", &Vector3::y);
    class_mem<Vector3>(L, "z", &Vector3::z);

    class_add<Vector2>(L, "Vector2");
    class_con<Vector2>(L, constructor<Vector2, float, float>);
    class_mem<Vector2>(L, "x", &Vector2::x);
    class_mem<Vector2>(L, "y", &Vector2::y);

    class_add<Aabb2>(L, "Aabb2");
    class_con<Aabb2>(L, constructor<Aabb2, Vector2, Vector2>);
    class_mem<Aabb2>(L, "min", &Aabb2::min);
    class_mem<Aabb2>(L, "max", &Aabb2::max);
}

// Closes a context's state after releasing and freeing its scripts. Its
// finalisers, all of them classes' destructors, run in the close.
void closeContext(LuaContext* context)
{
    lua_State* L = context->mState;
    for (auto& entry : context->mScripts) {
        if (entry.second->mReference > 0)
            luaL_unref(L, LUA_REGISTRYINDEX, entry.second->mReference);
        delete entry.second;
    }
    context->mScripts.clear();
    context->mPostRunFiles.clear();
    lua_close(L);
    context->mState = nullptr;
    context->mGcResting = false;
    context->mGcEndBytes = 0;
}

} // namespace

int cmInit()
{
    LuaContext* context = &_Default_LuaContext;
    if (context->mState)
        return 0;
    lua_State* L = lua_newstate(allocate, nullptr);
    if (!L)
        return 1;
    lua_atpanic(L, panic);
    context->mState = L;
    context->mName = "<default>";
    openBaseLibrary(L);
    openStringLibrary(L);
    openLibrary(L, luaopen_math);
    lua_gc(L, LUA_GCSTOP, 0);

    const luaL_Reg functions[] = {
        {"WaitFrame", WaitFrame},   {"WaitTime", WaitTime},         {"GetRunTime", GetRunTime},
        {"GetElapsedTime", GetElapsedTime}, {"RunFile", RunFile}, {"TracePrint", TracePrint},
        {"TraceBreak", TraceBreak}, {"GetSourceFile", GetSourceFile}, {"Terminate", Terminate},
    };
    for (const auto& function : functions)
        lua_register(L, function.name, function.func);

    _Current_LuaContext = context;
    lua_tinker::init(L);
    registerValueClasses(L);
    return 0;
}

int cmExecute()
{
    lua_State* L = _Default_LuaContext.mState;
    if (!L)
        return 1;
    lua_tinker::dofile(L, kStartupScript);
    lua_tinker::call<void>(L, SCRIPT_INITIALIZE_FUNC_NAME);
    return 0;
}

int cmUninit()
{
    if (!_Default_LuaContext.mState)
        return 1;
    closeContext(&_Default_LuaContext);
    return 0;
}

_CMContext* cmCreateContext(const char* name)
{
    lua_State* L = luaL_newstate();
    if (!L)
        return nullptr;
    LuaContext* context = new LuaContext(name ? name : "<noname>");
    context->mState = L;
    openBaseLibrary(L);
    openStringLibrary(L);
    lua_gc(L, LUA_GCSTOP, 0);
    const luaL_Reg functions[] = {
        {"WaitFrame", WaitFrame}, {"WaitTime", WaitTime},     {"GetRunTime", GetRunTime},
        {"RunFile", RunFile},     {"TracePrint", TracePrint}, {"Terminate", Terminate},
    };
    for (const auto& function : functions)
        lua_register(L, function.name, function.func);
    return context;
}

void cmDestroyContext(_CMContext* context)
{
    if (!context || context == &_Default_LuaContext)
        return;
    if (_Current_LuaContext == context)
        _Current_LuaContext = &_Default_LuaContext;
    closeContext(context);
    delete context;
}

void cmMakeCurrent(_CMContext* context)
{
    _Current_LuaContext = context ? context : &_Default_LuaContext;
}

_CMContext* cmGetCurrentContext()
{
    return _Current_LuaContext;
}

const char* cmGetName(_CMContext* context)
{
    return (context ? context : _Current_LuaContext)->mName.c_str();
}

void cmRegisterRawFunction(const char* name, lua_CFunction function)
{
    if (lua_State* L = _Current_LuaContext->mState)
        lua_register(L, name, function);
}

void cmRegisterGlobalMethod(const char* name, bool (*function)())
{
    if (lua_State* L = _Current_LuaContext->mState)
        lua_tinker::def(L, name, function);
}

_CMScript* cmCreateThread()
{
    if (!_Current_LuaContext->mState)
        return nullptr;
    return newScript(_Current_LuaContext);
}

_CMScript* cmCompileSource(const char* path)
{
    if (!path)
        return nullptr;
    _CMScript* script = cmCreateThread();
    if (!script)
        return nullptr;
    if (lua_tinker::loadfile(script->mThread, path) != 0) {
        closeScript(script);
        return nullptr;
    }
    script->mSource = path;
    resumeScript(script);
    return script;
}

int cmRunFile(const char* path, const char* entry, _CMScript* script, _CMBank* bank, lua_CFunction loadErrorHandler,
              lua_CFunction errorHandler, void* userData)
{
    return startScript(path, true, entry, script, bank, loadErrorHandler, errorHandler, userData);
}

int cmRunString(const char* source, const char* entry, _CMScript* script, _CMBank* bank,
                lua_CFunction loadErrorHandler, lua_CFunction errorHandler, void* userData)
{
    return startScript(source, false, entry, script, bank, loadErrorHandler, errorHandler, userData);
}

namespace {

size_t heapBytes(lua_State* L)
{
    return size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L, LUA_GCCOUNTB, 0));
}

// The heap a resting collector lets scripts add before its next cycle, as a
// part of the heap the last cycle left: a cycle marks the whole heap, so that
// a page whose scripts take a little every frame pays for one cycle per
// eighth of growth instead of one that never ends.
size_t restingGrowth(size_t heap)
{
    return heap / 8;
}

// A cycle marks whatever was reachable when it began, so that what a script
// dropped during it waits for the next one: the collector rests only after a
// cycle that left the heap within the resting growth of the cycle before,
// and wakes when the heap grows past that growth. A still page then costs no
// collector work, and the heap stays within an eighth of what it holds.
// The step runs protected: a finaliser that fails (or the collector out of
// memory) is a script error with a trace line, and the title goes on.
int collectorStep(lua_State* L)
{
    LuaContext* context = static_cast<LuaContext*>(lua_touserdata(L, 1));
    lua_pop(L, 1);
    if (context->mGcResting) {
        if (heapBytes(L) <= context->mGcEndBytes + restingGrowth(context->mGcEndBytes))
            return 0;
        context->mGcResting = false;
    }
    if (lua_gc(L, LUA_GCSTEP, 1) == 0)
        return 0;
    const size_t bytes = heapBytes(L);
    context->mGcResting = bytes <= context->mGcEndBytes + restingGrowth(context->mGcEndBytes);
    context->mGcEndBytes = bytes;
    return 0;
}

void stepCollector(LuaContext* context)
{
    lua_State* L = context->mState;
    if (lua_cpcall(L, collectorStep, context) == 0)
        return;
    TraceCategoryGuard all(kTraceCategoryAll);
    trace(nullptr, 0, false, false, false, "[Script] error in the collector's step: %s\n",
          lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)");
    lua_pop(L, 1);
}

} // namespace

int cmRun(int elapsedMs)
{
    LuaContext* context = _Current_LuaContext;
    lua_State* L = context->mState;
    if (!L)
        return 0;
    for (auto& entry : context->mScripts)
        advance(entry.second, elapsedMs);

    for (auto it = context->mScripts.begin(); it != context->mScripts.end();) {
        if (it->second->mReference == 0 && !it->second->mRunning) {
            delete it->second;
            it = context->mScripts.erase(it);
        } else {
            ++it;
        }
    }

    // Files queued while these start are dropped with the rest of the list.
    size_t count = context->mPostRunFiles.size();
    for (size_t i = 0; i < count; ++i) {
        std::string path = context->mPostRunFiles[i].mPath;
        if (cmRunFile(path.c_str(), nullptr, nullptr, nullptr, cmOnError, cmOnError, nullptr) != 0) {
            TraceCategoryGuard all(kTraceCategoryAll);
            trace(nullptr, 0, false, false, false, "cmRunFile failed: %s\n", path.c_str());
        }
    }
    context->mPostRunFiles.clear();

    stepCollector(context);
    return 0;
}

int cmRunScript(_CMScript* script, int elapsedMs)
{
    if (!script || !script->mThread)
        return 1;
    advance(script, elapsedMs);
    return 0;
}

int cmRunScript(_CMBank* bank, int elapsedMs)
{
    if (!bank)
        return 0;
    int found = 0;
    // By index: a script's own code may close scripts of the bank.
    for (size_t i = 0; i < bank->size(); ++i) {
        _CMScript* script = (*bank)[i];
        if (cmIsYield(script) && !script->mDead) {
            found = 1;
            advance(script, elapsedMs);
        }
    }
    return found;
}

int cmResume(_CMScript* script)
{
    if (!cmIsYield(script) || script->mRunning)
        return 1;
    int status = resumeScript(script);
    return status == LUA_YIELD ? 1 : 0;
}

bool cmIsYield(_CMScript* script)
{
    return script && script->mThread && lua_status(script->mThread) == LUA_YIELD;
}

// A thread that failed is neither suspended nor finished: it counts as dead.
bool cmIsDead(_CMScript* script)
{
    return !cmIsYield(script) || script->mDead;
}

bool cmIsValid(_CMScript* script)
{
    return script && script->mThread && lua_status(script->mThread) == 0;
}

int cmClose(_CMScript* script)
{
    if (!script)
        return 0;
    if (script->mRunning) {
        script->mClosePending = true;
        return 0;
    }
    closeScript(script);
    return 0;
}

int cmCloseAll(_CMBank* bank)
{
    if (!bank) {
        for (auto& entry : _Current_LuaContext->mScripts)
            cmClose(entry.second);
        return 0;
    }
    std::vector<_CMScript*> scripts;
    scripts.swap(*bank);
    for (_CMScript* script : scripts) {
        if (cmClose(script) != 0) {
            TraceCategoryGuard all(kTraceCategoryAll);
            trace(nullptr, 0, false, false, false, "cmCloseAll : cmClose failed!\n");
        }
    }
    return 0;
}

_CMBank* cmCreateBank()
{
    return new _CMBank();
}

void cmDestroyBank(_CMBank* bank)
{
    if (!bank)
        return;
    cmCloseAll(bank);
    delete bank;
}

int cmOnError(lua_State* L)
{
    lua_tinker::report_error(L, traceLine);
    return 0;
}

int cmReportMemory()
{
    TraceCategoryGuard all(kTraceCategoryAll);
    trace(kSourceName, kReportMemoryTraceLine, false, false, false, "Script memory used %f",
          static_cast<double>(memUsed) / 1024 / 1024);
    return 0;
}

namespace _internal {

lua_State* _current_lua_context()
{
    return _Current_LuaContext->mState;
}

lua_State* _script_2_lua_state(_CMScript* script)
{
    return script ? script->mThread : _Current_LuaContext->mState;
}

} // namespace _internal

} // namespace crim
