// Reports of the typed accessors.
#include "GEBase/RflxAccess.h"

#include "GEBase/trace.h"

namespace rflx {
namespace _internal {

void _traceWrongValue(const char* member, const ValueData& value) {
    // The type indexes the name table, so a number at or past vdt_count prints as "?" instead of
    // reading beyond the table.
    const char* name = value.type < vdt_count ? GValueDataTypeSizeNameTable[value.type].name : "?";
    TRACE_ALWAYS("cannot set a %s member from a value of type %s; left unchanged", member, name);
}

// Returns the error code itself, so a caller can trace and leave in one return statement.
ErrorCode _traceIndex(const char* what, unsigned index, size_t count) {
    TRACE_ALWAYS("%s: index %u is out of range (%u elements)", what, index, static_cast<unsigned>(count));
    return ec_index_out_of_range;
}

} // namespace _internal
} // namespace rflx
