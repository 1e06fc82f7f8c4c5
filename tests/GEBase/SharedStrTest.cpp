/*
 * Checks how string handles share, copy and free their text records. A pooled record is counted
 * once by its pool and once per handle, while a private record has a count of 0 and belongs to a
 * single handle. Pools last across tests, so tests that check exact counts use texts of their own.
 * Some tests look straight into the hash buckets to see what the pool holds and in which order.
 */
#include "GEBase/SharedStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

namespace {
using UiStr = shared_string<char, 253, 61>;
using CueStr = shared_string<char, 254, 107>;
using NameStr = shared_string<char, 255, 61>;

// Destroyed after the pool's keeper has run: the handle then holds the only
// reference and must delete the record itself (LeakSanitizer checks it).
CueStr gOutlivesThePool;

// Returns the live bucket, so later interning and purging show through the reference, while
// iterators into it may go stale. Buckets has to repeat the third template argument of S, or the
// search looks in the wrong bucket.
template <typename S, int Buckets> std::vector<typename S::_Data*>& bucketOf(const char* text)
{
    return S::_getBucket(S::hashText(text) % Buckets);
}
}  // namespace

TEST(SharedStr, PooledTextIsSharedAndCounted)
{
    UiStr a(std::string("SharedStrTest.count"), true);
    ASSERT_NE(a.data(), nullptr);
    // One reference for the pool and one for a; each further handle adds one.
    EXPECT_EQ(a.data()->ref, 2);
    UiStr b(std::string("SharedStrTest.count"), true);
    EXPECT_EQ(b.data(), a.data());
    EXPECT_EQ(a.data()->ref, 3);
    UiStr c(b);
    EXPECT_EQ(c.data(), a.data());
    EXPECT_EQ(a.data()->ref, 4);
    EXPECT_STREQ(c.c_str(), "SharedStrTest.count");
    EXPECT_EQ(c.length(), 19);
}

TEST(SharedStr, GroupsKeepSeparatePools)
{
    UiStr ui(std::string("SharedStrTest.group"), true);
    CueStr cue(std::string("SharedStrTest.group"), true);
    // The two groups have unrelated record types, so the addresses are compared as plain pointers.
    EXPECT_NE(static_cast<const void*>(ui.data()), static_cast<const void*>(cue.data()));
    EXPECT_NE(ui.c_str(), cue.c_str());
    EXPECT_EQ(ui.data()->ref, 2);
    EXPECT_EQ(cue.data()->ref, 2);
}

TEST(SharedStr, EmptyAndNullTextsGiveNullHandles)
{
    EXPECT_EQ(UiStr::cache(nullptr), nullptr);
    EXPECT_EQ(UiStr::cache(""), nullptr);
    EXPECT_EQ(UiStr::copy(nullptr), nullptr);
    EXPECT_EQ(UiStr::copy(""), nullptr);
    for (bool pooled : {true, false}) {
        UiStr s(std::string(), pooled);
        EXPECT_TRUE(s.isEmpty());
        // A null handle still gives a readable C string, the shared empty one, so callers need no
        // null check on c_str().
        EXPECT_EQ(s.c_str(), shared_str::empty<char>());
        EXPECT_STREQ(s.c_str(), "");
        EXPECT_EQ(s.length(), 0);
        EXPECT_EQ(s.hash(), 0u);
    }
}

TEST(SharedStr, PrivateCopyIsOwnedPooledTextOutlivesItsHandles)
{
    UiStr priv(std::string("SharedStrTest.keep"), false);
    ASSERT_NE(priv.data(), nullptr);
    // A count of 0 marks a record outside the pool, which its handle must delete itself.
    EXPECT_EQ(priv.data()->ref, 0);

    UiStr pooled(std::string("SharedStrTest.keep"), true);
    EXPECT_NE(priv.c_str(), pooled.c_str());
    EXPECT_TRUE(priv == pooled);  // different records, same text
    const char* text = pooled.c_str();
    pooled.clear();
    EXPECT_TRUE(pooled.isEmpty());
    // The pool still holds the record: the raw pointer stays readable and the
    // next lookup hands out the same record.
    EXPECT_STREQ(text, "SharedStrTest.keep");
    UiStr again(std::string("SharedStrTest.keep"), true);
    EXPECT_EQ(again.c_str(), text);
    // The pool and again: clear() gave back the reference that pooled held.
    EXPECT_EQ(again.data()->ref, 2);

    priv.clear();  // deleted here; ASan reports a leak or a double free otherwise
    EXPECT_TRUE(priv.isEmpty());
}

TEST(SharedStr, AssigningAPrivateRecordCopiesIt)
{
    UiStr a(std::string("SharedStrTest.private"), false);
    UiStr b;
    // A private record has no count to share, so assignment makes a second record. Clearing a
    // afterwards shows that b does not read a's text.
    b = a;
    ASSERT_NE(b.data(), nullptr);
    EXPECT_NE(b.data(), a.data());
    EXPECT_EQ(b.data()->ref, 0);
    a.clear();
    EXPECT_STREQ(b.c_str(), "SharedStrTest.private");

    const auto& itself = b;
    // Releasing the old record before copying would read freed text here.
    b = itself;  // self-assignment keeps the record
    EXPECT_STREQ(b.c_str(), "SharedStrTest.private");

    UiStr pooled(std::string("SharedStrTest.private"), true);
    b = pooled;  // the private record is released, the pooled one shared
    EXPECT_EQ(b.data(), pooled.data());
    // The pool, pooled and b hold one reference each; assigning an empty handle to b then takes it
    // back to 2.
    EXPECT_EQ(pooled.data()->ref, 3);
    b = UiStr();
    EXPECT_EQ(pooled.data()->ref, 2);
}

TEST(SharedStr, EqualityAndHash)
{
    UiStr a(std::string("SharedStrTest.eq"), true);
    UiStr b(std::string("SharedStrTest.eq"), false);
    UiStr c(std::string("SharedStrTest.eq2"), true);
    UiStr none;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a != c);
    EXPECT_TRUE(none == UiStr(std::string(), true));
    EXPECT_FALSE(none == a);
    // Equal handles must hash alike even when one is pooled and one private, or the unordered_set
    // below would keep both.
    EXPECT_EQ(a.hash(), b.hash());

    // h = (h + c * 193951) * 399283 over the bytes, in 32 bits.
    unsigned expected = 0;
    for (unsigned char ch : std::string("SharedStrTest.eq")) {
        // Unsigned arithmetic wraps at 32 bits. For the single byte 65, 65 * 193951 is 12606815,
        // and times 399283 that leaves 4280210029.
        expected = (expected + ch * 193951u) * 399283u;
    }
    EXPECT_EQ(UiStr::hashText("SharedStrTest.eq"), expected);

    std::unordered_set<UiStr> set;
    set.insert(a);
    set.insert(b);
    set.insert(c);
    EXPECT_EQ(set.size(), 2u);
}

TEST(SharedStr, RecordsOrderByTextAndBucketsStaySorted)
{
    UiStr::_Data ab = {const_cast<char*>("ab"), 2, 0};
    UiStr::_Data abc = {const_cast<char*>("abc"), 3, 0};
    UiStr::_Data hi = {const_cast<char*>("a\xff"), 2, 0};
    EXPECT_TRUE(UiStr::raw_lesser(&ab, &abc));
    EXPECT_FALSE(UiStr::raw_lesser(&abc, &ab));
    EXPECT_FALSE(UiStr::raw_lesser(&ab, &ab));
    // The second bytes decide: 'b' is 98 and 0xff is 255. As a signed char 0xff would be -1 and
    // sort first.
    EXPECT_TRUE(UiStr::raw_lesser(&abc, &hi));  // bytes compare unsigned

    // Find a longer text with the same prefix that falls into the same
    // bucket, intern the longer one first and check the order.
    std::string shortText = "SharedStrTest.ord";
    std::string longText;
    // Tries up to 26 * 26 = 676 two-letter endings over 61 buckets. The inner break leaves one
    // loop only; the longText test in the outer condition stops the other.
    for (char ch = 'a'; ch <= 'z' && longText.empty(); ++ch) {
        for (char ch2 = 'a'; ch2 <= 'z'; ++ch2) {
            std::string candidate = shortText + ch + ch2;
            if (UiStr::hashText(candidate.c_str()) % 61 == UiStr::hashText(shortText.c_str()) % 61) {
                longText = candidate;
                break;
            }
        }
    }
    ASSERT_FALSE(longText.empty());
    // With the longer text in the bucket first, the shorter one must be inserted ahead of it;
    // plain appending would leave them in the wrong order.
    UiStr l(longText, true);
    UiStr s(shortText, true);
    auto& bucket = bucketOf<UiStr, 61>(shortText.c_str());
    auto ps = std::find(bucket.begin(), bucket.end(), s.data());
    auto pl = std::find(bucket.begin(), bucket.end(), l.data());
    ASSERT_NE(ps, bucket.end());
    ASSERT_NE(pl, bucket.end());
    EXPECT_LT(ps, pl);
    EXPECT_TRUE(std::is_sorted(bucket.begin(), bucket.end(), UiStr::raw_lesser));
}

TEST(SharedStr, PurgeDropsOnlyRecordsNoHandleHolds)
{
    NameStr held(std::string("SharedStrTest.held"), true);
    const NameStr::_Data* heldData = held.data();
    {
        NameStr gone(std::string("SharedStrTest.gone"), true);
    }
    auto& goneBucket = bucketOf<NameStr, 61>("SharedStrTest.gone");
    // Matches by text, since a pointer to the purged record would no longer be usable.
    auto isGone = [](const NameStr::_Data* d) { return std::strcmp(d->str, "SharedStrTest.gone") == 0; };
    // Shows that the record outlived its handle, so its absence later is the work of purge().
    EXPECT_NE(std::find_if(goneBucket.begin(), goneBucket.end(), isGone), goneBucket.end());

    NameStr::purge();

    EXPECT_EQ(std::find_if(goneBucket.begin(), goneBucket.end(), isGone), goneBucket.end());
    auto& heldBucket = bucketOf<NameStr, 61>("SharedStrTest.held");
    EXPECT_NE(std::find(heldBucket.begin(), heldBucket.end(), heldData), heldBucket.end());
    EXPECT_EQ(held.data()->ref, 2);
    EXPECT_STREQ(held.c_str(), "SharedStrTest.held");
}

TEST(SharedStr, HandleMayOutliveThePoolKeeper)
{
    gOutlivesThePool = CueStr(std::string("SharedStrTest.late"), true);
    // The temporary is gone after the assignment, which leaves the pool and the global handle.
    EXPECT_EQ(gOutlivesThePool.data()->ref, 2);
}
