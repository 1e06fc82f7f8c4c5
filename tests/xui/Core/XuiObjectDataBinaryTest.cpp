#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "SceneCacheChain.h"
#include "XuiSceneTestSupport.h"
#include "XuiTestSupport.h"
#include "GEBase/File.h"
#include "GEBase/XmlFile.h"
#include "xui/Core/XuiObjectDataBinary.h"
#include "xui/Core/XuiParser.h"
#include "xui/Utils/XUIAllocatedArray.h"
#include "xui/Utils/XUIPropertyData.h"

namespace {

using xuitest::Canvas;

const std::string kScene = Canvas(
    "<XuiScene><Properties><Id>scene</Id><Width>480</Width><TransTo/></Properties>"
    "<XuiImage><Properties><Id>pic</Id><ImagePath>a.png</ImagePath></Properties></XuiImage>"
    "<XuiButton><Properties><Id>go</Id><Position>10,20,0</Position></Properties></XuiButton>"
    "<Timelines><NamedFrames>"
    "<NamedFrame><Name>Start</Name><Time>0</Time></NamedFrame>"
    "<NamedFrame><Name>End</Name><Time>30</Time><Command>gotoandplay</Command>"
    "<CommandParams>Start</CommandParams></NamedFrame></NamedFrames>"
    "<Timeline><Id>pic</Id><TimelineProp>Opacity</TimelineProp><TimelineProp>Show</TimelineProp>"
    "<KeyFrame><Time>0</Time><Interpolation>2</Interpolation><EaseScale>100</EaseScale><Prop>0</Prop>"
    "<Prop>true</Prop></KeyFrame>"
    "<KeyFrame><Time>30</Time><Prop>1</Prop><Prop>true</Prop></KeyFrame></Timeline>"
    "</Timelines></XuiScene>");

class XuiBinaryCache : public xuitest::XuiRuntimeTest {
protected:
    void SetUp() override
    {
        xuitest::XuiRuntimeTest::SetUp();
        mXui = mDir.Path("scene.xui");
        mXub = mDir.Path("scene.xub");
    }

    // Loads through the cache; the dump of the data, or "" when it fails.
    std::string Load(const std::string& path)
    {
        XUIObjectData* data = reinterpret_cast<XUIObjectData*>(1);
        XUIRESULT hr = XuiLoadObjectDataFromBinary(path.c_str(), &data);
        if (XUI_FAILED(hr)) {
            EXPECT_EQ(nullptr, data);
            return "";
        }
        std::string dump = xuitest::DumpData(data);
        xuitest::FreeData(data);
        return dump;
    }

    // Writes a scene whose children have these ids (null: no id) and checks
    // that the cache indexes them as the conversion does.
    void ExpectChildrenIndexedAsConverted(const std::vector<const char*>& ids);

    xuitest::ScratchDir mDir;
    std::string mXui;
    std::string mXub;
};

TEST_F(XuiBinaryCache, APathWithoutXuiFailsAtOnce)
{
    xuitest::WriteText(mDir.Path("scene.xml"), kScene);
    EXPECT_EQ("", Load(mDir.Path("scene.xml")));
    EXPECT_EQ(std::vector<std::string>{"scene.xml"}, xuitest::Listing(mDir.Path("")));
    XUIObjectData* data = nullptr;
    EXPECT_EQ(XUI_E_FAIL, XuiLoadObjectDataFromBinary(nullptr, &data));
}

TEST_F(XuiBinaryCache, TheSecondLoadReadsOnlyTheCache)
{
    xuitest::WriteText(mXui, kScene);
    std::string first = Load(mXui);
    ASSERT_NE("", first);
    ASSERT_TRUE(xuitest::Exists(mXub));
    EXPECT_TRUE(XuiCheckXuiBinaryFileDate(mXui.c_str()));
    ASSERT_EQ(0, remove(mXui.c_str()));
    EXPECT_EQ(first, Load(mXui));
    EXPECT_NE(std::string::npos, first.find("XuiImage #pic"));
    EXPECT_NE(std::string::npos, first.find("frame End 30 3 0"));
}

TEST_F(XuiBinaryCache, TheCacheHoldsWhatTheConversionMade)
{
    xuitest::WriteText(mXui, kScene);
    XUIObjectData* converted = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromText(mXui.c_str(), &converted));
    std::string expected = xuitest::DumpData(converted);
    xuitest::FreeData(converted);
    EXPECT_EQ(expected, Load(mXui));

    std::string bytes = xuitest::ReadBytes(mXub);
    ASSERT_GT(bytes.size(), 276u + 92u);
    uint32_t words[4];
    memcpy(words, bytes.data(), sizeof(words));
    EXPECT_EQ(272u, words[0]);
    EXPECT_EQ(0x58554230u, words[1]);
    EXPECT_EQ(0x0001000Eu, words[2]);
    EXPECT_EQ(256u, words[3]);
    EXPECT_EQ(mXui, std::string(bytes.c_str() + 20));
    EXPECT_EQ("XuiCanvas", std::string(bytes.c_str() + 276));
    // The scene's record sizes are the format's, not this machine's.
    uint32_t head[7];
    memcpy(head, bytes.data() + 276 + 64, sizeof(head));
    EXPECT_EQ(0u, head[0]);   // the canvas has no properties
    EXPECT_EQ(60u, head[2]);  // one child record
    EXPECT_EQ(1u, head[3]);
}

XUIElementPropDef IntegerDef(const char* name)
{
    XUIElementPropDef def = {};
    def.szPropName = name;
    def.dwPropType = XUI_EPT_INTEGER;
    return def;
}

// A probe class on the element with the given property definitions.
XUIRESULT RegisterElementClass(const char* name, XUIElementPropDef* defs, uint32_t count)
{
    XUIClass desc = {};
    desc.szClassName = name;
    desc.szBaseClassName = "XuiElement";
    desc.pfnObjectProc = &xuitest::ProbeProc;
    desc.pfnCreateInstance = &xuitest::ProbeCreate;
    desc.pfnDestroyInstance = &xuitest::ProbeDestroy;
    desc.pPropDefs = defs;
    desc.dwPropDefCount = count;
    return XuiRegisterClass(&desc, nullptr);
}

// The definition of the "Tone" record of the canvas's one child as a load
// gives it: null when a record of the child has none, 1 when nothing loads.
const XUIElementPropDef* LoadedToneDef(const std::string& scene, std::string* dump = nullptr)
{
    const XUIElementPropDef* const kNotLoaded = reinterpret_cast<const XUIElementPropDef*>(1);
    XUIObjectData* data = nullptr;
    if (XUI_FAILED(XuiLoadObjectDataFromBinary(scene.c_str(), &data)))
        return kNotLoaded;
    const XUIElementPropDef* def = kNotLoaded;
    const XUIObjectData* child = data->pChildren ? static_cast<const XUIObjectData*>(data->pChildren->At(0)) : nullptr;
    for (int32_t i = 0; child && child->pProperties && i < child->pProperties->nCount; ++i) {
        const XUIPropertyData* record = static_cast<const XUIPropertyData*>(child->pProperties->At(i));
        if (!record->pDef) {
            def = nullptr;
            break;
        }
        if (strcmp(record->pDef->szPropName, "Tone") == 0)
            def = record->pDef;
    }
    if (dump && def)
        *dump = xuitest::DumpData(data);
    xuitest::FreeData(data);
    return def;
}

// Class look-ups are remembered from load to load; a class that goes or
// comes back with another table must not leave a load its old definitions.
TEST_F(XuiBinaryCache, LoadsFollowTheClassesRegisteredNow)
{
    static const char kTone[] = "Tone";
    static const char kAlpha[] = "Alpha";
    XUIElementPropDef first[1] = {};
    first[0].szPropName = kTone;
    first[0].dwPropType = XUI_EPT_INTEGER;
    XUIElementPropDef second[2] = {};
    second[0].szPropName = kAlpha;
    second[0].dwPropType = XUI_EPT_INTEGER;
    second[1] = first[0];
    auto registerMarker = [](XUIElementPropDef* defs, uint32_t count) { return RegisterElementClass("Marker", defs, count); };
    ASSERT_EQ(XUI_S_OK, registerMarker(first, 1));
    xuitest::WriteText(mXui, Canvas("<Marker><Properties><Id>m</Id><Tone>3</Tone></Properties></Marker>"));
    ASSERT_NE(nullptr, LoadedToneDef(mXui));
    ASSERT_EQ(0, remove(mXui.c_str()));
    const XUIElementPropDef* registered = XuiFindClassPropDef(XuiFindClass("Marker"), kTone);
    ASSERT_NE(nullptr, registered);
    EXPECT_EQ(registered, LoadedToneDef(mXui));

    // Without the class the property has no definition.
    ASSERT_EQ(XUI_S_OK, XuiUnregisterClass("Marker"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, LoadedToneDef(mXui));
    testing::internal::GetCapturedStdout();

    // Registered again with another table, the load finds the new one.
    ASSERT_EQ(XUI_S_OK, registerMarker(second, 2));
    registered = XuiFindClassPropDef(XuiFindClass("Marker"), kTone);
    ASSERT_NE(nullptr, registered);
    std::string dump;
    EXPECT_EQ(registered, LoadedToneDef(mXui, &dump));
    EXPECT_NE(std::string::npos, dump.find("Marker #m")) << dump;
    EXPECT_EQ(XUI_S_OK, XuiUnregisterClass("Marker"));
}

TEST_F(XuiBinaryCache, AnEditedSceneRebuildsItsCache)
{
    xuitest::WriteText(mXui, kScene);
    std::string first = Load(mXui);
    xuitest::WriteText(mXui, Canvas("<XuiImage><Properties><Id>new</Id></Properties></XuiImage>"));
    // A cache newer than its scene is used as it is.
    struct stat cache;
    ASSERT_EQ(0, stat(mXub.c_str(), &cache));
    struct timespec times[2] = {cache.st_mtim, cache.st_mtim};
    times[0].tv_sec -= 1;
    times[1].tv_sec -= 1;
    ASSERT_EQ(0, utimensat(AT_FDCWD, mXui.c_str(), times, 0));
    EXPECT_EQ(first, Load(mXui));
    // One nanosecond newer than its cache: rebuilt, with one trace line.
    times[1] = cache.st_mtim;
    times[1].tv_nsec += 1;
    if (times[1].tv_nsec == 1000000000) {
        times[1].tv_sec += 1;
        times[1].tv_nsec = 0;
    }
    ASSERT_EQ(0, utimensat(AT_FDCWD, mXui.c_str(), times, 0));
    testing::internal::CaptureStdout();
    std::string rebuilt = Load(mXui);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, rebuilt.find("XuiImage #new"));
    EXPECT_NE(std::string::npos, out.find(mXui + " is newer than its cache")) << out;
    // The rebuilt cache is newer than the scene and is read from now on.
    ASSERT_EQ(0, remove(mXui.c_str()));
    EXPECT_EQ(rebuilt, Load(mXui));
}

TEST_F(XuiBinaryCache, DamagedCachesAreRebuilt)
{
    xuitest::WriteText(mXui, kScene);
    const std::string expected = Load(mXui);
    const std::string good = xuitest::ReadBytes(mXub);
    struct Patch {
        const char* name;
        size_t offset;
        uint32_t word;
    };
    const Patch patches[] = {
        {"header size", 0, 271},
        {"magic", 4, 0x58554231},
        {"version", 8, 0x0001000F},
        {"path field size", 12, 255},
        {"path begins with a NUL", 20, 0},
        {"child count past the end", 276 + 76, 0x7FFFFFFF},
        {"pool count past the end", 276 + 92 + 4, 0x10000000},
    };
    const size_t headerEnd = 276;
    for (const Patch& p : patches) {
        std::string bytes = good;
        memcpy(&bytes[p.offset], &p.word, 4);
        xuitest::WriteText(mXub, bytes);
        // The header check alone takes what the load takes.
        EXPECT_EQ(p.offset >= headerEnd, XuiCheckXuiBinaryFileDate(mXui.c_str())) << p.name;
        EXPECT_EQ(expected, Load(mXui)) << p.name;
        EXPECT_EQ(good, xuitest::ReadBytes(mXub)) << p.name;
    }
    for (size_t length : {size_t(0), size_t(100), size_t(276), size_t(300), good.size() - 7, good.size() - 1}) {
        xuitest::WriteText(mXub, good.substr(0, length));
        EXPECT_EQ(length >= headerEnd, XuiCheckXuiBinaryFileDate(mXui.c_str())) << "cut to " << length;
        EXPECT_EQ(expected, Load(mXui)) << "cut to " << length;
        EXPECT_EQ(good, xuitest::ReadBytes(mXub)) << "cut to " << length;
    }
}

// A cache stands for its .xui, so its nodes nest no deeper than the XML
// reader takes elements: a chain at that limit is read from the cache; a
// deeper one (one level past it, or 300,000 levels, which overflowed the
// stack of the reading) is refused with a trace that names the cache, and the
// scene is read from its .xui and cached again.
TEST_F(XuiBinaryCache, ACacheNestedDeeperThanAScenesXmlIsRefusedAndTheSceneRead)
{
    xuitest::WriteText(mXui, kScene);
    const std::string expected = Load(mXui);
    ASSERT_NE("", expected);
    const std::string good = xuitest::ReadBytes(mXub);
    const struct {
        int levels;
        bool read;
    } cases[] = {{kMaxXmlDepth, true}, {kMaxXmlDepth + 1, false}, {300000, false}};
    for (const auto& c : cases) {
        // Written after the scene: the cache is not older than it.
        xuitest::WriteText(mXub, xuitest::SceneCacheChain(mXui, c.levels));
        testing::internal::CaptureStdout();
        const std::string loaded = Load(mXui);
        const std::string out = testing::internal::GetCapturedStdout();
        const bool refused =
            out.find(mXub + ": scene nodes nested deeper than 256; the cache is refused") != std::string::npos;
        EXPECT_EQ(!c.read, refused) << c.levels << ": " << out;
        if (c.read) {
            EXPECT_EQ(c.levels, std::count(loaded.begin(), loaded.end(), '\n')) << c.levels;
        } else {
            EXPECT_EQ(expected, loaded) << c.levels;
            EXPECT_EQ(good, xuitest::ReadBytes(mXub)) << c.levels;
        }
    }
}

// A node record read on its own counts its depth from the root of the node
// it is read into.
TEST_F(XuiBinaryCache, ANodeReadOnItsOwnNestsNoDeeperThanAScene)
{
    const std::string chain = mDir.Path("chain.bin");
    const struct {
        int ancestors;
        int levels;
        bool read;
    } cases[] = {{0, 300000, false}, {kMaxXmlDepth - 1, 1, true}, {kMaxXmlDepth, 1, false}};
    for (const auto& c : cases) {
        xuitest::WriteText(chain, xuitest::SceneCacheChain(mXui, c.levels).substr(276));
        std::vector<XUIObjectData> nodes(size_t(c.ancestors) + 1);
        for (size_t i = 0; i < nodes.size(); ++i) {
            XUIObjectData_Construct(&nodes[i]);
            nodes[i].pParent = i ? &nodes[i - 1] : nullptr;
        }
        File file;
        ASSERT_TRUE(file.open(chain.c_str(), "rb"));
        testing::internal::CaptureStdout();
        const XUIRESULT hr = Read_XUIObjectData(chain.c_str(), &nodes.back(), &file);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.read ? XUI_S_OK : XUI_E_FAIL, hr) << c.ancestors << " " << c.levels;
        EXPECT_EQ(!c.read, out.find(chain + ": scene nodes nested deeper than 256") != std::string::npos) << out;
        XUIObjectData_Destruct(&nodes.back());
    }
}

// A node's values share its property array's block. A cache cut at any byte
// fails whole (no half tree, nothing leaked: the sanitizers check), loads of
// two scenes in turn each give what the conversion made (nothing of the other
// scene's values shows through), and a scene loaded from its cache writes the
// same bytes again (the in-memory mark of a value's place is not stored).
TEST_F(XuiBinaryCache, ValuesInTheNodesBlock)
{
    xuitest::WriteText(mXui, kScene);
    const std::string expected = Load(mXui);
    const std::string good = xuitest::ReadBytes(mXub);
    for (size_t length = 276; length < good.size(); ++length) {
        xuitest::WriteText(mXub, good.substr(0, length));
        XUIObjectData* data = reinterpret_cast<XUIObjectData*>(1);
        EXPECT_EQ(XUI_E_FAIL, _XuiLoadObjectDataFromBinary(mXub.c_str(), &data)) << length;
        EXPECT_EQ(nullptr, data) << length;
    }
    xuitest::WriteText(mXub, good);

    const std::string other = mDir.Path("other.xui");
    xuitest::WriteText(other, xuitest::Canvas("<XuiScene><Properties><Id>other</Id><Height>9</Height>"
                                              "<Text>a longer text than the first scene's</Text><Show>false</Show>"
                                              "</Properties></XuiScene>"));
    const std::string otherExpected = Load(other);
    ASSERT_NE("", otherExpected);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(expected, Load(mXui)) << round;
        EXPECT_EQ(otherExpected, Load(other)) << round;
    }

    XUIObjectData* data = nullptr;
    ASSERT_EQ(XUI_S_OK, _XuiLoadObjectDataFromBinary(mXub.c_str(), &data));
    const std::string again = mDir.Path("again.xub");
    xuitest::WriteText(mDir.Path("again.xui"), kScene);
    ASSERT_EQ(XUI_S_OK, XuiWriteObjectDataToBinary(again.c_str(), data));
    xuitest::FreeData(data);
    const std::string rewritten = xuitest::ReadBytes(again);
    // The header names each cache's own scene file; the bodies are equal.
    ASSERT_EQ(good.size(), rewritten.size());
    EXPECT_EQ(good.substr(276), rewritten.substr(276));
}

TEST_F(XuiBinaryCache, EveryLengthInTheBodyIsBounded)
{
    xuitest::WriteText(mXui, kScene);
    Load(mXui);
    const std::string good = xuitest::ReadBytes(mXub);
    // Every word of the body set to a huge value in turn: the reader either
    // reads the cache or rebuilds it, and never reads past the end.
    for (size_t offset = 276; offset + 4 <= good.size(); offset += 4) {
        std::string bytes = good;
        uint32_t huge = 0xFFFFFFF0u;
        memcpy(&bytes[offset], &huge, 4);
        xuitest::WriteText(mXub, bytes);
        XUIObjectData* data = nullptr;
        if (XUI_SUCCEEDED(_XuiLoadObjectDataFromBinary(mXub.c_str(), &data)))
            xuitest::FreeData(data);
    }
}

TEST_F(XuiBinaryCache, AFailedWriteLeavesNoFileAndTheParsedSceneIsUsed)
{
    xuitest::WriteText(mXui, kScene);
    XUIObjectData* data = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromText(mXui.c_str(), &data));
    const std::string parsed = xuitest::DumpData(data);
    // The scene file beside the cache is missing.
    std::string orphan = mDir.Path("orphan.xub");
    EXPECT_EQ(XUI_E_FAIL, XuiWriteObjectDataToBinary(orphan.c_str(), data));
    EXPECT_FALSE(xuitest::Exists(orphan));
    xuitest::FreeData(data);
    // A cache that cannot be committed leaves nothing behind; the scene comes
    // from its file, and the failure is traced on the first load only.
    ASSERT_EQ(0, mkdir(mXub.c_str(), 0755));
    testing::internal::CaptureStdout();
    EXPECT_EQ(parsed, Load(mXui));
    std::string first = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(parsed, Load(mXui));
    std::string second = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, first.find("cannot commit")) << first;
    EXPECT_EQ(std::string::npos, second.find("Xui: cannot")) << second;
    EXPECT_EQ((std::vector<std::string>{"scene.xub", "scene.xui"}), xuitest::Listing(mDir.Path("")));
}

TEST_F(XuiBinaryCache, ValuesAndPoolEdgeCases)
{
    xuitest::WriteText(mXui, Canvas("<XuiScene><Properties><Id>s</Id><TransTo></TransTo></Properties></XuiScene>"));
    XUIObjectData* data = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(mXui.c_str(), &data));
    EXPECT_EQ(0, data->nPoolValues);
    EXPECT_EQ(nullptr, data->pPool);
    XUIObjectData* scene = static_cast<XUIObjectData*>(data->pChildren->At(0));
    XUIPropertyData* trans = XUIAllocatedArray_SearchByPropName("TransTo", scene->pProperties);
    ASSERT_NE(nullptr, trans);
    const XUIElementPropVal* value = static_cast<XUIElementPropVal*>(trans->pValue);
    EXPECT_EQ(XUI_EPT_STRING, value->type);
    EXPECT_STREQ("", value->strVal);
    EXPECT_EQ(scene, XUIObjectData_FindChildById(data, "s"));
    EXPECT_EQ(data, scene->pParent);
    xuitest::FreeData(data);
}

// A node's class name ends at the first NUL or blank of its 64-byte field (or
// fills it); other bytes below 0x21 and bytes above 0x7F are part of it.
TEST_F(XuiBinaryCache, AClassNameEndsAtItsFieldsFirstNulOrBlank)
{
    xuitest::WriteText(mXui, kScene);
    ASSERT_NE("", Load(mXui));
    const std::string good = xuitest::ReadBytes(mXub);
    // The scene's head, after the header and the canvas's record.
    const size_t field = good.find(std::string("XuiScene\0", 9), 276);
    ASSERT_NE(std::string::npos, field);
    const std::string full(64, 'Q');
    const struct {
        std::string bytes;  // the field's start; NULs fill the rest
        std::string name;
    } cases[] = {
        {"XuiScene", "XuiScene"},
        {"XuiScene junk", "XuiScene"},
        {"XuiScene\tjunk", "XuiScene"},
        {"Xui\nScene", "Xui"},
        {"XuiScen\r", "XuiScen"},
        {"XuiSceneXuiScen\v", "XuiSceneXuiScen"},
        {"XuiSceneXuiScene\f", "XuiSceneXuiScene"},
        {"Xui\x01Scene!\x7F\xC3\xA9\x1F", "Xui\x01Scene!\x7F\xC3\xA9\x1F"},
        {" XuiScene", ""},
        {full.substr(0, 63) + " ", full.substr(0, 63)},
        {full, full},
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        std::string padded = c.bytes;
        padded.resize(64, '\0');
        bytes.replace(field, 64, padded);
        xuitest::WriteText(mXub, bytes);
        XUIObjectData* data = nullptr;
        ASSERT_EQ(XUI_S_OK, _XuiLoadObjectDataFromBinary(mXub.c_str(), &data)) << c.name;
        const XUIObjectData* scene = static_cast<const XUIObjectData*>(data->pChildren->At(0));
        EXPECT_EQ(c.name, scene->szClassName) << c.bytes;
        xuitest::FreeData(data);
    }
}

// A stored name ends at its first NUL: names of up to 20 bytes with a NUL at
// the start, in the middle, at the end or nowhere, near the end of the file
// and far from it, each found as the name before its NUL.
TEST_F(XuiBinaryCache, AStoredNameEndsAtItsFirstNul)
{
    // Found in the file by its last occurrence; every prefix is a property.
    const std::string letters = "QJZVKQJZVKQJZVKQJZVK";
    std::vector<std::string> names;
    for (size_t length = 1; length <= letters.size(); ++length)
        names.push_back(letters.substr(0, length));
    std::vector<XUIElementPropDef> defs;
    for (const std::string& name : names)
        defs.push_back(IntegerDef(name.c_str()));
    Xui::XuiSortPropDefs(defs.data(), static_cast<uint32_t>(defs.size()));
    ASSERT_EQ(XUI_S_OK, RegisterElementClass("ProbeNul", defs.data(), static_cast<uint32_t>(defs.size())));
    for (bool last : {true, false}) {
        for (size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 20u}) {
            const std::string name = letters.substr(0, length);
            const std::string id = "<Id>an_identifier_longer_than_sixteen</Id>";
            xuitest::WriteText(mXui, Canvas("<ProbeNul><Properties>" + std::string(last ? "" : id) + "<" + name +
                                            ">7</" + name + ">" + std::string(last ? id : "") +
                                            "</Properties></ProbeNul>"));
            remove(mXub.c_str());
            ASSERT_NE("", Load(mXui));
            const std::string good = xuitest::ReadBytes(mXub);
            const size_t at = good.rfind(name);
            ASSERT_NE(std::string::npos, at);
            for (size_t nul : {size_t(0), length / 2, length - 1, length}) {
                std::string bytes = good;
                if (nul < length)
                    bytes[at + nul] = '\0';
                xuitest::WriteText(mXub, bytes);
                XUIObjectData* data = nullptr;
                ASSERT_EQ(XUI_S_OK, _XuiLoadObjectDataFromBinary(mXub.c_str(), &data)) << length << " " << nul;
                XUIObjectData* node = static_cast<XUIObjectData*>(data->pChildren->At(0));
                const XUIPropertyData* record = nullptr;
                for (int32_t i = 0; i < node->pProperties->nCount; ++i) {
                    const XUIPropertyData* r = static_cast<const XUIPropertyData*>(node->pProperties->At(i));
                    if (static_cast<const XUIElementPropVal*>(r->pValue)->type == XUI_EPT_INTEGER)
                        record = r;
                }
                ASSERT_NE(nullptr, record) << last << " " << length << " " << nul;
                EXPECT_EQ(name.substr(0, nul), record->pDef ? record->pDef->szPropName : "")
                    << last << " " << length << " " << nul;
                xuitest::FreeData(data);
            }
        }
    }
    EXPECT_EQ(XUI_S_OK, XuiUnregisterClass("ProbeNul"));
}

// A loaded node's texts share its properties' block: each way of changing or
// releasing such a value frees nothing that is not a block of its own (the
// address sanitizer checks) and leaks nothing (the leak sanitizer checks).
TEST_F(XuiBinaryCache, TextsInTheNodesBlockAreChangedAndReleasedSafely)
{
    xuitest::WriteText(mXui, kScene);
    ASSERT_NE("", Load(mXui));
    struct Case {
        const char* name;
        void (*change)(XUIObjectData* scene, XUIObjectData* pic, XUIPropertyData* path);
        const char* imagePath;  // the "pic" node's image path afterwards, null when it is no text
        const char* picId;
    };
    const Case cases[] = {
        {"nothing changed", [](XUIObjectData*, XUIObjectData*, XUIPropertyData*) {}, "a.png", "pic"},
        {"an id set again",
         [](XUIObjectData* scene, XUIObjectData* pic, XUIPropertyData*) {
             ASSERT_TRUE(XUIObjectData_SetId(pic, "picture"));
             EXPECT_EQ(nullptr, XUIObjectData_FindChildById(scene, "pic"));
         },
         "a.png", "picture"},
        {"an id set to its own text",
         [](XUIObjectData*, XUIObjectData* pic, XUIPropertyData*) {
             ASSERT_TRUE(XUIObjectData_SetId(pic, XUIObjectData_IdText(pic)));
         },
         "a.png", "pic"},
        {"a record reset", [](XUIObjectData*, XUIObjectData*, XUIPropertyData* path) { XUIPropertyData_Reset(path); },
         nullptr, "pic"},
        {"a text given its own block, then another type",
         [](XUIObjectData*, XUIObjectData*, XUIPropertyData* path) {
             ASSERT_TRUE(XUIPropertyData_OwnText(path));
             EXPECT_EQ(0, path->wFlags & XUI_PROPDATA_TEXT_IN_ARRAY);
             XUIElementPropVal_SetInt(static_cast<XUIElementPropVal*>(path->pValue), 7);
         },
         nullptr, "pic"},
        {"a text given its own block, then another text",
         [](XUIObjectData*, XUIObjectData*, XUIPropertyData* path) {
             ASSERT_TRUE(XUIPropertyData_OwnText(path));
             ASSERT_TRUE(XUIPropertyData_OwnText(path));
             XUIElementPropVal_SetString(static_cast<XUIElementPropVal*>(path->pValue), "b.png");
         },
         "b.png", "pic"},
    };
    for (const Case& c : cases) {
        XUIObjectData* data = nullptr;
        ASSERT_EQ(XUI_S_OK, _XuiLoadObjectDataFromBinary(mXub.c_str(), &data)) << c.name;
        XUIObjectData* scene = static_cast<XUIObjectData*>(data->pChildren->At(0));
        XUIObjectData* pic = XUIObjectData_FindChildById(scene, "pic");
        ASSERT_NE(nullptr, pic) << c.name;
        XUIPropertyData* path = XUIAllocatedArray_SearchByPropName("ImagePath", pic->pProperties);
        ASSERT_NE(nullptr, path) << c.name;
        EXPECT_EQ(XUI_PROPDATA_OWNS_VALUE | XUI_PROPDATA_VALUE_IN_ARRAY | XUI_PROPDATA_TEXT_IN_ARRAY, path->wFlags);
        pic->szId = nullptr;  // the id as the property holds it, not as a search kept it
        c.change(scene, pic, path);
        const XUIElementPropVal* value = static_cast<const XUIElementPropVal*>(path->pValue);
        if (c.imagePath) {
            ASSERT_NE(nullptr, value) << c.name;
            ASSERT_EQ(XUI_EPT_STRING, value->type) << c.name;
            EXPECT_STREQ(c.imagePath, value->strVal) << c.name;
        } else {
            EXPECT_TRUE(!value || value->type != XUI_EPT_STRING) << c.name;
        }
        EXPECT_STREQ(c.picId, XUIObjectData_IdText(pic)) << c.name;
        // A copy written now holds the values as they are, with the flags a
        // cache stores.
        ASSERT_EQ(XUI_S_OK, XuiWriteObjectDataToBinary(mXub.c_str(), data)) << c.name;
        xuitest::FreeData(data);
        data = nullptr;
        ASSERT_EQ(XUI_S_OK, _XuiLoadObjectDataFromBinary(mXub.c_str(), &data)) << c.name;
        scene = static_cast<XUIObjectData*>(data->pChildren->At(0));
        EXPECT_NE(nullptr, XUIObjectData_FindChildById(scene, c.picId)) << c.name;
        xuitest::FreeData(data);
        xuitest::WriteText(mXui, kScene);
        ASSERT_NE("", Load(mXui));
        ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromText(mXui.c_str(), &data));
        ASSERT_EQ(XUI_S_OK, XuiWriteObjectDataToBinary(mXub.c_str(), data));
        xuitest::FreeData(data);
    }
}

// A cache cut short, or one whose counts and lengths run past its end, fails
// whole with one trace line that says why (nothing leaked: the sanitizers
// check), whether it fails in the header or in the body.
TEST_F(XuiBinaryCache, ACacheCutShortOrCountingPastItsEndFailsWithOneTraceLine)
{
    xuitest::WriteText(mXui, kScene);
    ASSERT_NE("", Load(mXui));
    const std::string good = xuitest::ReadBytes(mXub);
    // The scene's record, after the canvas's and the pooled values.
    const size_t scene = good.find("XuiScene", 276 + 92);
    ASSERT_NE(std::string::npos, scene);
    struct Case {
        const char* name;
        std::string bytes;
        const char* trace;
    };
    auto patched = [&](size_t offset, uint32_t word) {
        std::string bytes = good;
        memcpy(&bytes[offset], &word, 4);
        return bytes;
    };
    const Case cases[] = {
        {"cut inside the header", good.substr(0, 200), "error binary format"},
        {"cut after the header", good.substr(0, 276), "is damaged or truncated"},
        {"cut inside a class name", good.substr(0, scene + 10), "is damaged or truncated"},
        {"cut one byte short", good.substr(0, good.size() - 1), "is damaged or truncated"},
        {"property count past the end", patched(scene + 68, 0x00FFFFFF), "is damaged or truncated"},
        {"child count past the end", patched(scene + 76, 0x40000000), "is damaged or truncated"},
        {"named frame counts that disagree", patched(scene + 84, 0x01000000), "is damaged or truncated"},
        {"first name's length past the end", patched(scene + 92 + 4 + 4, 0xFFFFFFF0u), "is damaged or truncated"},
    };
    for (const Case& c : cases) {
        xuitest::WriteText(mXub, c.bytes);
        XUIObjectData* data = reinterpret_cast<XUIObjectData*>(1);
        testing::internal::CaptureStdout();
        EXPECT_EQ(XUI_E_FAIL, _XuiLoadObjectDataFromBinary(mXub.c_str(), &data)) << c.name;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(nullptr, data) << c.name;
        EXPECT_NE(std::string::npos, out.find(c.trace)) << c.name << ": " << out;
        EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << c.name << ": " << out;
    }
}

// Look-ups of class and property names are remembered from load to load by
// the names' lengths and first and last eight bytes: names that share all of
// those and differ only in their middle still find their own class and
// definitions, on the first load and on the next one.
TEST_F(XuiBinaryCache, ClassAndPropertyNamesThatDifferOnlyInTheirMiddle)
{
    static const char kFirstProp[] = "LevelOfThe1stKindDetail";
    static const char kSecondProp[] = "LevelOfThe2ndKindDetail";
    XUIElementPropDef defs[2] = {IntegerDef(kFirstProp), IntegerDef(kSecondProp)};
    const char* const classes[] = {"ProbeClassLongMiddleA_NameEnd", "ProbeClassLongMiddleB_NameEnd"};
    for (const char* name : classes)
        ASSERT_EQ(XUI_S_OK, RegisterElementClass(name, defs, 2)) << name;
    xuitest::WriteText(mXui, Canvas("<ProbeClassLongMiddleA_NameEnd><Properties><Id>a</Id>"
                                    "<LevelOfThe1stKindDetail>1</LevelOfThe1stKindDetail>"
                                    "<LevelOfThe2ndKindDetail>2</LevelOfThe2ndKindDetail>"
                                    "</Properties></ProbeClassLongMiddleA_NameEnd>"
                                    "<ProbeClassLongMiddleB_NameEnd><Properties><Id>b</Id>"
                                    "<LevelOfThe2ndKindDetail>3</LevelOfThe2ndKindDetail>"
                                    "<LevelOfThe1stKindDetail>4</LevelOfThe1stKindDetail>"
                                    "</Properties></ProbeClassLongMiddleB_NameEnd>"));
    for (int round = 0; round < 2; ++round) {
        XUIObjectData* data = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(mXui.c_str(), &data)) << round;
        ASSERT_TRUE(xuitest::Exists(mXub));
        ASSERT_NE(nullptr, data->pChildren);
        ASSERT_EQ(2, data->pChildren->nCount);
        for (int32_t c = 0; c < 2; ++c) {
            XUIObjectData* node = static_cast<XUIObjectData*>(data->pChildren->At(c));
            EXPECT_STREQ(classes[c], node->szClassName) << round;
            _XUICLASS* hClass = XuiFindClass(classes[c]);
            for (const char* prop : {kFirstProp, kSecondProp}) {
                XUIPropertyData* record = XUIAllocatedArray_SearchByPropName(prop, node->pProperties);
                ASSERT_NE(nullptr, record) << round << " " << classes[c] << " " << prop;
                EXPECT_EQ(XuiFindClassPropDef(hClass, prop), record->pDef) << round << " " << prop;
            }
            const XUIPropertyData* first = XUIAllocatedArray_SearchByPropName(kFirstProp, node->pProperties);
            EXPECT_EQ(c == 0 ? 1 : 4, static_cast<const XUIElementPropVal*>(first->pValue)->intVal) << round;
        }
        xuitest::FreeData(data);
    }
    for (const char* name : classes)
        EXPECT_EQ(XUI_S_OK, XuiUnregisterClass(name));
}

// A probe class with an integer property of each name; defs keeps the
// definitions while the class is registered.
XUIRESULT RegisterIntegerClass(const char* name, const std::vector<std::string>& names,
                               std::vector<XUIElementPropDef>* defs)
{
    defs->clear();
    for (const std::string& prop : names)
        defs->push_back(IntegerDef(prop.c_str()));
    Xui::XuiSortPropDefs(defs->data(), static_cast<uint32_t>(defs->size()));
    return RegisterElementClass(name, defs->data(), static_cast<uint32_t>(defs->size()));
}

// Each record of the node holds the number of its name in names as its
// value, and has the definition of that name.
void ExpectRecordsNamedByTheirValues(XUIObjectData* node, const std::vector<std::string>& names, int round)
{
    for (int32_t i = 0; node->pProperties && i < node->pProperties->nCount; ++i) {
        const XUIPropertyData* record = static_cast<const XUIPropertyData*>(node->pProperties->At(i));
        const int32_t k = static_cast<const XUIElementPropVal*>(record->pValue)->intVal;
        ASSERT_TRUE(k >= 0 && k < static_cast<int32_t>(names.size())) << k;
        ASSERT_NE(nullptr, record->pDef) << names[k];
        EXPECT_EQ(names[k], record->pDef->szPropName) << round;
    }
}

// Short property names are measured and keyed from the words they are read
// in: names of every length up to and past sixteen bytes that differ in one
// byte only (the first, the middle or the last) each find their own
// definition, the last record (read with fewer than sixteen bytes after it)
// included, on the first load and on the next one.
TEST_F(XuiBinaryCache, ShortPropertyNamesThatDifferInOneByte)
{
    static std::vector<std::string> names;
    names.clear();
    for (size_t length = 1; length <= 17; ++length) {
        const std::string base(length, 'k');
        names.push_back(base);
        for (size_t at : {size_t(0), length / 2, length - 1}) {
            std::string name = base;
            name[at] = 'q';
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    std::vector<XUIElementPropDef> defs;
    ASSERT_EQ(XUI_S_OK, RegisterIntegerClass("ProbeShortNames", names, &defs));
    std::string props;
    for (size_t i = 0; i < names.size(); ++i)
        props += "<" + names[i] + ">" + std::to_string(i) + "</" + names[i] + ">";
    xuitest::WriteText(mXui, Canvas("<ProbeShortNames><Properties>" + props + "</Properties></ProbeShortNames>"));
    for (int round = 0; round < 2; ++round) {
        XUIObjectData* data = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(mXui.c_str(), &data)) << round;
        ASSERT_TRUE(xuitest::Exists(mXub));
        XUIObjectData* node = static_cast<XUIObjectData*>(data->pChildren->At(0));
        ASSERT_EQ(static_cast<int32_t>(names.size()), node->pProperties->nCount);
        ExpectRecordsNamedByTheirValues(node, names, round);
        xuitest::FreeData(data);
    }
    EXPECT_EQ(XUI_S_OK, XuiUnregisterClass("ProbeShortNames"));
}

// Properties are indexed by their definitions' names as the text conversion
// indexes them: names that share their first eight bytes or end inside them,
// bytes above 0x7F, repeated names (kept in file order), names of no
// definition (which the conversion leaves out), and more than ten records.
TEST_F(XuiBinaryCache, PropertiesAreIndexedByNameAsTheConversionIndexesThem)
{
    static const char* const kNames[] = {"Tone",      "ToneOfTheDayB", "ToneOfTheDayA", "ToneOfTh", "ToneOfThe",
                                         "ToneOfTha", "Zz",            "\xC3\xA9" "clat",  "Ton",      "T"};
    std::vector<XUIElementPropDef> defs;
    for (const char* name : kNames)
        defs.push_back(IntegerDef(name));
    Xui::XuiSortPropDefs(defs.data(), static_cast<uint32_t>(defs.size()));
    ASSERT_EQ(XUI_S_OK, RegisterElementClass("ProbeOrder", defs.data(), static_cast<uint32_t>(defs.size())));
    const std::vector<std::vector<const char*>> cases = {
        {"ToneOfTheDayB", "ToneOfTheDayA", "ToneOfThe", "ToneOfTh"},
        {"Zz", "Tone", "Ton", "T", "Tone", "\xC3\xA9" "clat"},
        {"Mystery", "Tone", "Unknown", "Zz", "Mystery"},
        {"ToneOfTha", "ToneOfThe", "ToneOfTh", "Tone", "Ton", "T", "Zz", "\xC3\xA9" "clat", "ToneOfTheDayA", "Unknown"},
        {"Zz", "ToneOfTheDayB", "Tone", "ToneOfTheDayA", "Ton", "ToneOfThe", "T", "ToneOfTh", "\xC3\xA9" "clat",
         "ToneOfTha", "Tone", "Mystery"},
    };
    // The records in index order: name (or "-") and value.
    auto indexed = [](XUIObjectData* data) {
        XUIObjectData* node = static_cast<XUIObjectData*>(data->pChildren->At(0));
        XUIAllocatedArray* props = node->pProperties;
        std::string out;
        if (!props || !props->pIndex)
            return std::string("no index");
        for (int32_t k = 0; k < props->nCount; ++k) {
            const XUIPropertyData* record = static_cast<const XUIPropertyData*>(props->At(props->pIndex[k]));
            char* text = nullptr;
            XUIElementPropVal_ToString(static_cast<const XUIElementPropVal*>(record->pValue), &text);
            out += std::string(record->pDef ? record->pDef->szPropName : "-") + "=" + (text ? text : "?") + " ";
            XuiFree(text);
        }
        return out;
    };
    for (const std::vector<const char*>& names : cases) {
        std::string props;
        for (size_t i = 0; i < names.size(); ++i)
            props += std::string("<") + names[i] + ">" + std::to_string(i) + "</" + names[i] + ">";
        xuitest::WriteText(mXui, Canvas("<ProbeOrder><Properties>" + props + "</Properties></ProbeOrder>"));
        remove(mXub.c_str());
        XUIObjectData* converted = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromText(mXui.c_str(), &converted)) << props;
        const std::string expected = indexed(converted);
        xuitest::FreeData(converted);
        EXPECT_EQ(std::string::npos, expected.find("Mystery")) << expected;
        for (int round = 0; round < 2; ++round) {
            XUIObjectData* data = nullptr;
            ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(mXui.c_str(), &data)) << props;
            ASSERT_TRUE(xuitest::Exists(mXub));
            EXPECT_EQ(expected, indexed(data)) << round;
            xuitest::FreeData(data);
        }
    }
    EXPECT_EQ(XUI_S_OK, XuiUnregisterClass("ProbeOrder"));
}

// Children are indexed by their ids' texts, as the text conversion indexes
// them: more than ten (the quick sort partitions) and ten or fewer (straight
// insertion), with a repeated id, an empty one and a child without any.
TEST_F(XuiBinaryCache, ChildrenAreIndexedByIdAsTheConversionIndexesThem)
{
    const std::vector<std::vector<const char*>> cases = {
        {"menu", "back", "dup", "title", "", "play", "zeta", "dup", "alpha", "\xC3\xA9t\xC3\xA9", "omega", "beta",
         "gamma", nullptr, "delta"},
        {"dup", "", "zeta", nullptr, "dup", "alpha", "\xC3\xA9t\xC3\xA9", "b", "dup", "a"},
        {"zeta", nullptr, "dup", "", "dup"},
    };
    for (const std::vector<const char*>& ids : cases)
        ExpectChildrenIndexedAsConverted(ids);
}

void XuiBinaryCache::ExpectChildrenIndexedAsConverted(const std::vector<const char*>& ids)
{
    std::string children;
    for (const char* id : ids) {
        children += "<XuiImage><Properties>";
        if (id)
            children += std::string("<Id>") + id + "</Id>";
        children += "<Width>4</Width></Properties></XuiImage>";
    }
    xuitest::WriteText(mXui, Canvas("<XuiScene><Properties><Id>s</Id></Properties>" + children + "</XuiScene>"));
    remove(mXub.c_str());
    auto order = [](XUIObjectData* data) {
        XUIObjectData* scene = static_cast<XUIObjectData*>(data->pChildren->At(0));
        EXPECT_NE(nullptr, scene->pChildren->pIndex);
        return std::vector<int32_t>(scene->pChildren->pIndex, scene->pChildren->pIndex + scene->pChildren->nCount);
    };
    XUIObjectData* converted = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromText(mXui.c_str(), &converted));
    const std::vector<int32_t> expected = order(converted);
    xuitest::FreeData(converted);
    ASSERT_EQ(ids.size(), expected.size());
    for (size_t i = 1; i < expected.size(); ++i) {
        const char* before = ids[expected[i - 1]] ? ids[expected[i - 1]] : "";
        const char* after = ids[expected[i]] ? ids[expected[i]] : "";
        EXPECT_LE(strcmp(before, after), 0) << i;
    }
    for (int round = 0; round < 2; ++round) {
        XUIObjectData* data = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(mXui.c_str(), &data));
        EXPECT_EQ(expected, order(data)) << round;
        XUIObjectData* scene = static_cast<XUIObjectData*>(data->pChildren->At(0));
        for (size_t i = 0; i < expected.size(); ++i) {
            if (!ids[i] || !*ids[i])
                continue;
            XUIObjectData* found = XUIAllocatedArray_SearchByObjDataId(std::string(ids[i]).c_str(), scene->pChildren);
            ASSERT_NE(nullptr, found) << ids[i];
            const char* id = "";
            XUIObjectData_GetId(found, &id);
            EXPECT_STREQ(ids[i], id);
        }
        xuitest::FreeData(data);
    }
}

// The remembered look-ups fill a table of their own; a scene that names more
// properties than it holds (six classes of a hundred) empties it in the
// middle of a node and goes on: every record still gets its class's
// definition, in a first load and the next.
TEST_F(XuiBinaryCache, MorePropertyNamesThanTheLookUpTableHolds)
{
    constexpr int kCount = 100;
    const char* const classes[] = {"LevelsA", "LevelsB", "LevelsC", "LevelsD", "LevelsE", "LevelsF"};
    std::vector<std::string> names;
    for (int i = 0; i < kCount; ++i)
        names.push_back("Level" + std::to_string(i));
    std::sort(names.begin(), names.end());  // a class's table is sorted by name
    std::vector<XUIElementPropDef> defs;
    for (const std::string& name : names)
        defs.push_back(IntegerDef(name.c_str()));
    std::string scene;
    for (const char* cls : classes) {
        ASSERT_EQ(XUI_S_OK, RegisterElementClass(cls, defs.data(), kCount)) << cls;
        scene += std::string("<") + cls + "><Properties><Id>" + cls + "</Id>";
        for (int i = 0; i < kCount; ++i)
            scene += "<" + names[i] + ">" + names[i].substr(5) + "</" + names[i] + ">";
        scene += std::string("</Properties></") + cls + ">";
    }
    xuitest::WriteText(mXui, Canvas(scene));
    for (int round = 0; round < 2; ++round) {
        XUIObjectData* data = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(mXui.c_str(), &data)) << round;
        ASSERT_TRUE(xuitest::Exists(mXub));
        for (int32_t c = 0; c < 6; ++c) {
            XUIObjectData* node = static_cast<XUIObjectData*>(data->pChildren->At(c));
            _XUICLASS* hClass = XuiFindClass(classes[c]);
            ASSERT_EQ(kCount + 1, node->pProperties->nCount) << classes[c];
            for (int i = 0; i < kCount; ++i) {
                const XUIPropertyData* record = XUIAllocatedArray_SearchByPropName(names[i].c_str(), node->pProperties);
                ASSERT_NE(nullptr, record) << round << " " << classes[c] << " " << names[i];
                EXPECT_EQ(XuiFindClassPropDef(hClass, names[i].c_str()), record->pDef) << round << " " << names[i];
                EXPECT_EQ(names[i], "Level" + std::to_string(static_cast<const XUIElementPropVal*>(record->pValue)->intVal));
            }
        }
        xuitest::FreeData(data);
    }
    for (const char* cls : classes)
        EXPECT_EQ(XUI_S_OK, XuiUnregisterClass(cls));
}

// A record is first compared with the record at its place in the last node
// of its class: names that a short comparison could take for the one before
// (one byte apart, the same first and last eight bytes at another length, a
// long name that differs only in its middle) each still get their own
// definition, in nodes one after the other.
TEST_F(XuiBinaryCache, ARecordIsNotTakenForTheOneAtItsPlaceInTheLastNode)
{
    static const char* const kPairs[][2] = {
        {"kkk", "qkk"},
        {"kkkkkkkkk", "kkkkkkkkkk"},
        {"kkkkkkkkkkkkkkkk", "kkkkkkkkkkkkkkk"},
        {"LevelOfThe1stKindDetail", "LevelOfThe2ndKindDetail"},
        {"Zz", "Zz"},
    };
    std::vector<std::string> names;
    for (const auto& pair : kPairs) {
        for (const char* name : pair) {
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    }
    std::vector<XUIElementPropDef> defs;
    ASSERT_EQ(XUI_S_OK, RegisterIntegerClass("ProbeHints", names, &defs));
    std::string scene;
    for (const auto& pair : kPairs) {
        for (const char* name : pair) {
            const size_t k = std::find(names.begin(), names.end(), name) - names.begin();
            scene += std::string("<ProbeHints><Properties><") + name + ">" + std::to_string(k) + "</" + name +
                     "></Properties></ProbeHints>";
        }
    }
    xuitest::WriteText(mXui, Canvas(scene));
    for (int round = 0; round < 2; ++round) {
        XUIObjectData* data = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(mXui.c_str(), &data)) << round;
        ASSERT_TRUE(xuitest::Exists(mXub));
        for (int32_t n = 0; n < data->pChildren->nCount; ++n)
            ExpectRecordsNamedByTheirValues(static_cast<XUIObjectData*>(data->pChildren->At(n)), names, round);
        xuitest::FreeData(data);
    }
    EXPECT_EQ(XUI_S_OK, XuiUnregisterClass("ProbeHints"));
}

// A node whose records are all those of its class's last node, at the same
// places and as many, takes that node's index order; any other is sorted.
// Nodes one after the other, each indexed as the conversion indexes it:
// the same records again, fewer, another order, more than ten (which leave
// the hints of their first records behind), the first three again after
// those, and repeated names.
TEST_F(XuiBinaryCache, ANodeTakesTheIndexOrderOfItsClasssLastNodeOnlyWhenItsRecordsAreTheSame)
{
    static std::vector<std::string> names;
    names = {"Aa", "Bb", "Cc", "Dd", "Ee", "Ff", "Gg", "Hh", "Ii", "Jj", "Kk"};
    std::vector<XUIElementPropDef> defs;
    ASSERT_EQ(XUI_S_OK, RegisterIntegerClass("ProbeSequence", names, &defs));
    const std::vector<std::vector<const char*>> nodes = {
        {"Bb", "Cc", "Dd", "Aa"},
        {"Bb", "Cc", "Dd", "Aa"},
        {"Bb", "Cc", "Dd"},
        {"Bb", "Cc", "Dd"},
        {"Dd", "Cc", "Bb"},
        {"Bb", "Cc", "Dd", "Aa", "Ee", "Ff", "Gg", "Hh", "Ii", "Jj", "Kk"},
        {"Bb", "Cc", "Dd"},
        {"Bb", "Bb", "Aa"},
        {"Bb", "Bb", "Aa"},
    };
    std::string scene;
    for (const std::vector<const char*>& records : nodes) {
        scene += "<ProbeSequence><Properties>";
        for (size_t i = 0; i < records.size(); ++i)
            scene += std::string("<") + records[i] + ">" + std::to_string(i) + "</" + records[i] + ">";
        scene += "</Properties></ProbeSequence>";
    }
    xuitest::WriteText(mXui, Canvas(scene));
    auto indexes = [](XUIObjectData* data) {
        std::vector<std::vector<int32_t>> out;
        for (int32_t n = 0; n < data->pChildren->nCount; ++n) {
            XUIAllocatedArray* props = static_cast<XUIObjectData*>(data->pChildren->At(n))->pProperties;
            out.emplace_back(props->pIndex, props->pIndex + props->nCount);
        }
        return out;
    };
    XUIObjectData* converted = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromText(mXui.c_str(), &converted));
    const std::vector<std::vector<int32_t>> expected = indexes(converted);
    xuitest::FreeData(converted);
    ASSERT_EQ(nodes.size(), expected.size());
    for (int round = 0; round < 2; ++round) {
        XUIObjectData* data = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(mXui.c_str(), &data)) << round;
        ASSERT_TRUE(xuitest::Exists(mXub));
        const std::vector<std::vector<int32_t>> got = indexes(data);
        for (size_t n = 0; n < nodes.size(); ++n)
            EXPECT_EQ(expected[n], got[n]) << round << " node " << n;
        xuitest::FreeData(data);
    }
    EXPECT_EQ(XUI_S_OK, XuiUnregisterClass("ProbeSequence"));
}

// A record is first compared with the record at its place in the last node
// of its class, which the class's own look-up entry keeps. Classes that name the same
// properties (each its own definitions), in orders that change from node to
// node and across clearings of the look-up table (more pairs of class and
// name than it holds), still give every record its own class's definition.
TEST_F(XuiBinaryCache, ClassesThatNameTheSamePropertiesInChangingOrders)
{
    constexpr int kClasses = 13;
    constexpr int kNames = 32;
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back("Shared" + std::to_string(i));
    static std::vector<std::vector<XUIElementPropDef>> defs;
    defs.assign(kClasses, {});
    std::vector<std::string> classes;
    classes.reserve(kClasses);  // the registered names stay where they are
    for (int c = 0; c < kClasses; ++c) {
        classes.push_back(std::string("SharedNames") + static_cast<char>('A' + c));
        ASSERT_EQ(XUI_S_OK, RegisterIntegerClass(classes[c].c_str(), names, &defs[c])) << c;
    }
    // Each node names every property once, the order turned by a step that
    // changes from node to node; the value says which name.
    std::string scene;
    std::vector<int> nodeClass;
    for (int n = 0; n < 2 * kClasses; ++n) {
        const int c = (n * 5) % kClasses;
        nodeClass.push_back(c);
        scene += "<" + classes[c] + "><Properties>";
        for (int i = 0; i < kNames; ++i) {
            const int k = (i * (n % 3 == 0 ? 1 : 7) + n) % kNames;
            scene += "<" + names[k] + ">" + std::to_string(k) + "</" + names[k] + ">";
        }
        scene += "</Properties></" + classes[c] + ">";
    }
    xuitest::WriteText(mXui, Canvas(scene));
    for (int round = 0; round < 3; ++round) {
        XUIObjectData* data = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(mXui.c_str(), &data)) << round;
        ASSERT_TRUE(xuitest::Exists(mXub));
        ASSERT_EQ(static_cast<int32_t>(nodeClass.size()), data->pChildren->nCount);
        int wrong = 0;
        for (int32_t n = 0; n < data->pChildren->nCount; ++n) {
            XUIObjectData* node = static_cast<XUIObjectData*>(data->pChildren->At(n));
            _XUICLASS* hClass = XuiFindClass(node->szClassName);
            ASSERT_NE(nullptr, hClass) << node->szClassName;
            ASSERT_EQ(kNames, node->pProperties->nCount);
            for (int32_t i = 0; i < kNames; ++i) {
                const XUIPropertyData* record = static_cast<const XUIPropertyData*>(node->pProperties->At(i));
                const int k = static_cast<const XUIElementPropVal*>(record->pValue)->intVal;
                ASSERT_TRUE(k >= 0 && k < kNames) << k;
                if (record->pDef != XuiFindClassPropDef(hClass, names[k].c_str()))
                    ++wrong;
            }
        }
        EXPECT_EQ(0, wrong) << round;
        xuitest::FreeData(data);
    }
    for (const std::string& name : classes)
        EXPECT_EQ(XUI_S_OK, XuiUnregisterClass(name.c_str()));
}

}  // namespace
