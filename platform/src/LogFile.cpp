// The usage log. Each record is written with one write call in append mode,
// so a record is either in the file whole or not at all; a record that would
// take the log past its bound goes to a new log.
#include "Selk/LogFile.h"
#include "Selk/Folders.h"
#include "Selk/LogData.h"
#include "Selk/RegularFile.h"
#include "Selk/SystemData.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

namespace Quorvel {
namespace Selk {

namespace {
const char kUsageLogName[] = "UsageLog.txt";
std::mutex gLogLock;
// The log last refused, reported once until it opens again. Guarded by
// gLogLock.
std::string gRefusedLog;
} // namespace

bool RollLogOver(const std::string& path, size_t adding, bool* rolled)
{
    if (rolled)
        *rolled = false;
    // The log's own name is asked: a link is no log to roll over (it is
    // refused when the log is opened), only a file of the name is.
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        uint64_t(info.st_size) + adding <= kMaxLogFileBytes)
        return true;
    if (rename(path.c_str(), (path + ".1").c_str()) != 0)
        return false;
    if (rolled)
        *rolled = true;
    return true;
}

CLogFile& CLogFile::Instance()
{
    static CLogFile log;
    return log;
}

std::string CLogFile::GetFilePath() const
{
    const CSystemData& data = CSystemData::Instance();
    return data.GetPlayerPath(data.GetCurrentPlayerID()) + kUsageLogName;
}

bool CLogFile::Append(const LogData::Vespane::CLogRecord& record)
{
    const int player = CSystemData::Instance().GetCurrentPlayerID();
    std::string path = GetFilePath();
    std::string line = record.GetText() + "\n";
    std::lock_guard<std::mutex> guard(gLogLock);
    // A log that cannot be written is reported once, not every record.
    auto refuse = [&](const char* why) {
        if (why && path != gRefusedLog)
            fprintf(stderr, "CLogFile: %s: %s\n", path.c_str(), why);
        gRefusedLog = path;
        return false;
    };
    if (!MakeFoldersOf(path))
        return false;
    // A player's folder that is a link to elsewhere takes no records.
    if (!LandsInPlayerFolder(path, player))
        return refuse("lies outside the players' folder: not written");
    if (!RollLogOver(path, line.size(), nullptr))
        return refuse("full, and cannot be rolled over");
    // A link at the log's name, or a file with other names, is refused
    // rather than written through.
    const char* why = nullptr;
    FILE* file = FopenRegularFile(path.c_str(), "a", &why);
    if (!file)
        return refuse(why);
    gRefusedLog.clear();
    bool written = fwrite(line.data(), 1, line.size(), file) == line.size();
    return fclose(file) == 0 && written;
}

} // namespace Selk
} // namespace Quorvel
