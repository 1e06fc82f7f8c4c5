/*
 * Exercises two fixed-size block pools, the objects allocated from them and a fixed-capacity
 * array. The simple pool works as a queue: blocks leave at the head of the free list, return at
 * the tail, and the last free slot stays behind as a sentinel. The list pool reuses the last freed
 * block first and also links the used blocks from newest to oldest. Both answer a full pool with
 * null and trace a wrong Free without changing their state, so the tests check counts and later
 * allocations after each bad call.
 */
#include "GEBase/MemoryPool.h"
#include "GEBase/tUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Runs f with standard output captured and returns what was printed.
template <class F>
std::string captured(F f)
{
    // gtest allows one capture of standard output at a time, so f must not start its own.
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

TEST(SimplePool, SentinelIsNotHandedOutAndFreedBlocksGoLast)
{
    // A pool for one block has two slots. The first goes to a and the second stays as the
    // sentinel; once a is freed behind it, the second can be handed out and a's slot takes over as
    // the sentinel.
    FXMemoryPool_Simple pool(16, 1);
    void* a = pool.Malloc();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pool.Malloc(), nullptr);
    pool.Free(a);
    void* b = pool.Malloc();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a); // the former sentinel slot
    EXPECT_EQ(pool.Malloc(), nullptr);
    pool.Free(b);
    EXPECT_EQ(pool.Malloc(), a);
}

TEST(SimplePool, ReuseOrderFollowsTheFreeList)
{
    FXMemoryPool_Simple pool(8, 4);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(pool.Malloc());
    EXPECT_EQ(pool.Malloc(), nullptr);
    EXPECT_EQ(pool.getInUseNum(), 4u);
    // Blocks are handed out in address order.
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(blocks[i], blocks[i - 1]);
    // The free list now holds the old sentinel, then blocks[2], then blocks[0], and Malloc takes
    // them in that order until one is left.
    pool.Free(blocks[2]);
    pool.Free(blocks[0]);
    void* sentinel = pool.Malloc();
    EXPECT_EQ(pool.Malloc(), blocks[2]);
    EXPECT_EQ(pool.Malloc(), nullptr); // blocks[0] is the new sentinel
    // This puts a slot behind blocks[0], which therefore stops being the last free one and can be
    // handed out.
    pool.Free(sentinel);
    EXPECT_EQ(pool.Malloc(), blocks[0]);
}

TEST(SimplePool, SmallBlocksHoldALinkAndAreAligned)
{
    // A free block stores its list link in the payload, so even size 0 must be raised to the size
    // of a pointer. Odd sizes such as 7 check that every slot, not just the first, starts on an
    // aligned address.
    for (unsigned size : {0u, 1u, 4u, 7u, 24u}) {
        FXMemoryPool_Simple pool(size, 3);
        EXPECT_GE(pool.getPayloadSize(), std::max<unsigned>(size, sizeof(void*)));
        EXPECT_EQ(pool.getBlockSize() - pool.getPayloadSize(), FXMemoryPool_Simple::kHeaderSize);
        for (int i = 0; i < 3; ++i) {
            void* p = pool.Malloc();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
            memset(p, 0xAB, pool.getPayloadSize()); // must not touch the next slot's header
        }
        EXPECT_EQ(pool.Malloc(), nullptr);
    }
}

// Pools live in other files' load-time objects (the sound sequencer's node
// pool), whose constructors may run before this library's own: the header
// sizes are constants, fixed before any constructor runs.
static_assert(std::integral_constant<size_t, FXMemoryPool_Simple::kHeaderSize>::value == alignof(std::max_align_t),
              "the simple pool's header is a constant");
FXMemoryPool_Simple gPoolBuiltAtLoad(32, 3);

TEST(SimplePool, APoolBuiltAtLoadKeepsItsBlocksApart)
{
    EXPECT_EQ(gPoolBuiltAtLoad.getBlockSize(), FXMemoryPool_Simple::kHeaderSize + 32);
    EXPECT_EQ(gPoolBuiltAtLoad.getPayloadSize(), 32u);
    // Handing out a block writes its header, which must not fall in the
    // payload of the block before it.
    void* first = gPoolBuiltAtLoad.Malloc();
    ASSERT_NE(first, nullptr);
    memset(first, 0x5A, 32);
    void* second = gPoolBuiltAtLoad.Malloc();
    ASSERT_NE(second, nullptr);
    const std::vector<unsigned char> payload(static_cast<unsigned char*>(first), static_cast<unsigned char*>(first) + 32);
    EXPECT_EQ(payload, std::vector<unsigned char>(32, 0x5A));
    // The pool outlives this test, so both blocks go back. Otherwise a repeated run would find one
    // block of the three and fail at the second Malloc.
    gPoolBuiltAtLoad.Free(second);
    gPoolBuiltAtLoad.Free(first);
}

TEST(SimplePool, DoubleFreeIsTracedAndChangesNothing)
{
    FXMemoryPool_Simple pool(8, 2);
    void* a = pool.Malloc();
    void* b = pool.Malloc();
    pool.Free(a);
    EXPECT_EQ(pool.getInUseNum(), 1u);
    // Linking the block a second time would corrupt the free list, so the call must leave both the
    // list and the count alone.
    EXPECT_NE(captured([&] { pool.Free(a); }).find("Free memory which is already in pool.\n"), std::string::npos);
    EXPECT_EQ(pool.getInUseNum(), 1u);
    pool.Free(b);
    EXPECT_EQ(pool.getInUseNum(), 0u);
    // The free list is still whole: two blocks come out, then nothing.
    EXPECT_NE(pool.Malloc(), nullptr);
    EXPECT_NE(pool.Malloc(), nullptr);
    EXPECT_EQ(pool.Malloc(), nullptr);
}

TEST(SimplePool, BoundTest)
{
    FXMemoryPool_Simple pool(8, 2);
    char* first = static_cast<char*>(pool.Malloc());
    // The first block handed out lies in the lowest slot, so stepping back over its header gives
    // the start of the buffer.
    char* buffer = first - FXMemoryPool_Simple::kHeaderSize;
    // Two blocks plus the sentinel slot make three. The traced upper bound is inclusive, hence the
    // minus one.
    char* lastByte = buffer + size_t(3) * pool.getBlockSize() - 1;

    std::string past = captured([&] { pool.Free(lastByte + 1); });
    char expected[128];
    snprintf(expected, sizeof expected, "Invalid pointer address %p, MemoryPool bound %p - %p.\n",
             static_cast<void*>(lastByte + 1), static_cast<void*>(buffer), static_cast<void*>(lastByte));
    EXPECT_NE(past.find(expected), std::string::npos) << past;
    // The last byte passes the bound test but is not a block.
    EXPECT_NE(captured([&] { pool.Free(lastByte); }).find("not a block"), std::string::npos);
    int local = 0;
    EXPECT_NE(captured([&] { pool.Free(&local); }).find("Invalid pointer address"), std::string::npos);
    // An address inside a block is refused as well: only the exact start of a payload counts as a
    // block.
    EXPECT_NE(captured([&] { pool.Free(first + 1); }).find("not a block"), std::string::npos);
    EXPECT_EQ(pool.getInUseNum(), 1u);
    // Null is accepted and must not lower the count; only the next call does.
    pool.Free(nullptr);
    pool.Free(first);
    EXPECT_EQ(pool.getInUseNum(), 0u);
}

TEST(ListPool, HandsOutUpToItsCountAndReusesTheLastFreed)
{
    FXMemoryPool_List pool(20, 3);
    void* a = pool.Malloc();
    void* b = pool.Malloc();
    void* c = pool.Malloc();
    EXPECT_EQ(pool.Malloc(), nullptr);
    EXPECT_EQ(pool.getUsedNum(), 3u);
    pool.Free(c);
    EXPECT_EQ(pool.Malloc(), c);
    pool.Free(a);
    pool.Free(b);
    // The block freed last comes back first, so b precedes a, the reverse of the simple pool's
    // order.
    EXPECT_EQ(pool.Malloc(), b);
    EXPECT_EQ(pool.Malloc(), a);
}

struct Point {
    double x, y;
};

TEST(ListPool, WalkNewestFirstWhileFreeing)
{
    FXMPList<Point> list(5);
    for (int i = 0; i < 5; ++i)
        new (list.Malloc()) Point{double(i), 0.0};
    EXPECT_EQ(list.Malloc(), nullptr);
    // Free the middle one, then walk newest to oldest freeing everything.
    Point* middle = list.newest();
    // The newest point holds 4, so two steps towards the older ones reach the point that holds 2.
    middle = FXMPList<Point>::older(FXMPList<Point>::older(middle));
    list.Free(middle);
    std::vector<double> seen;
    for (Point* p = list.newest(); p;) {
        seen.push_back(p->x);
        // The link has to be read before Free, because a freed block is no longer part of the used
        // list.
        Point* older = FXMPList<Point>::older(p);
        list.Free(p);
        p = older;
    }
    EXPECT_EQ(seen, (std::vector<double>{4, 3, 1, 0}));
    EXPECT_EQ(list.getUsedNum(), 0u);
    EXPECT_EQ(list.newest(), nullptr);
    // All five blocks must be available again, including the one freed from the middle.
    for (int i = 0; i < 5; ++i) {
        void* p = list.Malloc();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(Point), 0u);
    }
}

TEST(ListPool, ForeignAndTwiceFreedBlocksAreTraced)
{
    FXMPList<int> list(2);
    void* a = list.Malloc();
    void* b = list.Malloc();
    list.Free(a);
    EXPECT_NE(captured([&] { list.Free(a); }).find("already in pool"), std::string::npos);
    int local = 0;
    EXPECT_NE(captured([&] { list.Free(&local); }).find("Invalid pointer address"), std::string::npos);
    EXPECT_EQ(list.getUsedNum(), 1u);
    EXPECT_EQ(list.newest(), b);
    // Getting a once and then null shows that the second Free did not put it on the free list
    // twice.
    EXPECT_EQ(list.Malloc(), a);
    EXPECT_EQ(list.Malloc(), nullptr);
}

TEST(ListPool, ZeroCountIsFatal)
{
    // With this style gtest starts the test program afresh for the dying statement instead of
    // carrying on in a forked copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(FXMPList<int>(0), "mMaxBlockNum");
    EXPECT_DEATH(FXMemoryPool_List(0, 4), "mBlockSize && mMaxBlockNum");
}

// Inherits its allocation from FXMPObject, so a plain new draws from sCurrentPool and yields null
// when that fails. The padding makes the object too large for the pool of 4-byte blocks used at
// the end of the test.
class Handler : public FXMPObject {
public:
    explicit Handler(int v) : value(v) {}
    int value;
    char pad[8];
};

TEST(PoolObject, ObjectsLiveInTheCurrentPool)
{
    FXMemoryPool_Simple pool(sizeof(Handler), 2);
    FXMPObject::sCurrentPool = &pool;
    Handler* a = new Handler(1);
    Handler* b = new Handler(2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(pool.getInUseNum(), 2u);
    EXPECT_EQ(new Handler(3), nullptr); // full: nothing is constructed
    delete a;
    delete b;
    EXPECT_EQ(pool.getInUseNum(), 0u);
    FXMPObject::sCurrentPool = nullptr;
    // The capture only keeps the trace out of the test log; its text is dropped.
    testing::internal::CaptureStdout();
    EXPECT_EQ(new Handler(4), nullptr);
    testing::internal::GetCapturedStdout();

    // An object larger than the pool's blocks is refused, not written past one.
    FXMemoryPool_Simple small(4, 2);
    FXMPObject::sCurrentPool = &small;
    testing::internal::CaptureStdout();
    EXPECT_EQ(new Handler(5), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("does not fit"), std::string::npos);
    EXPECT_EQ(small.getInUseNum(), 0u);
    // The static pointer refers to a local pool and would dangle after the test if it were not
    // cleared.
    FXMPObject::sCurrentPool = nullptr;
}

// Counts living instances: both constructors add one, the destructor takes one away and assignment
// changes nothing. The count returns to 0 only when each construction has been matched.
struct Tracked {
    static int alive;
    Tracked() { ++alive; }
    Tracked(const Tracked&) { ++alive; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

TEST(SimpleArray, HoldsAllItemsForItsLife)
{
    {
        tSimpleArray<Tracked, 100> array;
        // The items are constructed together with the array, before the first push, so size()
        // tells how many were pushed and not how many exist.
        EXPECT_EQ(Tracked::alive, 100);
        array.push_back(Tracked());
        EXPECT_EQ(array.size(), 1);
    }
    EXPECT_EQ(Tracked::alive, 0);

    tSimpleArray<std::string, 2> names;
    names.push_back("a");
    names.push_back("b");
    EXPECT_EQ(names[1], "b");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The array is full with two names. The third push runs in the child process, so this process
    // goes on.
    EXPECT_DEATH(names.push_back("c"), "tSimpleArray Out of Range");
}

} // namespace
