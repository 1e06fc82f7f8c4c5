// Default values of the built-in types, each in its interned pool.
#include <cwchar>

#include "GEBase/RflxDefault.h"

namespace rflx {

// Builds the shared default values of the built-in types. Each overload the macro generates
// forwards to this template, which puts the value in a temporary and interns it under tag 0, so
// equal defaults yield the same address; the header's generic makeDefaultValue uses tag 1, a
// separate pool. The bool overload bypasses the pools.
template <class T>
const ValueData* _makeDefaultValue(const T& value) {
    ValueData temporary;
    if constexpr (std::is_arithmetic<T>::value) {
        temporary.assignBase(value);
    } else {
        // Texts: the pool owns a copy of the characters.
        temporary = value;
        if (temporary.type == vdt_nil) {
            assert(0 && "rflx::makeDefaultValue failed!");
            return nullptr;
        }
    }
    return _internal::_internDefault<T, 0>(temporary);
}

const ValueData* makeDefaultValue(const bool& value) {
    // The initialiser of built runs once and fills both elements before any address is returned;
    // true yields &pair[1].
    static ValueData pair[2];
    static const bool built = (pair[0].assignBase(false), pair[1].assignBase(true), true);
    (void)built;
    return &pair[value ? 1 : 0];
}

// The header only declares _makeDefaultValue, so other sources link against these explicit
// instantiations.
#define RFLX_DEFAULT_VALUE(Type)                                         \
    template const ValueData* _makeDefaultValue<Type>(const Type&);      \
    const ValueData* makeDefaultValue(const Type& value) {               \
        return _makeDefaultValue<Type>(value);                           \
    }
RFLX_DEFAULT_VALUE(char)
RFLX_DEFAULT_VALUE(unsigned char)
RFLX_DEFAULT_VALUE(short)
RFLX_DEFAULT_VALUE(unsigned short)
RFLX_DEFAULT_VALUE(int)
RFLX_DEFAULT_VALUE(unsigned int)
RFLX_DEFAULT_VALUE(long)
RFLX_DEFAULT_VALUE(unsigned long)
RFLX_DEFAULT_VALUE(long long)
RFLX_DEFAULT_VALUE(unsigned long long)
RFLX_DEFAULT_VALUE(wchar_t)
RFLX_DEFAULT_VALUE(float)
RFLX_DEFAULT_VALUE(double)
RFLX_DEFAULT_VALUE(std::string)
RFLX_DEFAULT_VALUE(std::wstring)
#undef RFLX_DEFAULT_VALUE

} // namespace rflx
