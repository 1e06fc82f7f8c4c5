// Class binding: the pattern by which a class becomes reflected. A class T
// with base B derives from rflx::RttiBind<T, B>, declares its static members
// (RFLX_CLASS_HANDLE, RFLX_CLASS_FACTORY, a _getPropDefs built with
// rflx::_addPropDef) and queues its registration at load time with
// RFLX_AUTO_REGISTER in its source file.
#pragma once
#include <cstdio>
#include <type_traits>

#include "GEBase/Rflx.h"

namespace rflx {

// Sits between TBase and TClass: binds every new object to TClass and counts
// it there; TBase's constructor and destructor do the same for TBase.
template <class TClass, class TBase>
class RttiBind : public TBase {
public:
    RttiBind() { _bind(); }
    RttiBind(const RttiBind& other) : TBase(other) { _bind(); }
    ~RttiBind() { _internal::_releaseClassInstanceCount(*TClass::_class()); }
    RttiBind& operator=(const RttiBind& other) {
        TBase::operator=(other);
        return *this;
    }

private:
    void _bind() {
        _Class* klass = _internal::_registeredClass(*TClass::_class());
        assert(klass && "TClass::_class()");
        _internal::_initObjectRtti(this, klass);
        _internal::_addClassInstanceCount(klass);
    }
};

namespace _internal {

// True for a class that carries its own property table and class handle.
template <class T, class = void>
struct _IsReflected : std::false_type {};
template <class T>
struct _IsReflected<T, std::void_t<decltype(T::_getPropDefs((unsigned*)nullptr)), decltype(T::_class())>>
    : std::true_type {};

// The factory and destroyer of a class T whose RflxObject part is reached by
// an implicit conversion.
template <class T>
ErrorCode _createInstanceOf(RflxObject** out) {
    assert(out && "object");
    if (!out)
        return ec_failed;
    try {
        T* object = new T;
        *out = object;
    } catch (...) {
        std::printf("Rflx::_createInstance failed!\n");
        return ec_failed;
    }
    return ec_ok;
}

template <class T>
ErrorCode _destroyInstanceOf(RflxObject* object) {
    if (object)
        delete static_cast<T*>(object);
    return ec_ok;
}

// Fills a ClassInfo for T with base B and registers it (queued while the
// module loads). Names are the plain registered names of T and B; baseName
// may be null when B's name was set before.
template <class T, class B>
ErrorCode _autoRegisterClass(const char* name, const char* baseName) {
    static_assert(std::is_base_of<RflxObject, T>::value || std::is_same<B, Rflxable>::value,
                  "a reflected class derives from RflxObject");
    if (!RflxObjectName<T>::name(name))
        return ec_failed;
    ClassInfo info = {};
    info.className = RflxObjectName<T>::name(name);
    info.baseClassName = RflxObjectName<B>::name(baseName);
    info.flags = std::is_polymorphic<T>::value ? cf_polymorphic : 0;
    info.baseOffset = _baseOffset<T, B>();
    info.createInstance = &T::_createInstance == &B::_createInstance ? nullptr : &T::_createInstance;
    info.destroyInstance = &T::_destroyInstance;
    info.initHook = &T::_initializeHook == &B::_initializeHook ? nullptr : &T::_initializeHook;
    if (&T::_getPropDefs != &B::_getPropDefs)
        info.propDefs = T::_getPropDefs(&info.propCount);
    return registerClass(&info, T::_class());
}

} // namespace _internal

// The nested property table of a member type T, as a definition's getPropDefs.
template <class T, bool Reflected = _internal::_IsReflected<T>::value>
struct DefaultPropCustomDataInfoAccesser {
    static const PropDef* getPropDefs(_Class** klass, unsigned* count, RflxObject*) {
        if (klass)
            *klass = nullptr;
        if (count)
            *count = 0;
        return nullptr;
    }
};

template <class T>
struct DefaultPropCustomDataInfoAccesser<T, true> {
    // With an object, its own class, which may derive from T.
    static const PropDef* getPropDefs(_Class** klass, unsigned* count, RflxObject* object) {
        if (klass)
            *klass = object ? object->getClass() : *T::_class();
        return T::_getPropDefs(count);
    }
};

} // namespace rflx

// The class handle of a reflected class: one static slot, 0 until registered.
#define RFLX_CLASS_HANDLE()                              \
    static rflx::_Class** _class() {                     \
        static rflx::_Class* _staticClass = nullptr;     \
        return &_staticClass;                            \
    }

// The factory and destroyer of a class T that can be default-constructed.
#define RFLX_CLASS_FACTORY(T)                                                                          \
    static rflx::ErrorCode _createInstance(rflx::RflxObject** out) {                                  \
        return rflx::_internal::_createInstanceOf<T>(out);                                            \
    }                                                                                                  \
    static rflx::ErrorCode _destroyInstance(rflx::RflxObject* object) {                               \
        return rflx::_internal::_destroyInstanceOf<T>(object);                                        \
    }

// Queues the registration of T (registered as name) with base B (registered
// as baseName) while the module loads; rflx::initialize() carries it out.
// Id is a plain identifier naming T, unique in the program.
#define RFLX_AUTO_REGISTER(Id, T, B, name, baseName)                                          \
    namespace AUTO_REGISTER_##Id {                                                            \
    extern const rflx::ErrorCode __auto_register_result;                                      \
    const rflx::ErrorCode __auto_register_result = rflx::_internal::_autoRegisterClass<T, B>(name, baseName); \
    }
