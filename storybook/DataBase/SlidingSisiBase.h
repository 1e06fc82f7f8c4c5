// A book's sliding-phoneme database: how each word the child can slide a
// finger along is cut into letter units, read from the book's XML file or
// from the "sldb" cache beside it.
#pragma once
#include "DataBase/SlidingWord.h"

#include <cstdint>
#include <map>
#include <string>

class SlidingSisiBase : public rflx::RttiBind<SlidingSisiBase, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SlidingSisiBase)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    static constexpr int32_t kCacheVersion = 5;
    static constexpr size_t kMaxWordName = 255;
    static constexpr size_t kMaxLookupName = 63;

    SlidingSisiBase() = default;
    SlidingSisiBase(const SlidingSisiBase&) = delete;
    SlidingSisiBase& operator=(const SlidingSisiBase&) = delete;
    ~SlidingSisiBase();

    // The cache of path when it is usable, else the XML file itself.
    bool load(const std::string& path);
    // Empties the database and fills it from the cache of path.
    bool loadFromBin(const std::string& path);
    // Writes the database to the cache of path; true when all of it was stored.
    bool saveToBin(const std::string& path) const;
    // Deletes every word.
    void close();
    // Case-insensitive; word is left unchanged when the name is unknown.
    bool getSlidingWord(const std::string& name, const SlidingWord*& word) const;

    // The cache file kept beside the XML file at path.
    static std::string cachePath(const std::string& path);

    int32_t mVersion = 0;
    uint32_t mModifyTime = 0;
    uint32_t mChangeTime = 0;
    std::string mHeaderText;
    std::map<std::string, SlidingWord*> mSlidingWords;

private:
    bool loadFromXml(const std::string& path);
    // Takes ownership of word; a word of the same name is replaced.
    void storeWord(SlidingWord* word);
};
