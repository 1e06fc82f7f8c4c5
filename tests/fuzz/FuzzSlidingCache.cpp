// Fuzz target: any bytes as a sliding-phoneme "sldb" cache, read through the
// database's own cache reader. What was read is saved to another cache; that
// one reads back and saves to the same bytes again.
#include "DataBase/SlidingSisiBase.h"
#include "FuzzFiles.h"
#include "GEBase/Rflx.h"
#include "GEBase/trace.h"

#include <cstdio>
#include <string>

namespace {

const std::string& folder()
{
    static const std::string path = [] {
        setTraceLevel(0);
        rflx::initialize();
        return fuzzFolder("fuzzslidingcache");
    }();
    return path;
}

// Reads the cache of xml and saves what was read as the cache of copyXml.
void loadAndSave(const std::string& xml, const std::string& copyXml)
{
    SlidingSisiBase db;
    if (!db.loadFromBin(xml))
        return;
    for (const auto& entry : db.mSlidingWords) {
        std::vector<int> attached;
        entry.second->findSilentLetter();
        entry.second->findAttachPhoneme(0, attached);
    }
    if (!db.saveToBin(copyXml))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string xml = folder() + "/Sliding.xml";
    const std::string first = folder() + "/First.xml";
    const std::string second = folder() + "/Second.xml";
    writeBytes(SlidingSisiBase::cachePath(xml), data, size);
    std::remove(SlidingSisiBase::cachePath(first).c_str());
    loadAndSave(xml, first);
    const std::string saved = readBytes(SlidingSisiBase::cachePath(first));
    if (saved.empty())
        return 0;
    loadAndSave(first, second);
    if (readBytes(SlidingSisiBase::cachePath(second)) != saved)
        abort();
    return 0;
}
