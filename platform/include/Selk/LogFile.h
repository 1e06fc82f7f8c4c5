// The device's usage log: the records a title appends, one text line each, in
// the file "UsageLog.txt" of the current player's folder.
#pragma once
#include <string>

namespace LogData {
namespace Vespane {
class CLogRecord;
}
} // namespace LogData

namespace Quorvel {
namespace Selk {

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
