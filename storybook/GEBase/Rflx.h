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

// Value type code of the value variant.
enum ValueDataType : uint32_t;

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
    uint16_t traits;             // trait bits of the value's type (kTrait... in the sources)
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
