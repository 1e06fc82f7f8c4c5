// Data tree: the exact conversion of decimal number spellings to double.
#include "data_tree/dt_detail.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

// The standard library's conversion is exact (round to nearest, as strtod
// rounds) and takes the same decimal spellings but for a leading '+'; it
// refuses out-of-range values, which strtod makes infinite or zero (or the
// nearest subnormal), so those few, like any spelling it does not take whole,
// are left to strtod.
extern "C" int _dt_decimal_as_double(const char* chars, size_t n, double* out)
{
    const char* first = chars;
    const char* last = chars + n;
    const bool negative = first < last && *first == '-';
    if (first < last && (*first == '-' || *first == '+'))
        ++first;
    if (first == last || !((*first >= '0' && *first <= '9') || *first == '.'))
        return 0;
    double d;
    const std::from_chars_result r = std::from_chars(first, last, d, std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == last) {
        *out = negative ? -d : d;
        return 1;
    }
    if (r.ec != std::errc::result_out_of_range || r.ptr != last)
        return 0;
    char small[64];
    char* copy = n < sizeof small ? small : static_cast<char*>(dt_malloc(n + 1));
    memcpy(copy, chars, n);
    copy[n] = 0;
    char* end = nullptr;
    d = strtod(copy, &end);
    const bool whole = end == copy + n;
    if (copy != small)
        free(copy);
    if (whole)
        *out = d;
    return whole;
}
