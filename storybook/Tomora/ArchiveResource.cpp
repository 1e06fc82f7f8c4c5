#include "Tomora/ArchiveResource.h"

std::string ArchiveResource::GetArchiveFullPath() { return "Data/SystemData.dat"; }

// Reading the file comes with the book engine's system data; until then the
// archive only holds what was set in this run.
void ArchiveResource::Load() {}

bool ArchiveResource::Set(std::string key, std::string value)
{
    return mSets[key].insert(value).second;
}

void ArchiveResource::Get(std::string key, std::set<std::string>& out) { out = mSets[key]; }

void ArchiveResource::Clear() { mSets.clear(); }
