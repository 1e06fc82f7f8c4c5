#include "GEBase/xpl/xplext_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

std::string write_temp(const std::string& text)
{
    static int serial = 0;
    std::string path = testing::TempDir() + "xplext_" + std::to_string(::getpid()) + "_" +
                       std::to_string(serial++) + ".txt";
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
}

// The body up to its closing brace, or "<none>".
std::string body(const xplext_source_t* s, const char* name)
{
    const char* b = xplext_find_source(s, name);
    if (!b)
        return "<none>";
    const char* end = strchr(b, '}');
    return end ? std::string(b, end) : std::string(b);
}

struct Source {
    explicit Source(const std::string& text) : path(write_temp(text)), src(xplext_load_source(path.c_str())) {}
    ~Source()
    {
        xplext_unload_source(src);
        remove(path.c_str());
    }
    std::string path;
    xplext_source_t* src;
};

TEST(XplextSource, BlocksFoundByName)
{
    struct Case {
        const char* text;
        unsigned count;
        std::vector<std::pair<const char*, const char*>> bodies;
    };
    const Case cases[] = {
        {"a : { x } , b : { y }", 2, {{"a", "x "}, {"b", "y "}}},
        {"", 0, {{"a", "<none>"}}},
        {"// only\n/* comments */ 'here'", 0, {{"only", "<none>"}}},
        {"a:{x}, // between\n /* and */ 'more' b:{y},", 2, {{"a", "x"}, {"b", "y"}}},
        {"a:{x} /* before the comma */ , b:{y}", 2, {{"a", "x"}, {"b", "y"}}},
        {"last:{z}", 1, {{"last", "z"}}},
        {"a:{x},\n// a comment with no line feed", 1, {{"a", "x"}}},
        // A body ends at its first closing brace.
        {"a:{x } y}, b:{w}", 2, {{"a", "x "}, {"b", "w"}}},
        // A prefix names nothing; nor does a name holding a separator.
        {"longname:{q}", 1, {{"long", "<none>"}, {"longname", "q"}, {"longname q", "<none>"}}},
        {"zeta:{1}, alpha:{2}, mid:{3}", 3, {{"alpha", "2"}, {"mid", "3"}, {"zeta", "1"}}},
        // Entries without a name or a body are skipped.
        {"x, :{y}, c:, d:{z}, e:{open", 1, {{"d", "z"}, {"c", "<none>"}, {"e", "<none>"}}},
    };
    for (const Case& c : cases) {
        Source s(c.text);
        ASSERT_NE(nullptr, s.src) << c.text;
        EXPECT_EQ(c.count, s.src->count) << c.text;
        for (auto& [name, expected] : c.bodies)
            EXPECT_EQ(expected, body(s.src, name)) << c.text << " / " << name;
    }
}

TEST(XplextSource, KeepsTheFirstHundredBlocks)
{
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "b" + std::to_string(i) + ":{" + std::to_string(i) + "},\n";
    Source s(text);
    ASSERT_NE(nullptr, s.src);
    EXPECT_EQ(100u, s.src->count);
    EXPECT_EQ("0", body(s.src, "b0"));
    EXPECT_EQ("99", body(s.src, "b99"));
    EXPECT_EQ("<none>", body(s.src, "b100"));
}

TEST(XplextSource, MissingFile)
{
    xplext_source_t* missing = xplext_load_source("/nonexistent/script.txt");
    EXPECT_EQ(nullptr, missing);
    // Looking a block up in the source that did not load finds nothing.
    EXPECT_EQ(nullptr, xplext_find_source(missing, "main"));
    EXPECT_EQ(1, xplext_unload_source(nullptr));
}

TEST(XplextSource, FolderIsNoFile)
{
    // A folder opens, but has no length to read: a failure, not a huge allocation.
    size_t length = 7;
    EXPECT_EQ(nullptr, _xplext_freadall("/tmp", &length));
    EXPECT_EQ(7u, length);
    EXPECT_EQ(nullptr, xplext_load_source("/tmp"));
}

} // namespace
