/*
 * Tests how loaded scene data becomes a tree of objects. Scene text is written to a scratch
 * directory, loaded through XuiLoadObjectDataFromBinary and handed node by node to
 * XuiCreateObjectFromData, and the result is checked for class, size, messages, timelines and
 * sharing. The fixture holds on to the loaded data and the built roots until the end of a test,
 * because shared builds point into the data. DumpObject turns a whole tree into text, so that a
 * scene built from its cache can be compared with one built from its source.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "XuiSceneTestSupport.h"
#include "XuiTestSupport.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiObjectDataBinary.h"

namespace {

using xuitest::Canvas;

class XuiBuildFromData : public xuitest::XuiRuntimeTest {
protected:
    void TearDown() override
    {
        // Objects go first: those built as shared still point at key frames, named frames and the
        // value pool inside the data.
        DestroyObjects();
        for (XUIObjectData* data : mData)
            xuitest::FreeData(data);
        mData.clear();
        xuitest::XuiRuntimeTest::TearDown();
    }

    XUIObjectData* Load(const std::string& text, const std::string& name = "scene.xui")
    {
        std::string path = mDir.Path(name);
        xuitest::WriteText(path, text);
        return LoadFile(path);
    }

    // The loaded data belongs to mData and is freed in TearDown, so a test that frees it earlier
    // must also clear mData. A failed load is reported here without ending the test, so callers
    // check for null themselves.
    XUIObjectData* LoadFile(const std::string& path)
    {
        XUIObjectData* data = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(path.c_str(), &data)) << path;
        if (data)
            mData.push_back(data);
        return data;
    }

    // Builds the first child of the canvas; the object is destroyed at the end.
    _XUIOBJ* Build(XUIObjectData* data, int32_t init = 0, int32_t play = 0, int32_t shared = 0)
    {
        _XUIOBJ* hObj = nullptr;
        XUIObjectData* node = static_cast<XUIObjectData*>(data->pChildren->At(0));
        EXPECT_TRUE(XUI_SUCCEEDED(XuiCreateObjectFromData(node, &hObj, init, play, shared)));
        if (hObj)
            mRoots.push_back(hObj);
        return hObj;
    }

    // An object is a chain of parts, one for each class it derives from. Going to the outer part
    // first gives the class that was really built, whichever part the handle names.
    static std::string ClassOf(_XUIOBJ* hObj) { return XuiGetObjectClass(XuiGetOuter(hObj))->szClassName; }

    xuitest::ScratchDir mDir;
    std::vector<XUIObjectData*> mData;
};

// Classes, ids and every property value of every part, depth first.
void DumpObject(_XUIOBJ* hObj, const std::string& indent, std::string* out)
{
    _XUIOBJ* outer = XuiGetOuter(hObj);
    const char* id = "";
    XuiElementGetId(outer, &id);
    *out += indent + XuiGetObjectClass(outer)->szClassName + " #" + id + "\n";
    // Walks from the outer part down to the base classes, since each part lists the properties of
    // its own class. A null base after the last part ends the loop.
    for (_XUIOBJ* part = outer; part;) {
        uint32_t count = 0;
        const XUIElementPropDef* defs = XuiObjectGetPropDef(part, &count);
        for (uint32_t i = 0; i < count; ++i) {
            if (defs[i].dwPropType == XUI_EPT_OBJECT || defs[i].dwPropType == XUI_EPT_CUSTOM)
                continue;
            // Constructed and destructed around each read, so a value that owns memory is released
            // whether the read succeeds or fails. A property that cannot be read is left out of
            // the text.
            XUIElementPropVal value;
            XUIElementPropVal_Construct(&value);
            if (XUI_SUCCEEDED(XuiObjectGetProperty(part, defs[i].dwId, 0, &value)))
                *out += indent + "  " + defs[i].szPropName + "=" + xuitest::ValueText(&value) + "\n";
            XUIElementPropVal_Destruct(&value);
        }
        _XUIOBJ* base = nullptr;
        XuiGetBaseObject(part, &base);
        part = base;
    }
    _XUIOBJ* child = nullptr;
    for (XuiElementGetFirstChild(outer, &child); child;) {
        DumpObject(child, indent + "  ", out);
        _XUIOBJ* next = nullptr;
        XuiElementGetNext(child, &next);
        child = next;
    }
}

std::string DumpObject(_XUIOBJ* hObj)
{
    std::string out;
    DumpObject(hObj, "", &out);
    return out;
}

TEST_F(XuiBuildFromData, ClassOverrides)
{
    Probe("ISButton", "XuiButton");
    struct Case {
        const char* override;
        const char* built;
    };
    // An override is used when it names a registered class derived from the node's class.
    // Otherwise the build still succeeds and falls back to the node's own XuiButton.
    const Case cases[] = {
        {"ISButton", "ISButton"},
        {"XuiScene", "XuiButton"},    // not derived from the node's class
        {"NoSuchClass", "XuiButton"}, // not registered
        {"XuiButton", "XuiButton"},
        {"", "XuiButton"},
    };
    for (const Case& c : cases) {
        // Each case writes its own file, o0.xui to o4.xui, numbered by the position of c in the
        // table. Loading leaves a cache for the scene, and separate names keep one case from
        // meeting another's.
        XUIObjectData* data = Load(Canvas(std::string("<XuiButton><Properties><Id>b</Id><ClassOverride>") + c.override
                                          + "</ClassOverride></Properties></XuiButton>"),
                                   std::string("o") + std::to_string(&c - cases) + ".xui");
        ASSERT_NE(nullptr, data);
        _XUIOBJ* hObj = Build(data);
        ASSERT_NE(nullptr, hObj) << c.override;
        EXPECT_EQ(c.built, ClassOf(hObj)) << c.override;
    }
}

TEST_F(XuiBuildFromData, AnUnregisteredNodeClassFails)
{
    xuitest::ProbeClass* temp = Probe("Temporary");
    XUIObjectData* data = Load(Canvas("<Temporary><Properties><Id>t</Id></Properties></Temporary>"));
    ASSERT_NE(nullptr, data);
    // The class exists while the scene is loaded and is gone when it is built, so the error comes
    // from the build alone.
    ASSERT_EQ(XUI_S_OK, XuiUnregisterClass(temp->name.c_str()));
    _XUIOBJ* hObj = nullptr;
    EXPECT_EQ(XUI_E_CLASS_NOT_FOUND,
              XuiCreateObjectFromData(static_cast<XUIObjectData*>(data->pChildren->At(0)), &hObj, 0, 0, 0));
    EXPECT_EQ(nullptr, hObj);
    ASSERT_EQ(XUI_S_OK, xuitest::RegisterProbe(temp));
}

TEST_F(XuiBuildFromData, DefaultSizes)
{
    XUIObjectData* data = Load(Canvas("<XuiImage><Properties><Id>w</Id><Width>100</Width></Properties></XuiImage>"
                                      "<XuiImage><Properties><Id>h</Id><Height>7</Height></Properties></XuiImage>"
                                      "<XuiImage/>"));
    ASSERT_NE(nullptr, data);
    struct Case {
        int32_t child;
        float width, height;
    };
    // Width and height are filled in separately: a missing one takes the class default of 60 by 30
    // and a given one stays, so a Width of 100 alone gives 100 by 30.
    const Case cases[] = {{0, 100.0f, 30.0f}, {1, 60.0f, 7.0f}, {2, 60.0f, 30.0f}};
    for (const Case& c : cases) {
        _XUIOBJ* hObj = nullptr;
        ASSERT_EQ(XUI_S_OK,
                  XuiCreateObjectFromData(static_cast<XUIObjectData*>(data->pChildren->At(c.child)), &hObj, 0, 0, 0));
        // Build takes the first child only, so these children are created directly and recorded
        // here for the clean-up.
        mRoots.push_back(hObj);
        Xui::XuiElement* element = Xui::XuiElementFromHandle(hObj);
        EXPECT_FLOAT_EQ(c.width, element->m_Width) << c.child;
        EXPECT_FLOAT_EQ(c.height, element->m_Height) << c.child;
    }
    Xui::XuiElementDefaultSize size;
    EXPECT_FALSE(Xui::XuiGetElementDefaultBounds(XuiFindClass("XuiImage"), &size));
    EXPECT_FLOAT_EQ(60.0f, size.width);
    EXPECT_TRUE(Xui::XuiGetElementDefaultBounds(nullptr, &size));
}

TEST_F(XuiBuildFromData, ChildrenStateAndInit)
{
    xuitest::ProbeClass* probe = Probe("Probe");
    probe->onMessage = [](_XUIOBJ*, XUIMessage* message) {
        if (message->dwMessage == XM_PARENT_CHANGED) {
            auto* changed = static_cast<XUIMessageParentChanged*>(message->pvData);
            xuitest::g_log.push_back("linked " + std::to_string(changed->bLinked) + " "
                                     + (changed->hOther ? ClassOf(changed->hOther) : "none"));
        }
    };
    XUIObjectData* data = Load(Canvas("<XuiGroup><Properties><Id>g</Id></Properties>"
                                      "<Probe><Properties><Id>p1</Id></Properties></Probe>"
                                      "<Probe><Properties><Id>p2</Id></Properties></Probe></XuiGroup>"));
    ASSERT_NE(nullptr, data);
    _XUIOBJ* hObj = Build(data, 1, 0, 0);
    ASSERT_NE(nullptr, hObj);
    // One entry for each of the two probes; the group is not a probe and adds none.
    EXPECT_EQ(2u, xuitest::g_createStates.size());
    EXPECT_EQ(Xui::XUI_OBJECT_SYSSTATE_IDLE, Xui::XuiGetCurrentObjectSystemState());
    auto count = [](const std::string& line) {
        return std::count(xuitest::g_log.begin(), xuitest::g_log.end(), line);
    };
    // One init each, after the tree is complete.
    EXPECT_EQ(1, count("Probe@p1:19"));
    EXPECT_EQ(1, count("Probe@p2:19"));
    EXPECT_EQ(2, count("linked 1 XuiGroup"));
    _XUIOBJ* second = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiElementGetChildById(hObj, "p2", &second));
    EXPECT_NE(nullptr, second);
}

// The timeline for pic has keys at 0 and 20, and the one for gone names no child of the scene, so
// a build keeps one subtimeline and a length of 20.
const std::string kAnimated = Canvas(
    "<XuiScene><Properties><Id>s</Id></Properties>"
    "<XuiImage><Properties><Id>pic</Id></Properties></XuiImage>"
    "<Timelines><NamedFrames><NamedFrame><Name>Stop</Name><Time>10</Time><Command>stop</Command></NamedFrame>"
    "</NamedFrames>"
    "<Timeline><Id>pic</Id><TimelineProp>Opacity</TimelineProp>"
    "<KeyFrame><Time>0</Time><Prop>0</Prop></KeyFrame><KeyFrame><Time>20</Time><Prop>1</Prop></KeyFrame></Timeline>"
    "<Timeline><Id>gone</Id><TimelineProp>Opacity</TimelineProp></Timeline>"
    "</Timelines></XuiScene>");

// Frames are any 32-bit numbers in a scene file; times and spans between
// key frames far apart stay in range (the sanitizer watches the arithmetic).
TEST_F(XuiBuildFromData, KeyFramesFarApartPlayWithinRange)
{
    XUIObjectData* data = Load(Canvas(
        "<XuiScene><Properties><Id>s</Id></Properties>"
        "<XuiImage><Properties><Id>pic</Id></Properties></XuiImage>"
        "<Timelines><NamedFrames><NamedFrame><Name>End</Name><Time>2147483647</Time><Command>goto</Command>"
        "<CommandParams>Start</CommandParams></NamedFrame></NamedFrames>"
        "<Timeline><Id>pic</Id><TimelineProp>Opacity</TimelineProp>"
        "<KeyFrame><Time>-2000000000</Time><Prop>0</Prop></KeyFrame>"
        "<KeyFrame><Time>2000000000</Time><Prop>1</Prop></KeyFrame></Timeline>"
        "</Timelines></XuiScene>"));
    ASSERT_NE(nullptr, data);
    // Play is on, so the build starts the timeline and the arithmetic runs on the extreme frames.
    _XUIOBJ* hObj = Build(data, 1, 1, 0);
    ASSERT_NE(nullptr, hObj);
    XUITimeline* timeline = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiElementGetTimeline(hObj, &timeline));
    ASSERT_TRUE(timeline && timeline->nSubtimelines == 1);
    // Times are held within plus or minus 2^30. At 60 frames to 1000 ms, 2000000000 frames would
    // be about 33 billion ms, far outside 32 bits, so the limit is answered instead; frame 60 lies
    // well inside and gives exactly 1000.
    const int32_t limit = 1 << 30;
    EXPECT_LE(timeline->pSubtimelines[0].nTime, limit);
    EXPECT_GE(timeline->pSubtimelines[0].nTime, -limit);
    EXPECT_EQ(limit, XuiFrameToTime(2000000000));
    EXPECT_EQ(-limit, XuiFrameToTime(-2000000000));
    EXPECT_EQ(1000, XuiFrameToTime(60));
}

TEST_F(XuiBuildFromData, SharedBuildsShareTheDataArrays)
{
    XUIObjectData* data = Load(kAnimated);
    ASSERT_NE(nullptr, data);
    XUIObjectData* node = static_cast<XUIObjectData*>(data->pChildren->At(0));
    // Two shared builds and one unshared: the shared ones must point at the very arrays of node,
    // the copy at arrays of its own with the same contents.
    _XUIOBJ* a = Build(data, 0, 0, 1);
    _XUIOBJ* b = Build(data, 0, 0, 1);
    _XUIOBJ* copy = Build(data, 0, 0, 0);
    XUITimeline *ta = nullptr, *tb = nullptr, *tc = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiElementGetTimeline(a, &ta));
    ASSERT_EQ(XUI_S_OK, XuiElementGetTimeline(b, &tb));
    ASSERT_EQ(XUI_S_OK, XuiElementGetTimeline(copy, &tc));
    ASSERT_TRUE(ta && tb && tc);
    ASSERT_EQ(1u, ta->nSubtimelines);  // the one without a target child is dropped
    EXPECT_EQ(ta->pNamedFrames, tb->pNamedFrames);
    EXPECT_EQ(node->pNamedFrames, ta->pNamedFrames);
    EXPECT_EQ(ta->pSubtimelines[0].pKeyFrames, tb->pSubtimelines[0].pKeyFrames);
    EXPECT_EQ(node->pSubtimelines[0].pKeyFrames, ta->pSubtimelines[0].pKeyFrames);
    EXPECT_NE(node->pNamedFrames, tc->pNamedFrames);
    EXPECT_NE(ta->pSubtimelines[0].pKeyFrames, tc->pSubtimelines[0].pKeyFrames);
    EXPECT_STREQ("Stop", tc->pNamedFrames[0].szName);
    EXPECT_EQ(20, tc->nAnimLength);
    _XUIOBJ* pic = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiElementGetChildById(copy, "pic", &pic));
    EXPECT_EQ(pic, tc->pSubtimelines[0].hTarget);
    EXPECT_EQ(data->pPool, ta->pValuePool);
    // Shared key frames find their values in the data's pool.
    const XUIElementPropVal* pooled = ta->pSubtimelines[0].GetKeyFrameValue(&ta->pSubtimelines[0].pKeyFrames[1], 0);
    ASSERT_NE(nullptr, pooled);
    EXPECT_FLOAT_EQ(1.0f, pooled->floatVal);
    // Null here and set in the shared builds: GetKeyFrameValue finds a value in the pool for those
    // and in the key frame's own pValues for the copy.
    EXPECT_EQ(nullptr, tc->pValuePool);
    // The unshared copy holds its own values and outlives the data.
    for (_XUIOBJ* shared : {a, b}) {
        // Shared builds must be gone before the data is freed, and Forget keeps the fixture from
        // destroying them twice.
        Forget(shared);
        XuiDestroyObject(shared);
    }
    for (XUIObjectData* d : mData)
        xuitest::FreeData(d);
    // Emptied so that TearDown does not free the same data again.
    mData.clear();
    // These keys belong to the copy, so reading them after the data is gone shows that they do not
    // point back into it.
    const XUIKeyFrame* keys = tc->pSubtimelines[0].pKeyFrames;
    ASSERT_NE(nullptr, keys[1].pValues);
    EXPECT_EQ(XUI_EPT_FLOAT, keys[1].pValues[0].type);
    EXPECT_FLOAT_EQ(1.0f, keys[1].pValues[0].floatVal);
    EXPECT_FLOAT_EQ(1.0f, tc->pSubtimelines[0].GetKeyFrameValue(&keys[1], 0)->floatVal);
    // The copy is destroyed with the data already gone, so its release must not touch the data
    // either.
    DestroyObjects();
}

TEST_F(XuiBuildFromData, TheSampleSceneBuildsTheSameTreeFromItsCache)
{
    std::string xui = mDir.Path("TitlePage.xui");
    xuitest::WriteText(xui, xuitest::ReadBytes(std::string(SB_SOURCE_DIR) + "/sample/Data/UI/TitlePage.xui"));
    XUIObjectData* first = LoadFile(xui);
    ASSERT_NE(nullptr, first);
    _XUIOBJ* built = Build(first, 1, 1, 0);
    ASSERT_NE(nullptr, built);
    std::string dump = DumpObject(built);
    // Two known elements are looked for first, since two empty dumps would compare equal too.
    EXPECT_NE(std::string::npos, dump.find("XuiNavButton #Start"));
    EXPECT_NE(std::string::npos, dump.find("XuiImage #Marker2"));

    // With the source gone, the second load can be served only from the cache that the first one
    // left.
    ASSERT_EQ(0, remove(xui.c_str()));
    XUIObjectData* second = LoadFile(xui);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(xuitest::DumpData(first), xuitest::DumpData(second));
    _XUIOBJ* again = Build(second, 1, 1, 0);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(dump, DumpObject(again));

    std::string skin = mDir.Path("Skin.xui");
    xuitest::WriteText(skin, xuitest::ReadBytes(std::string(SB_SOURCE_DIR) + "/sample/Data/UI/Skin.xui"));
    XUIObjectData* visuals = LoadFile(skin);
    ASSERT_NE(nullptr, visuals);
    // The button look: its four states and the compact HUD's blink, each with an end.
    EXPECT_EQ(10, static_cast<XUIObjectData*>(visuals->pChildren->At(0))->nNamedFrames);
}

}  // namespace
