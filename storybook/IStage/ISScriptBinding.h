// How stage functions meet page scripts: handles travel as wrapper objects
// ("HXUIOBJ", "HXUICLASS") whose handle may be nil, and adapters unwrap them
// and turn native result codes into the truth values scripts see.
#pragma once
#include <string>
#include <type_traits>

#include "GEBase/LiveObjects.h"
#include "GEBase/trace.h"
#include "ScriptManager/lua_tinker.h"
#include "xui/Core/XuiObject.h"

// One UI handle (an object or a class) held for a script; null is nil. An
// object handle keeps the generation its part had in the live table when it
// was wrapped, and every use looks it up: a handle whose object was
// destroyed reads as nil (with a trace) and is never followed.
template <class T>
class ScriptPtrWrapper {
public:
    ScriptPtrWrapper() = default;
    explicit ScriptPtrWrapper(T* handle) : mHandle(handle)
    {
        if constexpr (kTracked) {
            mGeneration = LiveObjects::Generation(handle);
            if (!mGeneration)
                mHandle = nullptr;
        }
    }

    bool valid() const { return get() != nullptr; }
    bool isNil() const { return get() == nullptr; }
    void setNil() { mHandle = nullptr; }
    bool equalTo(const ScriptPtrWrapper* other) const { return other && other->get() == get(); }
    T* get() const
    {
        if constexpr (kTracked) {
            if (mHandle && !LiveObjects::IsAlive(mHandle, mGeneration)) {
                TRACE_ALWAYS("script handle %p: its object was destroyed", static_cast<const void*>(mHandle));
                return nullptr;
            }
        }
        return mHandle;
    }

    // The four methods and "__eq" on the class table registered for the
    // wrapper; nothing when the class is not registered.
    static void registerExtra(lua_State* L);

private:
    // "__eq": both operands must be wrappers of this class; otherwise the
    // binding's error is raised in the script.
    static int Equal(lua_State* L);

    // Objects are made and destroyed while scripts run; classes stay registered.
    static constexpr bool kTracked = std::is_same_v<T, _XUIOBJ>;

    T* mHandle = nullptr;
    uint32_t mGeneration = 0;
};

typedef ScriptPtrWrapper<_XUIOBJ> HXUIOBJ;
typedef ScriptPtrWrapper<_XUICLASS> HXUICLASS;

template <class T>
int ScriptPtrWrapper<T>::Equal(lua_State* L)
{
    if (!lua_tinker::check<ScriptPtrWrapper*>(L, 1) || !lua_tinker::check<ScriptPtrWrapper*>(L, 2))
        return lua_error(L);
    ScriptPtrWrapper* a = lua_tinker::detail::get<ScriptPtrWrapper*>(L, 1);
    ScriptPtrWrapper* b = lua_tinker::detail::get<ScriptPtrWrapper*>(L, 2);
    lua_pushboolean(L, a->get() == b->get());
    return 1;
}

template <class T>
void ScriptPtrWrapper<T>::registerExtra(lua_State* L)
{
    lua_tinker::class_def<ScriptPtrWrapper>(L, "valid", &ScriptPtrWrapper::valid);
    lua_tinker::class_def<ScriptPtrWrapper>(L, "isNil", &ScriptPtrWrapper::isNil);
    lua_tinker::class_def<ScriptPtrWrapper>(L, "setNil", &ScriptPtrWrapper::setNil);
    lua_tinker::class_def<ScriptPtrWrapper>(L, "equalTo", &ScriptPtrWrapper::equalTo);
    lua_tinker::detail::push_class(L, lua_tinker::class_key<ScriptPtrWrapper>());
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "__eq");
        lua_pushcfunction(L, &ScriptPtrWrapper::Equal);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

namespace isscript {

// What a native parameter is read as from a script, and back.
template <class T>
struct Arg {
    typedef T type;
    static T unwrap(T value) { return value; }
};
template <>
struct Arg<_XUIOBJ*> {
    typedef HXUIOBJ type;
    static _XUIOBJ* unwrap(const HXUIOBJ& handle) { return handle.get(); }
};
template <>
struct Arg<_XUICLASS*> {
    typedef HXUICLASS type;
    static _XUICLASS* unwrap(const HXUICLASS& handle) { return handle.get(); }
};
// The binding hands texts over as characters only.
template <>
struct Arg<const std::string&> {
    typedef const char* type;
    static std::string unwrap(const char* text) { return text ? text : ""; }
};

// Native results as scripts see them: handles come back wrapped.
inline HXUIOBJ Wrap(_XUIOBJ* handle) { return HXUIOBJ(handle); }
inline HXUICLASS Wrap(_XUICLASS* handle) { return HXUICLASS(handle); }
template <class R>
R Wrap(R value)
{
    return value;
}

// The result rules.
struct Keep {
    template <class R>
    static auto convert(R result)
    {
        return Wrap(result);
    }
};
// Any non-zero result is true.
struct NonZero {
    template <class R>
    static bool convert(R result)
    {
        return result != 0;
    }
};
// Exactly 0 is true.
struct Zero {
    template <class R>
    static bool convert(R result)
    {
        return result == 0;
    }
};
// 0 or more is true: the UI and stage failure codes are negative.
struct Success {
    template <class R>
    static bool convert(R result)
    {
        return static_cast<long long>(result) >= 0;
    }
};

// The script function over native F: handles unwrapped on the way in, the
// result converted by Rule on the way out.
template <auto F, class Rule = Keep>
struct Fwd;
template <class R, class... A, R (*F)(A...), class Rule>
struct Fwd<F, Rule> {
    static auto call(typename Arg<A>::type... args)
    {
        if constexpr (std::is_void_v<R>)
            F(Arg<A>::unwrap(args)...);
        else
            return Rule::convert(F(Arg<A>::unwrap(args)...));
    }
};

// Registers Fwd<F, Rule> as the global name in the state.
template <auto F, class Rule = Keep>
void Def(lua_State* L, const char* name)
{
    lua_tinker::def<&Fwd<F, Rule>::call>(L, name);
}

// A class the binding can push and check without a global of its name:
// native objects that scripts may only hold, test for nil and pass back.
template <class T>
void HiddenClass(lua_State* L, const char* name)
{
    lua_tinker::class_name<T>::name(name);
    lua_newtable(L);
    lua_pushstring(L, "__name");
    lua_pushstring(L, name);
    lua_rawset(L, -3);
    lua_pushstring(L, "__index");
    lua_pushcfunction(L, lua_tinker::meta_get);
    lua_rawset(L, -3);
    lua_pushstring(L, "__newindex");
    lua_pushcfunction(L, lua_tinker::meta_set);
    lua_rawset(L, -3);
    lua_pushstring(L, "__gc");
    lua_tinker::push_destroyer<T>(L);
    lua_rawset(L, -3);
    lua_tinker::detail::record_class(L, lua_tinker::class_key<T>());
}

}  // namespace isscript
