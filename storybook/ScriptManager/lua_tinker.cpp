#include "ScriptManager/lua_tinker.h"

#include <cinttypes>
#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <string>

#include "GEBase/File.h"

namespace lua_tinker {

namespace {

const char kNoClassError[] = "no class at first argument. (forgot ':' expression ?)";
// Bounds the "__parent" walks, so that a chain a script has bent into a loop
// ends in an error instead of hanging.
const int kMaxParentDepth = 64;
// Registry key of the metatable that marks member variable descriptors.
char sVarMarkKey;
// Registry key of the table from each class key to its parent's key.
char sParentsKey;

// Gives the metatable at the top a "__metatable" of false when it has none:
// getmetatable in a script then answers false instead of the table.
void hide_metatable(lua_State* L)
{
    lua_pushstring(L, "__metatable");
    lua_rawget(L, -2);
    const bool open = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (open) {
        lua_pushstring(L, "__metatable");
        lua_pushboolean(L, 0);
        lua_rawset(L, -3);
    }
}

void push_var_mark(lua_State* L)
{
    lua_pushlightuserdata(L, &sVarMarkKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    hide_metatable(L);
    lua_pushlightuserdata(L, &sVarMarkKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// True when the key at index is a string starting with "__": the class's
// own entries, which scripts neither read nor write.
bool is_reserved(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return false;
    const char* key = lua_tostring(L, index);
    return key[0] == '_' && key[1] == '_';
}

int refuse_reserved(lua_State* L, int index)
{
    return luaL_error(L, "'%s' of a class is the binding's own: a script cannot set it", lua_tostring(L, index));
}

// Pushes t.__parent of the table at the top in its place.
void replace_with_parent(lua_State* L)
{
    lua_pushstring(L, "__parent");
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// With a class table at the top: pushes the value of the key at index 2 in the
// nearest parent that holds it and returns true, or returns false.
bool find_in_parents(lua_State* L)
{
    replace_with_parent(L);
    for (int depth = 0; depth < kMaxParentDepth && lua_istable(L, -1); ++depth) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1))
            return true;
        lua_pop(L, 1);
        replace_with_parent(L);
    }
    return false;
}

void print_line(lua_State* L, const char* line)
{
    print_error(L, "%s", line);
}

void run_loaded(lua_State* L, int status, int reporter)
{
    if (status != 0) {
        print_error(L, "%s", lua_tostring(L, -1));
        lua_pop(L, 1);
    } else if (lua_pcall(L, 0, 0, reporter) != 0) {
        lua_pop(L, 1);
    }
    lua_remove(L, reporter);
}

// Metamethods of the "__s64" and "__u64" tables, for I = long long and
// unsigned long long.
template <typename I>
int int64_tostring(lua_State* L)
{
    lua_pushstring(L, std::to_string(read<I>(L, 1)).c_str());
    return 1;
}
template <typename I>
int int64_eq(lua_State* L)
{
    lua_pushboolean(L, read<I>(L, 1) == read<I>(L, 2));
    return 1;
}
template <typename I>
int int64_lt(lua_State* L)
{
    lua_pushboolean(L, read<I>(L, 1) < read<I>(L, 2));
    return 1;
}
template <typename I>
int int64_le(lua_State* L)
{
    lua_pushboolean(L, read<I>(L, 1) <= read<I>(L, 2));
    return 1;
}

template <typename I>
void make_int64_table(lua_State* L, const char* name)
{
    lua_newtable(L);
    hide_metatable(L);
    lua_pushstring(L, "__name");
    lua_pushstring(L, name);
    lua_rawset(L, -3);
    const struct {
        const char* key;
        lua_CFunction func;
    } entries[] = {{"__tostring", int64_tostring<I>}, {"__eq", int64_eq<I>}, {"__lt", int64_lt<I>}, {"__le", int64_le<I>}};
    for (const auto& entry : entries) {
        lua_pushstring(L, entry.key);
        lua_pushcfunction(L, entry.func);
        lua_rawset(L, -3);
    }
    lua_setfield(L, LUA_REGISTRYINDEX, name);
}

} // namespace

namespace detail {

unsigned long long to_uint64(lua_Number n)
{
    if (n >= 18446744073709551615.0)
        return ULLONG_MAX;
    if (n >= 0)
        return static_cast<unsigned long long>(n);
    return static_cast<unsigned long long>(to_int64(n));
}

namespace {

// The 8 bytes of a 64-bit userdata at index, or false for other values.
bool read_int64_bytes(lua_State* L, int index, void* out)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < 8)
        return false;
    memcpy(out, lua_touserdata(L, index), 8);
    return true;
}

} // namespace

long long read_s64(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNUMBER)
        return to_int64(lua_tonumber(L, index));
    long long value = 0;
    read_int64_bytes(L, index, &value);
    return value;
}

unsigned long long read_u64(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNUMBER)
        return to_uint64(lua_tonumber(L, index));
    unsigned long long value = 0;
    read_int64_bytes(L, index, &value);
    return value;
}

void push_s64(lua_State* L, long long value)
{
    memcpy(lua_newuserdata(L, sizeof(value)), &value, sizeof(value));
    push_meta(L, "__s64");
    lua_setmetatable(L, -2);
}

void push_u64(lua_State* L, unsigned long long value)
{
    memcpy(lua_newuserdata(L, sizeof(value)), &value, sizeof(value));
    push_meta(L, "__u64");
    lua_setmetatable(L, -2);
}

void push_class(lua_State* L, const void* key)
{
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void record_class(lua_State* L, const void* key)
{
    hide_metatable(L);
    // The class's metatable under its key, and the key under the metatable.
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void record_parent(lua_State* L, const void* key, const void* parentKey)
{
    lua_pushlightuserdata(L, &sParentsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, &sParentsKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_pushlightuserdata(L, const_cast<void*>(parentKey));
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

namespace {

// With the object's metatable and the expected one on the top: true when the
// object's class is registered as derived from the expected class.
bool derived_from(lua_State* L)
{
    int top = lua_gettop(L);
    lua_pushvalue(L, top - 1);
    lua_rawget(L, LUA_REGISTRYINDEX); // the object's class key
    lua_pushvalue(L, top);
    lua_rawget(L, LUA_REGISTRYINDEX); // the expected class key
    lua_pushlightuserdata(L, &sParentsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool found = false;
    if (lua_istable(L, -1) && !lua_isnil(L, -2)) {
        lua_pushvalue(L, top + 1);
        for (int depth = 0; depth < kMaxParentDepth && !lua_isnil(L, -1); ++depth) {
            lua_rawget(L, top + 3); // the parent's key in place of the key
            if (lua_rawequal(L, -1, top + 2)) {
                found = true;
                break;
            }
        }
    }
    lua_settop(L, top);
    return found;
}

bool fail_check(lua_State* L, int index, const char* className)
{
    lua_pushfstring(L, "argument %d is not a '%s' object", index, className[0] ? className : "(unregistered class)");
    return false;
}

} // namespace

namespace {

// Pushes "bad argument #n to 'name' (what)" at the script's line, numbered
// as the script wrote the call (the object of a ':' call is not counted).
bool fail_number(lua_State* L, int index, const char* what)
{
    lua_Debug call;
    const char* name = "?";
    if (lua_getstack(L, 0, &call) && lua_getinfo(L, "n", &call)) {
        if (call.namewhat && strcmp(call.namewhat, "method") == 0)
            --index;
        if (call.name)
            name = call.name;
    }
    luaL_where(L, 1);
    lua_pushfstring(L, "bad argument #%d to '%s' (%s)", index, name, what);
    lua_concat(L, 2);
    return false;
}

} // namespace

bool check_finite(lua_State* L, int index, lua_Number largest)
{
    const lua_Number n = lua_tonumber(L, index);
    if (!std::isfinite(n))
        return fail_number(L, index, "number is not finite");
    if (n > largest || n < -largest)
        return fail_number(L, index, "number is too large");
    return true;
}

bool check_int_range(lua_State* L, int index, lua_Number lowest, lua_Number highest)
{
    const lua_Number n = lua_tonumber(L, index);
    if (!std::isfinite(n))
        return fail_number(L, index, "number is not finite");
    // The reading truncates toward zero: what truncates into the range is
    // taken. At 64 bits a bound plus or minus one rounds to the bound.
    if (!((n > lowest - 1 || n == lowest) && n < highest + 1))
        return fail_number(L, index, "number out of range for the argument");
    return true;
}

bool check_object_meta(lua_State* L, int index, int meta, const char* className)
{
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    if (meta < 0 && meta > LUA_REGISTRYINDEX)
        meta = lua_gettop(L) + meta + 1;
    if (lua_type(L, index) != LUA_TUSERDATA) {
        lua_pushstring(L, kNoClassError);
        return false;
    }
    if (!lua_getmetatable(L, index))
        return fail_check(L, index, className);
    if (lua_rawequal(L, -1, meta)) {
        lua_pop(L, 1);
        return true;
    }
    lua_pushvalue(L, meta);
    bool found = derived_from(L);
    lua_pop(L, 2);
    return found || fail_check(L, index, className);
}

bool check_object(lua_State* L, int index, const void* key, const char* className)
{
    if (index < 0 && index > LUA_REGISTRYINDEX)
        index = lua_gettop(L) + index + 1;
    push_class(L, key);
    bool found = check_object_meta(L, index, lua_gettop(L), className);
    lua_remove(L, found ? -1 : -2); // the class, under the error text on failure
    return found;
}

bool check_alive(lua_State* L, int index)
{
    if (static_cast<user*>(lua_touserdata(L, index))->object(L))
        return true;
    lua_pushstring(L, "the object was freed after it was given to the script");
    return false;
}

void set_class(lua_State* L, const void* key)
{
    push_class(L, key);
    if (lua_istable(L, -1)) {
        lua_setmetatable(L, -2);
        return;
    }
    // Without a class table nothing would ever run the wrapper's destructor.
    lua_pop(L, 1);
    static_cast<user*>(lua_touserdata(L, -1))->~user();
    lua_pop(L, 1);
    lua_pushnil(L);
}

var_base* to_var(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return nullptr;
    push_var_mark(L);
    bool marked = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return marked ? static_cast<var_base*>(lua_touserdata(L, index)) : nullptr;
}

void mark_var(lua_State* L)
{
    push_var_mark(L);
    lua_setmetatable(L, -2);
}

namespace {

// "__index" of a class's members table (upvalue 1: the class's metatable): a
// member that native code put straight into the metatable, or one of a
// parent class; nil for anything else, and for every "__" key.
int class_get(lua_State* L)
{
    lua_settop(L, 2);
    if (is_reserved(L, 2))
        return 0;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1))
        return 1;
    lua_pop(L, 1);
    return find_in_parents(L) ? 1 : 0;
}

// "__newindex" of a class's public table: a new member of the class, which
// every object of the class sees.
int class_set(lua_State* L)
{
    lua_settop(L, 3);
    if (is_reserved(L, 2))
        return refuse_reserved(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    set_member(L, 4);
    if (to_var(L, 3))
        resolve_variables(L);
    return 0;
}

} // namespace

void set_member(lua_State* L, int meta)
{
    if (meta < 0 && meta > LUA_REGISTRYINDEX)
        meta = lua_gettop(L) + meta + 1;
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_rawset(L, meta);
    lua_pushstring(L, "__members");
    lua_rawget(L, meta);
    if (lua_istable(L, -1)) {
        lua_insert(L, -3);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    } else {
        lua_pop(L, 3);
    }
}

// A class's objects and its public table find its members in one table,
// the members table, which holds what the binding and scripts added (never
// a "__" entry) and looks up the rest in the class's metatable and parents.
void add_class(lua_State* L, const void* key, const char* name, lua_CFunction destroyer)
{
    lua_newtable(L);
    const int meta = lua_gettop(L);
    const struct {
        const char* key;
        lua_CFunction function;
    } entries[] = {{"__newindex", meta_set}, {"__gc", destroyer}};
    for (const auto& entry : entries) {
        lua_pushstring(L, entry.key);
        lua_pushcfunction(L, entry.function);
        lua_rawset(L, meta);
    }
    lua_pushstring(L, "__name");
    lua_pushstring(L, name);
    lua_rawset(L, meta);

    lua_newtable(L); // the members table
    const int members = lua_gettop(L);
    lua_newtable(L);
    lua_pushstring(L, "__index");
    lua_pushvalue(L, meta);
    lua_pushcclosure(L, class_get, 1);
    lua_rawset(L, -3);
    hide_metatable(L);
    lua_setmetatable(L, members);
    for (const char* field : {"__index", "__members"}) {
        lua_pushstring(L, field);
        lua_pushvalue(L, members);
        lua_rawset(L, meta);
    }

    lua_newtable(L); // the public table
    lua_newtable(L); // its metatable
    lua_pushstring(L, "__index");
    lua_pushvalue(L, members);
    lua_rawset(L, -3);
    lua_pushstring(L, "__newindex");
    lua_pushvalue(L, meta);
    lua_pushcclosure(L, class_set, 1);
    lua_rawset(L, -3);
    hide_metatable(L);
    lua_setmetatable(L, -2);
    lua_pushstring(L, "__metatable");
    lua_pushvalue(L, -2);
    lua_rawset(L, meta);
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
    lua_pop(L, 1);
    record_class(L, key);
}

void push_public_meta(lua_State* L)
{
    lua_pushstring(L, "__metatable");
    lua_rawget(L, -2);
    if (!lua_istable(L, -1) || !lua_getmetatable(L, -1))
        lua_pushnil(L);
    lua_remove(L, -2);
}

user* own_wrapper(lua_State* L, int index, const void* key)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(user) || !lua_getmetatable(L, index))
        return nullptr;
    push_class(L, key);
    const bool registered = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    user* wrapper = static_cast<user*>(lua_touserdata(L, index));
    return registered && wrapper->m_class == key ? wrapper : nullptr;
}

void retire_wrapper(lua_State* L, int index)
{
    memset(lua_touserdata(L, index), 0, sizeof(user));
    lua_pushnil(L);
    lua_setmetatable(L, index);
}

void resolve_variables(lua_State* L)
{
    lua_pushstring(L, "__index");
    lua_pushcfunction(L, meta_get);
    lua_rawset(L, -3);
}

} // namespace detail

void* user::object(lua_State* L) const
{
    if (m_generation == 0 || LiveObjects::IsAlive(m_p, m_generation))
        return m_p;
    print_error(L, "a script used an object that was freed after it was given to the script (%p)", m_p);
    return nullptr;
}

void push_meta(lua_State* L, const char* name)
{
    lua_getfield(L, LUA_REGISTRYINDEX, name);
}

void push_raw_global(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

namespace {

// An object's member; a key that no class on its chain holds, or a "__"
// key, is an error.
int index_object(lua_State* L)
{
    if (!lua_getmetatable(L, 1))
        return luaL_error(L, "%s", kNoClassError);
    if (is_reserved(L, 2))
        lua_pushnil(L);
    else {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
    }
    if (detail::var_base* var = detail::to_var(L, -1)) {
        var->get(L);
        return 1;
    }
    if (!lua_isnil(L, -1))
        return 1;
    lua_pop(L, 1);
    // Members of a parent class come back as stored, descriptors included.
    if (!is_reserved(L, 2) && find_in_parents(L))
        return 1;
    const char* key = lua_isstring(L, 2) ? lua_tostring(L, 2) : luaL_typename(L, 2);
    return luaL_error(L, "can't find '%s' class variable. (forgot registering class variable ?)", key);
}

} // namespace

int meta_get(lua_State* L)
{
    return index_object(L);
}

int meta_set(lua_State* L)
{
    if (is_reserved(L, 2))
        return refuse_reserved(L, 2);
    if (!lua_getmetatable(L, 1))
        return luaL_error(L, "%s", kNoClassError);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (detail::var_base* var = detail::to_var(L, -1)) {
        var->set(L);
    } else if (lua_isnil(L, -1)) {
        // A new key goes into the class: every object of the class sees it.
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        detail::set_member(L, -4);
        if (detail::to_var(L, 3)) {
            lua_pop(L, 1);
            detail::resolve_variables(L);
        }
    }
    return 0;
}

void init(lua_State* L)
{
    init_s64(L);
    init_u64(L);
}

void init_s64(lua_State* L)
{
    make_int64_table<long long>(L, "__s64");
}

void init_u64(lua_State* L)
{
    make_int64_table<unsigned long long>(L, "__u64");
}

void print_error(lua_State* L, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    push_raw_global(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
        lua_pushstring(L, text);
        // A failing "_ALERT" must not turn a report into a new error.
        if (lua_pcall(L, 1, 0, 0) != 0)
            lua_pop(L, 1);
    } else {
        lua_pop(L, 1);
        printf("%s\n", text);
        fflush(stdout);
    }
}

void report_error(lua_State* L, report_sink sink)
{
    char line[4096];
    const char* message = lua_tostring(L, -1);
    sink(L, message ? message : "(error object is not a string)");

    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "nSl", &ar);
        if (level == 0)
            sink(L, "\t<call stack>");
        const char* prefix = level == 0 ? "->\t" : "\t";
        if (ar.name) {
            snprintf(line, sizeof(line), "%s%s() : line %d [%s : line %d]", prefix, ar.name, ar.currentline,
                     ar.source, ar.linedefined);
        } else {
            snprintf(line, sizeof(line), "%sunknown : line %d [%s : line %d]", prefix, ar.currentline, ar.source,
                     ar.linedefined);
        }
        sink(L, line);
    }
}

int on_error(lua_State* L)
{
    report_error(L, print_line);
    return 0;
}

namespace {

const char kPrecompiledRefused[] = "precompiled code is refused";

// Wraps the chunk's reader. Lua looks at the first byte of the first piece
// read to choose between the parser and the undumper; a piece that would
// choose the undumper ends the chunk there, and every later read too.
struct TextOnlyReader {
    lua_Reader reader;
    void* data;
    bool started;
    bool precompiled;
};

const char* read_text_only(lua_State* L, void* data, size_t* size)
{
    TextOnlyReader* text = static_cast<TextOnlyReader*>(data);
    if (text->precompiled) {
        *size = 0;
        return nullptr;
    }
    const char* piece = text->reader(L, text->data, size);
    if (!text->started) {
        text->started = true;
        if (piece && *size > 0 && piece[0] == LUA_SIGNATURE[0]) {
            text->precompiled = true;
            *size = 0;
            return nullptr;
        }
    }
    return piece;
}

struct Buffer {
    const char* bytes;
    size_t size;
};

const char* read_buffer(lua_State*, void* data, size_t* size)
{
    Buffer* buffer = static_cast<Buffer*>(data);
    *size = buffer->size;
    buffer->size = 0;
    return *size > 0 ? buffer->bytes : nullptr;
}

} // namespace

int load(lua_State* L, lua_Reader reader, void* data, const char* chunkname)
{
    TextOnlyReader text{reader, data, false, false};
    const int status = lua_load(L, read_text_only, &text, chunkname);
    if (!text.precompiled)
        return status;
    // The parser saw an empty chunk: what it made goes. A file's name or a
    // name given with '=' is shown as Lua shows it; a string's own text is not.
    lua_pop(L, 1);
    if (chunkname && (chunkname[0] == '@' || chunkname[0] == '='))
        lua_pushfstring(L, "%s: %s", chunkname + 1, kPrecompiledRefused);
    else
        lua_pushfstring(L, "[string]: %s", kPrecompiledRefused);
    return LUA_ERRSYNTAX;
}

int loadbuffer(lua_State* L, const char* buffer, size_t size, const char* chunkname)
{
    Buffer bytes{buffer, size};
    return load(L, read_buffer, &bytes, chunkname);
}

int loadfile(lua_State* L, const char* filename)
{
    std::string bytes;
    if (!filename || !File::readWholeFile(filename, &bytes)) {
        lua_pushfstring(L, "cannot open %s", filename ? filename : "(no file)");
        return LUA_ERRFILE;
    }
    // As the library's own loader does, a first line starting with '#' is
    // skipped but its line end kept, so that line numbers stay right.
    size_t skip = 0;
    if (!bytes.empty() && bytes[0] == '#') {
        skip = bytes.find('\n');
        if (skip == std::string::npos)
            skip = bytes.size();
    }
    const std::string chunk = std::string("@") + filename;
    return loadbuffer(L, bytes.data() + skip, bytes.size() - skip, chunk.c_str());
}

void dofile(lua_State* L, const char* filename)
{
    lua_pushcfunction(L, on_error);
    int reporter = lua_gettop(L);
    run_loaded(L, loadfile(L, filename), reporter);
}

void dostring(lua_State* L, const char* buffer)
{
    dobuffer(L, buffer, strlen(buffer));
}

void dobuffer(lua_State* L, const char* buffer, size_t size)
{
    lua_pushcfunction(L, on_error);
    int reporter = lua_gettop(L);
    run_loaded(L, loadbuffer(L, buffer, size, "lua_tinker::dobuffer()"), reporter);
}

void enum_stack(lua_State* L)
{
    int top = lua_gettop(L);
    print_error(L, "Type:%d", top);
    for (int i = 1; i <= top; ++i) {
        int type = lua_type(L, i);
        const char* name = lua_typename(L, type);
        switch (type) {
        case LUA_TNIL:
        case LUA_TTHREAD:
            print_error(L, "\t%s", name);
            break;
        case LUA_TBOOLEAN:
            print_error(L, "\t%s\t%s", name, lua_toboolean(L, i) ? "true" : "false");
            break;
        case LUA_TNUMBER:
            print_error(L, "\t%s\t%f", name, lua_tonumber(L, i));
            break;
        case LUA_TSTRING:
            print_error(L, "\t%s\t%s", name, lua_tostring(L, i));
            break;
        case LUA_TFUNCTION:
            print_error(L, "\t%s()\t0x%08" PRIxPTR, name, reinterpret_cast<uintptr_t>(lua_topointer(L, i)));
            break;
        default:
            print_error(L, "\t%s\t0x%08" PRIxPTR, name, reinterpret_cast<uintptr_t>(lua_topointer(L, i)));
            break;
        }
    }
}

table_obj::table_obj(lua_State* L, int index)
    : m_L(L), m_index(index), m_pointer(lua_istable(L, index) ? lua_topointer(L, index) : nullptr), m_ref(0)
{
}

void table_obj::inc_ref()
{
    ++m_ref;
}

void table_obj::dec_ref()
{
    if (--m_ref > 0)
        return;
    if (validate())
        lua_remove(m_L, m_index);
    delete this;
}

bool table_obj::validate()
{
    if (!m_pointer)
        return false;
    if (lua_istable(m_L, m_index) && lua_topointer(m_L, m_index) == m_pointer)
        return true;
    int top = lua_gettop(m_L);
    for (int i = 1; i <= top; ++i) {
        if (lua_istable(m_L, i) && lua_topointer(m_L, i) == m_pointer) {
            m_index = i;
            return true;
        }
    }
    m_pointer = nullptr;
    return false;
}

table::table(lua_State* L)
{
    lua_newtable(L);
    m_obj = new table_obj(L, lua_gettop(L));
    m_obj->inc_ref();
}

table::table(lua_State* L, int index)
{
    if (index < 0)
        index = lua_gettop(L) + index + 1;
    m_obj = new table_obj(L, index);
    m_obj->inc_ref();
}

table::table(lua_State* L, const char* name)
{
    push_raw_global(L, name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, name);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
    m_obj = new table_obj(L, lua_gettop(L));
    m_obj->inc_ref();
}

table::table(const table& other) : m_obj(other.m_obj)
{
    m_obj->inc_ref();
}

table& table::operator=(const table& other)
{
    other.m_obj->inc_ref();
    m_obj->dec_ref();
    m_obj = other.m_obj;
    return *this;
}

table::~table()
{
    m_obj->dec_ref();
}

} // namespace lua_tinker
