#include "ZuziDor/ZuziDorConfig.h"

#include "ConfigSystem/ConfigTestFiles.h"
#include "GEBase/Math/Fixed.h"
#include "GEBase/Math/tVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

const char* const kConfigXml = R"(<?xml version="1.0"?>
<config>
  <node name="Root" nodeType="childNode">
    <group nodeType="nodeProperty">
      <p name="StartBook" type="string" value="B1"/>
      <p name="Flag" type="bool" value="true"/>
      <p name="Off" type="bool" value="false"/>
      <p name="Count" type="int" value="-7"/>
      <p name="Letter" type="char" value="65"/>
      <p name="Byte" type="unsigned char" value="200"/>
      <p name="Short" type="unsigned short" value="65535"/>
      <p name="Word" type="unsigned int" value="4000000000"/>
      <p name="Long" type="long" value="-5"/>
      <p name="ULong" type="unsigned long" value="4000000000"/>
      <p name="Rate" type="float" value="0.5"/>
      <p name="MinusHalf" type="float" value="-0.5"/>
      <p name="JustOver" type="float" value="1.0001"/>
      <p name="Offset" type="vector2" v0="1.5" v1="-2"/>
    </group>
  </node>
  <node name="Book" nodeType="childNode">
    <node name="B1" nodeType="childNode">
      <group nodeType="nodeProperty"><p name="HUDSkin_2" type="string" value="hud.xui"/></group>
    </node>
  </node>
</config>
)";

class ZuziDorConfigTest : public ::testing::Test {
protected:
    void SetUp() override { loadConfigText("ZuziDor", kConfigXml); }
    void TearDown() override { gConfigFile.unload(); }
};

// "true 65" or "false 3": the result and what out holds afterwards, out
// starting at the given value.
template <class T>
std::string readAs(const char* key, T start)
{
    T out = start;
    const bool ok = ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom(key), out);
    std::ostringstream text;
    text << (ok ? "true " : "false ") << +out;
    return text.str();
}

std::string readFixed(const char* key)
{
    Fixed out = Fixed::fromRaw(3);
    const bool ok = ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom(key), out);
    return (ok ? "true " : "false ") + std::to_string(out.raw());
}

TEST_F(ZuziDorConfigTest, EachTypeReadsOnlyItsOwnKind)
{
    struct Case {
        const char* what;
        std::function<std::string()> read;
        const char* expected;
    };
    const Case cases[] = {
        {"bool", [] { return readAs<bool>("Root.Flag", false); }, "true 1"},
        {"int", [] { return readAs<int>("Root.Count", 3); }, "true -7"},
        // A bool read as int gives its value but answers false.
        {"int from true", [] { return readAs<int>("Root.Flag", 3); }, "false 1"},
        {"int from false", [] { return readAs<int>("Root.Off", 3); }, "false 0"},
        {"int from float", [] { return readAs<int>("Root.Rate", 3); }, "false 3"},
        {"int from string", [] { return readAs<int>("Root.StartBook", 3); }, "false 3"},
        {"int of a missing key", [] { return readAs<int>("Root.Missing", 3); }, "false 3"},
        {"char", [] { return readAs<char>("Root.Letter", 'x'); }, "true 65"},
        {"char from int", [] { return readAs<char>("Root.Count", 'x'); }, "false 120"},
        {"unsigned char", [] { return readAs<unsigned char>("Root.Byte", 1); }, "true 200"},
        {"unsigned short", [] { return readAs<unsigned short>("Root.Short", 1); }, "true 65535"},
        {"unsigned int", [] { return readAs<unsigned int>("Root.Word", 1u); }, "true 4000000000"},
        {"unsigned int from int", [] { return readAs<unsigned int>("Root.Count", 1u); }, "false 1"},
        {"long", [] { return readAs<long>("Root.Long", 1L); }, "true -5"},
        {"long from int", [] { return readAs<long>("Root.Count", 1L); }, "false 1"},
        {"unsigned long", [] { return readAs<unsigned long>("Root.ULong", 1UL); }, "true 4000000000"},
        {"float", [] { return readAs<float>("Root.Rate", 2.0f); }, "true 0.5"},
        {"float from bool", [] { return readAs<float>("Root.Flag", 2.0f); }, "false 2"},
        {"Fixed of -0.5", [] { return readFixed("Root.MinusHalf"); }, "true -2048"},
        {"Fixed of 1.0001", [] { return readFixed("Root.JustOver"); }, "true 4096"},
        {"Fixed from int", [] { return readFixed("Root.Count"); }, "false 3"},
        {"Fixed of a missing key", [] { return readFixed("Root.Missing"); }, "false 3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(), c.expected) << c.what;
}

TEST_F(ZuziDorConfigTest, TextsAndVectors)
{
    std::string text = "keep";
    EXPECT_FALSE(ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom("Root.Count"), text));
    EXPECT_FALSE(ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom("Root.Missing"), text));
    EXPECT_EQ(text, "keep");
    EXPECT_TRUE(ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom("Root.StartBook"), text));
    EXPECT_EQ(text, "B1");

    const char* raw = nullptr;
    EXPECT_TRUE(ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom("Root.StartBook"), raw));
    EXPECT_STREQ(raw, "B1");
    // Not a copy: the configuration's own text.
    const char* again = nullptr;
    ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom("Root.StartBook"), again);
    EXPECT_EQ(raw, again);

    tMath::tVector<float, 2> offset(0, 0);
    EXPECT_TRUE(ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom("Root.Offset"), offset));
    EXPECT_FLOAT_EQ(offset.x, 1.5f);
    EXPECT_FLOAT_EQ(offset.y, -2.0f);
    EXPECT_FALSE(ZuziDorConfig::GetValue(gConfigFile.findPropertyNodeFrom("Root.Rate"), offset));
    EXPECT_FLOAT_EQ(offset.x, 1.5f);
}

TEST_F(ZuziDorConfigTest, BookKeys)
{
    std::string key = "old";
    ZuziDorConfig::BuildBookEngineConfigPath(key, "Achievements", "B1");
    EXPECT_EQ(key, "Book.B1.Engine.Achievements");
    ZuziDorConfig::BuildBookConfigPath(key, "HUDSkin_2", "B1");
    EXPECT_EQ(key, "Book.B1.HUDSkin_2");

    struct SpreadCase {
        int storyBoard;
        int screen;
        const char* expected;
    };
    const SpreadCase spreadCases[] = {
        {-1, -1, "Book.B1.Music"},
        {0, -1, "Book.B1.StoryBoard01.Music"},
        {11, -1, "Book.B1.StoryBoard12.Music"},
        {2, 4, "Book.B1.StoryBoard03.Screens.Screen4"},
        {-1, 4, "Book.B1"},
    };
    for (const SpreadCase& c : spreadCases) {
        ZuziDorConfig::BuildSpreadConfigPath(key, "Music", "B1", c.storyBoard, c.screen);
        EXPECT_EQ(key, c.expected) << c.storyBoard << " " << c.screen;
    }

    std::string value;
    EXPECT_TRUE(ZuziDorConfig::GetBookParam(value, "HUDSkin_2", "B1"));
    EXPECT_EQ(value, "hud.xui");
    value = "unchanged";
    EXPECT_FALSE(ZuziDorConfig::GetBookParam(value, "HUDSkin_3", "B1"));
    EXPECT_FALSE(ZuziDorConfig::GetBookParam(value, "HUDSkin_2", "B2"));
    EXPECT_EQ(value, "unchanged");
    EXPECT_TRUE(ZuziDorConfig::GetParam(value, "Root.StartBook"));
    EXPECT_EQ(value, "B1");
}

} // namespace
