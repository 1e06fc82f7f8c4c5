// The device's usage log: the records a title appends, one text line each, in
// the file "UsageLog.txt" of the current player's folder, rolled over to
// "UsageLog.txt.1" at kMaxLogFileBytes.
#pragma once
#include <cstddef>
#include <string>

namespace LogData {
namespace Vespane {
class CLogRecord;
}
} // namespace LogData

namespace Quorvel {
namespace Selk {

// The most a log in a player's folder holds (the usage log, the title's
// "CommonLog" and "SoundLog"): what would take it past this is preceded by a
// roll-over, so that a log and its one older copy take at most twice this.
constexpr size_t kMaxLogFileBytes = size_t(2) << 20;

// Makes room for adding bytes to the log at path: when they would take it
// past kMaxLogFileBytes, the log becomes its older copy, path + ".1"
// (replacing the one before), and the next write starts a new log. False
// when a full log cannot be rolled over: it must not be written then.
// *rolled (when not null) says whether it was.
bool RollLogOver(const std::string& path, size_t adding, bool* rolled);

class CLogFile {
public:
    static CLogFile& Instance();

    // Appends one record as a line; false when the file cannot be written.
    bool Append(const LogData::Vespane::CLogRecord& record);
    // The log of the current player.
    std::string GetFilePath() const;
};

} // namespace Selk
} // namespace Quorvel
