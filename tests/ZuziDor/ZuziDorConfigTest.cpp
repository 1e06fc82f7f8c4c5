/*
 * Writes a small configuration into a fresh folder, loads it into the global gConfigFile and reads
 * it back through ZuziDorConfig. The fixture loads the file anew for each test and unloads it
 * afterwards, so the tests do not depend on their order. One test looks up nodes by dotted keys
 * and checks which types GetValue accepts; the other builds book keys and reads strings through
 * them.
 */
#include "ZuziDor/ZuziDorConfig.h"

#include "GEBase/Math/tVector.h"
#include "GEBase/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// The group has no name and adds nothing to a key: HUDSkin_2 of B1 is found as Book.B1.HUDSkin_2.
// A vector2 has v0 and v1 in place of value.
const char* const kConfigXml = R"(<?xml version="1.0"?>
<config>
  <node name="Root" nodeType="childNode">
    <group nodeType="nodeProperty">
      <p name="StartBook" type="string" value="B1"/>
      <p name="Flag" type="bool" value="true"/>
      <p name="Count" type="int" value="-7"/>
      <p name="Rate" type="float" value="0.5"/>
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
    void SetUp() override
    {
        std::string folder = freshTestFolder("ZuziDor");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load.
        std::ofstream(folder + "/config.xml") << kConfigXml;
        gConfigFile.unload();
        // The path is given without .xml.
        ASSERT_TRUE(gConfigFile.load((folder + "/config").c_str()));
    }
    void TearDown() override { gConfigFile.unload(); }

    static ConfigDefine::ConfigDataNode* node(const char* key) { return gConfigFile.findPropertyNodeFrom(key); }
};

TEST_F(ZuziDorConfigTest, ValuesOfTheirOwnKindOnly)
{
    bool flag = false;
    EXPECT_TRUE(ZuziDorConfig::GetValue(node("Root.Flag"), flag));
    EXPECT_TRUE(flag);

    int count = 0;
    EXPECT_TRUE(ZuziDorConfig::GetValue(node("Root.Count"), count));
    EXPECT_EQ(count, -7);
    // A bool read as int gives its value but answers false.
    count = 5;
    EXPECT_FALSE(ZuziDorConfig::GetValue(node("Root.Flag"), count));
    EXPECT_EQ(count, 1);

    // A wrong type and a missing key both leave the output as it was.
    std::string text = "keep";
    EXPECT_FALSE(ZuziDorConfig::GetValue(node("Root.Count"), text));
    EXPECT_FALSE(ZuziDorConfig::GetValue(node("Root.Missing"), text));
    EXPECT_EQ(text, "keep");
    count = 3;
    EXPECT_FALSE(ZuziDorConfig::GetValue(node("Root.StartBook"), count));
    // A float is not cut down to an int: 0.5 would have made count 0.
    EXPECT_FALSE(ZuziDorConfig::GetValue(node("Root.Rate"), count));
    EXPECT_EQ(count, 3);

    const char* raw = nullptr;
    EXPECT_TRUE(ZuziDorConfig::GetValue(node("Root.StartBook"), raw));
    EXPECT_STREQ(raw, "B1");

    tMath::tVector<float, 2> offset(0, 0);
    EXPECT_TRUE(ZuziDorConfig::GetValue(node("Root.Offset"), offset));
    EXPECT_FLOAT_EQ(offset.x, 1.5f);
    EXPECT_FLOAT_EQ(offset.y, -2.0f);
    EXPECT_FALSE(ZuziDorConfig::GetValue(node("Root.Rate"), offset));
}

TEST_F(ZuziDorConfigTest, BookKeys)
{
    // The old content shows that the builders replace the string and do not append to it.
    std::string key = "old";
    ZuziDorConfig::BuildBookEngineConfigPath(key, "Achievements", "B1");
    EXPECT_EQ(key, "Book.B1.Engine.Achievements");
    ZuziDorConfig::BuildBookConfigPath(key, "HUDSkin_2", "B1");
    EXPECT_EQ(key, "Book.B1.HUDSkin_2");

    std::string value;
    EXPECT_TRUE(ZuziDorConfig::GetBookParam(value, "HUDSkin_2", "B1"));
    EXPECT_EQ(value, "hud.xui");
    value = "unchanged";
    EXPECT_FALSE(ZuziDorConfig::GetBookParam(value, "HUDSkin_3", "B1"));
    EXPECT_EQ(value, "unchanged");
    EXPECT_TRUE(ZuziDorConfig::GetParam(value, "Root.StartBook"));
    EXPECT_EQ(value, "B1");
}

} // namespace
