// The usage log. Each record is written with one write call in append mode,
// so a record is either in the file whole or not at all.
#include "Selk/LogFile.h"
#include "Folders.h"
#include "Selk/LogData.h"
#include "Selk/RegularFile.h"
#include "Selk/SystemData.h"

#include <cstdio>
#include <mutex>

namespace Quorvel {
namespace Selk {

namespace {
const char kUsageLogName[] = "UsageLog.txt";
std::mutex gLogLock;
} // namespace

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
    std::string path = GetFilePath();
    std::string line = record.GetText() + "\n";
    std::lock_guard<std::mutex> guard(gLogLock);
    if (!MakeFoldersOf(path))
        return false;
    const char* why = nullptr;
    FILE* file = FopenRegularFile(path.c_str(), "a", &why);
    if (!file) {
        if (why)
            fprintf(stderr, "CLogFile: %s: %s\n", path.c_str(), why);
        return false;
    }
    bool written = fwrite(line.data(), 1, line.size(), file) == line.size();
    return fclose(file) == 0 && written;
}

} // namespace Selk
} // namespace Quorvel
