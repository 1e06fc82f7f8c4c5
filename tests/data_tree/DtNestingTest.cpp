// How deep the readers nest: each reads containers nested as deep as
// DT_MAX_DEPTH, and refuses a chain of 300,000 (which would overflow the
// stack of a reader that recursed that far) with one report through the
// tree's error callback, having read no deeper than the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DtTestSupport.h"

namespace {

using namespace dttest;
using Bytes = std::vector<unsigned char>;

const int kLimit = 512;  // DT_MAX_DEPTH
const int kChain = 300000;

std::string TextChain(int levels) { return std::string(size_t(levels), '[') + std::string(size_t(levels), ']'); }

// levels arrays of one element each around a null.
Bytes BinaryChain(int levels)
{
    Bytes b = {10, 0, 0, 0, 1, 0, 0, 1, 'L', 'E'};
    const uint32_t array[2] = {DT_ARRAY, 1};
    for (int i = 0; i < levels; ++i)
        b.insert(b.end(), reinterpret_cast<const unsigned char*>(array), reinterpret_cast<const unsigned char*>(array + 2));
    b.insert(b.end(), {0, 0, 0, 0});
    return b;
}

struct EventCounter {
    dt_sad_handler_t handler = {};
    int open = 0, deepest = 0;
    EventCounter()
    {
        handler.on_value = [](dt_type_t, const void*, dt_sad_handler_t*) {};
        handler.on_object_begin = handler.on_array_begin = [](dt_sad_handler_t* h) {
            EventCounter* c = reinterpret_cast<EventCounter*>(h);
            c->deepest = std::max(c->deepest, ++c->open);
        };
        handler.on_object_end = handler.on_array_end = [](dt_sad_handler_t* h) {
            --reinterpret_cast<EventCounter*>(h)->open;
        };
    }
};

TEST(DtNesting, EveryReaderTakesTheLimitAndRefusesAChainOf300000)
{
    struct Reader {
        const char* name;
        // Loads a chain of levels containers; the result, with the deepest
        // level read (the tree's, or the events').
        std::function<int(dt_datatree_d*, int, int*)> load;
    };
    auto treeDepth = [](dt_datatree_d* tree) {
        int depth = 0;
        for (dt_value_d* v = dt_root_value(tree); dt_value_type(v) == DT_ARRAY; ++depth) {
            size_t count = 0;
            dt_array_elem_count(tree, arr(v), &count);
            if (count == 0) {
                ++depth;
                break;
            }
            dt_array_elem_at(tree, arr(v), 0, &v);
        }
        return depth;
    };
    const Reader readers[] = {
        {"text",
         [&](dt_datatree_d* tree, int levels, int* deepest) {
             const int result = dt_load_datatree_string(tree, TextChain(levels).c_str());
             *deepest = treeDepth(tree);
             return result;
         }},
        {"text events",
         [](dt_datatree_d* tree, int levels, int* deepest) {
             EventCounter events;
             const int result = dt_load_datatree_string_sad(tree, &events.handler, TextChain(levels).c_str());
             *deepest = events.deepest;
             return result;
         }},
        {"binary",
         [&](dt_datatree_d* tree, int levels, int* deepest) {
             const Bytes bytes = BinaryChain(levels);
             const int result = dt_load_datatree_bin(tree, bytes.data(), bytes.size());
             *deepest = treeDepth(tree);
             return result;
         }},
        {"binary events",
         [](dt_datatree_d* tree, int levels, int* deepest) {
             EventCounter events;
             const Bytes bytes = BinaryChain(levels);
             const int result = dt_load_datatree_bin_sad(tree, &events.handler, bytes.data(), bytes.size());
             *deepest = events.deepest;
             return result;
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        {
            Tree tree;
            int deepest = 0;
            EXPECT_EQ(0, r.load(tree, kLimit, &deepest));
            EXPECT_TRUE(errors().empty());
            EXPECT_EQ(kLimit, deepest);
        }
        Tree tree;
        int deepest = 0;
        EXPECT_NE(0, r.load(tree, kChain, &deepest));
        ASSERT_EQ(1u, errors().size());
        EXPECT_EQ(unsigned(DT_LOAD_FAILED), errors()[0].status);
        EXPECT_LE(deepest, kLimit);
    }
}

}  // namespace
