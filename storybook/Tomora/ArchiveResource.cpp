#include "Tomora/ArchiveResource.h"

#include "GEBase/File.h"
#include "GEBase/trace.h"

#include <sstream>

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
    const std::string path = GetArchiveFullPath();
    File file;
    if (!file.open(path.c_str(), "w")) {
        TRACE_ALWAYS("ArchiveResource: cannot open %s for writing\n", path.c_str());
        return false;
    }
    if (!text.empty() && file.write(text.data(), 1, static_cast<unsigned>(text.size())) != text.size()) {
        file.abort();
        TRACE_ALWAYS("ArchiveResource: short write to %s; the old file is kept\n", path.c_str());
        return false;
    }
    if (file.close() == EOF) {
        TRACE_ALWAYS("ArchiveResource: cannot commit %s; the old file is kept\n", path.c_str());
        return false;
    }
    return true;
}

bool ArchiveResource::Set(std::string key, std::string value)
{
    return mSets[key].insert(value).second;
}

void ArchiveResource::Get(std::string key, std::set<std::string>& out) { out = mSets[key]; }

void ArchiveResource::Clear() { mSets.clear(); }
