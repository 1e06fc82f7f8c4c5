// The system data archive: named sets of strings kept in "Data/SystemData.dat";
// the stage records there which textures a page loaded, to load them ahead
// next time.
#pragma once
#include "GEBase/Singleton.h"

#include <map>
#include <set>
#include <string>

class ArchiveResource : public Singleton<ArchiveResource, Tag_Singleton_Manual> {
public:
    ArchiveResource() = default;
    virtual ~ArchiveResource() = default;

    static std::string GetArchiveFullPath();

    // Adds the file's sets to what the archive holds.
    void Load();
    // Writes every record; false (with a trace) when the file could not be
    // written whole, in which case the previous file is kept.
    bool Save();
    // True when the value was not yet in the key's set.
    bool Set(std::string key, std::string value);
    // out becomes the key's set (empty for an unknown key).
    void Get(std::string key, std::set<std::string>& out);
    void Clear();

private:
    std::map<std::string, std::set<std::string>> mSets;
};
