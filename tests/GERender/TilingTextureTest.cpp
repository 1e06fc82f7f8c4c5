/*
 * Checks how tiled pictures are looked up, loaded, hit-tested and drawn, with databases and banks
 * that tixfix builds in memory and the fixture writes to a test folder. A lookup goes from a
 * picture's name to its entry and then to its bank, which is read at that moment and recorded in
 * the global g_TilingMapFile. The tests share that global, so a database opened by one has to be
 * unloaded before the next. The drawing fixture adds page images and a current GL context, and
 * pixels read back from the screen are compared with the colour function that painted the pages.
 */
#include "GERender/TilingTexture.h"

#include <functional>

#include "GERender/GLTextureManager.h"
#include "GERender/Render2D.h"
#include "GLTestSupport.h"
#include "TixFixtures.h"

using namespace tixfix;
using TilingTexture::g_TilingMapFile;

namespace {

// The value is above INT_MAX, so it needs the explicit cast to compare with the int results.
constexpr int kFail = int(0x80004005);

class TixFiles : public fixtures::FileTest {
protected:
    TixFiles() : FileTest("Tix") {}

    // The loaded database is global and a second load is refused while it is there, so without
    // this unload the next test's open() would fail.
    void TearDown() override { Tix_UnloadDataBase(); }

    // The database "db" under the test folder, which is the root folder.
    int open(Bytes const& db)
    {
        // Replaces the "db" of an earlier call, so a test may call open() again after a load that
        // failed.
        write("db", db);
        return Tix_LoadDataBase((mDir + "/").c_str(), "db");
    }

    std::string root() const { return mDir + "/"; }
};

// A name is matched after its ".." steps are folded and the prefix with its "/" is taken off:
// "Data/Images/p1/x/y/../../a" leaves the key "p1/a".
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
    // The entry names only "bank.tal"; the bank is recorded under the folder of the key, "p1/",
    // below the root.
    EXPECT_EQ(g_TilingMapFile.banks.count(root() + "p1/bank.tal"), 1u);
}

TEST_F(TixFiles, PicturesOfOneBankShareIt)
{
    write("bank.tal", bank({wholeImage(40, 20), wholeImage(16, 16)}));
    // Entry c asks for image 2 of a bank that has images 0 and 1. The database still loads, and
    // the bad index shows at the lookup.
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
    // The cells are listed with pages 3, 0, 3, 1; loading has to reorder them to 0, 1, 3, 3 so
    // that each page's cells lie together.
    Image image{48, 16, 40, 16, {{3, 0, 0, 0, 0}, {0, 1, 0, 1, 0}, {3, 2, 0, 2, 0}, {1, 3, 0, 1, 1}}};
    write("bank.tal", bank({image}));
    ASSERT_EQ(open(dataBase("D", {{"bank.tal", "a", 0}})), 0);
    auto* entry = g_TilingMapFile.Find("D/a");
    ASSERT_TRUE(entry && entry->bank);
    TilingTexture::TiTextureInfo const& info = entry->bank->images[0];
    ASSERT_EQ(info.runs.size(), 3u);
    // Each row is page, first cell and cell count. The last run, {3, 2, 2}, takes cells 2 and 3 of
    // the reordered list.
    unsigned const expected[3][3] = {{0, 0, 1}, {1, 1, 1}, {3, 2, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(info.runs[i].page, expected[i][0]);
        EXPECT_EQ(info.runs[i].firstCell, expected[i][1]);
        EXPECT_EQ(info.runs[i].cellCount, expected[i][2]);
    }
    // Three different pages are used, but the page array reaches up to the highest number, 3, so
    // it has 4 places and the one for page 2 goes unused.
    EXPECT_EQ(info.pageCount, 3);
    EXPECT_EQ(entry->bank->pageArraySize, 4u);
    EXPECT_EQ(info.minX, 0);
    EXPECT_EQ(info.maxX, 2);
    EXPECT_EQ(info.maxY, 1);
    EXPECT_EQ(info.cells[3].page(), 3u);
}

// A database is taken whole or not at all: a refused load leaves no entries and the loaded flag
// false, so the next load needs no unload first.
TEST_F(TixFiles, DamagedDatabasesAreRefused)
{
    Bytes const good = dataBase("Data", {{"bank.tal", "a", 0}, {"bank.tal", "b", 0}});
    Bytes longString = dataBase("Data", {{std::string(260, 'x'), "a", 0}});
    Bytes countPastEnd = good;
    // Byte 0 is the low byte of the entry count, so the file now promises 200 entries where two
    // follow.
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
    // 259 characters is the longest string accepted. No bank of that name exists, which does not
    // matter because loading a database opens no bank.
    EXPECT_EQ(open(dataBase("Data", {{std::string(259, 'x'), "a", 0}})), 0);
}

// A bank with the right signature but damaged contents stays out of the bank map, so the next
// lookup reads the file again.
TEST_F(TixFiles, DamagedBanksAreNotRecorded)
{
    Bytes const good = bank({wholeImage(40, 20)});
    Bytes imagesPastEnd = good;
    imagesPastEnd[4] = 50;
    Bytes cellsPastEnd = good;
    // The first image starts at byte 16 and its cell count follows four 16-bit sizes, so byte 24
    // is the low byte of that count: 200 cells instead of 6.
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

// A wrong signature is a lasting answer: the map keeps the path with a null bank, and the good
// file written later is not read. Code that walks the map must expect null banks.
TEST_F(TixFiles, AFileThatIsNoBankIsRememberedAsMissing)
{
    write("bank.tal", bank({wholeImage(40, 20)}, 2, 0x12345678));
    ASSERT_EQ(open(dataBase("Data", {{"bank.tal", "a", 0}})), 0);
    EXPECT_FALSE(Tix_IsFileExist("Data/a"));
    ASSERT_EQ(g_TilingMapFile.banks.count(root() + "bank.tal"), 1u);
    EXPECT_EQ(g_TilingMapFile.banks[root() + "bank.tal"], nullptr);
    write("bank.tal", bank({wholeImage(40, 20)}));
    EXPECT_FALSE(Tix_IsFileExist("Data/a"));
    // The non-null start value shows that a failed load clears the pointer itself.
    _TiTexture* texture = reinterpret_cast<_TiTexture*>(1);
    EXPECT_EQ(Tix_Load("Data/a", &texture, false), kFail);
    EXPECT_EQ(texture, nullptr);
}

// Without the alpha test a hit depends on the size alone, and the far edges count as inside: for
// 40 x 20, (40, 20) hits and (41, 0) misses.
TEST_F(TixFiles, HitTestWithoutAlpha)
{
    write("bank.tal", bank({wholeImage(40, 20)}));
    ASSERT_EQ(open(dataBase("Data", {{"bank.tal", "a", 0}})), 0);
    auto* entry = g_TilingMapFile.Find("Data/a");
    ASSERT_TRUE(entry && entry->bank);
    // Built by hand, borrowing the entry's bank without adding a reference, so it must not be
    // passed to Tix_Release.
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

// Pictures with their page textures, drawn on the GL context.
class TixDrawing : public TixFiles {
protected:
    using Colour = std::function<gltest::Rgba(unsigned x, unsigned y)>;

    void SetUp() override
    {
        TixFiles::SetUp();
        // The context must be current before the GL calls below. The translation puts the
        // picture's origin at (10, 10), which leaves room to check pixels to its left.
        gltest::makeCurrent();
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glTranslatef(10, 10, 0);
    }

    // Writes "bank.tal" with the image and its pages "bank_page%d.png" of
    // 256 x 32 pixels, each slot holding its cell with the border repeated.
    void writeBank(Image const& image, Colour const& colour)
    {
        write("bank.tal", bank({image}));
        // A slot is 18 pixels wide and high, so this page has room for 14 columns and 3 rows;
        // cells passed in must stay within them.
        unsigned const pageW = 256, pageH = 64;
        std::map<unsigned, Bytes> pages;
        for (Cell const& c : image.cells) {
            Bytes& page = pages[c.page];
            // The first cell of a page allocates it zeroed; for later cells the size is unchanged,
            // so what was painted stays.
            page.resize(pageW * pageH * 4);
            for (unsigned py = 0; py < 18; ++py)
                for (unsigned px = 0; px < 18; ++px) {
                    // Maps slot pixels 0 and 1 to cell pixel 0, and 16 and 17 to cell pixel 15. A
                    // cell with x = 2 thus covers picture columns 32 to 47.
                    unsigned const x = c.x * 16 + std::min(std::max(px, 1u) - 1, 15u);
                    unsigned const y = c.y * 16 + std::min(std::max(py, 1u) - 1, 15u);
                    gltest::Rgba const rgba = x < image.width && y < image.height ? colour(x, y) : gltest::Rgba{};
                    uint8_t* out = &page[((c.row * 18 + py) * pageW + c.column * 18 + px) * 4];
                    out[0] = rgba.r;
                    out[1] = rgba.g;
                    out[2] = rgba.b;
                    out[3] = rgba.a;
                }
        }
        for (auto const& p : pages)
            write("bank_page" + std::to_string(p.first) + ".png", fixtures::pngFile(pageW, pageH, PNG_COLOR_TYPE_RGBA, 8, p.second));
    }

    static gltest::Rgba at(int x, int y) { return gltest::pixel(10 + x, 10 + y); }
};

// Tells columns apart beyond 255, where red starts again and green steps up by 100: (309, 15)
// gives red 53 and green 115. Blue is 50 throughout, so no painted pixel is black.
gltest::Rgba ramp(unsigned x, unsigned y) { return {uint8_t(x % 256), uint8_t(x / 256 * 100 + y), 50, 255}; }

TEST_F(TixDrawing, CropDrawsTheColumnsInsideTheWidth)
{
    writeBank(wholeImage(100, 16), ramp);
    ASSERT_EQ(open(dataBase("D", {{"bank.tal", "a", 0}})), 0);
    _TiTexture* texture = nullptr;
    ASSERT_EQ(Tix_Load("D/a", &texture, false), 0);
    ASSERT_NE(texture, nullptr);

    EXPECT_EQ(Tix_Draw(texture, Fixed(80), Fixed(16), kTixDrawCrop), 0);
    EXPECT_EQ(at(0, 0), ramp(0, 0));
    EXPECT_EQ(at(64, 15), ramp(64, 15));
    EXPECT_EQ(at(79, 0), ramp(79, 0));  // column 4 whole
    EXPECT_EQ(at(80, 0), gltest::kBlack);  // column 5 left out

    // Clearing keeps the first draw's pixels from passing for this one's. Mode 3 reports success
    // and leaves the origin undrawn.
    RH_ClearScreen();
    EXPECT_EQ(Tix_Draw(texture, Fixed(80), Fixed(16), 3), 0);
    EXPECT_EQ(at(0, 0), gltest::kBlack);
    EXPECT_EQ(Tix_Release(texture), 0);
}

TEST_F(TixDrawing, CentreShiftsTheWiderPictureAndCutsItsEdges)
{
    // 320 pixels: 20 columns over three pages, 8 slots a page.
    Image image{320, 16, 320, 16, {}};
    // Columns 0 to 7 lie on page 0, 8 to 15 on page 1 and 16 to 19 on page 2, so one draw needs
    // three textures.
    for (unsigned x = 0; x < 20; ++x)
        image.cells.push_back({x / 8, x % 8, 0, x, 0});
    writeBank(image, ramp);
    ASSERT_EQ(open(dataBase("D", {{"bank.tal", "a", 0}})), 0);
    _TiTexture* texture = nullptr;
    ASSERT_EQ(Tix_Load("D/a", &texture, false), 0);

    // The shift is (300 - 320) / 2 = -10, so screen column 0 shows picture column 10 and column
    // 299 shows 309. Screen columns 5 and 6 lie on either side of the seam between two cells.
    EXPECT_EQ(Tix_Draw(texture, Fixed(300), Fixed(16), kTixDrawCentre), 0);
    EXPECT_EQ(at(0, 0), ramp(10, 0));  // shifted by -10
    EXPECT_EQ(at(5, 3), ramp(15, 3));
    EXPECT_EQ(at(6, 3), ramp(16, 3));
    EXPECT_EQ(at(299, 15), ramp(309, 15));
    EXPECT_EQ(at(300, 0), gltest::kBlack);
    EXPECT_EQ(at(-1, 0), gltest::kBlack);
    Tix_Release(texture);
}

TEST_F(TixDrawing, HandlesHoldTheirBankAndPages)
{
    writeBank(wholeImage(40, 20), ramp);
    ASSERT_EQ(open(dataBase("D", {{"bank.tal", "a", 0}, {"bank.tal", "b", 0}})), 0);
    _TiTexture *a = nullptr, *b = nullptr;
    ASSERT_EQ(Tix_Load("D/a", &a, false), 0);
    ASSERT_EQ(Tix_Load("D/b", &b, false), 0);
    EXPECT_EQ(a->bank, b->bank);
    EXPECT_NE(a->instanceId, b->instanceId);
    // The bank map, two entries and two handles.
    EXPECT_EQ(a->bank->refCount, 5);
    std::string const page = root() + "bank_page0.png";
    // This pointer is not counted: the 2 comes from the two handles alone. It must not be read
    // after the last release, so the end of the test asks the manager by name.
    GLTexture* texture = gxGetTextureManager()->FindTextureByName(page);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->m_iRefCount, 2);
    Tix_Release(a);
    EXPECT_EQ(b->bank->refCount, 4);
    EXPECT_EQ(texture->m_iRefCount, 1);
    Tix_Release(b);
    EXPECT_EQ(gxGetTextureManager()->FindTextureByName(page), nullptr);
}

TEST_F(TixDrawing, AMissingPageFailsTheOpenAndHoldsNothing)
{
    Image image = wholeImage(32, 16);
    // Puts the second cell on a page of its own, whose file is then removed. The load fails with
    // page 0 present, and page 0 must not stay held.
    image.cells[1].page = 1;
    writeBank(image, ramp);
    ASSERT_EQ(0, system(("rm '" + root() + "bank_page1.png'").c_str()));
    ASSERT_EQ(open(dataBase("D", {{"bank.tal", "a", 0}})), 0);
    _TiTexture* texture = nullptr;
    EXPECT_EQ(Tix_Load("D/a", &texture, false), kFail);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(gxGetTextureManager()->FindTextureByName(root() + "bank_page0.png"), nullptr);
}

TEST_F(TixDrawing, HitTestsReadThePageMask)
{
    // Transparent where x >= 30 and y >= 10.
    auto colour = [](unsigned x, unsigned y) {
        return x >= 30 && y >= 10 ? gltest::Rgba{0, 0, 0, 0} : gltest::kWhite;
    };
    writeBank(wholeImage(40, 20), colour);
    ASSERT_EQ(open(dataBase("D", {{"bank.tal", "a", 0}})), 0);
    // Loaded first without a mask, then opened with one: the shared page
    // gets its mask.
    _TiTexture *plain = nullptr, *masked = nullptr;
    ASSERT_EQ(Tix_Load("D/a", &plain, false), 0);
    ASSERT_EQ(Tix_Load("D/a", &masked, true), 0);
    struct Case {
        int x, y;
        bool alpha, opaque;
    } const cases[] = {
        {5, 5, true, true},     {35, 15, true, false}, {35, 15, false, true},
        {29, 15, true, true},   {40, 20, false, true}, {41, 0, false, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Tix_IsOpaque(masked, c.x, c.y, c.alpha), c.opaque) << c.x << ", " << c.y << " " << c.alpha;
    // The mask belongs to the shared page, not to the handle: plain was loaded without one, yet
    // now answers from the mask that loading the second handle added.
    EXPECT_EQ(Tix_IsOpaque(plain, 35, 15, true), false);
    Tix_Release(plain);
    Tix_Release(masked);
}

}  // namespace
