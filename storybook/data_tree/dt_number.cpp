// Data tree: the exact conversion of decimal number spellings to double.
#include "data_tree/dt_detail.h"

#include <fast_float/fast_float.h>

// The conversion is exact (round to nearest, as strtod rounds), in line, and
// gives what strtod gives past the range too: infinity, zero or the nearest
// subnormal. It takes no leading '+', which is passed over here; the
// spellings it takes besides decimal ones (infinity and nan words) are left
// to strtod with the others.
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
    const fast_float::from_chars_result r = fast_float::from_chars(first, last, d);
    if (r.ec != std::errc() || r.ptr != last)
        return 0;
    *out = negative ? -d : d;
    return 1;
}

// The conversion's own second half, for a reader that has already gathered
// the digits and the exponent in its one scan of the spelling.
extern "C" int _dt_scaled_as_double(uint64_t w, int64_t scale, int negative, double* out)
{
    const fast_float::adjusted_mantissa am = fast_float::compute_float<fast_float::binary_format<double>>(scale, w);
    if (am.power2 < 0)
        return 0;
    double d;
    fast_float::to_float(negative != 0, am, d);
    *out = d;
    return 1;
}
