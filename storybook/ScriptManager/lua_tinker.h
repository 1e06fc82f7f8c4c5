// Binding core between native code and Lua 5.1: typed push and read of
// values, native objects as userdata with one metatable per class, class and
// free-function registration, calls of Lua functions by name and script
// runners under an error reporter.
//
// A class's metatable is kept where scripts cannot reach it: in the registry,
// under a light userdata key of the class, with the parent of each class
// recorded there too. The global of the class's name is a public table that
// reads the class's members, writes new members into the class and calls the
// constructor; getmetatable on an object answers that public table. No "__"
// entry (metamethods, the destructor, "__parent") is read or
// written by a script, so that no script changes what an object of the class
// does when it is collected or how its members are found.
//
// Misuse by a script (a dot call, an object of the wrong class, an unknown
// member, a number the native argument cannot hold) raises a Lua error in
// that script. Such errors are raised only from
// frames that hold nothing with a destructor, because Lua unwinds by longjmp.
#pragma once

#include <lua.hpp>

#include "GEBase/LiveObjects.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace lua_tinker {

// Runners and reporting.
void init(lua_State* L);
void init_s64(lua_State* L);
void init_u64(lua_State* L);
// lua_load and luaL_loadbuffer for script text only. Lua takes a chunk that
// starts with the precompiled signature's first byte for precompiled code,
// which it loads unverified: a crafted one reads and writes past its own
// arrays. Such a chunk is refused: "NAME: precompiled code is refused" is
// pushed and LUA_ERRSYNTAX returned.
int load(lua_State* L, lua_Reader reader, void* data, const char* chunkname);
int loadbuffer(lua_State* L, const char* buffer, size_t size, const char* chunkname);
// luaL_loadfile through the module's file reader: a regular file inside
// the title only; on failure the message is pushed and LUA_ERRFILE returned
// (LUA_ERRSYNTAX for a syntax error or precompiled code).
int loadfile(lua_State* L, const char* filename);
void dofile(lua_State* L, const char* filename);
void dostring(lua_State* L, const char* buffer);
void dobuffer(lua_State* L, const char* buffer, size_t size);
int on_error(lua_State* L);
void print_error(lua_State* L, const char* format, ...) __attribute__((format(printf, 2, 3)));
void enum_stack(lua_State* L);

// Reports the error text on the top of the stack and then the call stack,
// one line at a time, to sink.
typedef void (*report_sink)(lua_State* L, const char* line);
void report_error(lua_State* L, report_sink sink);

// "__index" of an object of a class with member variables of its own (a key
// that no class on its chain holds is an error), and "__newindex" of every
// object. A "__" key is never read or written through them. An object of a
// class without variables reads its members from the class's members table,
// one table look-up for a method call.
int meta_get(lua_State* L);
int meta_set(lua_State* L);
// Pushes the metatable the binding keeps under that name ("__s64", "__u64"),
// or nil.
void push_meta(lua_State* L, const char* name);

// The registry key of class T: the address of a byte of its own.
template <typename T>
const void* class_key()
{
    static const char key = 0;
    return &key;
}

// A native value that knows how to push itself.
struct lua_value {
    virtual ~lua_value() {}
    virtual void to_lua(lua_State* L) = 0;
};

// The class name of T: the global under which its class table lives.
template <typename T>
struct class_name {
    static const char* name(const char* name = nullptr)
    {
        static char text[256] = "";
        if (name)
            snprintf(text, sizeof(text), "%s", name);
        return text;
    }
};

// The one wrapper an object userdata holds. A native object pushed by pointer
// keeps the generation it had in the live table (0 for an object the table
// does not know); reading it back checks that generation, so a pointer to an
// object freed since answers null with a report instead of being followed.
// m_class is the key of the class the wrapper was made for: the destructor
// of a class acts only on a userdata of a wrapper's size that the binding
// made for that class.
struct user {
    user(void* p, const void* classKey, uint32_t generation = 0) : m_p(p), m_generation(generation), m_class(classKey)
    {
    }
    virtual ~user() {}
    // The object, or null (reported) when it was freed since it was pushed.
    void* object(lua_State* L) const;
    void* m_p;
    uint32_t m_generation;
    const void* m_class;
};

template <typename T>
struct val2user : user {
    template <typename... Args>
    explicit val2user(Args&&... args) : user(create(std::forward<Args>(args)...), class_key<T>()) {}
    ~val2user() override { delete static_cast<T*>(m_p); }

private:
    template <typename... Args>
    static T* create(Args&&... args)
    {
        if constexpr (std::is_constructible_v<T, Args...>)
            return new T(std::forward<Args>(args)...);
        else
            return new T{std::forward<Args>(args)...};
    }
};

template <typename T>
struct ptr2user : user {
    explicit ptr2user(T* t)
        : user(const_cast<std::remove_cv_t<T>*>(t), class_key<std::remove_cv_t<T>>(), LiveObjects::Generation(t))
    {
    }
};

// Reference-counted handle on a Lua table that sits on the stack.
struct table_obj {
    table_obj(lua_State* L, int index);
    void inc_ref();
    void dec_ref();
    // Re-finds the table when values below it have moved; false when gone.
    bool validate();

    template <typename T>
    void set(const char* name, T object);
    template <typename T>
    T get(const char* name);

    lua_State* m_L;
    int m_index;
    const void* m_pointer;
    int m_ref;
};

struct table {
    explicit table(lua_State* L);
    table(lua_State* L, int index);
    table(lua_State* L, const char* name);
    table(const table& other);
    table& operator=(const table& other);
    ~table();

    template <typename T>
    void set(const char* name, T object) { m_obj->set(name, object); }
    template <typename T>
    T get(const char* name) { return m_obj->get<T>(name); }

    table_obj* m_obj;
};

namespace detail {

template <typename T>
using bare_t = std::remove_cv_t<std::remove_reference_t<T>>;

// A type whose values travel as userdata objects of a registered class.
template <typename T>
constexpr bool is_object_v = std::is_class_v<T> && !std::is_same_v<T, table>;

template <typename T>
constexpr bool is_string_v = std::is_same_v<T, char*> || std::is_same_v<T, const char*>;

template <typename T>
constexpr bool is_int64_v = std::is_same_v<T, long long> || std::is_same_v<T, unsigned long long>;

template <typename T>
struct object_of {
    typedef void type;
};
template <typename T>
struct object_of<T*> {
    typedef std::remove_cv_t<T> type;
};

// The class a value of type T is read as, or void when it is no object.
template <typename T>
using read_class_t = std::conditional_t<
    std::is_pointer_v<bare_t<T>>,
    std::conditional_t<is_object_v<typename object_of<bare_t<T>>::type> &&
                           !std::is_base_of_v<lua_value, typename object_of<bare_t<T>>::type>,
                       typename object_of<bare_t<T>>::type, void>,
    std::conditional_t<is_object_v<bare_t<T>>, bare_t<T>, void>>;

// The number as a 64-bit integer: truncated toward zero, clamped at the
// type's ends, 0 for NaN. In line: every integer argument passes here.
inline long long to_int64(lua_Number n)
{
    if (n > -9223372036854775808.0 && n < 9223372036854775808.0)
        return static_cast<long long>(n);
    if (n != n)
        return 0;
    return n > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}
unsigned long long to_uint64(lua_Number n);
long long read_s64(lua_State* L, int index);
unsigned long long read_u64(lua_State* L, int index);
void push_s64(lua_State* L, long long value);
void push_u64(lua_State* L, unsigned long long value);

// True when the value at index is an object of the class registered under key
// (or of a class registered as derived from it); otherwise pushes the error
// text, which names the class, and returns false.
bool check_object(lua_State* L, int index, const void* key, const char* className);
// The same with the class's metatable already known, at stack index meta.
bool check_object_meta(lua_State* L, int index, int meta, const char* className);
// Pushes the metatable registered under key, or nil.
void push_class(lua_State* L, const void* key);
// Records the registered metatable at the top as the one of key (popped).
void record_class(lua_State* L, const void* key);
// Records the class of parentKey as the parent of the class of key.
void record_parent(lua_State* L, const void* key, const void* parentKey);
// Wraps a freshly placed user into its class: sets the registered metatable;
// a class that was never registered gives nil instead.
void set_class(lua_State* L, const void* key);
// True when the object at index (checked already) has not been freed since it
// was pushed; otherwise pushes the error text and returns false.
bool check_alive(lua_State* L, int index);
// The member variable descriptor at index, or null for any other value.
struct var_base;
var_base* to_var(lua_State* L, int index);
void mark_var(lua_State* L);
// Makes the class of key, named name, whose objects are destroyed by
// destroyer: its metatable, recorded, and the public table as the global of
// that name.
void add_class(lua_State* L, const void* key, const char* name, lua_CFunction destroyer);
// With a key and a value on the top (popped), sets that member of the class
// whose metatable is at index meta, in its members table as well.
void set_member(lua_State* L, int meta);
// Pushes the metatable of the public table of the class metatable at the top
// (where the constructor goes), or nil for a class without one.
void push_public_meta(lua_State* L);
// The wrapper at index when it is one the binding made for the class of key
// and has not destroyed yet; otherwise null.
user* own_wrapper(lua_State* L, int index, const void* key);
// Frees nothing: wipes the wrapper at index, whose destructor has run, and
// takes its metatable, so that nothing finds a class in it again.
void retire_wrapper(lua_State* L, int index);
// The class table at the top now holds a member variable: its objects'
// look-ups go through meta_get, which runs the variable's descriptor.
void resolve_variables(lua_State* L);

// Numbers a script hands to native code: checked once where an argument is
// converted, since NaN, an infinity or a value too large for the native type
// would reach the engine's arithmetic (a float cast to an int, a product
// that overflows). Booleans and non-numbers read as before (1 or 0, 0).
// True when the number at index is finite and no larger in size than
// largest; otherwise pushes the error text, which names the called function
// and the argument, and returns false.
bool check_finite(lua_State* L, int index, lua_Number largest);
// True when the number at index, truncated as it is read, lies in
// [lowest, highest]; otherwise pushes the error text and returns false.
bool check_int_range(lua_State* L, int index, lua_Number lowest, lua_Number highest);

// A type that a script's number is checked for and converted to.
template <typename B>
constexpr bool is_number_v = (std::is_arithmetic_v<B> && !std::is_same_v<B, bool>) || std::is_enum_v<B>;

// Checks n, the number at index as lua_tonumber reads it, for B. Every call
// of a bound function checks its numbers, so the usual case, a number that
// fits, is decided here in line; the rest goes to the checks above, which
// report. Truth values, non-numbers and a script's 64-bit values read as 0,
// which every range holds: they pass, and are read as they are.
template <typename B>
bool check_number_value(lua_State* L, int index, lua_Number n)
{
    if constexpr (std::is_floating_point_v<B>) {
        constexpr lua_Number largest = static_cast<lua_Number>(std::numeric_limits<B>::max());
        // False for NaN and the infinities.
        return (n >= -largest && n <= largest) || check_finite(L, index, largest);
    } else if constexpr (std::is_enum_v<B>) {
        // Scripts hold enumerations as ints, whatever type the compiler picks.
        typedef std::underlying_type_t<B> U;
        return check_number_value<std::conditional_t<sizeof(U) <= sizeof(int), int, U>>(L, index, n);
    } else {
        // An unsigned argument takes a negative number of its width as C
        // converts it (-1 for all bits set).
        typedef std::make_signed_t<B> S;
        constexpr lua_Number lowest = static_cast<lua_Number>(std::numeric_limits<S>::min());
        constexpr lua_Number highest = static_cast<lua_Number>(std::numeric_limits<B>::max());
        // Inside what check_int_range takes (which also takes the lowest
        // bound itself at 64 bits); false for NaN and the infinities.
        return (n > lowest - 1 && n < highest + 1) || check_int_range(L, index, lowest, highest);
    }
}

template <typename B>
bool check_number(lua_State* L, int index)
{
    if constexpr (is_number_v<B>) {
        return check_number_value<B>(L, index, lua_tonumber(L, index));
    } else {
        (void)L;
        (void)index;
        return true;
    }
}

// The value of B that n, the number at index as lua_tonumber reads it, stands for.
template <typename B>
B number_as(lua_State* L, int index, lua_Number n)
{
    if constexpr (std::is_floating_point_v<B>) {
        (void)L;
        (void)index;
        return static_cast<B>(n);
    } else {
        // Native flags are often integers: a truth value (0 as a number)
        // reads as 1 or 0.
        if (n == 0 && lua_isboolean(L, index))
            return static_cast<B>(lua_toboolean(L, index) != 0 ? 1 : 0);
        // Out-of-range numbers keep the low bits of the type, never UB.
        return static_cast<B>(to_int64(n));
    }
}

} // namespace detail

// Checks that the value at index can be read as T; on failure pushes the
// error text and returns false, so that the caller can raise it.
template <typename T>
bool check(lua_State* L, int index)
{
    typedef detail::read_class_t<T> C;
    if constexpr (std::is_void_v<C>) {
        return detail::check_number<detail::bare_t<T>>(L, index);
    } else {
        if (!detail::check_object(L, index, class_key<C>(), class_name<C>::name()))
            return false;
        // A pointer to a freed object reads as null; a value cannot be read at all.
        if constexpr (!std::is_pointer_v<detail::bare_t<T>>)
            return detail::check_alive(L, index);
        return true;
    }
}

namespace detail {

// Reads a value whose check has passed: an object is taken as it is.
template <typename T>
T get(lua_State* L, int index);

} // namespace detail

template <typename T>
T read(lua_State* L, int index)
{
    typedef detail::bare_t<T> B;
    if constexpr (std::is_void_v<B>) {
        (void)L;
        (void)index;
    } else if constexpr (std::is_same_v<B, bool>) {
        if (lua_isboolean(L, index))
            return lua_toboolean(L, index) != 0;
        return lua_tonumber(L, index) != 0;
    } else if constexpr (detail::is_string_v<B>) {
        return const_cast<T>(lua_tostring(L, index));
    } else if constexpr (std::is_same_v<B, long long>) {
        return detail::read_s64(L, index);
    } else if constexpr (std::is_same_v<B, unsigned long long>) {
        return detail::read_u64(L, index);
    } else if constexpr (detail::is_number_v<B>) {
        return detail::number_as<B>(L, index, lua_tonumber(L, index));
    } else if constexpr (std::is_same_v<B, table>) {
        return table(L, index);
    } else {
        typedef detail::read_class_t<T> C;
        static_assert(!std::is_void_v<C>, "lua_tinker::read: type cannot be read");
        if (!check<T>(L, index))
            lua_error(L);
        return detail::get<T>(L, index);
    }
}

namespace detail {

template <typename T>
T get(lua_State* L, int index)
{
    typedef read_class_t<T> C;
    if constexpr (std::is_void_v<C>) {
        return read<T>(L, index);
    } else {
        const user* wrapper = static_cast<user*>(lua_touserdata(L, index));
        if constexpr (std::is_pointer_v<bare_t<T>>)
            return static_cast<C*>(wrapper->object(L));
        else
            return *static_cast<C*>(wrapper->m_p);
    }
}

} // namespace detail

template <typename T>
void push(lua_State* L, T value)
{
    typedef detail::bare_t<T> B;
    if constexpr (std::is_same_v<B, bool>) {
        lua_pushboolean(L, value ? 1 : 0);
    } else if constexpr (detail::is_string_v<B>) {
        lua_pushstring(L, value);
    } else if constexpr (std::is_same_v<B, long long>) {
        detail::push_s64(L, value);
    } else if constexpr (std::is_same_v<B, unsigned long long>) {
        detail::push_u64(L, value);
    } else if constexpr (std::is_arithmetic_v<B> || std::is_enum_v<B>) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
    } else if constexpr (std::is_same_v<B, table>) {
        if (value.m_obj->validate())
            lua_pushvalue(L, value.m_obj->m_index);
        else
            lua_pushnil(L);
    } else if constexpr (std::is_pointer_v<B>) {
        typedef typename detail::object_of<B>::type C;
        if (!value) {
            lua_pushnil(L);
        } else if constexpr (std::is_base_of_v<lua_value, C>) {
            const_cast<C*>(value)->to_lua(L);
        } else {
            static_assert(detail::is_object_v<C>, "lua_tinker::push: type cannot be pushed");
            static_assert(sizeof(ptr2user<C>) == sizeof(user), "a wrapper is known by its size");
            new (lua_newuserdata(L, sizeof(ptr2user<C>))) ptr2user<C>(const_cast<C*>(value));
            detail::set_class(L, class_key<C>());
        }
    } else {
        static_assert(detail::is_object_v<B>, "lua_tinker::push: type cannot be pushed");
        static_assert(sizeof(val2user<B>) == sizeof(user), "a wrapper is known by its size");
        new (lua_newuserdata(L, sizeof(val2user<B>))) val2user<B>(value);
        detail::set_class(L, class_key<B>());
    }
}

// Reads the top value as T and pops it; pop<void> only pops.
template <typename T>
T pop(lua_State* L)
{
    if constexpr (std::is_void_v<T>) {
        lua_pop(L, 1);
    } else {
        T result = read<T>(L, -1);
        lua_pop(L, 1);
        return result;
    }
}

namespace detail {

struct var_base {
    virtual void get(lua_State* L) = 0;
    virtual void set(lua_State* L) = 0;

protected:
    ~var_base() {}
};

// One argument of a native call. A number is checked and converted in one
// look at the stack and kept here; any other value is checked first and read
// only once every argument has passed, since an error raised by longjmp must
// find nothing with a destructor made.
template <typename T, bool Number = is_number_v<bare_t<T>> && !is_int64_v<bare_t<T>>>
struct arg {
    bool check(lua_State* L, int index) { return lua_tinker::check<T>(L, index); }
    T get(lua_State* L, int index) const { return detail::get<T>(L, index); }
};
template <typename T>
struct arg<T, true> {
    typedef bare_t<T> B;
    bool check(lua_State* L, int index)
    {
        const lua_Number n = lua_tonumber(L, index);
        if (!check_number_value<B>(L, index, n))
            return false;
        value = number_as<B>(L, index, n);
        return true;
    }
    B get(lua_State*, int) const { return value; }
    B value;
};

// The arguments of a native call, from stack index first on.
template <typename... Args>
struct args {
    static_assert(std::is_trivially_destructible_v<std::tuple<arg<Args>...>>,
                  "a raised error must find nothing to destroy");

    // True when every argument can be read; otherwise pushes the error text
    // of the first that cannot, so that the caller can raise it.
    bool check(lua_State* L, int first) { return check(L, first, std::index_sequence_for<Args...>()); }

    // Calls f with the checked arguments and pushes its result; nothing here
    // may raise.
    template <typename R, typename F>
    int call(lua_State* L, int first, F&& f) const
    {
        return call<R>(L, first, f, std::index_sequence_for<Args...>());
    }

private:
    template <size_t... I>
    bool check(lua_State* L, int first, std::index_sequence<I...>)
    {
        (void)L;
        (void)first;
        return (std::get<I>(slots).check(L, first + static_cast<int>(I)) && ...);
    }
    template <typename R, typename F, size_t... I>
    int call(lua_State* L, int first, F& f, std::index_sequence<I...>) const
    {
        (void)first;
        if constexpr (std::is_void_v<R>) {
            f(std::get<I>(slots).get(L, first + static_cast<int>(I))...);
            return 0;
        } else {
            push<R>(L, f(std::get<I>(slots).get(L, first + static_cast<int>(I))...));
            return 1;
        }
    }

    std::tuple<arg<Args>...> slots;
};

template <typename F>
struct method_traits;
template <typename R, typename C, typename... Args>
struct method_traits<R (C::*)(Args...)> {
    typedef R result;
    typedef detail::args<Args...> args_t;
    template <typename T, typename F>
    static int invoke(lua_State* L, const args_t& a, T* object, F method)
    {
        return a.template call<R>(L, 2,
                                  [&](Args... v) -> R { return (object->*method)(std::forward<Args>(v)...); });
    }
};
template <typename R, typename C, typename... Args>
struct method_traits<R (C::*)(Args...) const> : method_traits<R (C::*)(Args...)> {};

// Checks the arguments from index 1 on, then calls f with them.
template <typename R, typename... Args>
int call_function(lua_State* L, R (*f)(Args...))
{
    args<Args...> a;
    if (!a.check(L, 1))
        return lua_error(L);
    return a.template call<R>(L, 1, f);
}

} // namespace detail

// Free function closure: the function pointer is the light userdata upvalue.
template <typename R, typename... Args>
struct functor {
    static int invoke(lua_State* L)
    {
        return detail::call_function(L, reinterpret_cast<R (*)(Args...)>(lua_touserdata(L, lua_upvalueindex(1))));
    }
};

// A free function fixed when the program is compiled: no upvalue to look up,
// and the call goes straight to it.
template <auto F>
struct fixed_functor;
template <typename R, typename... Args, R (*F)(Args...)>
struct fixed_functor<F> {
    static int invoke(lua_State* L) { return detail::call_function(L, F); }
};

// Method closure: upvalue 1 is a userdata holding the member-function
// pointer, upvalue 2 the class's registered metatable; the object comes at
// index 1 (called with ':'). Each argument is checked once.
template <typename T, typename F>
struct mem_functor {
    static int invoke(lua_State* L)
    {
        typename detail::method_traits<F>::args_t a;
        if (!detail::check_object_meta(L, 1, lua_upvalueindex(2), class_name<T>::name()) || !a.check(L, 2))
            return lua_error(L);
        T* object = detail::get<T*>(L, 1);
        if (!object)
            return 0;  // a freed object: no effect, nil for a result
        F method = *static_cast<F*>(lua_touserdata(L, lua_upvalueindex(1)));
        return detail::method_traits<F>::invoke(L, a, object, method);
    }
};

// Member variable descriptor.
template <typename T, typename V>
struct mem_var : detail::var_base {
    explicit mem_var(V T::*var) : _var(var) {}
    void get(lua_State* L) override
    {
        T* object = read<T*>(L, 1);
        if (object)
            push<const V&>(L, object->*_var);
        else
            lua_pushnil(L);
    }
    void set(lua_State* L) override
    {
        if (!check<T*>(L, 1) || !check<V>(L, 3))
            lua_error(L);
        if (T* object = detail::get<T*>(L, 1))
            object->*_var = detail::get<V>(L, 3);
    }
    V T::*_var;
};

// "__gc" of a class: runs the destructor of a wrapper of that class once;
// any other value is left alone.
template <typename T>
int destroyer(lua_State* L)
{
    if (user* wrapper = detail::own_wrapper(L, 1, class_key<T>())) {
        wrapper->~user();
        detail::retire_wrapper(L, 1);
    }
    return 0;
}

// Pushes the class's "__gc".
template <typename T>
void push_destroyer(lua_State* L)
{
    lua_pushcfunction(L, &destroyer<T>);
}

template <typename T, typename... Args>
int constructor(lua_State* L)
{
    detail::args<Args...> a;
    if (!a.check(L, 2))
        return lua_error(L);
    return a.template call<void>(L, 2,
                                 [L](Args... v) {
                                     new (lua_newuserdata(L, sizeof(val2user<T>)))
                                         val2user<T>(std::forward<Args>(v)...);
                                     detail::set_class(L, class_key<T>());
                                 }) +
           1;
}

// Registration.
template <typename T>
void class_add(lua_State* L, const char* name)
{
    class_name<T>::name(name);
    detail::add_class(L, class_key<T>(), name, &destroyer<T>);
}

template <typename T, typename P>
void class_inh(lua_State* L)
{
    detail::record_parent(L, class_key<T>(), class_key<P>());
    detail::push_class(L, class_key<T>());
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "__parent");
        detail::push_class(L, class_key<P>());
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

template <typename T>
void class_con(lua_State* L, lua_CFunction func)
{
    detail::push_class(L, class_key<T>());
    if (lua_istable(L, -1)) {
        detail::push_public_meta(L);
        if (lua_istable(L, -1)) {
            lua_pushstring(L, "__call");
            lua_pushcfunction(L, func);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

template <typename T, typename F>
void class_def(lua_State* L, const char* name, F func)
{
    detail::push_class(L, class_key<T>());
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        new (lua_newuserdata(L, sizeof(F))) F(func);
        lua_pushvalue(L, -3);
        lua_pushcclosure(L, &mem_functor<T, F>::invoke, 2);
        detail::set_member(L, -3);
    }
    lua_pop(L, 1);
}

template <typename T, typename B, typename V>
void class_mem(lua_State* L, const char* name, V B::*member)
{
    detail::push_class(L, class_key<T>());
    if (lua_istable(L, -1)) {
        lua_pushstring(L, name);
        new (lua_newuserdata(L, sizeof(mem_var<T, V>))) mem_var<T, V>(member);
        detail::mark_var(L);
        detail::set_member(L, -3);
        detail::resolve_variables(L);
    }
    lua_pop(L, 1);
}

// Registers a free function as a global.
template <typename R, typename... Args>
void def(lua_State* L, const char* name, R (*func)(Args...))
{
    lua_pushlightuserdata(L, reinterpret_cast<void*>(func));
    lua_pushcclosure(L, &functor<R, Args...>::invoke, 1);
    lua_setglobal(L, name);
}

// Registers the free function F as a global: what def(L, name, F) does, with
// one look-up fewer a call.
template <auto F>
void def(lua_State* L, const char* name)
{
    lua_pushcfunction(L, &fixed_functor<F>::invoke);
    lua_setglobal(L, name);
}

// Pushes the global of that name as stored: no script code runs, so that a
// caller outside any protected call never meets a script's error.
void push_raw_global(lua_State* L, const char* name);

// Calls the global function name with the arguments under the reporter and
// returns its result as R; errors are reported and read as nil.
template <typename R, typename... Args>
R call(lua_State* L, const char* name, Args... args)
{
    lua_pushcfunction(L, on_error);
    int reporter = lua_gettop(L);
    push_raw_global(L, name);
    if (lua_isfunction(L, -1)) {
        (push(L, args), ...);
        if (lua_pcall(L, static_cast<int>(sizeof...(Args)), 1, reporter) != 0) {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
    } else {
        print_error(L, "lua_tinker::call() attempt to call global `%s' (not a function)", name);
    }
    lua_remove(L, reporter);
    if constexpr (std::is_void_v<R>) {
        lua_pop(L, 1);
    } else {
        // Outside any protected call a wrong result must not raise.
        if (!check<R>(L, -1)) {
            print_error(L, "%s", lua_tostring(L, -1));
            lua_pop(L, 2);
            static_assert(std::is_default_constructible_v<R>, "lua_tinker::call: result needs a default");
            return R();
        }
        return pop<R>(L);
    }
}

template <typename T>
void table_obj::set(const char* name, T object)
{
    if (!validate())
        return;
    lua_pushstring(m_L, name);
    push(m_L, object);
    lua_settable(m_L, m_index);
}

template <typename T>
T table_obj::get(const char* name)
{
    if (validate()) {
        lua_pushstring(m_L, name);
        lua_gettable(m_L, m_index);
    } else {
        lua_pushnil(m_L);
    }
    return pop<T>(m_L);
}

} // namespace lua_tinker
