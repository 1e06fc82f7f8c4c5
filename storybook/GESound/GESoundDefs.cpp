/*
 * Gives result codes their text and formats lines for the sound log, which it passes on to the
 * shared log manager.
 */
#include "GESound/GESoundDefs.h"

#include "GEBase/LogManager.h"
#include "GEBase/Singleton.h"

#include <cstdarg>
#include <cstdio>

namespace GESound {

const char kSoundLogName[] = "SoundLog";

const char* SndErrorString(int result)
{
    switch (result) {
    case SND_PART_OK: return "part ok";
    case SND_OK: return "ok";
    case SND_FAIL: return "fail";
    case SND_ERROR_PARAMS: return "error parameters";
    case SND_EMPTY_POINTERS: return "empty pointers";
    case SND_NO_FREE_CHANNELS: return "no free channels";
    default: return "unknown error";
    }
}

void soundLog(const char* format, ...)
{
    // The log manager keeps messages to 1023 characters as well.
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut, and the line still ends with a zero.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished line goes through "%s" so that percent signs in it are not read as formats
    // again.
    Singleton<LogManager, Tag_Singleton_Auto>::instance().writeLog(kSoundLogName, "%s", line);
}

} // namespace GESound
