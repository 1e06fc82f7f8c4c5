/*
 * Handles the zero-divisor branch of Fixed division, tracing the raw dividend.
 */
#include "GEBase/Math/Fixed.h"

#include "GEBase/trace.h"

Fixed Fixed::divideByZero(Fixed dividend)
{
    TRACE_ALWAYS("Fixed: division of raw %d by zero, returning 0", static_cast<int>(dividend.raw()));
    return fromRaw(0);
}
