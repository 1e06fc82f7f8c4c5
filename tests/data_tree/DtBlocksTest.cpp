// The memory of loaded trees: blocks a freed tree leaves in the process's pool
// serve the next tree while another tree holds blocks, the pool stays small
// and is emptied when the last tree gives its blocks back, pieces larger than a block, loads that fail part
// way, and trees loaded on several threads at once.
#include "DtTestSupport.h"
#include "GeneratedDocuments.h"
#include "data_tree/dt_detail.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace dttest;

namespace {

// A tree of its own, freed whole by the caller.
dt_datatree_d* newTree()
{
    dt_datatree_d* t = nullptr;
    dt_create_datatree(&t, record_error);
    return t;
}

void freeTree(dt_datatree_d* t)
{
    dt_unload_datatree(t);
    dt_destroy_datatree(t);
}

// The old tree's strings and numbers fill its block; the new one is shorter
// and has members and elements the reader makes without text (an empty value,
// an empty array key), so any byte it leaves unwritten would show the old one.
const char* const kOldText =
    "{old_key_one:\"old string value\", old_two:[123456,654321,\"xxxxxxxxxxxxxxxx\"], old_three:{z:9.25}}";
const char* const kNewText = "{[]:[1,], b:{}, c:\"s\", a:}";
const char* const kNewCompact = "{[]:[1,\"\"],b:{},c:s,a:\"\"}";

TEST(DtBlocks, AFreedTreesBlocksServeTheNextTreeWithNothingOldShowingThrough)
{
    // The pool keeps blocks only while some tree holds blocks.
    Tree holder;
    ASSERT_EQ(0, dt_load_datatree_string(holder, "[held]"));
    for (bool binary : {false, true}) {
        std::vector<unsigned char> newBinary;
        {
            Tree source;
            ASSERT_EQ(0, dt_load_datatree_string(source, kNewText));
            newBinary = saveBinary(source);
        }
        dt_datatree_d* old = newTree();
        ASSERT_EQ(0, dt_load_datatree_string(old, kOldText));
        const void* oldBlock = old->blocks.first;
        ASSERT_NE(nullptr, oldBlock);
        freeTree(old);

        dt_datatree_d* next = newTree();
        if (binary)
            ASSERT_EQ(0, dt_load_datatree_bin(next, newBinary.data(), newBinary.size()));
        else
            ASSERT_EQ(0, dt_load_datatree_string(next, kNewText));
        EXPECT_EQ(oldBlock, static_cast<const void*>(next->blocks.first))
            << "the freed tree's block is the next tree's (binary " << binary << ")";
        EXPECT_EQ(kNewCompact, saveText(next)) << binary;
        Value fresh = parse(kNewText);
        EXPECT_EQ(0, dt_value_compare(fresh.get(), dt_root_value(next), DT_TRUE)) << binary;
        // The key that is an empty array still carries its read-only mark.
        dt_value_d* key = nullptr;
        dt_object_member_at(next, dt_root_as_object(next), 0, &key, nullptr);
        Value one = typed(DT_BYTE, 1);
        EXPECT_EQ(DT_READONLY, dt_add_array_elem(next, arr(key), one.get(), nullptr)) << binary;
        freeTree(next);
    }
}

TEST(DtBlocks, ThePoolKeepsLittleAndIsEmptiedWhenTheLastTreeGivesItsBlocksBack)
{
    ASSERT_EQ(0u, _dt_pool_bytes()) << "a tree of an earlier test still holds blocks";
    const std::string big = gendoc::LargeNestedDocument();
    dt_datatree_d* holder = newTree();
    ASSERT_EQ(0, dt_load_datatree_string(holder, kNewText));
    for (const std::string& text : {big, gendoc::SmallNestedDocument()}) {
        dt_datatree_d* t = newTree();
        ASSERT_EQ(0, dt_load_datatree_string(t, text.c_str()));
        freeTree(t);
        EXPECT_GT(_dt_pool_bytes(), 0u);
        EXPECT_LE(_dt_pool_bytes(), size_t(256) << 10) << "at most what a book file's tree needs";
    }
    dt_unload_datatree(holder);
    EXPECT_EQ(0u, _dt_pool_bytes()) << "no tree holds blocks: nothing is kept";
    dt_destroy_datatree(holder);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(DtBlocksDeathTest, AStringOfAFreedTreeIsCaughtWhileItsBlockWaitsInThePool)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            dt_datatree_d* t = newTree();
            dt_load_datatree_string(t, "[\"kept past its tree\"]");
            dt_value_d* elem = nullptr;
            dt_array_elem_at(t, arr(dt_root_value(t)), 0, &elem);
            volatile const char* chars = static_cast<const char*>(dt_value_data(elem));
            freeTree(t);
            (void)chars[0];
        },
        "use-after-poison|heap-use-after-free");
}
#endif

// Short strings are copied 16 or 32 bytes at a time into pieces as long as
// their characters: on blocks a freed tree filled with other bytes, strings of
// every short length, at every place of several blocks and right at their
// ends, read back whole and terminated, and nothing of the old tree shows
// through; by the text reader and by the binary one.
TEST(DtBlocks, ShortStringsFillReusedBlocksWithNothingOldShowingThrough)
{
    std::string old = "[";
    for (int i = 0; i < 3000; ++i)
        old += (i ? ",\"" : "\"") + std::string(1 + i % 23, 'X') + "\"";
    old += "]";
    std::string text = "[";
    std::vector<std::string> expected;
    for (int i = 0; i < 4000; ++i) { // pieces of 16 to 48 bytes: several blocks
        // Lengths 0 to 33: in the value and in pieces, against the rounding
        // of the pieces and the copies' widths, with a changing gap so that the pieces meet each
        // block's end at every offset.
        std::string chars;
        for (int k = 0; k < i % 34; ++k)
            chars += static_cast<char>('a' + (i + k) % 26);
        expected.push_back(chars);
        text += (i ? "," : "") + std::string(i % 5, ' ') + "\"" + chars + "\"";
    }
    text += "]";
    std::vector<unsigned char> binary;
    {
        dt_datatree_d* t = newTree();
        ASSERT_EQ(0, dt_load_datatree_string(t, text.c_str()));
        unsigned char* bytes = nullptr;
        size_t size = 0;
        dt_save_datatree_bin(t, &bytes, &size);
        binary.assign(bytes, bytes + size);
        dt_free(reinterpret_cast<void**>(&bytes));
        freeTree(t);
    }
    for (int round = 0; round < 4; ++round) {
        const bool from_binary = round >= 2;
        dt_datatree_d* filler = newTree();
        ASSERT_EQ(0, dt_load_datatree_string(filler, old.c_str()));
        freeTree(filler);
        dt_datatree_d* t = newTree();
        ASSERT_EQ(0, from_binary ? dt_load_datatree_bin(t, binary.data(), binary.size())
                                 : dt_load_datatree_string(t, text.c_str()));
        size_t count = 0;
        dt_array_elem_count(t, arr(dt_root_value(t)), &count);
        ASSERT_EQ(expected.size(), count);
        int wrong = 0;
        for (size_t i = 0; i < count; ++i) {
            dt_value_d* v = nullptr;
            dt_array_elem_at(t, arr(dt_root_value(t)), i, &v);
            const char* chars = static_cast<const char*>(dt_value_data(v));
            if (dt_value_type(v) != DT_STRING || expected[i] != chars
                || dt_value_data_length(v) != static_cast<int>(expected[i].size()))
                ++wrong;
        }
        EXPECT_EQ(0, wrong) << round;
        freeTree(t);
    }
}

TEST(DtBlocks, PiecesLargerThanABlockLoadFreeAndLoadAgain)
{
    // A string, an array and an object each above the largest block (64 KiB).
    const std::string big(3 << 20, 'q');
    std::string text = "{s:\"" + big + "\", list:[";
    for (int i = 0; i < 100000; ++i)
        text += (i ? "," : "") + std::to_string(i);
    text += "], map:{";
    for (int i = 0; i < 40000; ++i)
        text += (i ? ",k" : "k") + std::to_string(i) + ":" + std::to_string(i % 7);
    text += "}}";

    std::vector<unsigned char> binary;
    std::string compact;
    for (int round = 0; round < 2; ++round) {
        dt_datatree_d* t = newTree();
        ASSERT_EQ(0, dt_load_datatree_string(t, text.c_str())) << round;
        dt_object_d* root = dt_root_as_object(t);
        dt_value_d* v = nullptr;
        dt_object_member_at(t, root, 0, nullptr, &v);
        EXPECT_EQ(big, static_cast<const char*>(dt_value_data(v)));
        dt_object_member_at(t, root, 1, nullptr, &v);
        size_t count = 0;
        dt_array_elem_count(t, arr(v), &count);
        EXPECT_EQ(100000u, count);
        dt_value_d* last = nullptr;
        dt_array_elem_at(t, arr(v), 99999, &last);
        ASSERT_NE(nullptr, last);
        EXPECT_EQ(DT_INT, dt_value_type(last));
        EXPECT_EQ(99999, last->data.i32);
        dt_object_member_at(t, root, 2, nullptr, &v);
        Value key = str("k39999");
        dt_value_d* found = nullptr;
        dt_find_object_member_by_key(t, obj(v), key.get(), &found, nullptr);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(39999 % 7, found->data.u8);
        if (round == 0) {
            binary = saveBinary(t);
            compact = saveText(t);
        } else {
            EXPECT_TRUE(compact == saveText(t)) << "the second load, on the first one's blocks, differs";
        }
        freeTree(t);
    }
    dt_datatree_d* t = newTree();
    ASSERT_EQ(0, dt_load_datatree_bin(t, binary.data(), binary.size()));
    EXPECT_TRUE(compact == saveText(t));
    freeTree(t);
}

TEST(DtBlocks, ALoadThatFailsPartWayLeavesNothingToLeakAndNothingBehind)
{
    // A document of several blocks, then damage near its end. The text form
    // keeps what was read up to the error (the caller unloads it); the
    // binary form keeps nothing. The sanitizer build's leak check sees any
    // piece that neither the unload nor the failed load gave back.
    const std::string good = gendoc::SmallNestedDocument();
    const std::string damaged = good.substr(0, good.size() - 3) + ",x y]}";
    struct Case {
        bool binary;
        bool unloadAfter;
    };
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
        dt_datatree_d* t = newTree();
        errors().clear();
        if (c.binary) {
            ASSERT_EQ(0, dt_load_datatree_string(t, good.c_str()));
            std::vector<unsigned char> bytes = saveBinary(t);
            bytes.resize(bytes.size() - 40);
            EXPECT_EQ(DT_LOAD_FAILED, dt_load_datatree_bin(t, bytes.data(), bytes.size()));
            EXPECT_EQ(DT_NULL, dt_value_type(dt_root_value(t))) << "no half tree";
        } else {
            EXPECT_EQ(1, dt_load_datatree_string(t, damaged.c_str()));
            ASSERT_EQ(1u, errors().size());
            EXPECT_EQ(DT_RBRACKET_EXPECTED, errors()[0].status);
            // What was read is a whole tree, every container closed and
            // every record written: its exact binary form reads back equal.
            const std::string kept = saveText(t);
            EXPECT_EQ(0u, kept.find("{name:generated,version:3,records:[{"));
            EXPECT_EQ(kept.size() - 4, kept.rfind(",x]}")) << "the last element read is kept";
            const std::vector<unsigned char> bytes = saveBinary(t);
            Tree copy;
            ASSERT_EQ(0, dt_load_datatree_bin(copy, bytes.data(), bytes.size()));
            EXPECT_EQ(0, dt_value_compare(copy.root(), dt_root_value(t), DT_TRUE));
        }
        if (c.unloadAfter)
            dt_unload_datatree(t);
        dt_destroy_datatree(t);

        // The next tree, on the same blocks, holds only its own text.
        dt_datatree_d* next = newTree();
        ASSERT_EQ(0, dt_load_datatree_string(next, kNewText));
        EXPECT_EQ(kNewCompact, saveText(next));
        freeTree(next);
    }
}

TEST(DtBlocks, TreesLoadedOnSeveralThreadsAtOnceKeepTheirOwnBlocks)
{
    const std::string texts[] = {gendoc::ConfigDocument(), gendoc::NestedDocument(40 * 1024, 9), kOldText,
                                 kNewText};
    std::string expected[4];
    for (int i = 0; i < 4; ++i) {
        Tree t;
        ASSERT_EQ(0, dt_load_datatree_string(t, texts[i].c_str()));
        expected[i] = saveText(t);
    }
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([&, k] {
            for (int round = 0; round < 60; ++round) {
                const int i = (k + round) % 4;
                dt_datatree_d* t = nullptr;
                dt_create_datatree(&t, nullptr);
                if (dt_load_datatree_string(t, texts[i].c_str()) != 0 || saveText(t) != expected[i])
                    ++wrong[k];
                freeTree(t);
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(std::vector<int>(4, 0), wrong);
}

} // namespace
