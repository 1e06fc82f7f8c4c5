// The class registry: registration (queued while the module loads), start-up,
// unregistration and instance counting; the root classes; objects, class
// queries and casts between the parts of related classes.
#include "GEBase/Rflx.h"

#include <algorithm>
#include <cstdio>

#include "GEBase/trace.h"

namespace rflx {
namespace _internal {

// Constant-initialized to null before any dynamic initialization runs, so a registry built by
// another static object's initializer keeps the pointer its constructor stores here.
Context* Context::instance = nullptr;

Context::Context() {
    assert(instance == nullptr);
    instance = this;
}

// The function-local static builds the registry on the first call. Static initializers can
// therefore register classes in whatever order the modules load them.
Context& _getContext() {
    // Never destroyed: records may outlive static objects that count on them.
    static Context* context = new Context;
    return *context;
}

const char* _safeString(const char* s) {
    return s ? s : "";
}

// While the registry is initialized, a record may be destroyed only after its last instance is
// gone, because each object holds a raw pointer to its class record.
_RflxClass::~_RflxClass() {
    assert(_getContext().initialized == false || (_getContext().initialized == true && instanceCount == 0));
}

// Walks the base chain and sums the offsets, so a cast to a distant ancestor takes one set
// look-up. Example: C has baseOffset 8 in base B, and B has baseOffset 16 in root A. The loop
// stores {B, 8}, then {A, 24}. A non-empty set means the work is done; a root keeps an empty set.
void _RflxClass::initLookup() {
    if (!parents.empty())
        return;
    size_t offset = baseOffset;
    for (_RflxClass* ancestor = base; ancestor; ancestor = ancestor->base) {
        parents.insert(_ParentNode{ancestor, offset});
        offset += ancestor->baseOffset;
    }
}

unsigned _RflxClass::decInstCount() {
    assert(instanceCount > 0);
    // The new count is kept in a local because the record, and instanceCount with it, may be
    // deleted before the return.
    unsigned count = --instanceCount;
    if (count == 0 && orphaned)
        delete this;
    return count;
}

// Each constructor in a class chain calls this with its own class. Base constructors run first, so
// the last write leaves the most-derived class in the object.
void _initObjectRtti(RflxObject* object, _Class* klass) {
    object->mClass = klass;
}

void _addClassInstanceCount(_Class* klass) {
    ++klass->instanceCount;
}

void _releaseClassInstanceCount(_Class* klass) {
    klass->decInstCount();
}

namespace {

// A function-local static, so the set exists even when a name is claimed during static
// initialization.
std::set<std::string>& uniqueNames() {
    static std::set<std::string> names;
    return names;
}

// Removes a class that is in the registry; the checks apply only while the
// registry is initialized (not during unInitialize).
ErrorCode unregisterRecord(_RflxClass* klass) {
    Context& context = _getContext();
    assert(klass && klass->ownerContext == &context);
    auto it = context.classes.find(klass->name);
    // The pointer comparison rejects a record whose name is now held by a different record.
    if (it == context.classes.end() || it->second != klass)
        return ec_not_found;
    if (context.initialized) {
        if (klass->bootstrapped)
            return ec_bootstrap_class;
        if (!klass->children.empty() || klass->instanceCount != 0)
            return ec_class_in_use;
    }
    if (klass->base) {
        // Unlinking from the base is also what lets the loop in unregisterSubtree end, since it
        // runs until the children list is empty.
        std::vector<_RflxClass*>& siblings = klass->base->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), klass), siblings.end());
    }
    // The name leaves the map before the hook runs, so a findClass call from the hook no longer
    // finds this class.
    context.classes.erase(it);
    if (klass->uninitHook)
        klass->uninitHook();
    // Live objects still point at this record, so it has to outlive its registration. decInstCount
    // deletes it when the count reaches zero.
    if (klass->instanceCount != 0) {
        // The last instance's destructor frees it.
        klass->orphaned = true;
        // The neighbouring records may be freed before this one, so every link to them is dropped.
        klass->parents.clear();
        klass->children.clear();
        klass->base = nullptr;
    } else {
        delete klass;
    }
    return ec_ok;
}

// Unregisters the subtrees of the class's children, last child first, and
// then the class itself.
ErrorCode unregisterSubtree(_RflxClass* klass) {
    // If the root has children A and B, and B has child C, the order is C, B, A, root. The first
    // failure ends the walk, and classes removed up to then stay removed.
    while (!klass->children.empty()) {
        ErrorCode result = unregisterSubtree(klass->children.back());
        if (result != ec_ok) {
            assert(0 && "_unregisterRootClass failed!");
            return result;
        }
    }
    return unregisterRecord(klass);
}

} // namespace

void Context::doAutoRegister() {
    // A pass that registers nothing ends the passes: what is left waits for a
    // base that was never registered.
    bool progress = true;
    while (!queue.empty() && progress) {
        progress = false;
        // The index moves on only when an entry is kept, because erasing an entry shifts the next
        // one into slot i. Example: the queue holds C (base B), then B (base RflxObject). Pass one
        // skips C and registers B; pass two finds B and registers C.
        for (size_t i = 0; i < queue.size();) {
            _ClassInfo entry = queue[i];
            ErrorCode result = registerClass(&entry, entry.handle);
            if (entry.baseClassName[0] == 0) {
                assert(result == ec_ok && "doAutoRegister registerClass failed!");
            } else if (result == ec_base_not_registered) {
                ++i;
                continue;
            } else {
                assert((result == ec_ok || result == ec_already_registered) &&
                       "doaAutoRegister registerClass failed!");
            }
            queue.erase(queue.begin() + i);
            progress = true;
        }
    }
    // The handles of these classes still hold 1, which _registeredClass turns into null.
    for (const _ClassInfo& entry : queue)
        TRACE_ALWAYS("class %s stays unregistered: its base %s is not registered", entry.className,
                     entry.baseClassName);
}

} // namespace _internal

using namespace _internal;

// Works in two modes. Before initialize() it queues a copy of the record and reports success, so a
// missing base or a duplicate name shows up later, in doAutoRegister. From initialize() on it
// builds the class record at once, and the base must already be registered.
ErrorCode registerClass(const ClassInfo* info, _Class** handle) {
    assert(handle && info && info->className && info->className[0] != 0);
    Context& context = _getContext();
    if (!context.initialized && context.state == 0) {
        // A non-null handle is already queued or bound, so repeating the registration adds no
        // second queue entry.
        if (*handle)
            return ec_ok;
        *handle = reinterpret_cast<_Class*>(uintptr_t(1));
        _ClassInfo entry;
        static_cast<ClassInfo&>(entry) = *info;
        // Replacing null with "" lets doAutoRegister test the first character without a null
        // check.
        entry.baseClassName = _safeString(info->baseClassName);
        entry.handle = handle;
        context.queue.push_back(entry);
        return ec_ok;
    }

    if (context.classes.count(info->className))
        return ec_already_registered;
    const char* baseName = _safeString(info->baseClassName);
    _RflxClass* base = nullptr;
    if (baseName[0]) {
        auto it = context.classes.find(baseName);
        if (it == context.classes.end())
            return ec_base_not_registered;
        base = it->second;
        if (base->flags & cf_sealed)
            return ec_base_sealed;
    }

    _RflxClass* klass = new _RflxClass;
    klass->ownerContext = &context;
    klass->name = info->className;
    klass->baseName = baseName;
    klass->flags = info->flags;
    klass->baseOffset = info->baseOffset;
    klass->messageHandler = info->messageHandler;
    // An abstract class keeps null factories, whatever the caller supplied.
    if (!(info->flags & cf_abstract)) {
        klass->createInstance = info->createInstance;
        klass->destroyInstance = info->destroyInstance;
    }
    klass->initHook = info->initHook;
    klass->uninitHook = info->uninitHook;
    klass->customHandler = info->customHandler;
    context.classes.emplace(klass->name, klass);

    if (info->propCount > 0 && info->propDefs) {
        klass->propCount = info->propCount;
        klass->propDefs.reset(new PropDef[info->propCount]);
        // A shallow copy: the name, group and other texts the definitions point to must outlive
        // the class record.
        std::memcpy(klass->propDefs.get(), info->propDefs, sizeof(PropDef) * info->propCount);
        for (unsigned i = 0; i < klass->propCount; ++i)
            klass->sortedPropDefs.push_back(&klass->propDefs[i]);
        // The sorted list points into the record's own array, which is not resized afterwards, so
        // the pointers stay valid as long as the record.
        std::sort(klass->sortedPropDefs.begin(), klass->sortedPropDefs.end(), PropDefSorter());
    }

    if (base) {
        base->children.push_back(klass);
        // Offsets add up along the chain. With a base at accumOffset 8 and a baseOffset of 16,
        // this class gets 24, the distance _objectStart subtracts to get from the RflxObject part
        // back to the object's start.
        klass->accumOffset = base->accumOffset + klass->baseOffset;
    } else {
        assert(klass->baseOffset == 0);
    }
    klass->base = base;
    // Marks classes registered before initialize() finishes, including those from the queue.
    // unregisterRecord refuses to remove them while the registry is initialized.
    klass->bootstrapped = context.state == 0 || context.state == 1;
    // Needs klass->base, so it has to follow the assignment above.
    klass->initLookup();

    for (unsigned i = 0; i < klass->propCount; ++i) {
        const PropDef* def = &klass->propDefs[i];
        // The map creates the group on first use. Properties without a group are collected under
        // the empty name, and each group keeps declaration order.
        _PropGroup& group = klass->groups[_safeString(def->group)];
        group.name = _safeString(def->group);
        group.defs.push_back(def);
    }

    *handle = klass;
    // The handle is filled and the class is in the map by now, so the hook can look up its own
    // class.
    if (klass->initHook)
        klass->initHook();
    return ec_ok;
}

ErrorCode initialize() {
    // Checks that row i of the type table describes code i, which indexing the table by type code
    // relies on.
    for (uint32_t i = 0; i < vdt_count; ++i)
        assert(GValueDataTypeSizeNameTable[i].value == (ValueDataType)i &&
               "GValueDataTypeSizeNameTable[ i ].value == (ValueDataType)i");
    Context& context = _getContext();
    if (context.initialized)
        return ec_ok;
    // State 1 makes registerClass build records directly; otherwise the calls below would just be
    // queued again.
    context.state = 1;
    const char* rflxableName = RflxObjectName<Rflxable>::name("Rflxable");
    const char* objectName = RflxObjectName<RflxObject>::name("RflxObject");
    // The two roots go in before the queue is drained, because queued classes name them as bases.
    if (!*Rflxable::_class() && !*RflxObject::_class()) {
        ClassInfo info = {};
        info.className = rflxableName;
        ErrorCode result = registerClass(&info, Rflxable::_class());
        assert(result == ec_ok);
        info.className = objectName;
        info.baseClassName = rflxableName;
        result = registerClass(&info, RflxObject::_class());
        assert(result == ec_ok);
        (void)result;
    }
    context.doAutoRegister();
    context.state = 2;
    context.initialized = true;
    return ec_ok;
}

ErrorCode unInitialize() {
    Context& context = _getContext();
    // Cleared first, because unregisterRecord then skips its bootstrap and in-use checks. Classes
    // with live objects are orphaned rather than refused.
    context.initialized = false;
    // The roots are collected beforehand because unregistering erases map entries, which would
    // invalidate the iterator of a loop over the map.
    std::vector<_RflxClass*> roots;
    for (auto& entry : context.classes)
        if (!entry.second->base)
            roots.push_back(entry.second);
    for (_RflxClass* root : roots)
        unregisterSubtree(root);
    context.classes.clear();
    return ec_ok;
}

// Removes a single class. While the registry is initialized, a class with children or live
// instances is refused with ec_class_in_use.
ErrorCode unregisterClass(const char* name) {
    assert(name && name[0]);
    _Class* klass = findClass(name);
    if (!klass)
        return ec_not_found;
    return unregisterRecord(klass);
}

// Accepts any registered class, not just a root, and removes everything derived from it as well.
ErrorCode unregisterRootClass(const char* name) {
    assert(name && name[0]);
    _Class* klass = findClass(name);
    if (!klass)
        return ec_not_found;
    return unregisterSubtree(klass);
}

_Class* findClass(const char* name, _Context* context) {
    if (!name || !name[0])
        return nullptr;
    if (!context)
        context = &_getContext();
    auto it = context->classes.find(name);
    return it == context->classes.end() ? nullptr : it->second;
}

_Context* getContext(_Class* klass) {
    return klass ? klass->ownerContext : &_getContext();
}

// A null name counts as "". Names are not removed again, so unregistering a class does not free
// its name.
bool isUniqueName(const char* name) {
    return uniqueNames().insert(_safeString(name)).second;
}

const char* removeNamespace(const char* name) {
    const char* rest = name;
    // For "a::b::C" rest moves to "b::C" and then to "C". The result points into the argument and
    // lives as long as it does.
    for (const char* p = std::strstr(name, "::"); p; p = std::strstr(p + 2, "::"))
        rest = p + 2;
    return rest;
}

// Objects.

ErrorCode createObject(_Class* klass, RflxObject** out) {
    assert(klass && out);
    if (!klass)
        return ec_not_found;
    if (klass->flags & cf_abstract)
        return ec_abstract;
    // Both functions are required, since destroyObject could not release an object whose class has
    // no destroyer. Rflxable and RflxObject are registered without either and end here.
    if (!klass->createInstance || !klass->destroyInstance)
        return ec_failed;
    return klass->createInstance(out);
}

ErrorCode createObject(const char* name, RflxObject** out) {
    assert(name && out);
    _Class* klass = findClass(name);
    if (!klass) {
        TRACE_ALWAYS("createObject: class %s is not registered", name);
        return ec_not_found;
    }
    return createObject(klass, out);
}

// Deletion goes through the destroyer of the object's own class, because RflxObject's destructor
// is not virtual and deleting through that type would skip the derived parts.
ErrorCode destroyObject(RflxObject* object) {
    if (!object)
        return ec_ok;
    _Class* klass = object->getClass();
    if (!klass || !klass->destroyInstance)
        return ec_failed;
    return klass->destroyInstance(object);
}

// Class queries.

const char* getClassName(_Class* klass) {
    assert(klass);
    return klass->name.c_str();
}

_Class* getBaseClass(_Class* klass) {
    assert(klass);
    return klass->base;
}

uint32_t getClassFlags(_Class* klass) {
    assert(klass);
    return klass->flags;
}

bool isPolymorphic(_Class* klass) {
    assert(klass);
    return (klass->flags & cf_polymorphic) != 0;
}

unsigned getClassInstanceCount(_Class* klass) {
    assert(klass);
    return klass->instanceCount;
}

unsigned getChildNum(_Class* klass) {
    assert(klass);
    return static_cast<unsigned>(klass->children.size());
}

unsigned getChildrenNum(_Class* klass) {
    return getChildNum(klass);
}

// Points into the children vector, so registering or unregistering a child may invalidate it. Pair
// it with getChildNum for the length.
_Class* const* getFirstChildren(_Class* klass) {
    assert(klass);
    return klass->children.empty() ? nullptr : klass->children.data();
}

// The texts and the property table are borrowed from the class record and stay valid only while
// that record lives.
ErrorCode getClassInfo(_Class* klass, ClassInfo* out) {
    assert(klass && out);
    out->className = klass->name.c_str();
    out->baseClassName = klass->baseName.c_str();
    out->flags = klass->flags;
    out->baseOffset = klass->baseOffset;
    out->messageHandler = klass->messageHandler;
    out->createInstance = klass->createInstance;
    out->destroyInstance = klass->destroyInstance;
    out->initHook = klass->initHook;
    out->uninitHook = klass->uninitHook;
    out->propDefs = klass->propDefs.get();
    out->propCount = klass->propCount;
    out->customHandler = klass->customHandler;
    return ec_ok;
}

ErrorCode getObjectClass(const RflxObject* object, ClassInfo* out) {
    assert(object);
    return getClassInfo(object->getClass(), out);
}

bool isKindOfEx(_Class* klass, _Class* base, size_t* offset) {
    assert(klass && base);
    if (klass == base) {
        if (offset)
            *offset = 0;
        return true;
    }
    // _ParentNode compares by class alone, so the 0 is a mere placeholder and the entry found
    // carries the real offset.
    auto it = klass->parents.find(_ParentNode{base, 0});
    if (it == klass->parents.end())
        return false;
    if (offset)
        *offset = it->offset;
    return true;
}

bool isKindOf(_Class* klass, _Class* base) {
    return isKindOfEx(klass, base, nullptr);
}

// Strict derivation: a class does not derive from itself, yet the offset is still set to 0 in that
// case.
bool isDerivesFromEx(_Class* klass, _Class* base, size_t* offset) {
    assert(klass && base);
    if (klass == base) {
        if (offset)
            *offset = 0;
        return false;
    }
    return isKindOfEx(klass, base, offset);
}

bool isDerivesFrom(_Class* klass, _Class* base) {
    return isDerivesFromEx(klass, base, nullptr);
}

bool isInstanceOfEx(const RflxObject* object, _Class* klass, size_t* offset) {
    assert(object && klass);
    return isKindOfEx(object->getClass(), klass, offset);
}

bool isInstanceOf(const RflxObject* object, _Class* klass) {
    return isInstanceOfEx(object, klass, nullptr);
}

// Casts up by adding the ancestor's offset and down by subtracting it. With an offset of 24,
// address 1000 becomes 1024 and 1024 becomes 1000 again. Unrelated classes give null. The downcast
// compares classes only, so the caller must know that part really lies inside a dst object.
const void* dynamicCast(_Class* src, const void* part, _Class* dst) {
    assert(src && part && dst);
    const char* address = static_cast<const char*>(part);
    size_t offset = 0;
    if (isKindOfEx(src, dst, &offset))
        return address + offset;
    if (isDerivesFromEx(dst, src, &offset))
        return address - offset;
    return nullptr;
}

void* dynamicCast(_Class* src, void* part, _Class* dst) {
    return const_cast<void*>(dynamicCast(src, const_cast<const void*>(part), dst));
}

// Goes up exactly one level. A root has baseOffset 0, so its address comes back unchanged.
const void* cast2Base(_Class* klass, const void* part) {
    assert(klass);
    return static_cast<const char*>(part) + klass->baseOffset;
}

void* cast2Base(_Class* klass, void* part) {
    return const_cast<void*>(cast2Base(klass, const_cast<const void*>(part)));
}

const void* getBaseObject(_Class* klass, const void* part) {
    return cast2Base(klass, part);
}

void* getBaseObject(_Class* klass, void* part) {
    return cast2Base(klass, part);
}

// The roots.

_Class** Rflxable::_class() {
    static _Class* c = nullptr;
    return &c;
}

const PropDef* Rflxable::_getPropDefs(unsigned* count) {
    if (count)
        *count = 0;
    return nullptr;
}

ErrorCode Rflxable::_createInstance(RflxObject** out) {
    if (out)
        *out = nullptr;
    return ec_unsupported;
}

void Rflxable::_initializeHook() {}

void Rflxable::_unInitializeHook() {}

namespace {

// A handle that is null or still queued yields null and trips the assert, so objects can be built
// only once their class is registered.
_Class* boundClass(_Class** handle) {
    _Class* hclass = _registeredClass(*handle);
    assert(hclass);
    return hclass;
}

} // namespace

// Every constructor level counts an instance of its own class, so one derived object raises the
// count of each reflected class in its chain that does so.
RflxObject::RflxObject() {
    _Class* hclass = boundClass(_class());
    _initObjectRtti(this, hclass);
    _addClassInstanceCount(hclass);
}

// Delegates to the default constructor, so a copy is counted as a new instance and does not take
// over the source's class handle.
RflxObject::RflxObject(const RflxObject&) : RflxObject() {}

// Releases the RflxObject class rather than getClass(), undoing exactly what this level's
// constructor counted.
RflxObject::~RflxObject() {
    _releaseClassInstanceCount(*_class());
}

_Class** RflxObject::_class() {
    static _Class* c = nullptr;
    return &c;
}

const PropDef* RflxObject::_getPropDefs(unsigned* count) {
    if (count)
        *count = 0;
    return nullptr;
}

ErrorCode RflxObject::_createInstance(RflxObject** out) {
    if (out)
        *out = nullptr;
    return ec_unsupported;
}

ErrorCode RflxObject::_destroyInstance(RflxObject*) {
    return ec_unsupported;
}

// The RflxObject constructor has already run, so this replaces the class handle it stored. One
// such object counts once for RflxObject and once for RflxDynamicObject.
RflxDynamicObject::RflxDynamicObject() {
    _Class* hclass = boundClass(_class());
    _initObjectRtti(this, hclass);
    _addClassInstanceCount(hclass);
}

RflxDynamicObject::RflxDynamicObject(const RflxDynamicObject&) : RflxDynamicObject() {}

RflxDynamicObject::~RflxDynamicObject() {
    _releaseClassInstanceCount(*_class());
}

_Class** RflxDynamicObject::_class() {
    static _Class* c = nullptr;
    return &c;
}

// Exceptions are turned into ec_failed, and *out then keeps its previous value.
ErrorCode RflxDynamicObject::_createInstance(RflxObject** out) {
    assert(out);
    try {
        *out = new RflxDynamicObject;
    } catch (...) {
        std::printf("Rflx::_createInstance failed!\n");
        return ec_failed;
    }
    return ec_ok;
}

// The static_cast moves the pointer from the RflxObject part back to the object's start, and the
// virtual destructor then destroys further derived parts too. Null is accepted.
ErrorCode RflxDynamicObject::_destroyInstance(RflxObject* object) {
    if (object)
        delete static_cast<RflxDynamicObject*>(object);
    return ec_ok;
}

namespace {

// Queues the registration of RflxDynamicObject while the module loads.
ErrorCode registerDynamicObject() {
    ClassInfo info = {};
    info.className = RflxObjectName<RflxDynamicObject>::name("RflxDynamicObject");
    info.baseClassName = RflxObjectName<RflxObject>::name("RflxObject");
    info.flags = cf_polymorphic;
    // The virtual table pointer precedes the RflxObject part, so this is typically 8 with 8-byte
    // pointers.
    info.baseOffset = _baseOffset<RflxDynamicObject, RflxObject>();
    info.createInstance = &RflxDynamicObject::_createInstance;
    info.destroyInstance = &RflxDynamicObject::_destroyInstance;
    return registerClass(&info, RflxDynamicObject::_class());
}

// Initializing this constant is what triggers the call at load time, while the registry state is
// still 0 and registrations are queued.
const ErrorCode gDynamicObjectRegistration = registerDynamicObject();

} // namespace

} // namespace rflx
