// Fuzz target: any bytes as a sliding-phoneme XML file, loaded through the
// database's own load (no cache beside it), every word asked its letter
// queries, and the database saved to its cache and read back whole.
#include "DataBase/SlidingSisiBase.h"
#include "FuzzFiles.h"
#include "GEBase/Rflx.h"
#include "GEBase/trace.h"

#include <cstdio>
#include <string>

namespace {

const std::string& slidingFile()
{
    static const std::string path = [] {
        setTraceLevel(0);
        rflx::initialize();
        return fuzzFolder("fuzzslidingxml") + "/Sliding.xml";
    }();
    return path;
}

void askEveryWord(const SlidingSisiBase& db)
{
    for (const auto& entry : db.mSlidingWords) {
        const SlidingWord* word = nullptr;
        db.getSlidingWord(entry.first, word);
        entry.second->findSilentLetter();
        for (int index = -1; index <= 256; ++index) {
            std::vector<int> attached;
            entry.second->findPhonemeByIndex(index);
            entry.second->findAttachPhoneme(index, attached);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = slidingFile();
    writeBytes(path, data, size);
    SlidingSisiBase db;
    if (db.load(path)) {
        askEveryWord(db);
        SlidingSisiBase cached;
        if (!db.saveToBin(path) || !cached.loadFromBin(path) ||
            cached.mSlidingWords.size() != db.mSlidingWords.size())
            abort();
    }
    // The next input must be read from its XML, not from this cache.
    std::remove(SlidingSisiBase::cachePath(path).c_str());
    return 0;
}
