/*
 * Checks that the heap entry points and the tagged forms of new hand out usable memory: each block
 * is read back, then released by the matching call.
 */
#include "GEBase/GFHeap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GFHeap, EntryPointsForwardToTheHeap)
{
    char* p = static_cast<char*>(gf_malloc_d(4, __FILE__, __func__, __LINE__));
    ASSERT_NE(p, nullptr);
    // Four bytes include the terminator, which the string compare after growing relies on.
    memcpy(p, "abc", 4);
    p = static_cast<char*>(gf_realloc(p, 64));
    EXPECT_STREQ(p, "abc");
    gf_free(p);
    int* zeros = static_cast<int*>(gfh_calloc(8, sizeof(int)));
    ASSERT_NE(zeros, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(zeros[i], 0);
    gfh_free(zeros);
    EXPECT_EQ(gf_getFreeSize(), 0u);
}

TEST(GFHeap, TaggedNewForwardsToTheStandardForms)
{
    int* one = new (__FILE__, __func__, __LINE__) int(5);
    EXPECT_EQ(*one, 5);
    delete one;
    int* many = new (7u, __FILE__, __func__, __LINE__) int[3]{1, 2, 3};
    EXPECT_EQ(many[2], 3);
    delete[] many;

}

} // namespace
