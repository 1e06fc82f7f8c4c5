#include "PKM/JSonFile.h"

#include <gtest/gtest.h>

namespace {

TEST(JSonFile, MembersInTheirOrderWithTheirTextEscaped)
{
    PKM::CJSonFile file;
    PKM::Value& root = file.GetRoot();
    EXPECT_EQ("null", file.ToString());
    root["flag"] = PKM::Value(false);
    root["name"] = PKM::Value("say \"hi\"\\\n");
    root["count"] = PKM::Value(-4);
    root["flag"] = PKM::Value(true);  // replaces, keeps its place
    EXPECT_EQ("{\"flag\":true,\"name\":\"say \\\"hi\\\"\\\\\\u000a\",\"count\":-4}", file.ToString());
    ASSERT_NE(nullptr, root.Find("count"));
    EXPECT_EQ(-4, root.Find("count")->AsInt());
    EXPECT_EQ(nullptr, root.Find("missing"));
    // A member asked of a plain value turns it into an object.
    PKM::Value value(7);
    value["inner"] = PKM::Value("x");
    EXPECT_EQ("{\"inner\":\"x\"}", value.ToString());
}

}  // namespace
