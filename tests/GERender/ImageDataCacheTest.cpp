/*
 * Decoded image data is cached by path under a memory budget, and items that sit idle for enough
 * frames are swept out. A load looks the path up, takes the current item while a guard is alive,
 * fills it if it is new and reports the bytes added. The tests drive time by advancing the frame
 * counter by hand. Cache, budget and sweep state are global, so the fixture resets them before and
 * after each test.
 */
#include "GERender/ImageDataCache.h"

#include "GEBase/sys.h"
#include "GERender/Bitset.h"

#include <gtest/gtest.h>

namespace {

class ImageDataCacheTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // The cache is emptied before the budget is set, because a new budget is ignored while
    // anything is cached. Clearing s_bStarted drops a sweep wait that an earlier test began.
    static void reset()
    {
        Imgc_SetEnable(true);
        Imgc_Clear();
        GImgcForceSweep = false;
        GcImgcSweepingStrategy::s_bStarted = false;
        Imgc_SetMaxMemory(0x800000);
    }

    static void frames(unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            sys::addFrameCount();
    }

    // Looks the path up as a texture load does and fills a new item with
    // bytes of pixel data.
    static ImgCacheItem* load(const char* path, unsigned bytes, bool* isNew)
    {
        // The guard must live until the item has been fetched; without one Imgc_GetCurrent returns
        // null.
        ImgCacheGuard guard;
        Imgc_Cache(path);
        ImgCacheItem* item = Imgc_GetCurrent(isNew);
        if (item && *isNew) {
            item->pixels = new unsigned char[bytes];
            item->pixelSize = bytes;
            // The total grows only by what the filler reports. The call returns the running total,
            // so passing 0 just reads it.
            Imgc_UpdateMemSize(bytes);
        }
        return item;
    }

    static const ImgcGcCache::GcBlock* block(const char* path)
    {
        return ImgcGcCacheManager::instance().m_Cache.find(path);
    }
};

TEST_F(ImageDataCacheTest, SwitchedOffItLooksNothingUp)
{
    Imgc_SetEnable(false);
    ImgCacheGuard guard;
    EXPECT_EQ(0, Imgc_Cache("Data/a.udi"));
    // Starting from true shows that the call itself writes false when there is no item.
    bool isNew = true;
    EXPECT_EQ(nullptr, Imgc_GetCurrent(&isNew));
    EXPECT_FALSE(isNew);
}

TEST_F(ImageDataCacheTest, HandsOutItsItemOnlyWhileATextureLoads)
{
    EXPECT_EQ(1, Imgc_Cache("Data/a.udi"));
    bool isNew = true;
    EXPECT_EQ(nullptr, Imgc_GetCurrent(&isNew));
    EXPECT_FALSE(isNew);
}

TEST_F(ImageDataCacheTest, SecondLoadFindsTheItemAndTouchesIt)
{
    bool isNew = false;
    ImgCacheItem* first = load("Data/a.udi", 100, &isNew);
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(100, Imgc_UpdateMemSize(0));
    frames(40);
    ImgCacheItem* second = load("Data/a.udi", 100, &isNew);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(100, Imgc_UpdateMemSize(0));
    // The age is the 40 frames between the two loads. Being over generation x 30, it lifts the
    // generation from 1 to 2.
    EXPECT_EQ(40u, block("Data/a.udi")->age);
    EXPECT_EQ(2u, block("Data/a.udi")->generation);  // 1 x 30 < 40
    // Keys are case sensitive.
    EXPECT_EQ(nullptr, block("Data/A.udi"));
}

TEST_F(ImageDataCacheTest, BudgetChangesOnlyWhileEmpty)
{
    EXPECT_EQ(4096u, Imgc_SetMaxMemory(4096));
    EXPECT_EQ(4096u, Imgc_GetMaxMemory());
    bool isNew;
    load("Data/a.udi", 10, &isNew);
    // The return value echoes the argument even when the change is refused; only Imgc_GetMaxMemory
    // tells which budget holds.
    EXPECT_EQ(1234u, Imgc_SetMaxMemory(1234));
    EXPECT_EQ(4096u, Imgc_GetMaxMemory());
    Imgc_Clear();
    EXPECT_EQ(0, Imgc_UpdateMemSize(0));
    Imgc_SetMaxMemory(1234);
    EXPECT_EQ(1234u, Imgc_GetMaxMemory());
}

TEST_F(ImageDataCacheTest, SweepsIdleItemsOldestFirstAfterThousandFrames)
{
    Imgc_SetMaxMemory(1000);
    bool isNew;
    load("Data/old.udi", 400, &isNew);
    frames(31);
    load("Data/young.udi", 400, &isNew);  // 800 of 1000: above three quarters
    EXPECT_EQ(0, Imgc_Sweep());           // the first test at that level starts the wait
    EXPECT_NE(nullptr, block("Data/old.udi"));
    frames(1000);
    EXPECT_EQ(0, Imgc_Sweep());  // 1000 frames are not enough
    // The wait must exceed 1000 frames, so the 1001st makes the next sweep test pass.
    frames(1);
    ASSERT_NE(nullptr, block("Data/old.udi"));
    // Touch the young one (a hit does not sweep) so that only the old one
    // has idled past 30 frames.
    load("Data/young.udi", 0, &isNew);
    EXPECT_EQ(1, Imgc_Sweep());
    EXPECT_EQ(nullptr, block("Data/old.udi"));
    EXPECT_NE(nullptr, block("Data/young.udi"));
    EXPECT_EQ(400, Imgc_UpdateMemSize(0));
}

TEST_F(ImageDataCacheTest, RefusedEntryMakesTheNextTestPass)
{
    Imgc_SetMaxMemory(1000);
    bool isNew;
    load("Data/a.udi", 1000, &isNew);
    // An item goes only when idle for more than generation x 30 frames, so exactly 30 at
    // generation 1 is still kept.
    frames(30);
    load("Data/b.udi", 10, &isNew);  // refused: the budget is used up
    EXPECT_EQ(nullptr, block("Data/b.udi"));
    // That lookup's own test passed at once, but a.udi had idled only 30
    // frames at generation 1, so it survived.
    EXPECT_NE(nullptr, block("Data/a.udi"));
    frames(1);
    // The flag makes the test pass without the thousand-frame wait, and a.udi has now idled 31
    // frames.
    GImgcForceSweep = true;
    EXPECT_EQ(1, Imgc_Sweep());
    EXPECT_EQ(0, Imgc_UpdateMemSize(0));
}

TEST_F(ImageDataCacheTest, GenerationStopsAtThirtyTwo)
{
    bool isNew;
    load("Data/a.udi", 1, &isNew);
    // 2000 frames exceed even 32 x 30 = 960, so the age condition holds on every hit and only the
    // cap can stop the growth.
    for (int i = 0; i < 40; ++i) {
        frames(2000);
        load("Data/a.udi", 1, &isNew);
    }
    EXPECT_EQ(32u, block("Data/a.udi")->generation);
}

TEST_F(ImageDataCacheTest, ItemsGiveBackTheirBytes)
{
    bool isNew;
    ImgCacheItem* item = load("Data/a.udi", 64, &isNew);
    item->alphaMask = new Bitset(64);
    // The mask's bytes are reported separately from the pixels: 64 bits are two words, 8 bytes,
    // and 64 + 8 = 72.
    Imgc_UpdateMemSize(item->alphaMask->byteSize());
    EXPECT_EQ(72, Imgc_UpdateMemSize(0));
    Imgc_Clear();
    EXPECT_EQ(0, Imgc_UpdateMemSize(0));
}

TEST_F(ImageDataCacheTest, KeyHashMatchesTheStoredFormula)
{
    GcImgcComparison comparison;
    EXPECT_EQ(0u, comparison.hash(""));
    EXPECT_EQ(65u * 131925805u, comparison.hash("A"));
    // Each step multiplies the hash so far by 399283 and adds the character times 131925805,
    // wrapping at 32 bits, so the order of characters matters.
    EXPECT_EQ(66u * 131925805u + 65u * 131925805u * 399283u, comparison.hash("AB"));
    // Bytes above 127 count as negative.
    EXPECT_EQ(static_cast<uint32_t>(-1) * 131925805u, comparison.hash("\xff"));
}

} // namespace
