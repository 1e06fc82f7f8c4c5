/*
 * Writes small configuration files in XML or binary form into a scratch folder, loads them through
 * ConfigFile and checks what the getters, the counters and the positional lookup return. Most
 * tests follow one path: write a file, call load with a path that may leave out the extension,
 * then ask for values by dotted keys such as Root.Audio.Volume. A ConfigFile holds one loaded
 * configuration at a time, so tests that load several files build a new object for each round or
 * unload first. The damaged inputs check both the result of load and how much of the file stays
 * readable afterwards.
 */
#include "ConfigSystem/ConfigFile.h"

#include <gtest/gtest.h>
#include "ScratchDir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The order matters as well as the names: Debug is section 0 and Root is section 1, which the test
// by position relies on. B inherits from A and overrides Y, C1 and C2 inherit from each other, and
// Broken holds a bool whose value is "yes". A new section is best added at the end, and one added
// inside Root changes its child count.
const char* const kConfigXml = R"(<?xml version="1.0"?>
<config>
  <node name="Debug" nodeType="childNode">
    <group nodeType="nodeProperty">
      <p name="ShowFPS" type="bool" value="true"/>
      <p name="ImageCacheMaxSizeMB" type="unsigned int" value="7"/>
    </group>
  </node>
  <node name="Root" nodeType="childNode">
    <group nodeType="nodeProperty">
      <p name="StartBook" type="string" value="Bear"/>
      <p name="Gravity" type="vector3" v0="1" v1="-9.5" v2="0.25"/>
      <p name="Turn" type="matrix2X2" v00="1" v01="2" v10="3" v11="4"/>
      <p name="Depth" type="short" value="-12"/>
    </group>
    <node name="Audio" nodeType="childNode">
      <group nodeType="nodeProperty"><p name="Volume" type="float" value="0.5"/></group>
    </node>
    <node name="Broken" nodeType="childNode">
      <group nodeType="nodeProperty"><p name="X" type="bool" value="yes"/></group>
    </node>
  </node>
  <node name="A" nodeType="childNode">
    <group nodeType="nodeProperty"><p name="X" type="int" value="1"/><p name="Y" type="int" value="2"/></group>
  </node>
  <node name="B" nodeType="childNode">
    <group nodeType="nodeProperty"><p name="[inherit]" type="string" value="A"/><p name="Y" type="int" value="20"/></group>
  </node>
  <node name="C1" nodeType="childNode">
    <group nodeType="nodeProperty"><p name="[inherit]" type="string" value="C2"/></group>
  </node>
  <node name="C2" nodeType="childNode">
    <group nodeType="nodeProperty"><p name="[inherit]" type="string" value="C1"/></group>
  </node>
</config>
)";

// Googletest builds a new fixture for each test, so config starts out unloaded and the folder is
// not shared between tests.
class ConfigFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& data)
    {
        std::string path = dir + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the data is on
        // disk before the caller loads it. Binary mode keeps the bytes of the .par files
        // unchanged.
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }
    scratch::ScratchDir scratchDir{"sbconfig"};
    // Must stay below scratchDir: members are initialised in the order of declaration, and this
    // one reads the path from it.
    std::string dir = scratchDir.path();
    ConfigFile config;
};

TEST_F(ConfigFileTest, KeysAreCompletedByTheCurrentPathAndInheritedAlongChains)
{
    write("config.xml", kConfigXml);
    // The path has no extension here, and load finds config.xml by itself. The next test passes
    // the full file name, which works too.
    ASSERT_TRUE(config.load((dir + "/config").c_str()));

    // The path stays set for the rest of the test. ShowFPS is completed to Debug.ShowFPS, while
    // keys that start at a top-level section, such as Root.StartBook, are still found.
    config.setCurrentPath("Debug");
    bool fps = false;
    EXPECT_TRUE(config.getProperty_Bool("ShowFPS", fps));
    EXPECT_TRUE(fps);
    unsigned size = 0;
    EXPECT_TRUE(config.getProperty_UInt("ImageCacheMaxSizeMB", size));
    EXPECT_EQ(size, 7u);

    std::string book;
    EXPECT_TRUE(config.getProperty_String("Root.StartBook", book));
    EXPECT_EQ(book, "Bear");
    float volume = 0;
    EXPECT_TRUE(config.getProperty_Real("Root.Audio.Volume", volume));
    EXPECT_FLOAT_EQ(volume, 0.5f);
    short depth = 0;
    EXPECT_TRUE(config.getProperty_Short("Root.Depth", depth));
    EXPECT_EQ(depth, -12);

    struct Case {
        const char* key;
        bool found;
        int value;
    };
    const Case cases[] = {
        {"B.X", true, 1},      // taken from A
        {"B.Y", true, 20},     // its own wins
        {"A.Z", false, 0},     // no such property and no "[inherit]"
        {"C1.X", false, 0},    // a cycle of inherits is not found
        {"Nope.X", false, 0},
        {"X", false, 0},       // completed to Debug.X
    };
    for (const Case& c : cases) {
        // Starts at -1, a value that no case expects, so the zero in the failing cases must have
        // been written by the getter.
        int v = -1;
        EXPECT_EQ(config.getProperty_Int(c.key, v), c.found) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
    // A broken child section is dropped, its parent stays.
    EXPECT_EQ(config.getChildCount("Root"), 1);
}

TEST_F(ConfigFileTest, GettersWantTheExactTypeAndZeroTheValueOtherwise)
{
    write("config.xml", kConfigXml);
    ASSERT_TRUE(config.load((dir + "/config.xml").c_str()));
    // The property is an unsigned int with value 7. Asking for it as int fails instead of
    // converting, and the 5 set here must be overwritten with 0.
    int asInt = 5;
    EXPECT_FALSE(config.getProperty_Int("Debug.ImageCacheMaxSizeMB", asInt));
    EXPECT_EQ(asInt, 0);

    ConfigDefine::tVector<3> gravity;
    EXPECT_TRUE(config.getProperty_Vec3("Root.Gravity", gravity));
    EXPECT_FLOAT_EQ(gravity.v[1], -9.5f);
    // Vectors are less strict than numbers: the three components of Gravity can be read as a Vec2,
    // but not as a Vec4, which needs a fourth. The failed read clears the ones that were put into
    // the array.
    ConfigDefine::tVector<2> two;
    EXPECT_TRUE(config.getProperty_Vec2("Root.Gravity", two));
    ConfigDefine::tVector<4> four{{1, 1, 1, 1}};
    EXPECT_FALSE(config.getProperty_Vec4("Root.Gravity", four));
    EXPECT_EQ(four.v[0], 0.0f);
    ConfigDefine::tMatrix<2, 2> turn;
    EXPECT_TRUE(config.getProperty_Matrix2X2("Root.Turn", turn));
    // The digits in v10 are the first and the second index, so m[1][0] is 3. With the two indexes
    // swapped it would be 2.
    EXPECT_FLOAT_EQ(turn.m[1][0], 3.0f);

    // Three bytes hold two characters and the terminator, so "Bear" is cut to "Be". The getter
    // still answers true, which means that a caller cannot tell from the result that text was
    // lost.
    char small[3];
    EXPECT_TRUE(config.getProperty_String("Root.StartBook", small, sizeof small));
    EXPECT_STREQ(small, "Be");
    EXPECT_EQ(config.getProperty("Root.Missing"), nullptr);
}

TEST_F(ConfigFileTest, ASecondLoadIsRefusedAndUnloadEmpties)
{
    write("config.xml", kConfigXml);
    ASSERT_TRUE(config.load((dir + "/config").c_str()));
    write("other.xml", "<c><node name=\"Root\" nodeType=\"childNode\"/></c>");
    // The other file has a Root without properties. StartBook is still found after the refusal, so
    // the refused load neither replaced nor cleared the first configuration.
    EXPECT_FALSE(config.load((dir + "/other").c_str()));
    std::string book;
    EXPECT_TRUE(config.getProperty_String("Root.StartBook", book));
    config.unload();
    EXPECT_FALSE(config.getProperty_String("Root.StartBook", book));
    // The same file that was refused above now loads, because unload has made room for it.
    EXPECT_TRUE(config.load((dir + "/other").c_str()));
}

TEST_F(ConfigFileTest, AMissingFileLeavesEveryKeyMissing)
{
    EXPECT_FALSE(config.load((dir + "/absent").c_str()));
    // Starts as true so that the false below shows the getter cleared it.
    bool b = true;
    EXPECT_FALSE(config.getProperty_Bool("Debug.ShowFPS", b));
    EXPECT_FALSE(b);
}

TEST_F(ConfigFileTest, AFailedLoadSaysWhetherTheFileIsMissingOrNotXml)
{
    write("junk.xml", "<config>\n  <node name=\"Root\">\n</config>\n");
    struct Case {
        std::string name;
        std::string error;
    };
    const Case cases[] = {
        {"absent", "neither " + dir + "/absent.xml nor " + dir + "/absent.par exists"},
        {"junk", dir + "/junk.xml: line 3, column 1: Error reading end tag."},
    };
    for (const Case& c : cases) {
        ConfigFile file;
        // Each capture has to be ended by GetCapturedStdout before the next round starts another,
        // since googletest allows one capture of stdout at a time.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(file.load((dir + "/" + c.name).c_str())) << c.name;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(file.getLoadError(), c.error);
        EXPECT_NE(out.find("Error: Invalid config file name, " + dir + "/" + c.name + ": " + c.error),
                  std::string::npos) << out;
    }
}

TEST_F(ConfigFileTest, AMalformedSectionStopsTheLoadAndKeepsWhatWasRead)
{
    write("bad.xml", "<c><node name=\"A\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">"
                     "<p name=\"X\" type=\"int\" value=\"3\"/></g></node>"
                     "<node name=\"B\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">"
                     "<p name=\"Y\" type=\"colour\" value=\"3\"/></g></node>"
                     "<node name=\"C\" nodeType=\"childNode\"/></c>");
    // Section B has a property of an unknown type. At the top level this makes load return false,
    // whereas the broken section nested in Root in kConfigXml is dropped and load still succeeds.
    // Section A was complete before the error and stays readable.
    EXPECT_FALSE(config.load((dir + "/bad").c_str()));
    int x = 0;
    EXPECT_TRUE(config.getProperty_Int("A.X", x));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(config.getChildCount("C"), 0);
}

// The binary form, written here as the device's tools write it.
struct Par {
    std::string bytes;
    // Appends the four bytes as they lie in memory, so the file has the byte order of the machine
    // that runs the test. Returning the object lets a section be written as one chain of calls.
    Par& i32(int32_t v) { bytes.append(reinterpret_cast<char*>(&v), 4); return *this; }
    Par& f32(float v) { bytes.append(reinterpret_cast<char*>(&v), 4); return *this; }
    // A text is its length as a 32-bit number followed by the characters, without a terminator:
    // "Root" takes 4 + 4 = 8 bytes.
    Par& text(const std::string& s) { i32(int32_t(s.size())); bytes += s; return *this; }
};

// A section is its name, the number of child sections, the number of properties, then the
// properties and last the children in the same layout. Root announces 1 child and 3 properties, so
// both numbers must be changed together with the lines below. Each property is its name, a type
// code and the value.
Par sampleSection()
{
    Par p;
    p.text("Root").i32(1).i32(3);
    p.text("StartBook").i32(17).text("Bear");
    p.text("Lives").i32(6).f32(3.9f);   // integers are floats, truncated
    p.text("On").i32(1);
    // The value of a bool takes a single byte, not four as the numbers do.
    p.bytes += '\1';
    p.text("Audio").i32(0).i32(1).text("Volume").i32(10).f32(0.5f);
    return p;
}

TEST_F(ConfigFileTest, ReadsTheBinaryFormWhenThereIsNoXml)
{
    // No config.xml exists in this folder, so load falls back to the .par file. The sample section
    // leaves out the zero that follows the last section, and it is added here.
    write("config.par", sampleSection().i32(0).bytes);
    ASSERT_TRUE(config.load((dir + "/config").c_str()));
    std::string book;
    EXPECT_TRUE(config.getProperty_String("Root.StartBook", book));
    EXPECT_EQ(book, "Bear");
    int lives = 0;
    EXPECT_TRUE(config.getProperty_Int("Root.Lives", lives));
    EXPECT_EQ(lives, 3);
    bool on = false;
    EXPECT_TRUE(config.getProperty_Bool("Root.On", on));
    EXPECT_TRUE(on);
    float volume = 0;
    EXPECT_TRUE(config.getProperty_Real("Root.Audio.Volume", volume));
    EXPECT_FLOAT_EQ(volume, 0.5f);
}

TEST_F(ConfigFileTest, DamagedBinaryFormStopsWithoutReadingPastTheFile)
{
    std::string good = sampleSection().bytes;
    Par second;
    second.text("Next").i32(0).i32(1).text("N").i32(6).f32(2);
    // The second section is 29 bytes long, so the loop tries 28 cuts, from one byte of its name
    // length up to one byte short of the end.
    std::string whole = good + second.bytes;
    // Every truncation of the second section keeps the first one.
    for (size_t cut = good.size() + 1; cut < whole.size(); ++cut) {
        // A new object for each cut, because a ConfigFile that already holds the first section
        // would refuse the next load.
        ConfigFile file;
        write("cut.par", whole.substr(0, cut));
        EXPECT_FALSE(file.load((dir + "/cut").c_str())) << cut;
        std::string book;
        EXPECT_TRUE(file.getProperty_String("Root.StartBook", book)) << cut;
    }
    struct Case {
        const char* what;
        std::string data;
    };
    // Each entry spoils one field of a single section. The long name and the unknown type come
    // with their full data, so these two must be refused for what they say and not because the
    // file ends early.
    const Case cases[] = {
        {"negative name length", Par().i32(-5).bytes},
        {"huge property count", Par().text("S").i32(0).i32(0x7FFFFFFF).bytes},
        {"negative child count", Par().text("S").i32(-1).i32(0).bytes},
        {"oversized string", Par().text("S").i32(0).i32(1).text("T").i32(17).i32(1 << 30).bytes},
        {"long property name", Par().text("S").i32(0).i32(1).text(std::string(300, 'n')).i32(6).f32(1).bytes},
        {"unknown type", Par().text("S").i32(0).i32(1).text("T").i32(99).f32(1).bytes},
    };
    for (const Case& c : cases) {
        ConfigFile file;
        write("bad.par", c.data);
        EXPECT_FALSE(file.load((dir + "/bad").c_str())) << c.what;
        // The damage lies in the first section itself, so unlike in the truncated files above
        // there is no finished section to keep.
        EXPECT_EQ(file.firstSection(), nullptr) << c.what;
    }
}

// Sections nested 300,000 deep (which would overflow the stack of a reader
// that recursed that far), in either form, are refused with a trace that
// names the file; the binary form takes sections 64 deep.
TEST_F(ConfigFileTest, SectionsNested300000DeepAreRefusedByName)
{
    const int depth = 300000;
    std::string xml = "<config>";
    // A level takes 43 characters with its closing tag, about 13 million in total, so reserving 40
    // for each avoids most of the regrowth.
    xml.reserve(size_t(depth) * 40);
    for (int i = 0; i < depth; ++i)
        xml += "<node name=\"S\" nodeType=\"childNode\">";
    for (int i = 0; i < depth; ++i)
        xml += "</node>";
    write("deepxml.xml", xml + "</config>");
    // Every section but the last announces one child and none has properties, so each child starts
    // right after the two counts of its parent.
    auto parChain = [](int levels) {
        Par p;
        for (int i = 0; i < levels; ++i)
            p.text("S").i32(i + 1 < levels ? 1 : 0).i32(0);
        return p.i32(0).bytes;
    };
    write("deeppar.par", parChain(depth));
    // 65 sections are one at the top and 64 nested below it, which must still load.
    write("limit.par", parChain(65));
    const struct {
        const char* name;
        bool loads;
        const char* trace;
    } cases[] = {
        {"deepxml", false, "deepxml.xml: XML nested deeper than 256 elements; the file is refused"},
        {"deeppar", false, "deeppar.par is damaged"},
        {"limit", true, ""},
    };
    for (const auto& c : cases) {
        ConfigFile file;
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.loads, file.load((dir + "/" + c.name).c_str())) << c.trace;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, out.find(c.trace)) << out;
    }
}

TEST_F(ConfigFileTest, PropertiesCanBeReachedByPosition)
{
    write("config.xml", kConfigXml);
    ASSERT_TRUE(config.load((dir + "/config").c_str()));
    // The last number is the position of a property and those before it are positions of sections,
    // counted from 0: {1, 0} is Root, then StartBook.
    std::vector<int> path = {1, 0};
    ConfigDefine::ConfigDataNode* node = config.findPropertyNodeFrom(&path);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, "StartBook");
    // With three numbers the middle one picks a child section: Root, its child Audio, then Volume.
    path = {1, 0, 0};
    node = config.findPropertyNodeFrom(&path);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name, "Volume");
    path = {40, 0};
    EXPECT_EQ(config.findPropertyNodeFrom(&path), nullptr);
}

} // namespace
