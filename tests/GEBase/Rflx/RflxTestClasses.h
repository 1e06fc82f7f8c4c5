// Small reflected classes for the registry tests, registered by hand through
// ClassInfo at run time (their names start with "RflxT" so that they meet no
// class of the module).
//
//   RflxObject <- TA <- TB (virtual) <- TC (behind Pad) <- TD (behind Pad2)
//   TInner: a root class that does not derive from RflxObject
//   THolder <- TA: members leading to TInner and TA by value, array and pointer
#pragma once
#include "GEBase/Rflx.h"

#include <gtest/gtest.h>

// The test classes lay their members out as the compiler does; offsetof on
// them is what GCC computes for any class without virtual bases.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace rflxtest {

using namespace rflx;

// What RttiBind does for a class: bind the part to the class and count the object.
inline void bindClass(RflxObject* object, _Class** handle) {
    _internal::_initObjectRtti(object, *handle);
    _internal::_addClassInstanceCount(*handle);
}

#define RFLXT_CLASS(T)                            \
    static _Class** _class() {                    \
        static _Class* c = nullptr;               \
        return &c;                                \
    }                                             \
    T() { bindClass(this, _class()); }            \
    T(const T&) : T() {}                          \
    ~T() { _internal::_releaseClassInstanceCount(*_class()); }

struct TA : RflxObject {
    RFLXT_CLASS(TA)
    int a = 1;
    int shared = 10;
};

struct TB : TA {
    static _Class** _class() {
        static _Class* c = nullptr;
        return &c;
    }
    TB() { bindClass(this, _class()); }
    TB(const TB&) : TB() {}
    virtual ~TB() { _internal::_releaseClassInstanceCount(*_class()); }
    int b = 2;
    int shared = 20;
};

struct Pad {
    virtual ~Pad() {}
    double pad = 0;
};

struct TC : Pad, TB {
    RFLXT_CLASS(TC)
    int c = 3;
};

struct Pad2 {
    virtual ~Pad2() {}
    int pad2[3] = {};
};

struct TD : Pad2, TC {
    RFLXT_CLASS(TD)
    int d = 4;
};

struct TInner {
    static _Class** _class() {
        static _Class* c = nullptr;
        return &c;
    }
    int x = 0;
    int y = 0;
};

struct THolder : TA {
    RFLXT_CLASS(THolder)
    TInner inner;
    TInner items[3];
    TInner* innerPtr = nullptr;
    TA* objPtr = nullptr;
    TA* nullObj = nullptr;
    std::vector<int> numbers;
};

// Accessors for the hand-made property tables.
inline void* memberRef(const PropDef* def, unsigned, void* part) {
    return static_cast<char*>(part) + def->offset;
}

inline void* innerItemRef(const PropDef* def, unsigned index, void* part) {
    return static_cast<char*>(part) + def->offset + index * sizeof(TInner);
}

inline ErrorCode threeItems(const PropDef*, void*, PropOp op, void* args) {
    if (op != po_size)
        return ec_unsupported;
    *static_cast<unsigned*>(static_cast<void**>(args)[0]) = 3;
    return ec_ok;
}

template <class T>
const PropDef* tablesOf(_Class** klass, unsigned* count, RflxObject*) {
    if (klass)
        *klass = *T::_class();
    _Class* registered = _internal::_registeredClass(*T::_class());
    if (count)
        *count = registered ? registered->propCount : 0;
    return registered ? registered->propDefs.get() : nullptr;
}

inline PropDef prop(unsigned id, const char* name, size_t offset, uint16_t traits = 0,
                    const PropDef* (*getPropDefs)(_Class**, unsigned*, RflxObject*) = nullptr,
                    uint32_t kind = vt_scalar) {
    PropDef def = {};
    def.flag = 1;
    def.id = id;
    def.name = name;
    def.offset = offset;
    def.traits = traits;
    def.kind = kind;
    def.get_ref = memberRef;
    def.getPropDefs = getPropDefs;
    return def;
}

template <class T>
ErrorCode createT(RflxObject** out) {
    *out = new T;
    return ec_ok;
}

template <class T>
ErrorCode destroyT(RflxObject* object) {
    delete static_cast<T*>(object);
    return ec_ok;
}

template <class T>
ErrorCode registerT(const char* name, const char* base, size_t baseOffset, uint32_t flags,
                    const std::vector<PropDef>& props, bool factory = true) {
    ClassInfo info = {};
    info.className = name;
    info.baseClassName = base;
    info.flags = flags;
    info.baseOffset = baseOffset;
    if (factory) {
        info.createInstance = createT<T>;
        info.destroyInstance = destroyT<T>;
    }
    info.propDefs = props.empty() ? nullptr : props.data();
    info.propCount = static_cast<unsigned>(props.size());
    return registerClass(&info, T::_class());
}

// Starts the registry and registers the test classes, once per process.
inline void registerTestClasses() {
    ASSERT_EQ(ec_ok, initialize());
    if (*TD::_class())
        return;
    const uint16_t kObjectPointer = 0x1 | 0x100 | 0x200;
    ASSERT_EQ(ec_ok, registerT<TA>("RflxTA", "RflxObject", _internal::_baseOffset<TA, RflxObject>(), 0,
                                   {prop(0, "a", offsetof(TA, a)), prop(1, "shared", offsetof(TA, shared))}, false));
    ASSERT_EQ(ec_ok, registerT<TB>("RflxTB", "RflxTA", _internal::_baseOffset<TB, TA>(), cf_polymorphic,
                                   {prop(0, "shared", offsetof(TB, shared)), prop(1, "b", offsetof(TB, b))}, false));
    ASSERT_EQ(ec_ok, registerT<TC>("RflxTC", "RflxTB", _internal::_baseOffset<TC, TB>(), cf_polymorphic,
                                   {prop(0, "c", offsetof(TC, c))}, false));
    ASSERT_EQ(ec_ok, registerT<TD>("RflxTD", "RflxTC", _internal::_baseOffset<TD, TC>(), cf_polymorphic,
                                   {prop(0, "d", offsetof(TD, d))}));

    ClassInfo inner = {};
    inner.className = "RflxTInner";
    std::vector<PropDef> innerProps = {prop(0, "x", offsetof(TInner, x)), prop(1, "y", offsetof(TInner, y))};
    inner.propDefs = innerProps.data();
    inner.propCount = 2;
    ASSERT_EQ(ec_ok, registerClass(&inner, TInner::_class()));

    PropDef items = prop(1, "items", offsetof(THolder, items), 0x100, tablesOf<TInner>, vt_farray);
    items.get_ref = innerItemRef;
    items.op = threeItems;
    ASSERT_EQ(ec_ok, registerT<THolder>("RflxTHolder", "RflxTA", _internal::_baseOffset<THolder, TA>(), 0,
                                        {prop(0, "inner", offsetof(THolder, inner), 0x100, tablesOf<TInner>),
                                         items,
                                         prop(2, "innerPtr", offsetof(THolder, innerPtr), 0x1 | 0x100,
                                              tablesOf<TInner>),
                                         prop(3, "objPtr", offsetof(THolder, objPtr), kObjectPointer, tablesOf<TA>),
                                         prop(4, "nullObj", offsetof(THolder, nullObj), kObjectPointer,
                                              tablesOf<TA>),
                                         prop(5, "numbers", offsetof(THolder, numbers), 0, nullptr, vt_vector),
                                         prop(6, "plain", offsetof(THolder, a))}));
}

// The offset of the Base part inside a Derived object, as the compiler has it.
template <class Derived, class Base>
size_t partOffset(Derived& object) {
    return static_cast<size_t>(reinterpret_cast<char*>(static_cast<Base*>(&object)) -
                               reinterpret_cast<char*>(&object));
}

class RflxFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerTestClasses(); }
    static _Class* klass(const char* name) { return findClass(name); }
};

} // namespace rflxtest
