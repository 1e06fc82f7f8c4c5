#include "Selk/DebugMPI.h"

#include <cstdarg>
#include <cstdio>

namespace Quorvel {
namespace Selk {

void CDebugMPI::DebugOut(int level, const char* format, ...) const
{
    if (level > mLevel)
        return;
    // The module's debug lines are its trace: standard output, which the
    // host keeps in the run's trace log, apart from the host's own lines on
    // standard error.
    va_list args;
    va_start(args, format);
    vfprintf(stdout, format, args);
    va_end(args);
    fflush(stdout);
}

} // namespace Selk
} // namespace Quorvel
