#include "GERender/TilingTexture.h"

#include "TixFixtures.h"

using namespace tixfix;
using TilingTexture::g_TilingMapFile;

namespace {

constexpr int kFail = int(0x80004005);

class TixFiles : public fixtures::FileTest {
protected:
    TixFiles() : FileTest("Tix") {}

    void TearDown() override { Tix_UnloadDataBase(); }

    // The database "db" under the test folder, which is the root folder.
    int open(Bytes const& db)
    {
        write("db", db);
        return Tix_LoadDataBase((mDir + "/").c_str(), "db");
    }

    std::string root() const { return mDir + "/"; }
};

TEST_F(TixFiles, LookupFoldsParentFoldersAndRemovesThePrefix)
{
    ASSERT_EQ(0, system(("mkdir -p '" + mDir + "/p1'").c_str()));
    write("p1/bank.tal", bank({wholeImage(40, 20)}));
    ASSERT_EQ(open(dataBase("Data/Images", {{"bank.tal", "p1/a", 0}})), 0);

    struct Case {
        char const* name;
        bool found;
    } const cases[] = {
        {"Data/Images/p1/a", true},
        {"Data/Images/pages/../p1/a", true},
        {"Data/Images/p1/x/y/../../a", true},
        {"Data/Images/p1/b", false},
        {"Data/Images", false},  // shorter than the prefix and its "/"
        {"", false},
        {"Data/Images/", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Tix_IsFileExist(c.name), c.found) << c.name;
    EXPECT_EQ(g_TilingMapFile.banks.count(root() + "p1/bank.tal"), 1u);
}

TEST_F(TixFiles, PicturesOfOneBankShareIt)
{
    write("bank.tal", bank({wholeImage(40, 20), wholeImage(16, 16)}));
    ASSERT_EQ(open(dataBase("Data", {{"bank.tal", "a", 0}, {"bank.tal", "b", 1}, {"bank.tal", "c", 2}})), 0);
    auto* a = g_TilingMapFile.Find("Data/a");
    auto* b = g_TilingMapFile.Find("Data/b");
    ASSERT_TRUE(a && b && a->bank);
    EXPECT_EQ(a->bank, b->bank);
    // The bank map's reference and one per entry that points at it.
    EXPECT_EQ(a->bank->refCount, 3);
    EXPECT_TRUE(Tix_IsFileExist("Data/b"));
    EXPECT_FALSE(Tix_IsFileExist("Data/c"));  // index past the bank's images

    // A second database is refused while one is loaded.
    EXPECT_EQ(Tix_LoadDataBase(root().c_str(), "db"), kFail);
    EXPECT_EQ(Tix_UnloadDataBase(), 0);
    EXPECT_FALSE(Tix_IsFileExist("Data/a"));
    EXPECT_EQ(Tix_LoadDataBase(root().c_str(), "db"), 0);
}

TEST_F(TixFiles, CellsAreGroupedIntoRunsByPage)
{
    Image image{48, 16, 40, 16, {{3, 0, 0, 0, 0}, {0, 1, 0, 1, 0}, {3, 2, 0, 2, 0}, {1, 3, 0, 1, 1}}};
    write("bank.tal", bank({image}));
    ASSERT_EQ(open(dataBase("D", {{"bank.tal", "a", 0}})), 0);
    auto* entry = g_TilingMapFile.Find("D/a");
    ASSERT_TRUE(entry && entry->bank);
    TilingTexture::TiTextureInfo const& info = entry->bank->images[0];
    ASSERT_EQ(info.runs.size(), 3u);
    unsigned const expected[3][3] = {{0, 0, 1}, {1, 1, 1}, {3, 2, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(info.runs[i].page, expected[i][0]);
        EXPECT_EQ(info.runs[i].firstCell, expected[i][1]);
        EXPECT_EQ(info.runs[i].cellCount, expected[i][2]);
    }
    EXPECT_EQ(info.pageCount, 3);
    EXPECT_EQ(entry->bank->pageArraySize, 4u);
    EXPECT_EQ(info.minX, 0);
    EXPECT_EQ(info.maxX, 2);
    EXPECT_EQ(info.maxY, 1);
    EXPECT_EQ(info.cells[3].page(), 3u);
}

TEST_F(TixFiles, DamagedDatabasesAreRefused)
{
    Bytes const good = dataBase("Data", {{"bank.tal", "a", 0}, {"bank.tal", "b", 0}});
    Bytes longString = dataBase("Data", {{std::string(260, 'x'), "a", 0}});
    Bytes countPastEnd = good;
    countPastEnd[0] = 200;
    struct Case {
        char const* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in the prefix", Bytes(good.begin(), good.begin() + 5)},
        {"cut in an entry", Bytes(good.begin(), good.end() - 3)},
        {"string over 259 bytes", longString},
        {"count past the end", countPastEnd},
    };
    write("bank.tal", bank({wholeImage(16, 16)}));
    for (Case const& c : cases) {
        EXPECT_EQ(open(c.bytes), kFail) << c.what;
        EXPECT_FALSE(g_TilingMapFile.loaded) << c.what;
        EXPECT_TRUE(g_TilingMapFile.entries.empty()) << c.what;
    }
    EXPECT_EQ(Tix_LoadDataBase(root().c_str(), "missing"), kFail);
    EXPECT_EQ(open(dataBase("Data", {{std::string(259, 'x'), "a", 0}})), 0);
}

TEST_F(TixFiles, DamagedBanksAreNotRecorded)
{
    Bytes const good = bank({wholeImage(40, 20)});
    Bytes imagesPastEnd = good;
    imagesPastEnd[4] = 50;
    Bytes cellsPastEnd = good;
    cellsPastEnd[16 + 8] = 200;
    struct Case {
        char const* what;
        Bytes bytes;
    } cases[] = {
        {"cut in the header", Bytes(good.begin(), good.begin() + 10)},
        {"cut in the cells", Bytes(good.begin(), good.end() - 2)},
        {"format 1", bank({wholeImage(40, 20)}, 1)},
        {"image count past the end", imagesPastEnd},
        {"cell count past the end", cellsPastEnd},
    };
    ASSERT_EQ(open(dataBase("Data", {{"bank.tal", "a", 0}})), 0);
    for (Case const& c : cases) {
        write("bank.tal", c.bytes);
        EXPECT_FALSE(Tix_IsFileExist("Data/a")) << c.what;
        EXPECT_TRUE(g_TilingMapFile.banks.empty()) << c.what;
    }
    // Tried again on the next lookup once the file is good.
    write("bank.tal", good);
    EXPECT_TRUE(Tix_IsFileExist("Data/a"));
}

TEST_F(TixFiles, AFileThatIsNoBankIsRememberedAsMissing)
{
    write("bank.tal", bank({wholeImage(40, 20)}, 2, 0x12345678));
    ASSERT_EQ(open(dataBase("Data", {{"bank.tal", "a", 0}})), 0);
    EXPECT_FALSE(Tix_IsFileExist("Data/a"));
    ASSERT_EQ(g_TilingMapFile.banks.count(root() + "bank.tal"), 1u);
    EXPECT_EQ(g_TilingMapFile.banks[root() + "bank.tal"], nullptr);
    write("bank.tal", bank({wholeImage(40, 20)}));
    EXPECT_FALSE(Tix_IsFileExist("Data/a"));
    _TiTexture* texture = reinterpret_cast<_TiTexture*>(1);
    EXPECT_EQ(Tix_Load("Data/a", &texture, false), kFail);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(TixFiles, HitTestWithoutAlpha)
{
    write("bank.tal", bank({wholeImage(40, 20)}));
    ASSERT_EQ(open(dataBase("Data", {{"bank.tal", "a", 0}})), 0);
    auto* entry = g_TilingMapFile.Find("Data/a");
    ASSERT_TRUE(entry && entry->bank);
    _TiTexture handle;
    handle.bank = entry->bank;
    handle.index = 0;
    handle.instanceId = 0;
    struct Case {
        int x, y;
        bool inside;
    } const cases[] = {{0, 0, true}, {40, 20, true}, {41, 0, false}, {0, 21, false}, {-1, 0, false}};
    for (Case const& c : cases)
        EXPECT_EQ(Tix_IsOpaque(&handle, c.x, c.y, false), c.inside) << c.x << ", " << c.y;
    unsigned w = 0, h = 0;
    Tix_GetSize(&handle, &w, &h);
    EXPECT_EQ(w, 40u);
    EXPECT_EQ(h, 20u);
    Tix_GetSize(nullptr, &w, &h);
    EXPECT_EQ(w, 0u);
    handle.index = 5;
    EXPECT_FALSE(Tix_IsOpaque(&handle, 0, 0, false));
    EXPECT_EQ(Tix_Draw(&handle, Fixed(10), Fixed(10), 0), kFail);
}

}  // namespace
