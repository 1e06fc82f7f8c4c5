// Default values of property definitions: one interned pool per value type,
// so that properties with equal defaults share one ValueData that lives until
// exit; and the orderings of those pools.
#pragma once
#include <set>

#include "GEBase/RflxAccess.h"

namespace rflx {

// Less-than on two values of a custom type T, answered by T's handler table.
template <class T, int N>
struct ValuePredFunc;

template <class T>
struct ValuePredFunc<T, 2> {
    bool operator()(const T& a, const T& b) const { return ICustomDataHandler<T, true>::defaultHandler()->less(&a, &b); }
};

namespace _internal {

template <class C>
int _compareTexts(const C* a, size_t lengthA, const C* b, size_t lengthB) {
    size_t length = lengthA < lengthB ? lengthA : lengthB;
    for (size_t i = 0; i < length; ++i) {
        // Compared by unsigned value: bytes, or wide characters by value.
        typedef typename std::make_unsigned<C>::type U;
        if (static_cast<U>(a[i]) != static_cast<U>(b[i]))
            return static_cast<U>(a[i]) < static_cast<U>(b[i]) ? -1 : 1;
    }
    return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}

inline const char* _payloadText(const ValueData& v, char) {
    return v.type == vdt_string && v._string ? v._string : "";
}
inline const wchar_t* _payloadText(const ValueData& v, wchar_t) {
    return v.type == vdt_wstring && v._wstring ? v._wstring : L"";
}

// Texts in order; a value that holds no text of that kind counts as empty.
template <class C>
struct _TextPred {
    bool operator()(const ValueData& a, const ValueData& b) const {
        const C* ta = _payloadText(a, C());
        const C* tb = _payloadText(b, C());
        return _compareTexts(ta, std::char_traits<C>::length(ta), tb, std::char_traits<C>::length(tb)) < 0;
    }
};

} // namespace _internal

// Less-than on two values that hold values of T: the ordering of T's pool.
template <class T, class Enable = void>
struct ValueDataPred {
    // A custom type: each operand copied into a local T through its own table.
    bool operator()(const ValueData& a, const ValueData& b) const {
        T left = T();
        T right = T();
        load(left, a);
        load(right, b);
        return ValuePredFunc<T, 2>()(left, right);
    }

private:
    static void load(T& local, const ValueData& value) {
        if (value.type == vdt_custom && value._customHandler && value._custom)
            value._customHandler->copy(&local, value._custom);
    }
};

template <class T>
struct ValueDataPred<T, typename std::enable_if<std::is_arithmetic<T>::value>::type> {
    bool operator()(const ValueData& a, const ValueData& b) const {
        // char and wchar_t order by their unsigned value.
        typedef typename std::conditional<std::is_same<T, char>::value, unsigned char,
                typename std::conditional<std::is_same<T, wchar_t>::value, uint32_t, T>::type>::type Key;
        return static_cast<Key>(BaseDataCastHelper<T, T>::cast(a)) < static_cast<Key>(BaseDataCastHelper<T, T>::cast(b));
    }
};

template <>
struct ValueDataPred<std::string> : _internal::_TextPred<char> {};

template <>
struct ValueDataPred<std::wstring> : _internal::_TextPred<wchar_t> {};

// An enum: the item values; an operand of another enum counts as 0.
template <class T>
struct ValueDataPred<T, typename std::enable_if<std::is_enum<T>::value>::type> {
    bool operator()(const ValueData& a, const ValueData& b) const { return number(a) < number(b); }

private:
    static long number(const ValueData& v) {
        const EnumInfo* info = EnumTypeInfo<T>::get();
        if (v.type == vdt_enum && v._enumInfo && info && std::strcmp(v._enumInfo->getName(), info->getName()) == 0)
            return v._enumValue;
        return 0;
    }
};

namespace _internal {

// The pool of type T; Tag keeps pools of one type apart.
template <class T, int Tag>
std::set<ValueData, ValueDataPred<T>>& _defaultPool() {
    // Destroyed at exit, after every user of the addresses it handed out.
    static std::set<ValueData, ValueDataPred<T>> pool;
    return pool;
}

// The pooled copy of value, inserted when no equal value is pooled yet.
template <class T, int Tag>
const ValueData* _internDefault(ValueData& value) {
    std::set<ValueData, ValueDataPred<T>>& pool = _defaultPool<T, Tag>();
    auto it = pool.lower_bound(value);
    if (it == pool.end() || pool.key_comp()(value, *it))
        it = pool.insert(it, value);
    value.clear();
    return &*it;
}

} // namespace _internal

// Built-in types; each forwards to _makeDefaultValue. The bool pair is false
// then true, one ValueData apart.
const ValueData* makeDefaultValue(const bool& value);
const ValueData* makeDefaultValue(const char& value);
const ValueData* makeDefaultValue(const unsigned char& value);
const ValueData* makeDefaultValue(const short& value);
const ValueData* makeDefaultValue(const unsigned short& value);
const ValueData* makeDefaultValue(const int& value);
const ValueData* makeDefaultValue(const unsigned int& value);
const ValueData* makeDefaultValue(const long& value);
const ValueData* makeDefaultValue(const unsigned long& value);
const ValueData* makeDefaultValue(const long long& value);
const ValueData* makeDefaultValue(const unsigned long long& value);
const ValueData* makeDefaultValue(const wchar_t& value);
const ValueData* makeDefaultValue(const float& value);
const ValueData* makeDefaultValue(const double& value);
const ValueData* makeDefaultValue(const std::string& value);
const ValueData* makeDefaultValue(const std::wstring& value);

// Instantiated in the sources for the built-in types above.
template <class T>
const ValueData* _makeDefaultValue(const T& value);

// Enumerations, custom types, and std::string in a pool of its own.
template <class T>
const ValueData* makeDefaultValue(const T& value) {
    ValueData temporary;
    if constexpr (std::is_enum<T>::value) {
        if (const EnumInfo* info = EnumTypeInfo<T>::get())
            temporary.assign(_internal::_enumNumber(value), info);
        else
            temporary.assignBase(0u);
    } else if constexpr (std::is_same<T, std::string>::value) {
        temporary = ValueData(value);
        if (temporary.type == vdt_nil) {
            assert(0 && "rflx::makeDefaultValue failed!");
            return nullptr;
        }
    } else {
        temporary.assign(&value, ICustomDataHandler<T, true>::defaultHandler());
    }
    return _internal::_internDefault<T, 1>(temporary);
}

} // namespace rflx
