// The sample camera scene drawn into the GL pbuffer: the camera's zoom by 2
// shows the page at half size around the screen's centre, and a pointer at
// the centre picks the sprite through the camera.
#include <cstdio>
#include <string>
#include <vector>

#include "../GERender/GLTestSupport.h"
#include "CameraSceneTestSupport.h"
#include "ScreenShot.h"
#include "GERender/RHI.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiRender.h"
#include "xui/Core/XuiTimeline.h"

namespace {

// The sample scene and the two pictures it shows, copied into a scratch
// folder below the test's working folder (the loader keeps its cache there).
const char* const kFolder = "CameraSceneRender";

bool CopyFile(const std::string& from, const std::string& to)
{
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, n, out);
    std::fclose(in);
    return std::fclose(out) == 0;
}

struct Box {
    int minX = 480, minY = 272, maxX = -1, maxY = -1;
    float CentreX() const { return 0.5f * float(minX + maxX + 1); }
    float CentreY() const { return 0.5f * float(minY + maxY + 1); }
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
};

class CameraSceneRenderTest : public stagetest::CameraSceneTest {
protected:
    void SetUp() override
    {
        gltest::makeCurrent();
        gltest::initDynamicRender();
        stagetest::CameraSceneTest::SetUp();
        ASSERT_EQ(0, std::system((std::string("mkdir -p ") + kFolder + "/Images").c_str()));
        const std::string sample = std::string(SB_SAMPLE_DIR) + "/Data/UI/";
        for (const char* name : {"CameraScene.xui", "Images/marker.png", "Images/box_panel.png"})
            ASSERT_TRUE(CopyFile(sample + name, std::string(kFolder) + "/" + name)) << name;
        std::remove((std::string(kFolder) + "/CameraScene.xub").c_str());
    }

    // The scratch folder goes with the test, so a run from the source tree
    // leaves nothing there.
    void TearDown() override
    {
        stagetest::CameraSceneTest::TearDown();
        if (std::system((std::string("rm -rf ") + kFolder).c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << kFolder;
    }

    // Clears the screen, renders the scene as the stage module does and reads
    // the screen back.
    std::vector<gltest::Rgba> Draw(_XUIOBJ* scene)
    {
        RH_ClearScreen();
        RHI::SetMatrix(RHI::MM_Projection, IStage::IStageModule::s_matDefaultProj);
        RHI::SetMatrix(RHI::MM_View, IStage::IStageModule::s_matDefaultView);
        RHI::SetMatrixIdentity(RHI::MM_World);
        _XUIDC* dc = nullptr;
        EXPECT_EQ(XUI_S_OK, Xui::XuiRenderCreateDC(&dc));
        XUIMessage message;
        XUIMessageRender data;
        XuiMessageRender(&message, &data, dc, 0xFFFFFFFFu, 0);
        EXPECT_EQ(XUI_S_OK, XuiInvokeRender(scene, &message));
        Xui::XuiRenderDestroyDC(dc);
        return stagetest::ReadScreen();
    }

    // The box of the pixels that are not the black background.
    static Box Drawn(const std::vector<gltest::Rgba>& pixels)
    {
        Box box;
        for (int y = 0; y < 272; ++y) {
            for (int x = 0; x < 480; ++x) {
                const gltest::Rgba& c = pixels[size_t(y) * 480 + x];
                if (c.r > 8 || c.g > 8 || c.b > 8) {
                    box.minX = std::min(box.minX, x);
                    box.minY = std::min(box.minY, y);
                    box.maxX = std::max(box.maxX, x);
                    box.maxY = std::max(box.maxY, y);
                }
            }
        }
        return box;
    }
};

TEST_F(CameraSceneRenderTest, TheZoomedCameraShowsTheSpriteAtHalfSizeAndPicksIt)
{
    _XUIOBJ* scene = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiSceneCreate(nullptr, (std::string(kFolder) + "/CameraScene.xui").c_str(), nullptr, &scene));
    ASSERT_NE(nullptr, scene);
    mRoots.push_back(scene);
    XUIMessage message;
    XuiMessage(&message, XM_INIT_RESOURCES);
    XuiBroadcastMessage(scene, &message);

    // The scene arrives: it takes its camera.
    XUIMessageTransition arrive = {1, 0, scene, 0, 0, 0};
    XuiSendMessageData(scene, XM_TRANSITION_START, &arrive, sizeof(arrive));
    XuiSendMessageData(scene, XM_TRANSITION_END, &arrive, sizeof(arrive));
    ASSERT_FALSE(XuiSceneIsInTransition(scene));
    IStage::ISSceneBase* base = IStage::ISCastTo<IStage::ISSceneBase>(scene);
    ASSERT_NE(nullptr, base);
    _XUIOBJ* camera = Xui::XuiFindChild(scene, "Camera", nullptr);
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(XuiGetOuter(camera), base->m_hCamera);
    _XUIOBJ* sprite = Xui::XuiFindChild(scene, "Sprite", nullptr);
    _XUIOBJ* box = Xui::XuiFindChild(scene, "Box", nullptr);
    ASSERT_NE(nullptr, sprite);
    ASSERT_NE(nullptr, box);

    // The sprite alone, first without the camera (hidden), then at the end of
    // the zoom.
    XuiElementSetShow(box, 0);
    XuiElementSetShow(camera, 0);
    const Box plain = Drawn(Draw(scene));
    ASSERT_GT(plain.Width(), 10);
    XuiElementSetShow(camera, 1);
    int32_t end = 0;
    ASSERT_EQ(XUI_S_OK, XuiElementFindNamedFrame(scene, "EndZoom", &end));
    ASSERT_EQ(XUI_S_OK, XuiElementGotoTimeline(scene, end, 1));
    XUIVector scale = {};
    ASSERT_EQ(XUI_S_OK, XuiElementGetScale(camera, &scale));
    EXPECT_FLOAT_EQ(2.0f, scale.x);
    const Box zoomed = Drawn(Draw(scene));
    EXPECT_NEAR(0.5f * float(plain.Width()), float(zoomed.Width()), 1.5f);
    EXPECT_NEAR(0.5f * float(plain.Height()), float(zoomed.Height()), 1.5f);
    // The camera is centred on the sprite's centre, which stays at the
    // screen's centre; any other point moves halfway towards it.
    EXPECT_NEAR(240.0f, zoomed.CentreX(), 1.0f);
    EXPECT_NEAR(136.0f, zoomed.CentreY(), 1.0f);
    EXPECT_NEAR(240.0f + 0.5f * (float(plain.minX) - 240.0f), float(zoomed.minX), 1.0f);

    // The whole page for the record, the box panel at half size too.
    XuiElementSetShow(box, 1);
    const std::vector<gltest::Rgba> page = Draw(scene);
    EXPECT_TRUE(stagetest::WritePng(std::string(kFolder) + "/CameraScene.png", page));
    const Box all = Drawn(page);
    EXPECT_NEAR(130.0f, float(all.minX), 1.5f);
    EXPECT_NEAR(78.0f, float(all.minY), 1.5f);

    // A pointer at the screen's centre picks the sprite through the camera.
    testing::internal::CaptureStdout();
    tMath::tVector<float, 2> local(0.0f, 0.0f);
    _XUIOBJ* picked = Xui::XuiPickObject_ISSceneWithCamera(tMath::tVector<float, 2>(240.0f, 136.0f), scene,
                                                           Xui::XuiButton::s_hClass, &local);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(XuiGetOuter(sprite), picked);
    EXPECT_NE(std::string::npos, printed.find("Current hit: ")) << printed;
    EXPECT_NE(std::string::npos, printed.find("Sprite")) << printed;
    EXPECT_NEAR(240.0f, local.x, 1e-3f);
    EXPECT_NEAR(136.0f, local.y, 1e-3f);
    // A pointer near the screen's corner is outside the half-size page: the
    // sprite is not there, the scene (through its camera) still is.
    EXPECT_EQ(scene, Xui::XuiPickObject_ISSceneWithCamera(tMath::tVector<float, 2>(5.0f, 5.0f), scene,
                                                          Xui::XuiButton::s_hClass, nullptr));
}

}  // namespace
