#include "Tomora/ArchiveResource.h"

#include "GEBase/BinaryAccess.h"
#include "GEBase/File.h"
#include "GEBase/trace.h"

#include <sstream>
#include <vector>

std::string ArchiveResource::GetArchiveFullPath() { return "Data/SystemData.dat"; }

// Records are "@Id <key>", value lines, "@End"; only the first word of a line
// counts, and a value outside a record ends the reading (what was read stays).
void ArchiveResource::Load()
{
    std::string bytes;
    if (!File::readWholeFile(GetArchiveFullPath().c_str(), &bytes))
        return;
    std::istringstream lines(bytes);
    std::string line;
    std::string key;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "@Id") {
            key.clear();
            words >> key;
        } else if (word == "@End") {
            key.clear();
        } else if (key.empty()) {
            TRACE_ALWAYS("ArchiveResource: value \"%s\" outside a record in %s; reading stops\n", word.c_str(),
                         GetArchiveFullPath().c_str());
            return;
        } else {
            mSets[key].insert(word);
        }
    }
}

// Written through the atomic file: a failed write leaves the previous file whole.
bool ArchiveResource::Save()
{
    std::string text;
    for (const auto& record : mSets) {
        text += "@Id\t" + record.first + "\n";
        for (const std::string& value : record.second)
            text += "\t\t" + value + "\n";
        text += "@End\n";
    }
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    return BinaryAccess::SaveDiskFile::Save(GetArchiveFullPath(), bytes, static_cast<unsigned>(bytes.size()));
}

bool ArchiveResource::Set(std::string key, std::string value)
{
    return mSets[key].insert(value).second;
}

void ArchiveResource::Get(std::string key, std::set<std::string>& out) { out = mSets[key]; }

void ArchiveResource::Clear() { mSets.clear(); }
