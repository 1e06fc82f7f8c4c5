// The book's image list file and the spread image cache, on the sample's
// tiled-image database.
#include "IStage/ISBookImageList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "GEBase/BinaryAccess.h"
#include "GEBase/TestFiles.h"
#include "GERender/TilingTexture.h"
#include "Tomora/QzEngine.h"

namespace {

// The outer index is the spread number and the inner one the position of an image name in that
// spread. Empty names and empty spreads keep their place.
typedef std::vector<std::vector<std::string>> Spreads;

const char kDatabase[] = "Data/Tiles/tiles.db";
// The sample database's one picture, seen from the book folder "Data/Book.1/".
const char kPicture[] = "../Tiles/Sample/picture.png";

// The bytes of a list file: the header, then the given words and strings.
class ListBytes {
public:
    // The default header is one that loads. Passing another magic or version gives an otherwise
    // well-formed file that must be refused; the third word stays 7 throughout.
    explicit ListBytes(uint32_t magic = BookImageList::kMagic, uint32_t version = BookImageList::kVersion)
    {
        mWriter << magic << version << uint32_t(7);
    }
    ListBytes& u32(uint32_t value)
    {
        mWriter << value;
        return *this;
    }
    // Writes a length word, then the text filled up to a multiple of four bytes. The 19-character
    // database path therefore takes 4 + 20 bytes, and "wxyz" takes 4 + 4.
    ListBytes& str(const std::string& text)
    {
        mWriter << text;
        return *this;
    }
    // A whole list: the database path and the spreads.
    ListBytes& list(const std::string& database, const Spreads& spreads)
    {
        str(database).u32(uint32_t(spreads.size()));
        for (const std::vector<std::string>& names : spreads) {
            u32(uint32_t(names.size()));
            for (const std::string& name : names)
                str(name);
        }
        return *this;
    }
    // Copies only what lies before the write position, then keeps the first cut bytes; the default
    // keeps everything. As the result is a copy, this can end a chain on a temporary.
    std::string bytes(size_t cut = std::string::npos) const
    {
        const std::vector<uint8_t>& buffer = mWriter.getBuffer();
        std::string all(buffer.begin(), buffer.begin() + mWriter.getPosition());
        return all.substr(0, cut);
    }

private:
    BinaryAccess::DataWriter<> mWriter;
};

// Gives each test its own folder tree and makes it the working directory, so that the relative
// paths in the lists resolve. The working directory, the engine's book folder and the image cache
// are shared by the whole process and have to be put back afterwards.
class BookImageListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = freshTestFolder("ISBookImageList");
        // The old directory must be read before chdir, since TearDown returns to it.
        ASSERT_NE(nullptr, getcwd(mCwd, sizeof(mCwd)));
        // The tiles are copied next to Book.1, because kPicture climbs out of the book folder with
        // "../Tiles/".
        ASSERT_EQ(0, system(("mkdir -p '" + mDir + "/Data/Book.1' && cp -r '" + SB_SAMPLE_DIR + "/Data/Tiles' '" + mDir +
                             "/Data/'")
                                .c_str()));
        ASSERT_EQ(0, chdir(mDir.c_str()));
        Tomora::QzEngine& engine = Tomora::QzEngine::instance();
        mSavedBase = engine.getBookBasePath();
        engine.setBookBasePath("Data/Book.1/");
    }

    void TearDown() override
    {
        // Drops the cached images while their database is still loaded. Uncaching empties only the
        // images, so the list of names is cleared separately.
        ISCore_UncacheSpreadImages();
        GSpreadImageCache.spreadImages.clear();
        Tix_UnloadDataBase();
        Tomora::QzEngine::instance().setBookBasePath(mSavedBase);
        EXPECT_EQ(0, chdir(mCwd));
    }

    void Write(const std::string& path, const std::string& bytes)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a load reads it. An earlier file of that path is overwritten.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string mDir;
    std::string mSavedBase;
    char mCwd[4096] = {};
};

TEST_F(BookImageListTest, ReadsHeaderDatabaseAndSpreadsAndRejectsBadFiles)
{
    // The name claims 1000 bytes but only three follow. Both names of the spread are then expected
    // to be empty, not partly filled.
    const std::string cutName = ListBytes().str(kDatabase).u32(1).u32(2).u32(1000).bytes() + "abc";
    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
        Spreads spreads;
    };
    // A bad header or an unusable database path fails the load, but damage after the path does
    // not: what was read stays and the rest is empty. For the cut at 52, the header takes 12
    // bytes, the path 24, the spread count 4, the image count 4 and "a" 8, which makes 52. So "a"
    // survives, its two neighbours are empty names, and the other two spreads exist without names.
    // A count too large for the file yields no entries.
    const Case cases[] = {
        {"no spreads", ListBytes().list(kDatabase, {}).bytes(), true, {}},
        {"names of 5, 0 and 4 bytes", ListBytes().list(kDatabase, {{"abcde", "", "wxyz"}, {"q"}}).bytes(), true,
         {{"abcde", "", "wxyz"}, {"q"}}},
        {"cut inside the first spread's names",
         ListBytes().list(kDatabase, {{"a", "bb", "ccc"}, {"d"}, {"e"}}).bytes(52), true, {{"a", "", ""}, {}, {}}},
        {"cut before the spread count", ListBytes().str(kDatabase).bytes(), true, {}},
        {"an image count past the end", ListBytes().str(kDatabase).u32(2).u32(0xFFFFFFF0u).str("x").bytes(), true,
         {{}, {}}},
        {"a spread count past the end", ListBytes().str(kDatabase).u32(0xFFFFFFFFu).u32(1).bytes(), true, {}},
        {"a name length past the end", cutName, true, {{"", ""}}},
        {"missing database", ListBytes().list("Data/Tiles/none.db", {{"a"}}).bytes(), false, {}},
        {"database path past the end", ListBytes().u32(400).bytes() + "Data", false, {}},
        {"version 1", ListBytes(BookImageList::kMagic, 1).list(kDatabase, {}).bytes(), false, {}},
        {"version 3", ListBytes(BookImageList::kMagic, 3).list(kDatabase, {}).bytes(), false, {}},
        {"foreign magic", ListBytes(0x474E5089, 2).list(kDatabase, {}).bytes(), false, {}},
        {"cut header", ListBytes().bytes(10), false, {}},
        {"empty file", "", false, {}},
    };
    // Header, database path, the spread count, then per spread its count
    // and its names: the 5-byte name takes 4 + 8 bytes, the empty one 4.
    EXPECT_EQ(12u + (4 + 20) + 4 + (4 + 12 + 4 + 8) + (4 + 8),
              ListBytes().list(kDatabase, {{"abcde", "", "wxyz"}, {"q"}}).bytes().size());
    for (const Case& c : cases) {
        BookImageList list;
        // What an earlier list held never stays.
        list.spreadImages = {{"old"}};
        Write("Data/Book.1/TixBase.tix", c.bytes);
        // The path is given without an extension, yet the file just written ends in ".tix": load
        // supplies the ending. The spreads are compared after failures too, where they must be
        // empty.
        EXPECT_EQ(c.loads, list.load("Data/Book.1/TixBase")) << c.what;
        EXPECT_EQ(c.spreads, list.spreadImages) << c.what;
    }
    BookImageList list;
    EXPECT_FALSE(list.load("Data/Book.1/Missing"));
}

TEST_F(BookImageListTest, OnlyADotInTheFileNameIsReplaced)
{
    Write("Data/Book.1/TixBase.tix", ListBytes().list(kDatabase, {{"a"}}).bytes());
    BookImageList list;
    EXPECT_TRUE(list.load("Data/Book.1/TixBase"));
    // No "TixBase.bin" exists, so this passes only if ".bin" is swapped for ".tix". In the call
    // before, the only dot belongs to the folder "Book.1" and must stay.
    EXPECT_TRUE(list.load("Data/Book.1/TixBase.bin"));
    // One spread after two loads into the same object shows that a load replaces the list and does
    // not append to it.
    EXPECT_EQ(Spreads({{"a"}}), list.spreadImages);
    // The book's list is "TixBase" in the engine's book folder.
    EXPECT_EQ(1, ISCore_LoadBookImageList());
    EXPECT_EQ(Spreads({{"a"}}), GSpreadImageCache.spreadImages);
}

TEST_F(BookImageListTest, TheCacheHoldsTheImagesOfOneSpread)
{
    // The database has to be loaded before caching, as the pictures are opened from it.
    ASSERT_EQ(0, Tix_LoadDataBase("Data/Tiles/", "tiles.db"));
    Write("Data/Book.1/TixBase.tix",
          ListBytes().list(kDatabase, {{}, {kPicture, "missing.png"}, {kPicture, kPicture, kPicture}}).bytes());
    ASSERT_EQ(1, ISCore_LoadBookImageList());

    // Names that do not open are left out.
    EXPECT_EQ(1, ISCore_CacheSpreadImages(1));
    // A name listed three times counts three times; duplicates are not merged.
    EXPECT_EQ(3, ISCore_CacheSpreadImages(2));
    // Three, not four: the image cached for spread 1 was dropped when spread 2 came in.
    EXPECT_EQ(3u, GSpreadImageCache.images.size());
    // Spreads outside the list keep the cache.
    EXPECT_EQ(0, ISCore_CacheSpreadImages(-1));
    // With three spreads the last valid index is 2, so 3 is the first one past the end.
    EXPECT_EQ(0, ISCore_CacheSpreadImages(3));
    EXPECT_EQ(3u, GSpreadImageCache.images.size());
    // The cache step itself empties it first.
    EXPECT_EQ(0, GSpreadImageCache.cacheImages(3));
    EXPECT_TRUE(GSpreadImageCache.images.empty());
    // Fills the cache again, so that the uncache call below has something to remove.
    EXPECT_EQ(1, ISCore_CacheSpreadImages(1));
    ISCore_UncacheSpreadImages();
    EXPECT_TRUE(GSpreadImageCache.images.empty());

    // A list without spreads caches nothing.
    Write("Data/Book.1/TixBase.tix", ListBytes().list(kDatabase, {}).bytes());
    ASSERT_EQ(1, ISCore_LoadBookImageList());
    EXPECT_EQ(0, ISCore_CacheSpreadImages(0));
    // The direct call makes its own range check: even index 0 is outside an empty list.
    EXPECT_EQ(0, GSpreadImageCache.cacheImages(0));
    // A failed load leaves the list empty.
    Write("Data/Book.1/TixBase.tix", ListBytes(BookImageList::kMagic, 3).list(kDatabase, {{kPicture}}).bytes());
    EXPECT_EQ(0, ISCore_LoadBookImageList());
    EXPECT_TRUE(GSpreadImageCache.spreadImages.empty());
    EXPECT_EQ(0, ISCore_CacheSpreadImages(0));
}

}  // namespace
