/*
 * Reads back the part of a tab-separated usage log that was added after a given byte offset, and
 * words the result for a summary. UsageLogSize supplies the offset before a run; ReadUsageReport
 * later seeks to it and passes the stream to readRecords, which splits lines with fieldsOf and
 * appends to the report. NameList turns one of the report's lists into text.
 */
#include "UsageReport.h"

#include <sys/stat.h>

#include <fstream>

namespace host {

namespace {

// A record is one line: its kind, then its fields, each after a tab.
std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    // Empty fields are kept: "A", tab, tab, "B" gives three fields, and an empty line gives one
    // empty field.
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

} // namespace

long long UsageLogSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

namespace {

void readRecords(std::istream& in, UsageReport& report)
{
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> fields = fieldsOf(line);
        // A line without a tab has no name and is skipped; a kind followed by a tab and nothing
        // else is kept with an empty name.
        if (fields.size() < 2)
            continue;
        if (fields[0] == "GameStart")
            report.games.push_back(fields[1]);
        else if (fields[0] == "ActivityStart")
            report.activities.push_back(fields[1]);
    }
}

} // namespace

bool ReadUsageReport(const std::string& path, long long from, UsageReport& report)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const long long size = static_cast<long long>(in.tellg());
    if (from > size) {
        // Rolled over in the run: its older copy holds the run's first records.
        std::ifstream older(path + ".1", std::ios::binary);
        // If the older copy could not be opened, the stream stays failed through the seek, and the
        // test below skips it without failing the whole read.
        older.seekg(from);
        if (older)
            readRecords(older, report);
    }
    // With from 500 and a size of 200, the older copy was read from byte 500 and this log is now
    // read from 0.
    in.seekg(from <= size ? from : 0);
    readRecords(in, report);
    return true;
}

std::string NameList(const std::vector<std::string>& names)
{
    // A list searched from the front keeps the order of first meeting, which a sorted map would
    // lose: A, B, A becomes "A x2, B".
    std::vector<std::pair<std::string, int>> counted;
    for (const std::string& name : names) {
        auto it = counted.begin();
        while (it != counted.end() && it->first != name)
            ++it;
        if (it == counted.end())
            counted.emplace_back(name, 1);
        else
            ++it->second;
    }
    if (counted.empty())
        return "none";
    std::string list;
    for (const auto& entry : counted) {
        if (!list.empty())
            list += ", ";
        // An activity that logs no id of its own (letter tracing) still counts.
        list += entry.first.empty() ? "\"\"" : entry.first;
        if (entry.second > 1)
            list += " x" + std::to_string(entry.second);
    }
    return list;
}

} // namespace host
