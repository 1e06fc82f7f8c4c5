// The "sldb" cache of the sliding words: its layout, when it is used, and
// damaged caches.
#include "DataBase/SlidingSisiBase.h"

#include "DataBaseTestSupport.h"
#include "GEBase/BinarySlots.h"
#include "GEBase/File.h"

#include <cstdio>

namespace {

// Writes sliding words to the binary cache, reads them back and compares, then feeds the reader
// old, cut and damaged caches. The fixture puts this XML into a fresh folder, where saveToBin and
// load find the cache beside it under the same name. load tries the cache first and turns to the
// XML when the cache has no usable version, while loadFromBin reads the cache alone. Expected and
// damaged bytes are put together by hand from slots and stringSlot, so a change of the layout must
// be made in those records too.
const char* const kCacheWords = R"(<?xml version="1.0"?><Root>
  <WordSpell Spell="lamb" FilePath="lamb.wav" Volume="100">
    <AudioSeq FilePath="done.wav" Volume="40"/>
    <Letter Spell="l" FilePath="l.wav" Index="0" Volume="100"/>
    <Letter Spell="m" FilePath="m.wav" Index="2" Volume="50"><Attached Index="1"/><Attached Index="3"/></Letter>
    <Letter Spell="b" Index="3" SilentLetter="true"><AudioSeq FilePath="b1.wav"/><AudioSeq FilePath="b2.wav" Volume="20"/></Letter>
  </WordSpell>
  <WordSpell Spell="the" FilePath="the.wav" SightWord="true"/>
  <WordSpell Spell="a"><Letter Spell="A"/></WordSpell>
</Root>)";

// Leaves out the unit's audioSeq, which callers compare with expectSameSeq. The ASSERT on the
// count leaves only this helper, before the loop can read entries that one side lacks.
void expectSameUnit(const SlidingPhoneme& a, const SlidingPhoneme& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.fileName, b.fileName);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.bSlidingSilence, b.bSlidingSilence);
    ASSERT_EQ(a.numOfAttached, b.numOfAttached);
    for (unsigned i = 0; i < a.numOfAttached; ++i)
        EXPECT_EQ(a.attached[i], b.attached[i]);
}

void expectSameSeq(const std::vector<_audioSeqPkg>& a, const std::vector<_audioSeqPkg>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].volume, b[i].volume);
        EXPECT_EQ(a[i].filePath, b[i].filePath);
    }
}

// Walks both word maps in step, pairing entries by position; the size check before the loop keeps
// ib from running past its end. mVersion is not compared, so a test that cares must check it
// itself.
void expectSameDatabase(const SlidingSisiBase& a, const SlidingSisiBase& b)
{
    EXPECT_EQ(a.mModifyTime, b.mModifyTime);
    EXPECT_EQ(a.mChangeTime, b.mChangeTime);
    EXPECT_EQ(a.mHeaderText, b.mHeaderText);
    ASSERT_EQ(a.mSlidingWords.size(), b.mSlidingWords.size());
    for (auto ia = a.mSlidingWords.begin(), ib = b.mSlidingWords.begin(); ia != a.mSlidingWords.end(); ++ia, ++ib) {
        SCOPED_TRACE(ia->first);
        const SlidingWord& wa = *ia->second;
        const SlidingWord& wb = *ib->second;
        EXPECT_EQ(ia->first, ib->first);
        EXPECT_EQ(wa.name, wb.name);
        EXPECT_EQ(wa.countOfLetters, wb.countOfLetters);
        EXPECT_EQ(wa.bSightWord, wb.bSightWord);
        expectSameUnit(wa.wordAudio, wb.wordAudio);
        expectSameSeq(wa.audioSeq, wb.audioSeq);
        ASSERT_EQ(wa.letterList.size(), wb.letterList.size());
        for (size_t i = 0; i < wa.letterList.size(); ++i) {
            expectSameUnit(*wa.letterList[i], *wb.letterList[i]);
            expectSameSeq(wa.letterList[i]->audioSeq, wb.letterList[i]->audioSeq);
        }
    }
}

// Gives each test its own folder with the XML in it and no cache yet; a test makes the cache with
// saveToBin or writes its bytes itself.
class SlidingCacheTest : public DataBaseTest {
protected:
    void SetUp() override
    {
        // Must come first: it sets mFolder, which both paths below are built from.
        DataBaseTest::SetUp();
        xml = writeFile("sliding.xml", kCacheWords);
        cache = mFolder + "/sliding.sldb";
    }

    // A cache holding one word "ab" with the given letter-unit record.
    std::string cacheWithUnit(const std::string& unit)
    {
        // In order: version 5, modify time 11, change time 12, header text, word count 1, the
        // word's name, its countOfLetters and the size of its letter list, the unit, then the
        // word's own audio. The word count sits at byte 20: three slots of 4 bytes, then 8 bytes
        // for "head" with its length.
        return slots({5, 11, 12}) + stringSlot("head") + slots({1}) + stringSlot("ab") + slots({1, 1}) + unit +
               stringSlot("ab") + stringSlot("") + slots({255, 255, 0, 0, 0, 0});
    }

    std::string xml;
    std::string cache;
};

TEST_F(SlidingCacheTest, CacheNamesReplaceOnlyTheFileExtension)
{
    struct Case {
        const char* xml;
        const char* cache;
    };
    // A dot in a folder name such as "Book.1" is no extension, and of several dots in the file
    // name only the last counts.
    const Case cases[] = {
        {"Data/Book.1/sliding.xml", "Data/Book.1/sliding.sldb"},
        {"sliding", "sliding.sldb"},
        {"Data/Book.1/sliding", "Data/Book.1/sliding.sldb"},
        {"a.b.xml", "a.b.sldb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cache, SlidingSisiBase::cachePath(c.xml)) << c.xml;
}

TEST_F(SlidingCacheTest, WrittenCacheReadsBackTheSameDatabase)
{
    SlidingSisiBase source;
    ASSERT_TRUE(source.load(xml));
    // Set by hand so that the comparison covers a header text that is not empty.
    source.mHeaderText = "header";
    ASSERT_TRUE(source.saveToBin(xml));

    SlidingSisiBase copy;
    std::string out = tracesOf([&] { EXPECT_TRUE(copy.loadFromBin(xml)); });
    EXPECT_EQ("", out);
    // Checked on its own because expectSameDatabase does not look at the version.
    EXPECT_EQ(SlidingSisiBase::kCacheVersion, copy.mVersion);
    expectSameDatabase(source, copy);
    const SlidingWord* lamb = nullptr;
    ASSERT_TRUE(copy.getSlidingWord("LAMB", lamb));
    // The XML gives volumes in percent and the database holds them on a scale to 255, in whole
    // numbers: 40 * 255 / 100 is 102.
    EXPECT_EQ(40 * 255 / 100, lamb->audioSeq.at(0).volume);
    EXPECT_EQ("b", lamb->findSilentLetter()->name);
}

TEST_F(SlidingCacheTest, CacheLayout)
{
    // Filled by hand rather than from XML, so that each value can be found again in the expected
    // bytes. The times 11 and 12 and the header "head" are those cacheWithUnit writes.
    SlidingSisiBase db;
    db.mModifyTime = 11;
    db.mChangeTime = 12;
    db.mHeaderText = "head";
    auto* word = new SlidingWord();
    word->name = "ab";
    word->countOfLetters = 1;
    word->wordAudio.name = "ab";
    word->wordAudio.volume = 255;
    auto* unit = new SlidingPhoneme();
    unit->name = "a";
    unit->fileName = "a.wav";
    unit->volume = 127;
    unit->index = 0;
    unit->bSlidingSilence = true;
    unit->numOfAttached = 2;
    unit->attached[0] = 1;
    // The word has one letter, so 9 names none of its letters; the writer stores attached indexes
    // as they are.
    unit->attached[1] = 9;
    unit->audioSeq.push_back({255, "s.wav"});
    word->letterList.push_back(unit);
    db.mSlidingWords["ab"] = word;
    ASSERT_TRUE(db.saveToBin(xml));

    // The slots after the two strings are volume 127, index 0, silent flag 1, attached count 2
    // with the indexes 1 and 9, then one audio entry with volume 255, whose path follows as a
    // string.
    std::string unitRecord =
        stringSlot("a") + stringSlot("a.wav") + slots({127, 0, 1, 2, 1, 9, 1, 255}) + stringSlot("s.wav");
    EXPECT_EQ(cacheWithUnit(unitRecord), readFileBytes(cache));
}

TEST_F(SlidingCacheTest, UsableCacheWinsOverTheXml)
{
    SlidingSisiBase source;
    ASSERT_TRUE(source.load(xml));
    ASSERT_TRUE(source.saveToBin(xml));
    // The XML changes and then goes; the cache alone answers.
    writeFile("sliding.xml", "<Root><WordSpell Spell=\"new\"/></Root>");
    SlidingSisiBase db;
    ASSERT_TRUE(db.load(xml));
    expectSameDatabase(source, db);
    ASSERT_EQ(0, std::remove(xml.c_str()));
    // Loading again into a filled database replaces its words, so the comparison still holds.
    std::string out = tracesOf([&] { EXPECT_TRUE(db.load(xml)); });
    EXPECT_EQ("", out);
    expectSameDatabase(source, db);

    // Without either, only the missing XML is reported.
    ASSERT_EQ(0, std::remove(cache.c_str()));
    out = tracesOf([&] { EXPECT_FALSE(db.load(xml)); });
    EXPECT_EQ(1u, lineCount(out)) << out;
    EXPECT_NE(std::string::npos, out.find("Sliding Sisi file not found!"));
    // A failed load also drops the words of the load before.
    EXPECT_TRUE(db.mSlidingWords.empty());
}

TEST_F(SlidingCacheTest, CacheOfAnotherVersionFallsBackToTheXml)
{
    // Its only word, "ab", is not in the XML, so finding "ab" or not tells which of the two files
    // answered.
    std::string current = cacheWithUnit(stringSlot("a") + stringSlot("") + slots({0, 0, 0, 0, 0}));
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A slot is 4 bytes: the first case swaps just the version slot, and the last leaves 3 bytes,
    // too few to read a version.
    const Case cases[] = {
        {"version 4", slots({4}) + current.substr(4)},
        {"zero length", ""},
        {"cut in the version", current.substr(0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A database that read a good cache before must not take the bad one
        // for a cache of its version.
        SlidingSisiBase db;
        writeFile("sliding.sldb", current);
        ASSERT_TRUE(db.load(xml));
        ASSERT_EQ(1u, db.mSlidingWords.count("ab"));

        writeFile("sliding.sldb", c.bytes);
        std::string out = tracesOf([&] { EXPECT_TRUE(db.load(xml)); });
        // One line only: the fallback to the XML succeeds and adds no report of its own.
        EXPECT_EQ(1u, lineCount(out)) << out;
        EXPECT_NE(std::string::npos, out.find("Sliding Sisi Bin: invalid file version!")) << out;
        // The XML's "lamb", "the" and "a"; nothing of the earlier cache stays behind.
        EXPECT_EQ(3u, db.mSlidingWords.size());
        EXPECT_EQ(0u, db.mSlidingWords.count("ab"));
    }
}

TEST_F(SlidingCacheTest, DamagedCachesStopAtTheDamage)
{
    const std::string goodUnit = stringSlot("a") + stringSlot("") + slots({0, 0, 0, 0, 0});
    struct Case {
        const char* name;
        std::string bytes;
        size_t words;   // kept from before the damage
    };
    // Each case keeps version 5, so the reader gets past the version check and meets the damage
    // further on. replace(20, 4) overwrites the word count while the one good word after it stays.
    // A word whose name was read counts as kept even when its letters or audio are cut short.
    const Case cases[] = {
        {"huge word count", slots({5, 0, 0, 0, 0x7FFFFFFF}), 0},
        {"huge word count with one word", cacheWithUnit(goodUnit).replace(20, 4, slots({0x7FFFFFFF})), 1},
        {"huge letter count", slots({5, 0, 0, 0, 1}) + stringSlot("w") + slots({0, 0x7FFFFFFF}), 1},
        {"huge audio count", slots({5, 0, 0, 0, 1}) + stringSlot("w") + slots({0, 1}) + stringSlot("a") +
                                 stringSlot("") + slots({0, 0, 0, 0, 0x7FFFFFFF}),
         1},
        {"string past the end", slots({5, 0, 0, 0, 2}) + stringSlot("w") + slots({0, 0}) + slots({0x10000}), 1},
        {"header string past the end", slots({5, 0, 0, 0xFFFFFFF0}), 0},
        {"five attached", cacheWithUnit(stringSlot("a") + stringSlot("") + slots({0, 0, 0, 5, 1, 2, 3, 4, 5, 0})), 1},
        {"negative counts", slots({5, 0, 0, 0, 1}) + stringSlot("w") + slots({0, 0xFFFFFFFF}) + stringSlot("") +
                                stringSlot("") + slots({0, 0, 0, 0, 0xFFFFFFFF, 0}),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("sliding.sldb", c.bytes);
        SlidingSisiBase db;
        // The result is true in spite of the damage, since loadFromBin fails only when the version
        // cannot be used.
        tracesOf([&] { EXPECT_TRUE(db.loadFromBin(xml)); });
        EXPECT_EQ(c.words, db.mSlidingWords.size());
        // A kept word may hold a unit read from damaged bytes. Code that loops up to
        // numOfAttached, as expectSameUnit does, relies on this limit to stay inside the attached
        // array.
        for (const auto& entry : db.mSlidingWords)
            for (const SlidingPhoneme* unit : entry.second->letterList)
                EXPECT_LE(unit->numOfAttached, SlidingPhoneme::kMaxAttached);
    }
}

TEST_F(SlidingCacheTest, EveryCutOfACacheLoads)
{
    SlidingSisiBase source;
    ASSERT_TRUE(source.load(xml));
    ASSERT_TRUE(source.saveToBin(xml));
    const std::string whole = readFileBytes(cache);
    // Covers each proper prefix, from the empty file to one byte short of the whole, so a cut
    // falls inside every kind of field.
    for (size_t length = 0; length < whole.size(); ++length) {
        writeFile("sliding.sldb", whole.substr(0, length));
        SlidingSisiBase db;
        bool loaded = false;
        std::string out = tracesOf([&] { loaded = db.loadFromBin(xml); });
        // Too short for its version it is no cache; else the words before
        // the cut are kept, with one report of the damage.
        EXPECT_EQ(length >= 4, loaded) << length;
        // Lengths 0 to 3 give the one report about the version, longer ones the one about the
        // damage; a cut must not set off a report for each field after it.
        EXPECT_EQ(1u, lineCount(out)) << length << out;
        EXPECT_LE(db.mSlidingWords.size(), source.mSlidingWords.size());
    }
}

} // namespace
