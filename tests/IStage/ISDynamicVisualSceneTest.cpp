// Run-time effects on a running stage: ids in creation order across scenes
// and never reused, an effect that leaves the bank at the end of its range
// before the framework destroys it, one destroyed with its parent scene, and
// the effect's own visual prefix.
#include <gtest/gtest.h>

#include <fstream>

#include "IStage/ISAnim.h"
#include "IStage/ISDynamicVisualScene.h"
#include "IStage/ISSFXControl.h"
#include "IStage/ISObjectCast.h"
#include "IStage/IStageModule.h"
#include "RunningStageTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiMessage.h"

namespace {

using IStage::ISDynamicVisualScene;
using IStage::ISSFXControl;

// "Spark": a 30-frame "Play" to "EndPlay" range.
const char kEffectSkin[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiVisual><Properties><Id>XuiButton</Id><Width>40</Width><Height>20</Height></Properties></XuiVisual>
  <XuiVisual>
    <Properties><Id>Spark</Id><Width>16</Width><Height>16</Height></Properties>
    <XuiElement><Properties><Id>Dot</Id><Width>16</Width><Height>16</Height></Properties></XuiElement>
    <Timelines>
      <NamedFrames>
        <NamedFrame><Name>Play</Name><Time>0</Time></NamedFrame>
        <NamedFrame><Name>EndPlay</Name><Time>30</Time><Command>stop</Command></NamedFrame>
      </NamedFrames>
      <Timeline>
        <Id>Dot</Id>
        <TimelineProp>Opacity</TimelineProp>
        <KeyFrame><Time>0</Time><Prop>1</Prop></KeyFrame>
        <KeyFrame><Time>30</Time><Prop>0</Prop></KeyFrame>
      </Timeline>
    </Timelines>
  </XuiVisual>
</XuiCanvas>
)";

// Fixture for effects on a running stage. It owns the scenes the tests make, while the effects
// themselves are tracked by the static bank and counter of ISDynamicVisualScene, which outlive a
// single test.
class EffectsOnStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "EffectsOnStage"; }
    void PrepareFolder() override { std::ofstream("Data/UI/Skin.xui") << kEffectSkin; }

    // The scenes go while the stage still runs, so their effects can leave the bank before the
    // base class takes the stage down.
    void TearDown() override
    {
        for (_XUIOBJ* scene : mScenes)
            XuiDestroyObject(scene);
        ISCoreStage::TearDown();
    }

    static void Frame() { ISCore_RunFrame(50); }

    // Returns the parent's outer handle, or null when the element has none. Callers pass their
    // expected scene through XuiGetOuter too, so both sides of a comparison are the same kind of
    // handle.
    static _XUIOBJ* ParentOf(_XUIOBJ* element)
    {
        _XUIOBJ* parent = nullptr;
        XuiElementGetParent(element, &parent);
        return parent ? XuiGetOuter(parent) : nullptr;
    }

    // Uses EXPECT because ASSERT cannot return from a function with a result. If creation fails,
    // the test is marked failed and goes on with whatever handle came back.
    _XUIOBJ* NewScene()
    {
        _XUIOBJ* scene = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiCreateObject("XuiScene", &scene));
        mScenes.push_back(scene);
        return scene;
    }

    // Scenes still to be destroyed by TearDown. A test that destroys one itself must take it out
    // of here, or it would be destroyed twice.
    std::vector<_XUIOBJ*> mScenes;
};

TEST_F(EffectsOnStage, IdsCountUpAcrossScenesAndAreNeverReused)
{
    ASSERT_NE(nullptr, IStage::ISObjectCast<ISDynamicVisualScene>(ISCore_CurrentScene(IStage::NavID_BookSFX)));
    // The counter is static and may already have been moved by other tests, so ids are checked
    // relative to its present value. If it stands at 5, the three effects get 5, 6 and 7.
    const int first = ISDynamicVisualScene::m_nIndex;
    _XUIOBJ* own = NewScene();
    const int a = ISDynamicVisualScene::CreateSFX("Spark", nullptr, nullptr);
    const int b = ISDynamicVisualScene::CreateSFX("Spark", own, nullptr);
    // The visual is not checked: the effect is registered all the same.
    const int c = ISDynamicVisualScene::CreateSFX("NoSuchVisual", nullptr, nullptr);
    EXPECT_EQ(first, a);
    EXPECT_EQ(first + 1, b);
    EXPECT_EQ(first + 2, c);
    // A null parent puts the effect under the BookSFX scene; a given parent is used as it is.
    EXPECT_EQ(XuiGetOuter(ISCore_CurrentScene(IStage::NavID_BookSFX)), ParentOf(ISDynamicVisualScene::FindHandleFrom(a)));
    EXPECT_EQ(XuiGetOuter(own), ParentOf(ISDynamicVisualScene::FindHandleFrom(b)));

    EXPECT_EQ(XUI_S_OK, ISDynamicVisualScene::DestroySFX(b));
    EXPECT_EQ(nullptr, ISDynamicVisualScene::FindHandleFrom(b));
    // The others keep their ids and their order.
    ASSERT_EQ(2u, ISDynamicVisualScene::m_bankSFX.size());
    EXPECT_EQ(a, ISDynamicVisualScene::m_bankSFX[0].id);
    EXPECT_EQ(c, ISDynamicVisualScene::m_bankSFX[1].id);
    // The id freed by b is not handed out again: with a first id of 5, this effect gets 8, not 6.
    EXPECT_EQ(first + 3, ISDynamicVisualScene::CreateSFX("Spark", own, nullptr));
    Frame();
    // A second destroy of b fails with the general failure code, even after a frame has run. The
    // cast is needed because the hex literal is too large for a signed 32-bit integer.
    EXPECT_EQ(static_cast<XUIRESULT>(0x80004005), ISDynamicVisualScene::DestroySFX(b));
    EXPECT_EQ(static_cast<XUIRESULT>(0x80004005), ISDynamicVisualScene::DestroySFX(-1));
}

TEST_F(EffectsOnStage, TheEndOfTheRangeRemovesTheEffectBeforeItIsDestroyed)
{
    const int id = ISAnim_PlaySFX(100, 60, "Spark", "Play", "EndPlay", nullptr, nullptr);
    _XUIOBJ* effect = ISDynamicVisualScene::FindHandleFrom(id);
    ASSERT_NE(nullptr, effect);
    XUIVector position = {};
    XuiElementGetPosition(effect, &position);
    EXPECT_EQ(100.0f, position.x);
    EXPECT_EQ(60.0f, position.y);
    _XUIOBJ* visual = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiControlGetVisual(effect, &visual));
    ASSERT_NE(nullptr, visual);

    // Never focused, so never picked by the pointer.
    int32_t want = 1;
    XuiSendMessageData(effect, XM_WANT_FOCUS, &want, sizeof(want));
    EXPECT_EQ(0, want);

    // The limit of 40 frames turns an effect that never ends into a failed check instead of an
    // endless loop. More than 5 frames must pass, so an effect removed straight away fails as
    // well.
    int frames = 0;
    while (ISDynamicVisualScene::FindHandleFrom(id) && frames < 40) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(nullptr, ISDynamicVisualScene::FindHandleFrom(id));
    EXPECT_GT(frames, 5);
    EXPECT_EQ(-1, ISDynamicVisualScene::FindInstIDFrom(effect));
    EXPECT_EQ(static_cast<int>(0x80004005), ISAnim_StopSFX(id));
}

TEST_F(EffectsOnStage, AnEffectDestroyedWithItsParentLeavesTheBank)
{
    _XUIOBJ* parent = NewScene();
    const int id = ISDynamicVisualScene::CreateSFX("Spark", parent, nullptr);
    ASSERT_NE(nullptr, ISDynamicVisualScene::FindHandleFrom(id));
    XuiDestroyObject(parent);
    // The parent is already gone, so TearDown must not destroy it again.
    mScenes.clear();
    // DestroySFX has not been called yet: destroying the parent alone must have removed the entry.
    EXPECT_EQ(nullptr, ISDynamicVisualScene::FindHandleFrom(id));
    EXPECT_EQ(static_cast<XUIRESULT>(0x80004005), ISDynamicVisualScene::DestroySFX(id));
}

TEST_F(EffectsOnStage, ForeignElementsHaveNoIdAndTheEffectAnswersItsOwnPrefix)
{
    EXPECT_EQ(-1, ISDynamicVisualScene::FindInstIDFrom(ISCore_CurrentScene(IStage::NavID_BookSFX)));
    EXPECT_EQ(-1, ISDynamicVisualScene::FindInstIDFrom(nullptr));

    // The scene gets a prefix of its own, so an effect that let the query bubble past it would be
    // answered with "ScenePrefix" and fail the comparison.
    _XUIOBJ* scene = NewScene();
    XUIMessageGetSetVisualPrefix scenePrefix = {"ScenePrefix"};
    XuiSendMessageData(scene, XM_SET_VISUAL_PREFIX, &scenePrefix, sizeof(scenePrefix));
    struct Case {
        const char* given;
        const char* answered;
    };
    // An effect made with a null prefix still answers, with an empty string, rather than leaving
    // the question to its parent.
    const Case cases[] = {{"FxPrefix", "FxPrefix"}, {nullptr, ""}};
    for (const Case& c : cases) {
        const int id = ISDynamicVisualScene::CreateSFX("Spark", scene, c.given);
        _XUIOBJ* effect = ISDynamicVisualScene::FindHandleFrom(id);
        ASSERT_NE(nullptr, effect);
        // Starts as null, so a non-null prefix afterwards shows that the message was answered.
        XUIMessageGetSetVisualPrefix answer = {nullptr};
        XUIMessage message;
        XuiMessage(&message, XM_GET_VISUAL_PREFIX);
        message.cbData = sizeof(answer);
        message.pvData = &answer;
        XuiBubbleMessage(effect, &message);
        ASSERT_NE(nullptr, answer.szPrefix);
        EXPECT_STREQ(c.answered, answer.szPrefix);
        EXPECT_NE(nullptr, IStage::ISObjectCast<ISSFXControl>(effect));
    }
}

}  // namespace
