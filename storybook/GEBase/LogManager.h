// Named logs in the current player's data folder ("CommonLog", "SoundLog").
// A log grows across runs up to kMaxLogFileBytes (Selk/LogFile.h), then is
// kept as one older copy, NAME.1, and begins anew; the first message of a
// run, and of a log begun anew, is preceded by a header block.
#pragma once
#include "GEBase/Singleton.h"

#include <set>

class LogManager : public Singleton<LogManager, Tag_Singleton_Auto> {
public:
    // Appends the header block to path; false when it cannot be opened.
    bool createLog(const char* path);
    // Appends the message unchanged (no newline is added). Logs are told
    // apart by the name pointer: pass one string constant per log.
    bool writeLog(const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    std::set<const char*> mCreated;
    std::set<const char*> mUnopened;
};
