// Custom value handlers: the one static table of seventeen operations per
// struct or class type through which reflection handles its values, the
// comparisons that fill the table, and the named, text-capable tables of the
// float math types.
#pragma once
#include <cstdio>
#include <new>

#include "GEBase/Math/tAABB.h"
#include "GEBase/Math/tVector.h"
#include "GEBase/Rflx.h"

namespace rflx {

// The comparisons of a type at level N. Level 2, the only one in use, is that
// of types without comparison operators: every comparison is a refusal,
// except less of the 2- and 3-component float vectors and of the boxes
// made of them (ValueBaseLess).
template <class T>
struct ValueBaseLess {
    static bool less(const T&, const T&) {
        assert(0 && "less operator is not implemented!");
        return false;
    }
};

template <class T, int N>
struct ValueBaseCmp {
    static bool equal(const T&, const T&) {
        assert(0 && "equal operator is not implemented!");
        return false;
    }
    static bool noteq(const T&, const T&) {
        assert(0 && "not equal operator is not implemented!");
        return false;
    }
    static bool less(const T& a, const T& b) { return ValueBaseLess<T>::less(a, b); }
    static bool great(const T&, const T&) {
        assert(0 && "great operator is not implemented!");
        return false;
    }
    static bool lesseq(const T&, const T&) {
        assert(0 && "less equal operator is not implemented!");
        return false;
    }
    static bool greateq(const T&, const T&) {
        assert(0 && "great equal operator is not implemented!");
        return false;
    }
    // The refusal as a result code.
    static bool pred(const T&, const T&, ErrorCode* err) {
        assert(err && "err");
        if (err)
            *err = ec_unsupported;
        return false;
    }
};

// Lexicographic over the components; a NaN component makes the result false.
template <int N>
struct ValueBaseLess<tMath::tVector<float, N>> {
    static_assert(N == 2 || N == 3, "only the 2- and 3-component float vectors are ordered");
    static bool less(const tMath::tVector<float, N>& a, const tMath::tVector<float, N>& b) {
        for (int i = 0; i < N; ++i) {
            if (a[i] < b[i])
                return true;
            if (!(a[i] == b[i]))
                return false;
        }
        return false;
    }
};
template <>
struct ValueBaseLess<tMath::tVector<float, 4>> {
    static bool less(const tMath::tVector<float, 4>&, const tMath::tVector<float, 4>&) {
        assert(0 && "less operator is not implemented!");
        return false;
    }
};

// Boxes order by their min corner, then their max corner, so that a default
// pool keeps two different boxes apart (a pool of one box never compares).
template <int N>
struct ValueBaseLess<tMath::tAABB<float, N>> {
    static bool less(const tMath::tAABB<float, N>& a, const tMath::tAABB<float, N>& b) {
        using Corner = ValueBaseLess<tMath::tVector<float, N>>;
        if (Corner::less(a.min, b.min))
            return true;
        if (Corner::less(b.min, a.min))
            return false;
        return Corner::less(a.max, b.max);
    }
};

namespace _internal {

// The class record of a reflected class T (one with a static _class()).
template <class T>
auto _handlerClass(int) -> decltype(T::_class(), (_Class*)nullptr) {
    return *T::_class();
}
template <class T>
_Class* _handlerClass(long) {
    return nullptr;
}

} // namespace _internal

template <class T, bool Reflectable>
struct BaseCustomDataHandler;

// The generic table of a type with default and copy construction, copy
// assignment and a destructor.
template <class T>
struct BaseCustomDataHandler<T, true> {
    static const CustomDataHandler* defaultHandler() { return &table; }

    static const char* name() {
        const char* n = RflxObjectName<T>::name(nullptr);
        assert(n[0] && "RflxObjectName< T >::name()[0] && \"Invalid object name, did you forgot to assign a name to a object?\"");
        return n;
    }
    static _Class* klass() { return _internal::_registeredClass(_internal::_handlerClass<T>(0)); }
    // Value-initialised, so that plain records start from zeros.
    static void* create() {
        try {
            return new T();
        } catch (...) {
            std::puts("create custom data failed!");
            return nullptr;
        }
    }
    static void* clone(const void* src) {
        try {
            return new T(*static_cast<const T*>(src));
        } catch (...) {
            std::puts("create custom data failed!");
            return nullptr;
        }
    }
    static void destroy(void* obj) { delete static_cast<T*>(obj); }
    static void copy(void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); }
    static bool equal(const void* a, const void* b) { return ValueBaseCmp<T, 2>::equal(cref(a), cref(b)); }
    static bool less(const void* a, const void* b) { return ValueBaseCmp<T, 2>::less(cref(a), cref(b)); }
    static bool great(const void* a, const void* b) { return ValueBaseCmp<T, 2>::great(cref(a), cref(b)); }
    static bool noteq(const void* a, const void* b) { return ValueBaseCmp<T, 2>::noteq(cref(a), cref(b)); }
    static bool lesseq(const void* a, const void* b) { return ValueBaseCmp<T, 2>::lesseq(cref(a), cref(b)); }
    static bool greateq(const void* a, const void* b) { return ValueBaseCmp<T, 2>::greateq(cref(a), cref(b)); }
    static ErrorCode fromString(void*, const char*, unsigned int*) { return ec_unsupported; }
    static ErrorCode toString(const void*, char*, unsigned int*) { return ec_unsupported; }
    static ErrorCode fromBinary(void*, const char*, unsigned int*) { return ec_unsupported; }
    static ErrorCode toBinary(const void*, char*, unsigned int*) { return ec_unsupported; }
    static unsigned int serializerFlag() { return 0; }

    // Not const: the float math types patch their name and text slots once.
    static CustomDataHandler table;

private:
    static const T& cref(const void* p) { return *static_cast<const T*>(p); }
};

template <class T>
CustomDataHandler BaseCustomDataHandler<T, true>::table = {
    &name,  &klass,  &create,  &clone,      &destroy,  &copy,       &equal,    &less,          &great,
    &noteq, &lesseq, &greateq, &fromString, &toString, &fromBinary, &toBinary, &serializerFlag,
};

namespace _internal {

// Name and text form of a float math type: "%f" per component, separators as
// in its format.
struct _FloatMathForm {
    const char* name;
    const char* format;   // printf and scanf format of the components in order
    unsigned count;       // at most 4
};

ErrorCode _floatMathToString(const _FloatMathForm& form, const float* components, char* buffer,
                             unsigned int* size);
// Components the text does not supply keep their values.
void _floatMathFromString(const _FloatMathForm& form, float* components, const char* text);

template <class T>
struct _FloatMathTraits;
template <int N>
struct _FloatMathVectorTraits {
    static float& component(tMath::tVector<float, N>& v, unsigned i) { return v[i]; }
};
template <>
struct _FloatMathTraits<tMath::tVector<float, 2>> : _FloatMathVectorTraits<2> {
    static constexpr _FloatMathForm form = {"Vec2f", "%f, %f", 2};
};
template <>
struct _FloatMathTraits<tMath::tVector<float, 3>> : _FloatMathVectorTraits<3> {
    static constexpr _FloatMathForm form = {"Vec3f", "%f, %f, %f", 3};
};
template <>
struct _FloatMathTraits<tMath::tVector<float, 4>> : _FloatMathVectorTraits<4> {
    static constexpr _FloatMathForm form = {"Vec4f", "%f, %f, %f, %f", 4};
};
template <>
struct _FloatMathTraits<tMath::tAABB<float, 2>> {
    static constexpr _FloatMathForm form = {"Aabb2f", "%f, %f; %f, %f", 4};
    static float& component(tMath::tAABB<float, 2>& box, unsigned i) { return i < 2 ? box.min[i] : box.max[i - 2]; }
};

// The patched slots of a float math type.
template <class T>
struct _FloatMathHandler {
    static const CustomDataHandler* defaultHandler() {
        // Thread-safe one-time patch of the shared table.
        static const bool patched = patch();
        (void)patched;
        return BaseCustomDataHandler<T, true>::defaultHandler();
    }
    static const char* name() { return RflxObjectName<T>::name(Traits::form.name); }
    static ErrorCode fromString(void* obj, const char* text, unsigned int*) {
        T& value = *static_cast<T*>(obj);
        float components[4];
        for (unsigned i = 0; i < Traits::form.count; ++i)
            components[i] = Traits::component(value, i);
        _floatMathFromString(Traits::form, components, text);
        for (unsigned i = 0; i < Traits::form.count; ++i)
            Traits::component(value, i) = components[i];
        return ec_ok;
    }
    static ErrorCode toString(const void* obj, char* buffer, unsigned int* size) {
        // Read only: component() hands out references for both directions.
        T& value = *const_cast<T*>(static_cast<const T*>(obj));
        float components[4];
        for (unsigned i = 0; i < Traits::form.count; ++i)
            components[i] = Traits::component(value, i);
        return _floatMathToString(Traits::form, components, buffer, size);
    }

private:
    typedef _FloatMathTraits<T> Traits;
    static bool patch() {
        CustomDataHandler& table = BaseCustomDataHandler<T, true>::table;
        table.name = &name;
        table.fromString = &fromString;
        table.toString = &toString;
        return true;
    }
};

} // namespace _internal

// The table through which every user reaches a custom type: the generic one,
// with name and text slots patched once for the float math types.
template <class T, bool Reflectable>
struct ICustomDataHandler {
    static const CustomDataHandler* defaultHandler() { return BaseCustomDataHandler<T, Reflectable>::defaultHandler(); }
};
template <>
struct ICustomDataHandler<tMath::tVector<float, 2>, true> : _internal::_FloatMathHandler<tMath::tVector<float, 2>> {};
template <>
struct ICustomDataHandler<tMath::tVector<float, 3>, true> : _internal::_FloatMathHandler<tMath::tVector<float, 3>> {};
template <>
struct ICustomDataHandler<tMath::tVector<float, 4>, true> : _internal::_FloatMathHandler<tMath::tVector<float, 4>> {};
template <>
struct ICustomDataHandler<tMath::tAABB<float, 2>, true> : _internal::_FloatMathHandler<tMath::tAABB<float, 2>> {};

} // namespace rflx
