/*
 * Runs a red-black tree of heap ints through inserts, deletes and range queries, checking it
 * against fixed orders, a std::multiset and the red-black rules, and then tests the stack that
 * range queries return. Index owns a tree whose callbacks free keys and infos and count this in
 * two shared counters, which each new Index resets. The top node is root->left, as root itself is
 * a sentinel, and nil stands for every missing child. A range query gives a stack of nodes that
 * pops the smallest key first; destroying it with a null callback leaves the nodes to the tree.
 */
#include "data_tree/dt_rbtree.h"
#include "data_tree/red_black_tree.h"
#include "data_tree/stack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <vector>

namespace {

// Keys are heap ints; infos are heap ints holding an insertion serial.
int released_keys = 0;
int released_infos = 0;

int compare_int(const void* a, const void* b)
{
    // The values are compared and not subtracted, because a difference of two distant ints can
    // overflow and flip the sign.
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x > y ? 1 : x == y ? 0 : -1;
}
// Keys are deleted as int, so each key given to the tree must come from new int, and the caller
// must not free it.
void release_key(void* p)
{
    ++released_keys;
    delete static_cast<int*>(p);
}
void release_info(void* p)
{
    ++released_infos;
    delete static_cast<int*>(p);
}
void print_int(const void* p) { printf("%d", *static_cast<const int*>(p)); }

struct Index {
    Index()
    {
        // Resetting here makes the counts relative to this tree, so a test can expect exact
        // numbers.
        released_keys = released_infos = 0;
        t = RBTreeCreate(compare_int, release_key, release_info, print_int, print_int);
    }
    ~Index() { RBTreeDestroy(t); }
    // Both new ints pass to the tree, which frees them through the release callbacks. An equal key
    // gets a node of its own rather than replacing the old one.
    rb_red_blk_node* insert(int key, int info = 0) { return RBTreeInsert(t, new int(key), new int(info)); }
    // The destructor destroys whatever tree is here, so a test that destroys it early must put a
    // new one in its place.
    rb_red_blk_tree* t;
};

int key_of(const rb_red_blk_node* n) { return *static_cast<const int*>(n->key); }
int info_of(const rb_red_blk_node* n) { return *static_cast<const int*>(n->info); }

// Checks the red-black properties and parent links under x; returns the
// black height.
int check_subtree(const rb_red_blk_tree* t, const rb_red_blk_node* x)
{
    // A leaf counts as one black node, so a black node with two nil children returns 2 and a red
    // one returns 1.
    if (x == t->nil)
        return 1;
    if (x->left != t->nil) {
        EXPECT_EQ(x, x->left->parent);
        // Equality is allowed on both sides, since rotations can move an equal key to the left or
        // the right of its twin.
        EXPECT_LE(key_of(x->left), key_of(x));
    }
    if (x->right != t->nil) {
        EXPECT_EQ(x, x->right->parent);
        EXPECT_GE(key_of(x->right), key_of(x));
    }
    // No red node may have a red child; nil passes because check_invariants first requires it to
    // be black.
    if (x->red) {
        EXPECT_FALSE(x->left->red);
        EXPECT_FALSE(x->right->red);
    }
    int l = check_subtree(t, x->left);
    int r = check_subtree(t, x->right);
    EXPECT_EQ(l, r) << "black heights differ under key " << key_of(x);
    return l + (x->red ? 0 : 1);
}

void check_invariants(const rb_red_blk_tree* t)
{
    // Checked first, since the walk below reads nil's colour as that of a leaf.
    EXPECT_FALSE(t->nil->red);
    EXPECT_FALSE(t->root->left->red);
    if (t->root->left != t->nil) {
        // check_subtree checks the parent links of children only, so the top node's link to the
        // sentinel is checked here.
        EXPECT_EQ(t->root, t->root->left->parent);
    }
    check_subtree(t, t->root->left);
}

std::vector<int> pop_keys(stk_stack* s)
{
    std::vector<int> keys;
    // The nodes must still be in the tree here, as their keys are read while popping.
    while (StackNotEmpty(s))
        keys.push_back(key_of(static_cast<rb_red_blk_node*>(StackPop(s))));
    StackDestroy(s, nullptr);
    return keys;
}

std::vector<int> in_order(rb_red_blk_tree* t)
{
    // The bounds only need to enclose the keys in use, which the random test draws from 0 to 199.
    int lo = -1000000, hi = 1000000;
    return pop_keys(RBEnumerate(t, &lo, &hi));
}

TEST(RedBlackTree, EmptyTree)
{
    Index idx;
    int k = 5;
    // A missing key gives null and not nil, while an empty range gives a real, empty stack that
    // must still be destroyed.
    EXPECT_EQ(nullptr, RBExactQuery(idx.t, &k));
    stk_stack* s = RBEnumerate(idx.t, &k, &k);
    EXPECT_EQ(nullptr, StackNotEmpty(s));
    EXPECT_EQ(nullptr, StackPop(s));
    StackDestroy(s, nullptr);
    testing::internal::CaptureStdout();
    RBTreePrint(idx.t);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST(RedBlackTree, PrintListsKeysInOrder)
{
    Index idx;
    // This order puts 5 on top with 3 and 8 below it, and 1 and 4 below 3.
    for (int k : {5, 3, 8, 1, 4})
        idx.insert(k, k * 10);
    EXPECT_FALSE(idx.t->root->left->red);
    testing::internal::CaptureStdout();
    RBTreePrint(idx.t);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, out.find("info=10  key=1  l->key=NULL  r->key=NULL  p->key=3  red="));
    // find returns the first mention, which may be in a neighbour's line: 3 first appears as the
    // parent of 1, 4 and 5 in the line of 3, and 8 in the line of 5. The order still holds only if
    // the lines come out by key. The blank after each digit keeps longer numbers from matching.
    size_t at1 = out.find("key=1 "), at3 = out.find("key=3 "), at4 = out.find("key=4 "), at5 = out.find("key=5 "),
           at8 = out.find("key=8 ");
    EXPECT_TRUE(at1 < at3 && at3 < at4 && at4 < at5 && at5 < at8) << out;
    // The top node prints a NULL parent, though its parent pointer leads to the root sentinel.
    EXPECT_NE(std::string::npos, out.find("key=5  l->key=3  r->key=8  p->key=NULL  red=0\n")) << out;
}

TEST(RedBlackTree, EqualKeysKeepInsertionOrder)
{
    Index idx;
    // Infos number the three sevens in order of insertion; the 3 lies outside the range and must
    // not show up.
    idx.insert(7, 1);
    idx.insert(3, 0);
    idx.insert(7, 2);
    idx.insert(7, 3);
    int k = 7;
    stk_stack* s = RBEnumerate(idx.t, &k, &k);
    std::vector<int> infos;
    while (StackNotEmpty(s))
        infos.push_back(info_of(static_cast<rb_red_blk_node*>(StackPop(s))));
    StackDestroy(s, nullptr);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), infos);
    ASSERT_NE(nullptr, RBExactQuery(idx.t, &k));
    // Which of the equal nodes is found is left open; only its key is checked.
    EXPECT_EQ(7, key_of(RBExactQuery(idx.t, &k)));
}

TEST(RedBlackTree, RangeQueries)
{
    Index idx;
    for (int k : {1, 3, 4, 5, 8})
        idx.insert(k);
    struct Case {
        int lo, hi;
        std::vector<int> keys;
    };
    // Both bounds are included, so 8..8 finds 8, and a reversed range such as 5..3 is empty rather
    // than an error.
    const Case cases[] = {
        {3, 5, {3, 4, 5}}, {5, 3, {}}, {2, 2, {}}, {0, 100, {1, 3, 4, 5, 8}}, {8, 8, {8}}, {9, 20, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.keys, pop_keys(RBEnumerate(idx.t, &c.lo, &c.hi))) << c.lo << ".." << c.hi;
}

TEST(RedBlackTree, NeighboursAtTheEndsAreTheLeafSentinel)
{
    Index idx;
    for (int k : {2, 1, 3})
        idx.insert(k);
    int one = 1, three = 3;
    // The neighbour functions report the end with nil, unlike RBExactQuery, which gives null for a
    // missing key.
    EXPECT_EQ(idx.t->nil, TreePredecessor(idx.t, RBExactQuery(idx.t, &one)));
    EXPECT_EQ(idx.t->nil, TreeSuccessor(idx.t, RBExactQuery(idx.t, &three)));
    EXPECT_EQ(2, key_of(TreeSuccessor(idx.t, RBExactQuery(idx.t, &one))));
}

TEST(RedBlackTree, DeletingANodeWithTwoChildrenReleasesOnlyIt)
{
    Index idx;
    for (int k : {5, 3, 8, 1, 4, 7, 9})
        idx.insert(k, k);
    int three = 3;
    rb_red_blk_node* n = RBExactQuery(idx.t, &three);
    // These two checks guard the premise: without both children the test would not reach the
    // harder kind of delete.
    ASSERT_NE(idx.t->nil, n->left);
    ASSERT_NE(idx.t->nil, n->right);
    RBDelete(idx.t, n);
    EXPECT_EQ(1, released_keys);
    EXPECT_EQ(1, released_infos);
    // 4 is the successor of 3 and the node that has to fill its place, so it must keep its own
    // info and stay reachable.
    int four = 4;
    ASSERT_NE(nullptr, RBExactQuery(idx.t, &four));
    EXPECT_EQ(4, info_of(RBExactQuery(idx.t, &four)));
    EXPECT_EQ(nullptr, RBExactQuery(idx.t, &three));
    check_invariants(idx.t);
}

TEST(RedBlackTree, MatchesAMultisetUnderRandomEdits)
{
    Index idx;
    std::multiset<int> ref;
    // A fixed seed makes each run repeat the same edits.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> key(0, 199);
    for (int step = 0; step < 3000; ++step) {
        int k = key(rng);
        // About two steps in three insert, so the tree grows while deletes are mixed in; an empty
        // reference set always gets an insert.
        if (rng() % 3 != 0 || ref.empty()) {
            idx.insert(k);
            ref.insert(k);
        } else {
            rb_red_blk_node* n = RBExactQuery(idx.t, &k);
            ASSERT_EQ(ref.count(k) != 0, n != nullptr);
            if (n) {
                RBDelete(idx.t, n);
                // Erasing through an iterator removes one copy. Erasing by k would drop every
                // equal key, while RBDelete takes out a single node.
                ref.erase(ref.find(k));
            }
        }
        if (step % 100 == 0) {
            check_invariants(idx.t);
            ASSERT_EQ(std::vector<int>(ref.begin(), ref.end()), in_order(idx.t));
            // lo may be above hi; the loop then stops at its first test and expects an empty
            // result, as the tree does.
            int lo = key(rng), hi = key(rng);
            std::vector<int> expected;
            for (auto it = ref.lower_bound(lo); it != ref.end() && *it <= hi; ++it)
                expected.push_back(*it);
            ASSERT_EQ(expected, pop_keys(RBEnumerate(idx.t, &lo, &hi))) << lo << ".." << hi;
        }
    }
    check_invariants(idx.t);
    size_t left = ref.size();
    int released_before = released_keys;
    RBTreeDestroy(idx.t);
    // Each key still in the tree must be released once, so the count grows by the size of the
    // reference set.
    EXPECT_EQ(released_before + static_cast<int>(left), released_keys);
    // The Index destructor will destroy t again, so it needs a live tree here instead of the freed
    // one.
    idx.t = RBTreeCreate(compare_int, release_key, release_info, print_int, print_int);
}

std::vector<long> drain(stk_stack* s)
{
    std::vector<long> out;
    while (StackNotEmpty(s))
        out.push_back(reinterpret_cast<long>(StackPop(s)));
    StackDestroy(s, nullptr);
    return out;
}

stk_stack* stack_of(std::vector<long> bottom_to_top)
{
    stk_stack* s = StackCreate();
    // The numbers travel as pointer values that nothing dereferences, so such a stack must be
    // destroyed without a callback that frees its items.
    for (long v : bottom_to_top)
        StackPush(s, reinterpret_cast<void*>(v));
    return s;
}

TEST(ResultStack, PushPopAndJoin)
{
    stk_stack* s = stack_of({1, 2, 3});
    EXPECT_EQ((std::vector<long>{3, 2, 1}), drain(s));

    stk_stack* second = stack_of({5, 4});
    // With an empty first stack the second is returned itself. The inputs must not be destroyed
    // after a join, only the result.
    stk_stack* joined = StackJoin(StackCreate(), second);
    EXPECT_EQ(second, joined);
    EXPECT_EQ((std::vector<long>{4, 5}), drain(joined));

    // The first stack ends up on top: its 2 and 1 pop before the 4 and 3 of the second.
    EXPECT_EQ((std::vector<long>{2, 1, 4, 3}), drain(StackJoin(stack_of({1, 2}), stack_of({3, 4}))));
    EXPECT_EQ((std::vector<long>{2, 1}), drain(StackJoin(stack_of({1, 2}), StackCreate())));

    int released = 0;
    // A lambda passed as a plain function pointer cannot capture, so it reaches the local count
    // through this static pointer.
    static int* counter;
    counter = &released;
    StackDestroy(stack_of({1, 2, 3}), [](void*) { ++*counter; });
    EXPECT_EQ(3, released);
    StackDestroy(nullptr, nullptr);
    EXPECT_EQ(nullptr, StackNotEmpty(nullptr));
}

TEST(ResultStack, FlatLayerReachesTheTree)
{
    Index idx;
    // The flat functions work on the same tree type, so Index can create and destroy the tree, and
    // the two new ints pass to it as with insert.
    rb_red_blk_node* n = dt_rbtree_insert(idx.t, new int(4), new int(40));
    int four = 4;
    EXPECT_EQ(n, dt_rbtree_exact_query(idx.t, &four));
    EXPECT_EQ(4, *static_cast<int*>(dt_rbtree_node_key(n)));
    EXPECT_EQ(40, *static_cast<int*>(dt_rbtree_node_info(n)));
    EXPECT_EQ(idx.t->nil, dt_tree_successor(idx.t, n));
    int x = 9;
    EXPECT_EQ(&x, dt_null_function(&x));
    // This frees the node, so n must not be used afterwards.
    dt_rbtree_delete(idx.t, n);
    EXPECT_EQ(nullptr, dt_rbtree_exact_query(idx.t, &four));
}

} // namespace
