// Custom value handlers: the text forms of the float math types and the
// attachment of a handler to a class record.
#include "GEBase/RflxHandler.h"

#include "GEBase/trace.h"

namespace rflx {

namespace _internal {

ErrorCode _floatMathToString(const _FloatMathForm& form, const float* components, char* buffer,
                             unsigned int* size) {
    assert(form.count <= 4);
    double values[4] = {};
    for (unsigned i = 0; i < form.count; ++i)
        values[i] = components[i];
    // Excess arguments of the shorter formats are ignored.
    int length = std::snprintf(buffer, *size, form.format, values[0], values[1], values[2], values[3]);
    if (length < 0 || static_cast<unsigned>(length) >= *size) {
        TRACE_ALWAYS("%s text needs %d bytes, the buffer holds %u", form.name, length + 1, *size);
        return ec_failed;
    }
    return ec_ok;
}

void _floatMathFromString(const _FloatMathForm& form, float* components, const char* text) {
    assert(form.count <= 4);
    float values[4] = {};
    for (unsigned i = 0; i < form.count; ++i)
        values[i] = components[i];
    // sscanf stores only what matched: the rest keep their values.
    std::sscanf(text, form.format, &values[0], &values[1], &values[2], &values[3]);
    for (unsigned i = 0; i < form.count; ++i)
        components[i] = values[i];
}

} // namespace _internal

bool setClassDataHandler(_Class* klass, const CustomDataHandler* handler, const CustomDataHandler** previous) {
    assert(klass && "klass");
    if (!klass)
        return false;
    if (previous)
        *previous = klass->customHandler;
    if (!handler) {
        klass->customHandler = nullptr;
        return true;
    }
    if (!handler->name || !handler->klass)
        return false;
    const char* name = handler->name();
    if (!name || !handler->klass() || klass->name != name)
        return false;
    klass->customHandler = handler;
    return true;
}

} // namespace rflx
