/*
 * Feeds small scene texts to the parser and checks the data that comes out. Most tests go through
 * Load, which writes the text to a scratch file, has it parsed and converted to XUIObjectData, and
 * notes the tree so that TearDown can free it. One test instead looks at the parsed form before
 * conversion and releases that itself. Timelines are checked through subtimelines, whose key
 * frames hold indices into a pool of values on the root node. The last test covers the reference
 * count, which starts at 0 on a loaded tree.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "XuiSceneTestSupport.h"
#include "XuiTestSupport.h"
#include "xui/Core/XuiParser.h"

namespace {

using xuitest::Canvas;

class XuiParser : public xuitest::XuiRuntimeTest {
protected:
    // Parses and converts the text; null when the load fails.
    XUIObjectData* Load(const std::string& text)
    {
        std::string path = mDir.Path("scene.xui");
        xuitest::WriteText(path, text);
        // Not null on purpose, so that the check in the failure branch proves the loader cleared
        // it.
        XUIObjectData* data = reinterpret_cast<XUIObjectData*>(1);
        XUIRESULT hr = XuiLoadObjectDataFromText(path.c_str(), &data);
        if (XUI_FAILED(hr)) {
            EXPECT_EQ(nullptr, data);
            return nullptr;
        }
        // From here on TearDown frees the tree; a test that releases it by itself must first empty
        // mLoaded.
        mLoaded.push_back(data);
        return data;
    }

    void TearDown() override
    {
        // Runs before the base fixture's TearDown, so the trees are gone by the time that one
        // starts its own cleanup.
        for (XUIObjectData* data : mLoaded)
            xuitest::FreeData(data);
        xuitest::XuiRuntimeTest::TearDown();
    }

    static XUIObjectData* Child(XUIObjectData* node, int32_t i)
    {
        return static_cast<XUIObjectData*>(node->pChildren->At(i));
    }

    // Yields null when the node has no such property. The tests dereference the result directly,
    // so they ask only for properties that the scene text sets.
    static const XUIElementPropVal* Prop(XUIObjectData* node, const char* name)
    {
        XUIPropertyData* record = XUIAllocatedArray_SearchByPropName(name, node->pProperties);
        return record ? static_cast<const XUIElementPropVal*>(record->pValue) : nullptr;
    }

    xuitest::ScratchDir mDir;
    std::vector<XUIObjectData*> mLoaded;
};

// A scene with one image "pic" to animate.
std::string Animated(const std::string& timeline)
{
    // The timeline sits inside the scene, so its subtimelines belong to the scene node, child 0 of
    // the canvas, while the value pool is read from the canvas.
    return Canvas("<XuiScene><Properties><Id>scene</Id></Properties>"
                  "<XuiImage><Properties><Id>pic</Id></Properties></XuiImage>"
                  "<Timelines>" + timeline + "</Timelines></XuiScene>");
}

TEST_F(XuiParser, TheFirstElementMustBeTheCanvas)
{
    EXPECT_EQ(nullptr, Load("<XuiScene><Properties><Id>a</Id></Properties></XuiScene>"));
    EXPECT_EQ(nullptr, Load("not xml at all <"));
    // A file that cannot be opened gives null from the parsing step and XUI_E_FAIL from the full
    // load.
    EXPECT_EQ(nullptr, Xui::XuiLoadFromTextFile(mDir.Path("missing.xui").c_str()));
    XUIObjectData* data = nullptr;
    EXPECT_EQ(XUI_E_FAIL, XuiLoadObjectDataFromText(mDir.Path("missing.xui").c_str(), &data));
    // An empty canvas does load, so it is the root element that decides, not the amount of
    // content.
    EXPECT_NE(nullptr, Load(Canvas("")));
}

TEST_F(XuiParser, ParseTreeOfObjectsPropertiesAndUnknownElements)
{
    std::string path = mDir.Path("tree.xui");
    xuitest::WriteText(path, Canvas("<Properties><Width>480</Width></Properties>"
                                    "<XuiScene><Properties><Id>s</Id><Bogus>1</Bogus><DesignTimeData>x</DesignTimeData>"
                                    "</Properties>"
                                    "<Unknown><XuiImage><Properties><Id>hidden</Id></Properties></XuiImage></Unknown>"
                                    "<XuiImage><Properties><Id>shown</Id><ImagePath/></Properties></XuiImage>"
                                    "</XuiScene>"));
    // Stops at the parsed form, where properties and children are still ordinary containers and
    // not yet converted.
    Xui::_XUIFDATA* data = Xui::XuiLoadFDataFromText(path.c_str());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(path, data->path);
    Xui::XUIObjectData* canvas = data->root;
    EXPECT_EQ("XuiCanvas", canvas->className);
    ASSERT_EQ(1u, canvas->properties.mList.size());
    EXPECT_STREQ("Width", canvas->properties.mList[0]->pDef->szPropName);
    ASSERT_EQ(1u, canvas->children.size());
    Xui::XUIObjectData* scene = canvas->children[0];
    ASSERT_EQ(1u, scene->properties.mList.size());  // Bogus and DesignTimeData dropped
    ASSERT_EQ(1u, scene->children.size());          // the image under <Unknown> is skipped
    Xui::XUIObjectData* image = scene->children[0];
    // Both Id and ImagePath are kept: an empty element gives a property holding an empty string,
    // not a missing one.
    ASSERT_EQ(2u, image->properties.mList.size());
    EXPECT_EQ(XUI_EPT_STRING, image->properties.mList[1]->value.type);
    EXPECT_STREQ("", image->properties.mList[1]->value.strVal);
    // mLoaded holds converted trees only, so this one is released by hand; releasing null is
    // allowed.
    Xui::XuiReleaseFDataFrom(data);
    Xui::XuiReleaseFDataFrom(nullptr);
}

TEST_F(XuiParser, PropertyTextForms)
{
    // The booleans come in three spellings: "1" reads as false, "true" and "T" both read as true,
    // since case does not matter for the leading letter.
    XUIObjectData* data = Load(Canvas("<XuiImage><Properties><Id>i</Id><Show>1</Show><ClipChildren>true</ClipChildren>"
                                      "<EnableEffects>T</EnableEffects><Opacity>0.5</Opacity>"
                                      "<Position>1.5,-2,3</Position><SizeMode>4</SizeMode></Properties></XuiImage>"));
    ASSERT_NE(nullptr, data);
    XUIObjectData* image = Child(data, 0);
    EXPECT_EQ(0, Prop(image, "Show")->boolVal);  // only a leading t counts
    EXPECT_EQ(1, Prop(image, "ClipChildren")->boolVal);
    EXPECT_EQ(1, Prop(image, "EnableEffects")->boolVal);
    EXPECT_FLOAT_EQ(0.5f, Prop(image, "Opacity")->floatVal);
    EXPECT_FLOAT_EQ(-2.0f, Prop(image, "Position")->vecVal.y);
    EXPECT_EQ(4u, Prop(image, "SizeMode")->uintVal);
    // The Id can be read back directly from the node and also serves to find the child from its
    // parent.
    const char* id = nullptr;
    XUIObjectData_GetId(image, &id);
    EXPECT_STREQ("i", id);
    EXPECT_EQ(image, XUIObjectData_FindChildById(data, "i"));
}

TEST_F(XuiParser, ShowTrackGoesFirstAndValuesFollow)
{
    // The text names Position, Opacity, Show, but the tracks come out as Show, Opacity, Position.
    // The values of each key frame must be moved in the same way, or a track would read a value of
    // another type.
    XUIObjectData* data = Load(Animated(
        "<Timeline><Id>pic</Id><TimelineProp>Position</TimelineProp><TimelineProp>Opacity</TimelineProp>"
        "<TimelineProp>Show</TimelineProp>"
        "<KeyFrame><Time>0</Time><Interpolation>1</Interpolation><Prop>1,2,0</Prop><Prop>0.25</Prop><Prop>true</Prop>"
        "</KeyFrame>"
        "<KeyFrame><Time>30</Time><Prop>5,6,0</Prop><Prop>0.25</Prop><Prop>false</Prop></KeyFrame>"
        "</Timeline>"));
    ASSERT_NE(nullptr, data);
    XUIObjectData* scene = Child(data, 0);
    ASSERT_EQ(1, scene->nSubtimelines);
    const XUISubtimelineData& sub = scene->pSubtimelines[0];
    EXPECT_STREQ("pic", sub.szTargetId);
    ASSERT_EQ(3u, sub.nTracks);
    EXPECT_STREQ("Show", sub.pTracks[0].pDefs[0].szPropName);
    EXPECT_STREQ("Opacity", sub.pTracks[1].pDefs[0].szPropName);
    EXPECT_STREQ("Position", sub.pTracks[2].pDefs[0].szPropName);
    ASSERT_EQ(2u, sub.nKeyFrames);
    EXPECT_EQ(1u, sub.pKeyFrames[0].nInterpolation);
    EXPECT_EQ(30, sub.pKeyFrames[1].nFrame);
    const XUIElementPropVal* pool = data->pPool;
    // Both key frames hold Opacity 0.25: pooled once.
    EXPECT_EQ(sub.pKeyFrames[0].pPoolIndices[1], sub.pKeyFrames[1].pPoolIndices[1]);
    // Six values are given, but the two equal opacities share one entry: two positions, one
    // opacity and two booleans make 5.
    EXPECT_EQ(5, data->nPoolValues);
    EXPECT_EQ(XUI_EPT_BOOL, pool[sub.pKeyFrames[0].pPoolIndices[0]].type);
    EXPECT_EQ(1, pool[sub.pKeyFrames[0].pPoolIndices[0]].boolVal);
    // Index 2 is now the Position track, so the second key frame finds 5,6,0 there.
    EXPECT_FLOAT_EQ(5.0f, pool[sub.pKeyFrames[1].pPoolIndices[2]].vecVal.x);
    // The source values are reordered along with the pool indices: slot 2 holds the vector, though
    // the text gave it first.
    EXPECT_EQ(XUI_EPT_VECTOR, sub.pKeyFrameSources[0].pValues[2].type);
}

TEST_F(XuiParser, EaseControlPoints)
{
    // Three key frames: level easing at full scale, extreme easing at scale 0, and an
    // interpolation number that is not accepted.
    XUIObjectData* data = Load(Animated(
        "<Timeline><Id>pic</Id><TimelineProp>Opacity</TimelineProp>"
        "<KeyFrame><Time>0</Time><Interpolation>2</Interpolation><EaseIn>0</EaseIn><EaseOut>0</EaseOut>"
        "<EaseScale>100</EaseScale><Prop>0</Prop></KeyFrame>"
        "<KeyFrame><Time>10</Time><Interpolation>2</Interpolation><EaseIn>100</EaseIn><EaseOut>-100</EaseOut>"
        "<EaseScale>0</EaseScale><Prop>1</Prop></KeyFrame>"
        "<KeyFrame><Time>20</Time><Interpolation>7</Interpolation><Prop>1</Prop></KeyFrame>"
        "</Timeline>"));
    ASSERT_NE(nullptr, data);
    const XUIKeyFrame* keys = Child(data, 0)->pSubtimelines[0].pKeyFrames;
    // At scale 100 each control point lies at distance 1 from its end of the curve, at 45 degrees:
    // 0.7071 squared twice adds up to 1. The second point is measured back from (1,1), hence 1 -
    // 0.7071 = 0.2929.
    EXPECT_NEAR(0.7071f, keys[0].fEase1X, 1e-4);
    EXPECT_NEAR(0.7071f, keys[0].fEase1Y, 1e-4);
    EXPECT_NEAR(0.2929f, keys[0].fEase2X, 1e-4);
    EXPECT_NEAR(0.2929f, keys[0].fEase2Y, 1e-4);
    // Scale 0: the control points fall on the end points.
    EXPECT_NEAR(0.0f, keys[1].fEase1X, 1e-6);
    EXPECT_NEAR(1.0f, keys[1].fEase2Y, 1e-6);
    EXPECT_EQ(0u, keys[2].nInterpolation);  // 7 is not taken
    // Without ease settings the control points stay at zero.
    EXPECT_EQ(0.0f, keys[2].fEase1X);
}

TEST_F(XuiParser, NamedFramesAndGotoTargets)
{
    // The frames are attached to the canvas itself, so the results are read from the root node and
    // not from a child.
    XUIObjectData* data = Load(Canvas(
        "<Timelines><NamedFrames>"
        "<NamedFrame><Name>Intro</Name><Time>0</Time><Command>play</Command></NamedFrame>"
        "<NamedFrame><Name>Loop</Name><Time>20</Time><Command>Stop</Command></NamedFrame>"
        "<NamedFrame><Name>Back</Name><Time>40</Time><Command>GotoAndPlay</Command>"
        "<CommandParams>Loop</CommandParams></NamedFrame>"
        "<NamedFrame><Name>Lost</Name><Time>50</Time><Command>goto</Command>"
        "<CommandParams>Nowhere</CommandParams></NamedFrame>"
        "<NamedFrame><Name>Odd</Name><Time>60</Time><Command>jump</Command><CommandParams/></NamedFrame>"
        "<Other/></NamedFrames></Timelines>"));
    ASSERT_NE(nullptr, data);
    // The stray Other element is passed over and not counted.
    ASSERT_EQ(5, data->nNamedFrames);
    const XUINamedFrame* f = data->pNamedFrames;
    EXPECT_STREQ("Loop", f[1].szName);
    EXPECT_EQ(XUI_NAMEDFRAME_STOP, f[1].nCommand);
    EXPECT_EQ(XUI_NAMEDFRAME_GOTOANDPLAY, f[2].nCommand);
    // Back names Loop, which lies at time 20, so the name is resolved to frame 20.
    EXPECT_EQ(20, f[2].nTargetFrame);
    EXPECT_EQ(XUI_NAMEDFRAME_GOTO, f[3].nCommand);
    // A target name that matches no frame does not fail the file; the target is -1, which callers
    // must not use as a frame number.
    EXPECT_EQ(-1, f[3].nTargetFrame);
    // The unknown command "jump" falls back to play.
    EXPECT_EQ(XUI_NAMEDFRAME_PLAY, f[4].nCommand);
    // The source record keeps the target's name even though the frame itself holds only the
    // resolved number.
    EXPECT_STREQ("Loop", data->pNamedFrameSources[2].szParams);
}

TEST_F(XuiParser, TimelineCases)
{
    // The track count is compared only for files that load.
    struct Case {
        const char* name;
        std::string timeline;
        bool loads;
        uint32_t tracks;
    };
    // The first two rows differ only in the target Id: two Props for one track are tolerated when
    // the target does not exist, because no tracks are kept, but fail the file when it does.
    const Case cases[] = {
        {"missing target keeps an empty subtimeline",
         "<Timeline><Id>nobody</Id><TimelineProp>Opacity</TimelineProp><KeyFrame><Prop>1</Prop><Prop>2</Prop>"
         "</KeyFrame></Timeline>",
         true, 0},
        {"an extra Prop fails the file",
         "<Timeline><Id>pic</Id><TimelineProp>Opacity</TimelineProp><KeyFrame><Prop>1</Prop><Prop>2</Prop>"
         "</KeyFrame></Timeline>",
         false, 0},
        {"a missing Prop fails the file",
         "<Timeline><Id>pic</Id><TimelineProp>Opacity</TimelineProp><TimelineProp>Width</TimelineProp>"
         "<KeyFrame><Prop>1</Prop></KeyFrame></Timeline>",
         false, 0},
        {"an empty Id fails the file", "<Timeline><Id/></Timeline>", false, 0},
        {"an empty TimelineProp fails the file", "<Timeline><Id>pic</Id><TimelineProp/></Timeline>", false, 0},
        {"a TimelineProp before the Id is skipped",
         "<Timeline><TimelineProp>Width</TimelineProp><Id>pic</Id><TimelineProp>Opacity</TimelineProp>"
         "<KeyFrame><Prop>1</Prop></KeyFrame></Timeline>",
         true, 1},
        {"unknown track names fall back to the element table and its first entry",
         "<Timeline><Id>pic</Id><TimelineProp>Text</TimelineProp><TimelineProp>Nonsense</TimelineProp>"
         "<Bogus/><KeyFrame><Prop>hello</Prop><Prop>3</Prop><Bogus/></KeyFrame></Timeline>",
         true, 2},
    };
    for (const Case& c : cases) {
        XUIObjectData* data = Load(Animated(c.timeline));
        EXPECT_EQ(c.loads, data != nullptr) << c.name;
        // A rejected file leaves no tree to inspect.
        if (!data)
            continue;
        // The subtimeline is present even when its target is missing, so index 0 is valid in each
        // case that loads.
        const XUISubtimelineData& sub = Child(data, 0)->pSubtimelines[0];
        EXPECT_EQ(c.tracks, sub.nTracks) << c.name;
    }
}

// A track named after a key frame leaves that key frame one value short; the
// conversion would read past its values.
TEST_F(XuiParser, TrackAfterAKeyFrameFailsTheFile)
{
    // The capture has to start before the load, since the message is printed while the file is
    // being refused.
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, Load("<XuiCanvas><XuiImage><Properties><Id>a</Id></Properties></XuiImage><Timelines>"
                            "<Timeline><Id>a</Id><TimelineProp>Opacity</TimelineProp><KeyFrame><Time>0</Time>"
                            "<Prop>1</Prop></KeyFrame><TimelineProp>Width</TimelineProp></Timeline>"
                            "</Timelines></XuiCanvas>"));
    // Opacity is known when the key frame at time 0 is read, Width only afterwards, which gives
    // one value against two tracks.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Keyframe at 0 has 1 values for 2 tracks"),
              std::string::npos);
}

TEST_F(XuiParser, UnknownTrackFallbacks)
{
    // The target is an image, yet Text still becomes a string track. Nonsense is found nowhere and
    // gets the entry named Undefine, so its value "3" is stored as an unsigned number.
    XUIObjectData* data = Load(Animated("<Timeline><Id>pic</Id><TimelineProp>Text</TimelineProp>"
                                        "<TimelineProp>Nonsense</TimelineProp>"
                                        "<KeyFrame><Prop>hello</Prop><Prop>3</Prop></KeyFrame></Timeline>"));
    ASSERT_NE(nullptr, data);
    const XUISubtimelineData& sub = Child(data, 0)->pSubtimelines[0];
    EXPECT_STREQ("Text", sub.pTracks[0].pDefs[0].szPropName);
    EXPECT_EQ(XUI_EPT_STRING, sub.pTracks[0].pDefs[0].dwPropType);
    EXPECT_STREQ("Undefine", sub.pTracks[1].pDefs[0].szPropName);
    EXPECT_EQ(XUI_EPT_UNSIGNED, data->pPool[sub.pKeyFrames[0].pPoolIndices[1]].type);
}

TEST_F(XuiParser, ReferenceCountsAndIds)
{
    // The second image is given no Id on purpose, for the lookup of the empty id below.
    XUIObjectData* data = Load(Canvas("<XuiImage><Properties><Id>a</Id></Properties></XuiImage>"
                                      "<XuiImage><Properties><Width>3</Width></Properties></XuiImage>"));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(nullptr, XUIObjectData_FindChildById(data, "b"));
    EXPECT_EQ(Child(data, 1), XUIObjectData_FindChildById(data, ""));  // no Id reads as the empty id
    EXPECT_FALSE(XUIObjectData_SetId(data, "a"));  // a child already has it
    EXPECT_TRUE(XUIObjectData_SetId(data, "root"));  // no Id property: unchanged
    // Only the Id property changes here; the id cached on the node is a separate value.
    EXPECT_TRUE(XUIObjectData_SetId(Child(data, 0), "renamed"));
    EXPECT_STREQ("renamed", Prop(Child(data, 0), "Id")->strVal);
    const char* id = nullptr;
    XUIObjectData_GetId(Child(data, 0), &id);
    EXPECT_STREQ("a", id);  // the cached id stays

    EXPECT_EQ(0, XUIObjectData_Release(nullptr));
    // A loaded tree starts at count 0, so a holder must add a reference before a release can free
    // it. The calls below take the count from 0 to 1, 2, 1 and back to 0.
    EXPECT_EQ(0, XUIObjectData_Release(data));  // count already 0: nothing happens
    EXPECT_EQ(1, XUIObjectData_AddRef(data));
    EXPECT_EQ(2, XUIObjectData_AddRef(data));
    EXPECT_EQ(1, XUIObjectData_Release(data));
    // The last release frees the tree, so it must leave the list first or TearDown would free it a
    // second time.
    mLoaded.clear();
    EXPECT_EQ(0, XUIObjectData_Release(data));  // freed here
}

}  // namespace
