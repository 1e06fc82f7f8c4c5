#include "Selk/DebugMPI.h"

#include <cstdarg>
#include <cstdio>

namespace Quorvel {
namespace Selk {

void CDebugMPI::DebugOut(int level, const char* format, ...) const
{
    if (level > mLevel)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}

} // namespace Selk
} // namespace Quorvel
