// Run-time reflection: the class registry (unique names, one base per class,
// property tables, factories), the root object classes, class queries and
// casts, the enum registry and property positions inside objects.
#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace rflx {

// Result of the reflection calls: 0 success, -1 general failure, positive
// codes for specific failures.
typedef int32_t ErrorCode;
enum : ErrorCode {
    ec_ok = 0,
    ec_failed = -1,
    ec_index_out_of_range = 1,
    ec_cursor_out_of_range = 2,
    ec_unsupported = 3,
    ec_class_in_use = 4,
    ec_already_registered = 5,
    ec_not_found = 6,
    ec_abstract = 7,
    ec_bootstrap_class = 8,
    ec_base_not_registered = 9,
    ec_base_sealed = 10,
    ec_invalid_position = 11,
    ec_property_not_found = 13,
    ec_bad_extension = 14,
    ec_file_open_failed = 15,
    ec_wrong_usage = 16,
};

// Class flag bits; other bits are stored and returned unchanged.
enum : uint32_t {
    cf_abstract = 1,     // no objects; registration drops factory and destroyer
    cf_sealed = 2,       // no class may derive from it
    cf_polymorphic = 4,  // objects carry a virtual table
};

// Container kind of a property (PropDef::kind).
enum : uint32_t {
    vt_scalar = 0,
    vt_farray = 2,   // rflx::FArray<T, N>
    vt_vector = 3,   // std::vector
    vt_map = 5,
};

// Container operations of a property's `op` accessor.
enum PropOp : uint32_t {
    po_size = 1,
    po_empty = 2,
    po_clear = 3,
    po_resize = 4,
    po_reserve = 5,
    po_pop_back = 7,
    po_push_back = 8,
    po_insert = 12,
    po_ref = 13,
    po_get = 14,
    po_set = 15,
    po_erase = 16,
};

// Value type code of the value variant. Codes in angle-bracketed rows of the
// type table are range markers that no value holds.
enum ValueDataType : uint32_t {
    vdt_nil = 0,
    vdt_reflexable_begin,
    vdt_base_type_begin,
    vdt_bool,
    vdt_number_begin,
    vdt_integer_number_begin,
    vdt_signed_integer_number_begin,
    vdt_char,
    vdt_short,
    vdt_int,
    vdt_long,
    vdt_longlong,
    vdt_signed_integer_number_end,
    vdt_unsigned_integer_number_begin,
    vdt_wchar,
    vdt_uchar,
    vdt_ushort,
    vdt_uint,
    vdt_ulong,
    vdt_ulonglong,
    vdt_unsigned_integer_number_end,
    vdt_integer_number_end,
    vdt_float_number_begin,
    vdt_float,
    vdt_double,
    vdt_float_number_end,
    vdt_number_end,
    vdt_base_type_end,
    vdt_string,
    vdt_wstring,
    vdt_enum,
    vdt_custom,
    vdt_pointer,
    vdt_reflexable_end,
    vdt_count,
};

inline bool isBaseType(uint32_t type) { return type > vdt_base_type_begin && type < vdt_base_type_end; }
inline bool isNumberType(uint32_t type) { return type > vdt_number_begin && type < vdt_number_end; }

struct Message;
struct ValueData;
struct CustomDataHandler;
struct PropDef;
class EnumInfo;
class RflxObject;

namespace _internal {
class _RflxClass;
class Context;
} // namespace _internal

typedef _internal::_RflxClass _Class;
typedef _internal::Context _Context;

// The operations through which reflection creates, copies, compares, names
// and converts values of a struct or class type it does not know. The slot
// order is the layout: a value copies the record as a whole.
struct CustomDataHandler {
    const char* (*name)();
    _Class* (*klass)();
    void* (*create)();
    void* (*clone)(const void* src);
    void (*destroy)(void* obj);
    void (*copy)(void* dst, const void* src);
    bool (*equal)(const void* a, const void* b);
    bool (*less)(const void* a, const void* b);
    bool (*great)(const void* a, const void* b);
    bool (*noteq)(const void* a, const void* b);
    bool (*lesseq)(const void* a, const void* b);
    bool (*greateq)(const void* a, const void* b);
    // *size holds the text's length on entry.
    ErrorCode (*fromString)(void* obj, const char* text, unsigned int* size);
    // *size holds the buffer's capacity in bytes on entry.
    ErrorCode (*toString)(const void* obj, char* buffer, unsigned int* size);
    ErrorCode (*fromBinary)(void* obj, const char* data, unsigned int* size);
    ErrorCode (*toBinary)(const void* obj, char* data, unsigned int* size);
    // Bit 0: a class-less type may be read as the key or element of a map.
    unsigned int (*serializerFlag)();
};

// Attaches a handler to a registered class; null removes it. False, with the
// class unchanged, when the handler names another class or has no class.
bool setClassDataHandler(_Class* klass, const CustomDataHandler* handler, const CustomDataHandler** previous);

// The value code of a C++ type: its own code for bool and the numbers.
template <class T, class Enable = void>
struct DataTypeTrait {
    static constexpr ValueDataType type_value = std::is_enum<T>::value ? vdt_enum : vdt_custom;
};
template <class T>
struct DataTypeTrait<T*> {
    static constexpr ValueDataType type_value = vdt_pointer;
};
#define RFLX_DATA_TYPE_TRAIT(Type, code)                      \
    template <>                                               \
    struct DataTypeTrait<Type> {                              \
        static constexpr ValueDataType type_value = code;     \
    }
RFLX_DATA_TYPE_TRAIT(bool, vdt_bool);
RFLX_DATA_TYPE_TRAIT(char, vdt_char);
RFLX_DATA_TYPE_TRAIT(signed char, vdt_char);
RFLX_DATA_TYPE_TRAIT(short, vdt_short);
RFLX_DATA_TYPE_TRAIT(int, vdt_int);
RFLX_DATA_TYPE_TRAIT(long, vdt_long);
RFLX_DATA_TYPE_TRAIT(long long, vdt_longlong);
RFLX_DATA_TYPE_TRAIT(wchar_t, vdt_wchar);
RFLX_DATA_TYPE_TRAIT(unsigned char, vdt_uchar);
RFLX_DATA_TYPE_TRAIT(unsigned short, vdt_ushort);
RFLX_DATA_TYPE_TRAIT(unsigned int, vdt_uint);
RFLX_DATA_TYPE_TRAIT(unsigned long, vdt_ulong);
RFLX_DATA_TYPE_TRAIT(unsigned long long, vdt_ulonglong);
RFLX_DATA_TYPE_TRAIT(float, vdt_float);
RFLX_DATA_TYPE_TRAIT(double, vdt_double);
RFLX_DATA_TYPE_TRAIT(std::string, vdt_string);
RFLX_DATA_TYPE_TRAIT(std::wstring, vdt_wstring);
#undef RFLX_DATA_TYPE_TRAIT

// The tagged value that carries every property value. It owns its texts and
// its custom object together with a private copy of that object's handler
// table; it never owns an enum's EnumInfo nor the target of a pointer.
struct ValueData {
    // First payload word: a base-type value in its own width, a text, the
    // enum item's value, the custom object or the address.
    union {
        bool _bool;
        char _char;
        short _short;
        int _int;
        long _long;
        long long _longlong;
        wchar_t _wchar;
        unsigned char _uchar;
        unsigned short _ushort;
        unsigned int _uint;
        unsigned long _ulong;
        unsigned long long _ulonglong;
        float _float;
        double _double;
        char* _string;
        wchar_t* _wstring;
        long _enumValue;
        void* _custom;
        const void* _pointer;
        unsigned char _bytes[8];
    };
    // Second payload word: what the first one needs to be read.
    union {
        const EnumInfo* _enumInfo;
        CustomDataHandler* _customHandler;
    };
    ValueDataType type;

    ValueData();
    ValueData(const char* text);
    ValueData(const wchar_t* text);
    ValueData(const std::string& text);
    ValueData(const std::wstring& text);
    ValueData(const void* address);
    ValueData(const void* object, const CustomDataHandler* handler);
    ValueData(const ValueData& other);
    ValueData(ValueData&& other) noexcept;
    ~ValueData();

    ValueData& operator=(const ValueData& other) { return copy(other); }
    ValueData& operator=(ValueData&& other) noexcept;
    ValueData& operator=(const char* text);
    ValueData& operator=(const wchar_t* text);
    ValueData& operator=(const std::string& text);
    ValueData& operator=(const std::wstring& text);
    ValueData& operator=(const void* address);

    // A null object leaves the value nil.
    ValueData& assign(const void* object, const CustomDataHandler* handler);
    // An enum value; a value that is no item of info becomes the first item's.
    ValueData& assign(long value, const EnumInfo* info);
    // A value of bool or a number type, with that type's code.
    template <class T>
    ValueData& assignBase(T value) {
        static_assert(std::is_arithmetic<T>::value, "assignBase takes bool and the number types");
        clear();
        std::memcpy(_bytes, &value, sizeof(T));
        type = DataTypeTrait<T>::type_value;
        return *this;
    }

    ValueData& copy(const ValueData& other);
    void clear();
    void swap(ValueData& other);

    bool toString(std::string& out, const CustomDataHandler* handler = nullptr) const;
    // False, with the value unchanged, when the text does not parse as type.
    bool fromString(ValueDataType type, const std::string& text, const CustomDataHandler* handler = nullptr,
                    _Context* context = nullptr);
    // Converts through the text form; nil when that cannot be done.
    ValueData cast(ValueDataType type) const;

    bool operator==(const ValueData& other) const;
    bool operator!=(const ValueData& other) const;
    bool operator<(const ValueData& other) const;
    bool operator>(const ValueData& other) const;
    bool operator<=(const ValueData& other) const;
    bool operator>=(const ValueData& other) const;
};

// Tab, space, carriage return and line feed.
bool _isSpace(char c);

// A stack of values with a fixed maximum depth.
struct DVStack {
    DVStack() = default;
    DVStack(const DVStack&) = delete;
    DVStack& operator=(const DVStack&) = delete;

    uint32_t maxSize = 0;
    std::vector<ValueData> stack;   // bottom first
};

struct DValueStack {
    static DVStack* create(unsigned maxSize);
    static void destroy(DVStack* stack);
    // Refused (and traced) when the stack holds maxSize values.
    static void push(DVStack& stack, const ValueData& value);
    static void pop(DVStack& stack);
    static ValueData popData(DVStack& stack);
    // index > 0 counts from the bottom (1 the bottom), 0 is the bottom, and
    // index < 0 counts from the top (-1 the top).
    static ValueData& getAt(DVStack& stack, int index);
    static const ValueData& getAt(const DVStack& stack, int index);
    static unsigned size(const DVStack& stack) { return static_cast<unsigned>(stack.stack.size()); }
    static unsigned maxSize(const DVStack& stack) { return stack.maxSize; }
    static DVStack* getGlobal();

    // Its maximum depth stays 0: nothing in the system pushes on a stack.
    static DVStack GValueStack;
};

namespace _internal {

// Trait bits of a property's value type (PropDef::traits). Either pointer bit
// marks a member that holds a pointer to the value; the binding sets the first.
enum : uint16_t {
    kTraitPointer = 0x1,
    kTraitPointerBits = 0x1 | 0x4,
    kTraitEnum = 0x40,
    kTraitReflected = 0x100,  // a class with its own property table
    kTraitRflxObject = 0x200, // that class derives from RflxObject
};

} // namespace _internal

// One property of a class, as built by the class's property table.
struct PropDef {
    uint32_t flag;               // stored as 0 or 1
    uint32_t id;                 // declaration index; equals the entry's position in its table
    size_t offset;               // of the member inside the declaring class's part
    const char* name;
    const char* description;
    const char* group;
    const char* annotation;
    uint32_t kind;               // vt_scalar, vt_farray, vt_vector, vt_map
    ValueDataType type;          // of the value, or of a container's elements / mapped values
    ValueDataType elementType;   // character, element or key type; else equal to type
    uint16_t traits;             // trait bits of the value's type (kTrait... above)
    uint16_t elementTraits;
    const CustomDataHandler* customHandler;
    const CustomDataHandler* elementCustomHandler;
    const EnumInfo* enumInfo;
    const EnumInfo* elementEnumInfo;
    const ValueData* defaultValue;
    // part is the declaring class's part inside the object; the accessors add `offset`.
    ErrorCode (*get)(const PropDef* def, unsigned index, void* part, ValueData* out);
    void* (*get_ref)(const PropDef* def, unsigned index, void* part);
    ErrorCode (*set)(const PropDef* def, unsigned index, void* part, const ValueData* in);
    // Property table of the value's type, for nested paths.
    const PropDef* (*getPropDefs)(_Class** klassOut, unsigned* countOut, RflxObject* object);
    // args points to an array of pointer-sized slots, one per further argument
    // of the operation, in the order of the operation's argument list.
    ErrorCode (*op)(const PropDef* def, void* part, PropOp op, void* args);
    const char* remark;
};

// The registration record of a class.
struct ClassInfo {
    const char* className;        // non-empty
    const char* baseClassName;    // null or "" for a root
    uint32_t flags;
    size_t baseOffset;            // of the base class's part inside this class's part
    ErrorCode (*messageHandler)(Message* msg, void* part);
    ErrorCode (*createInstance)(RflxObject** out);
    ErrorCode (*destroyInstance)(RflxObject* object);
    void (*initHook)();
    void (*uninitHook)();
    const PropDef* propDefs;
    unsigned propCount;
    const CustomDataHandler* customHandler;
};

// One item of a registered enumeration. The name is not copied.
struct EnumValue {
    const char* name;
    long value;
};

class EnumInfo {
public:
    EnumInfo(const char* enumName, const EnumValue* enumItems, unsigned itemCount);
    ~EnumInfo();
    EnumInfo(const EnumInfo&) = delete;
    EnumInfo& operator=(const EnumInfo&) = delete;

    const char* getName() const { return name; }
    unsigned getCount() const { return count; }
    _Context* getContext() const { return ownerContext; }

    // The first item of that name; text before a first "::" is ignored.
    const EnumValue* findItem(const char* itemName) const;
    // The first item whose name equals itemName exactly.
    bool getValue(const char* itemName, long* value, unsigned* index) const;
    // 0xFFFFFFFF when no item has the value.
    unsigned getValueIndex(long value) const;
    const EnumValue* findItemByValue(long value) const;
    const EnumValue* getItemByIndex(unsigned index) const;

private:
    const char* name;
    EnumValue* items;
    unsigned count;
    _Context* ownerContext;
};

namespace _internal {

// An ancestor of a class with the offset of its part inside the class's part.
struct _ParentNode {
    _RflxClass* klass;
    size_t offset;
    bool operator<(const _ParentNode& other) const { return klass < other.klass; }
};

struct _PropGroup {
    std::string name;
    std::vector<const PropDef*> defs;
};

struct PropDefSorter {
    bool operator()(const PropDef* a, const PropDef* b) const { return std::strcmp(a->name, b->name) < 0; }
};

// A queued registration: the record with null names replaced by "", and the
// handle to fill. The name texts are not copied.
struct _ClassInfo : ClassInfo {
    _Class** handle;
};

// The registry's record of a class; a class handle points at one.
class _RflxClass {
public:
    _RflxClass() = default;
    ~_RflxClass();
    _RflxClass(const _RflxClass&) = delete;
    _RflxClass& operator=(const _RflxClass&) = delete;

    // Fills `parents` from the base chain (once).
    void initLookup();
    // Drops one instance; frees an orphaned record with its last instance.
    unsigned decInstCount();

    uint32_t flags = 0;
    size_t accumOffset = 0;   // of the root RflxObject part inside an object of this class
    size_t baseOffset = 0;
    std::string name;
    std::string baseName;
    ErrorCode (*messageHandler)(Message* msg, void* part) = nullptr;
    ErrorCode (*createInstance)(RflxObject** out) = nullptr;
    ErrorCode (*destroyInstance)(RflxObject* object) = nullptr;
    void (*initHook)() = nullptr;
    void (*uninitHook)() = nullptr;
    _RflxClass* base = nullptr;
    const CustomDataHandler* customHandler = nullptr;
    std::vector<_RflxClass*> children;
    std::set<_ParentNode> parents;
    std::map<std::string, _PropGroup> groups;
    std::unique_ptr<PropDef[]> propDefs;
    std::vector<const PropDef*> sortedPropDefs;
    unsigned propCount = 0;
    unsigned instanceCount = 0;
    bool orphaned = false;
    bool bootstrapped = false;
    Context* ownerContext = nullptr;
};

// The process-wide registry.
class Context {
public:
    Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Registers the queued classes in passes, bases before their children.
    void doAutoRegister();

    static Context* instance;

    std::map<std::string, _RflxClass*> classes;
    std::map<std::string, EnumInfo*> enums;
    bool initialized = false;
    int state = 0;   // 0 loading (queue), 1 inside initialize(), 2 after it
    std::vector<_ClassInfo> queue;
};

Context& _getContext();
const char* _safeString(const char* s);

// A class handle variable holds 0, 1 while queued, or the record.
inline _Class* _registeredClass(_Class* handle) {
    return reinterpret_cast<uintptr_t>(handle) > 1 ? handle : nullptr;
}

// Offset of the TBase part inside a TClass object, as the compiler lays it out.
template <class TClass, class TBase>
size_t _baseOffset() {
    alignas(TClass) static char probe[sizeof(TClass)];
    TClass* object = reinterpret_cast<TClass*>(probe);
    return static_cast<size_t>(reinterpret_cast<char*>(static_cast<TBase*>(object)) - probe);
}

void _initObjectRtti(RflxObject* object, _Class* klass);
void _addClassInstanceCount(_Class* klass);
void _releaseClassInstanceCount(_Class* klass);

const EnumInfo* _addEnumInfo(const char* name, const EnumValue* items, unsigned count);

// One row per value type code, in code order; markers have size 0.
struct ValueDataTypeSizeName {
    uint32_t size;
    ValueDataType value;
    const char* name;
    const char* alias;
};
extern const ValueDataTypeSizeName GValueDataTypeSizeNameTable[vdt_count];

} // namespace _internal

// Registry.
ErrorCode registerClass(const ClassInfo* info, _Class** handle);
ErrorCode initialize();
ErrorCode unInitialize();
ErrorCode unregisterClass(const char* name);
ErrorCode unregisterRootClass(const char* name);
_Class* findClass(const char* name, _Context* context = nullptr);
_Context* getContext(_Class* klass);

// False when the name was passed before; a name denotes one type only.
bool isUniqueName(const char* name);
// The text after the last "::", or the whole name.
const char* removeNamespace(const char* name);

// The registered name of T: the first non-null name given wins.
template <class T>
struct RflxObjectName {
    static const char* name(const char* n) {
        if (n && _n[0] == 0) {
            size_t length = std::strlen(n);
            assert(length < sizeof(_n) && "type name longer than 63 characters");
            if (length >= sizeof(_n))
                length = sizeof(_n) - 1;
            std::memcpy(_n, n, length);
            _n[length] = 0;
            bool unique = isUniqueName(_n);
            assert(unique && "It's not a unique string!");
            (void)unique;
        }
        return _n;
    }
    static char _n[64];
};
template <class T>
char RflxObjectName<T>::_n[64];

// Objects and class queries.
ErrorCode createObject(_Class* klass, RflxObject** out);
ErrorCode createObject(const char* name, RflxObject** out);
ErrorCode destroyObject(RflxObject* object);

const char* getClassName(_Class* klass);
_Class* getBaseClass(_Class* klass);
uint32_t getClassFlags(_Class* klass);
bool isPolymorphic(_Class* klass);
unsigned getClassInstanceCount(_Class* klass);
unsigned getChildNum(_Class* klass);
unsigned getChildrenNum(_Class* klass);
_Class* const* getFirstChildren(_Class* klass);
ErrorCode getClassInfo(_Class* klass, ClassInfo* out);
ErrorCode getObjectClass(const RflxObject* object, ClassInfo* out);

bool isKindOf(_Class* klass, _Class* base);
bool isKindOfEx(_Class* klass, _Class* base, size_t* offset);
bool isDerivesFrom(_Class* klass, _Class* base);
bool isDerivesFromEx(_Class* klass, _Class* base, size_t* offset);
bool isInstanceOf(const RflxObject* object, _Class* klass);
bool isInstanceOfEx(const RflxObject* object, _Class* klass, size_t* offset);
void* dynamicCast(_Class* src, void* part, _Class* dst);
const void* dynamicCast(_Class* src, const void* part, _Class* dst);
void* cast2Base(_Class* klass, void* part);
const void* cast2Base(_Class* klass, const void* part);
void* getBaseObject(_Class* klass, void* part);
const void* getBaseObject(_Class* klass, const void* part);

// Root of the class tree: a name only.
class Rflxable {
public:
    static _Class** _class();
    static const PropDef* _getPropDefs(unsigned* count);
    static ErrorCode _createInstance(RflxObject** out);
    static void _initializeHook();
    static void _unInitializeHook();
};

// The part every reflected object holds: the handle of its most-derived class.
class RflxObject : public Rflxable {
public:
    RflxObject();
    RflxObject(const RflxObject& other);
    ~RflxObject();
    // The part keeps its own class.
    RflxObject& operator=(const RflxObject&) { return *this; }

    _Class* getClass() const { return mClass; }

    static _Class** _class();
    static const PropDef* _getPropDefs(unsigned* count);
    static ErrorCode _createInstance(RflxObject** out);
    static ErrorCode _destroyInstance(RflxObject* object);

private:
    friend void _internal::_initObjectRtti(RflxObject* object, _Class* klass);
    _Class* mClass;
};

// A reflected object with a virtual destructor: the virtual table pointer
// comes first, the RflxObject part behind it.
class RflxDynamicObject : public RflxObject {
public:
    RflxDynamicObject();
    RflxDynamicObject(const RflxDynamicObject& other);
    virtual ~RflxDynamicObject();
    RflxDynamicObject& operator=(const RflxDynamicObject&) { return *this; }

    static _Class** _class();
    static ErrorCode _createInstance(RflxObject** out);
    static ErrorCode _destroyInstance(RflxObject* object);
};

namespace _internal {

// Start of the object that holds this RflxObject part.
inline char* _objectStart(const RflxObject* object) {
    return reinterpret_cast<char*>(const_cast<RflxObject*>(object)) - object->getClass()->accumOffset;
}

} // namespace _internal

// Enum registry.
EnumInfo* findEnumInfo(const char* name, _Context* context = nullptr);
// The enum that defines the item ("Enum::item" or a bare item name).
EnumInfo* findEnumInfoByItemName(const char* text, long* value, _Context* context = nullptr);

// Property positions.
struct PropPos {
    _Class* klass;         // declares the property
    unsigned index;        // in klass's definition array
    size_t offset;         // of klass's part inside the part the search started from
    unsigned elementIndex; // element index given in a path, else 0
};

struct PropPosEx : PropPos {
    void* object;   // start of the object or member that holds the property
};

const PropDef* getClassPropDef(_Class* klass, unsigned* count);
const PropDef* getClassPropertyDefById(_Class* klass, unsigned id);
const PropDef* getClassPropertyDefByPosition(const PropPos* pos);
const PropDef* getClassProperty(_Class* klass, const char* name);
int getClassPropertyId(_Class* klass, const char* name);

// Results live in static records, valid until the next call of the same look-up.
const PropPos* _getClassPropertyPosition(_Class* klass, const char* name, _Class* view, size_t* offset,
                                         bool searchBases);
const PropPos* getClassPropertyPosition(_Class* klass, const char* name, _Class* view = nullptr,
                                        bool searchBases = true);
const PropPos* getObjectPropertyPosition(const RflxObject* object, const char* name, _Class* view = nullptr,
                                         bool searchBases = true);
const PropDef* getObjectPropertyDef(const RflxObject* object, const char* name, PropPos* out,
                                    _Class* view = nullptr, bool searchBases = true);
const PropDef* getClassPropertyEx(_Class* klass, const char* path);
const PropPosEx* getClassPropertyPositionEx(_Class* klass, const void* object, const char* path);

// Owns a copy of a position.
class PropHandle {
public:
    PropHandle() = default;
    explicit PropHandle(const PropPos* pos);
    explicit PropHandle(const PropPosEx* pos);
    PropHandle(const PropHandle& other);
    PropHandle& operator=(const PropHandle& other);
    ~PropHandle();

    void clear();
    bool empty() const { return mPos == nullptr; }
    const PropPosEx* get() const { return mPos; }

private:
    PropPosEx* mPos = nullptr;
};

typedef void (*PropVisitor)(const PropDef* def, void* part, void* user);
typedef bool (*ClassFilter)(_Class* klass);

ErrorCode forObjectEachProperty(RflxObject* object, PropVisitor fn, void* user);
ErrorCode forBaseEachProperty(_Class* klass, void* part, PropVisitor fn, void* user);
ErrorCode forObjectEachPropertyEx(RflxObject* object, ClassFilter filter, PropVisitor fn, void* user);
ErrorCode forBaseEachPropertyEx(_Class* klass, void* part, ClassFilter filter, PropVisitor fn, void* user);
ErrorCode _forObjectEachProperty(void* part, const _Class* record, PropVisitor fn, void* user);

} // namespace rflx

// The registrar of an enumeration: ENUM_<Id>::_InitEnumInfo() registers it
// under regName on its first call and returns its EnumInfo. Items are written
// as {"name", value} pairs in declaration order.
#define RFLX_ENUM_REGISTRAR(Id, regName, ...)                                              \
    struct ENUM_##Id {                                                                     \
        static const rflx::EnumInfo* _InitEnumInfo() {                                     \
            static const rflx::EnumInfo* info = nullptr;                                   \
            if (!info) {                                                                   \
                static const rflx::EnumValue items[] = {__VA_ARGS__};                      \
                info = rflx::_internal::_addEnumInfo(regName, items,                       \
                                                     sizeof(items) / sizeof(items[0]));    \
            }                                                                              \
            return info;                                                                   \
        }                                                                                  \
    }
