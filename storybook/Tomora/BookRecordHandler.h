// The value handler through which reflection reaches the book records held by
// pointer (spreads in a list, pages in a spread). A record owns what it lists,
// so it is never copied: a copy would free the same pages twice.
#pragma once
#include "GEBase/RflxHandler.h"
#include "GEBase/trace.h"

namespace Tomora {

template <class T>
struct BookRecordHandler {
    static const rflx::CustomDataHandler* get() { return &table; }

private:
    static const char* name() { return rflx::RflxObjectName<T>::name(nullptr); }
    static rflx::_Class* klass() { return rflx::_internal::_registeredClass(*T::_class()); }
    static void* create() { return new T(); }
    static void* clone(const void*)
    {
        TRACE_ALWAYS("%s: a book record owns its content and is never copied", name());
        return nullptr;
    }
    static void destroy(void* object) { delete static_cast<T*>(object); }
    static void copy(void*, const void*) { TRACE_ALWAYS("%s: a book record owns its content and is never copied", name()); }
    static bool same(const void* a, const void* b) { return a == b; }
    static bool differ(const void* a, const void* b) { return a != b; }
    static bool never(const void*, const void*) { return false; }
    static rflx::ErrorCode fromString(void*, const char*, unsigned int*) { return rflx::ec_unsupported; }
    static rflx::ErrorCode toString(const void*, char*, unsigned int*) { return rflx::ec_unsupported; }
    static rflx::ErrorCode fromBinary(void*, const char*, unsigned int*) { return rflx::ec_unsupported; }
    static rflx::ErrorCode toBinary(const void*, char*, unsigned int*) { return rflx::ec_unsupported; }
    static unsigned int serializerFlag() { return 0; }

    static const rflx::CustomDataHandler table;
};

// Records compare by identity only; they have no order.
template <class T>
const rflx::CustomDataHandler BookRecordHandler<T>::table = {
    &name,  &klass, &create, &clone,      &destroy,  &copy,       &same,     &never,          &never,
    &differ, &same, &same,   &fromString, &toString, &fromBinary, &toBinary, &serializerFlag,
};

} // namespace Tomora
