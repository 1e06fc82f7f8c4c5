// Class binding: the pattern by which a class becomes reflected. A class T
// with base B derives from rflx::RttiBind<T, B>, declares its static members
// (RFLX_CLASS_HANDLE, RFLX_CLASS_FACTORY, a _getPropDefs built with
// rflx::_addPropDef) and queues its registration at load time with
// RFLX_AUTO_REGISTER in its source file.
#pragma once
#include <cstddef>
#include <cstdio>
#include <map>
#include <type_traits>

#include "GEBase/RflxAccess.h"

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
    ClassInfo info = {};
    info.className = RflxObjectName<T>::name(name);
    info.baseClassName = RflxObjectName<B>::name(baseName);
    info.flags = std::is_polymorphic<T>::value ? uint32_t(cf_polymorphic) : 0u;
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

namespace _internal {

// A handler table exists for a class that can be created, copied and destroyed.
template <class T>
constexpr bool _hasHandler() {
    return std::is_class<T>::value && !std::is_abstract<T>::value && std::is_default_constructible<T>::value &&
           std::is_copy_constructible<T>::value && std::is_copy_assignable<T>::value;
}

template <class T>
const CustomDataHandler* _handlerOf() {
    if constexpr (_hasHandler<T>())
        return ICustomDataHandler<T, true>::defaultHandler();
    else
        return nullptr;
}

// Type code, trait bits, handler and enum of one value (a scalar member, an
// element, a key or a mapped value).
template <class V>
struct _ValueTraits {
    static ValueDataType type() {
        if constexpr (std::is_enum<V>::value || std::is_arithmetic<V>::value || std::is_pointer<V>::value ||
                      std::is_same<V, std::string>::value || std::is_same<V, std::wstring>::value)
            return DataTypeTrait<V>::type_value;
        else
            return vdt_custom;
    }
    static uint16_t traits() {
        if constexpr (std::is_enum<V>::value) {
            return kTraitEnum;
        } else if constexpr (std::is_pointer<V>::value) {
            typedef typename std::remove_cv<typename std::remove_pointer<V>::type>::type P;
            uint16_t bits = kTraitPointer;
            if constexpr (_IsReflected<P>::value)
                bits |= kTraitReflected;
            if constexpr (std::is_base_of<RflxObject, P>::value)
                bits |= kTraitRflxObject;
            return bits;
        } else {
            return 0;
        }
    }
    static const CustomDataHandler* handler() {
        if constexpr (std::is_pointer<V>::value)
            return _handlerOf<typename std::remove_cv<typename std::remove_pointer<V>::type>::type>();
        else if constexpr (std::is_class<V>::value && !std::is_same<V, std::string>::value &&
                           !std::is_same<V, std::wstring>::value)
            return _handlerOf<V>();
        else
            return nullptr;
    }
    static const EnumInfo* enumInfo() {
        if constexpr (std::is_enum<V>::value)
            return EnumTypeInfo<V>::get();
        else
            return nullptr;
    }
    // The nested table of the value's class (a pointer's pointee).
    static const PropDef* getPropDefs(_Class** klass, unsigned* count, RflxObject* object) {
        typedef typename std::remove_cv<typename std::remove_pointer<V>::type>::type C;
        return DefaultPropCustomDataInfoAccesser<C>::getPropDefs(klass, count, object);
    }
};

// Container kind, the value and second type of a member type M, and its accessors.
template <class M>
struct _MemberTraits {
    static const uint32_t kind = vt_scalar;
    typedef M Value;
    typedef M Second;
    typedef ValueDataTypeAccesser<M> Accesser;
};
template <class E, class A>
struct _MemberTraits<std::vector<E, A>> {
    static const uint32_t kind = vt_vector;
    typedef E Value;
    typedef E Second;
    typedef ValueDataTypeAccesser<std::vector<E, A>> Accesser;
};
template <class E, size_t N>
struct _MemberTraits<FArray<E, N>> {
    static const uint32_t kind = vt_farray;
    typedef E Value;
    typedef E Second;
    typedef ValueDataTypeAccesser<FArray<E, N>> Accesser;
};
template <class K, class V, class C, class A>
struct _MemberTraits<std::map<K, V, C, A>> {
    static const uint32_t kind = vt_map;
    typedef V Value;
    typedef K Second;
    typedef Map_ValueDataTypeAccesser<std::map<K, V, C, A>, false> Accesser;
};

// The offset of a data member inside T's part, read from the member pointer
// (a data member pointer holds the offset on this ABI).
template <class T, class M>
size_t _memberOffset(M T::*member) {
    static_assert(sizeof(member) == sizeof(ptrdiff_t), "a data member pointer holds an offset");
    ptrdiff_t offset;
    std::memcpy(&offset, &member, sizeof(offset));
    return static_cast<size_t>(offset);
}

} // namespace _internal

typedef ErrorCode (*PropGetFunction)(const PropDef* def, unsigned index, void* part, ValueData* out);
typedef void* (*PropGetRefFunction)(const PropDef* def, unsigned index, void* part);
typedef ErrorCode (*PropSetFunction)(const PropDef* def, unsigned index, void* part, const ValueData* in);
typedef const PropDef* (*PropDefsFunction)(_Class** klass, unsigned* count, RflxObject* object);
typedef ErrorCode (*PropOpFunction)(const PropDef* def, void* part, PropOp op, void* args);

// One property definition for a member of type M of class T. Null accessors
// take those of M; the member pointer selects M, the offset is the argument.
template <class T, class M>
PropDef _addPropDef(unsigned flag, M T::*, size_t offset, unsigned id, const char* name, const char* description,
                    const char* group, const char* annotation, const ValueData* defaultValue,
                    PropGetFunction get = nullptr, PropGetRefFunction get_ref = nullptr,
                    PropSetFunction set = nullptr, PropDefsFunction getPropDefs = nullptr,
                    PropOpFunction op = nullptr, const char* remark = nullptr) {
    typedef _internal::_MemberTraits<M> Member;
    typedef _internal::_ValueTraits<typename Member::Value> Value;
    typedef _internal::_ValueTraits<typename Member::Second> Second;
    PropDef def;
    std::memset(&def, 0, sizeof(def));
    def.flag = flag ? 1 : 0;
    def.id = id;
    def.offset = offset;
    def.name = name;
    def.description = description;
    def.group = group;
    def.annotation = annotation;
    def.defaultValue = defaultValue;
    def.remark = remark;
    def.get = get ? get : &Member::Accesser::get;
    def.get_ref = get_ref ? get_ref : &Member::Accesser::get_ref;
    def.set = set ? set : &Member::Accesser::set;
    def.op = op ? op : &Member::Accesser::op;
    def.getPropDefs = getPropDefs ? getPropDefs : &Value::getPropDefs;
    def.kind = Member::kind;
    def.type = Value::type();
    def.traits = Value::traits();
    def.customHandler = Value::handler();
    def.enumInfo = Value::enumInfo();
    if (std::is_same<typename Member::Second, std::string>::value && Member::kind == vt_scalar) {
        def.elementType = vdt_char;
    } else {
        def.elementType = Second::type();
        def.elementTraits = Second::traits();
        def.elementCustomHandler = Second::handler();
        def.elementEnumInfo = Second::enumInfo();
    }
    return def;
}

} // namespace rflx

// One entry of T's property table for its member m, numbered id, with the
// accessors of the member's type.
#define RFLX_PROP(T, m, id, name, defaultValue) \
    rflx::_addPropDef(0, &T::m, rflx::_internal::_memberOffset(&T::m), id, name, nullptr, nullptr, nullptr, defaultValue)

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
