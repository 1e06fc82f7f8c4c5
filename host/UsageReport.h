// What the title wrote to the device's usage log during a run: the games and
// activities the child played, which the host names in its summary.
#pragma once
#include <string>
#include <vector>

namespace host {

struct UsageReport {
    std::vector<std::string> games;      // the ids of the "GameStart" records, in order
    std::vector<std::string> activities; // the activities of the "ActivityStart" records, in order
};

// The size of the usage log now (0 when there is none yet): a run's records
// are what follows it.
long long UsageLogSize(const std::string& path);

// Reads the records from byte offset `from` on; false when the log cannot be
// read. A log that is shorter than `from` was rolled over (or started again):
// its older copy (path + ".1", when there is one) is read from `from` on,
// then the log whole.
bool ReadUsageReport(const std::string& path, long long from, UsageReport& report);

// The names in the order first met, a repeated one once with its count:
// "JungleWorld, MS x2"; "none" for no names.
std::string NameList(const std::vector<std::string>& names);

} // namespace host
