// The fixture of the camera-scene tests: the stage module with its classes
// and canvas, and small element trees built by class name.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "IStage/ISCamera.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISScene.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiElementClass.h"

namespace stagetest {

class CameraSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mModule = new IStage::IStageModule();
        ASSERT_NE(nullptr, mModule);
        ASSERT_EQ(XUI_S_OK, mModule->Init(nullptr));
    }

    void TearDown() override
    {
        for (auto it = mRoots.rbegin(); it != mRoots.rend(); ++it)
            XuiDestroyObject(*it);
        mModule->Uninit();
        delete mModule;
    }

public:
    // An object of the class at (x, y) with the size, linked at the end of
    // the parent's children (a root destroyed by the fixture without one).
    _XUIOBJ* Make(const char* className, float x, float y, float w, float h, _XUIOBJ* parent = nullptr)
    {
        _XUIOBJ* object = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiCreateObject(className, &object)) << className;
        if (!object)
            return nullptr;
        XuiElementSetBounds(object, w, h);
        const XUIVector position = {x, y, 0.0f};
        XuiElementSetPosition(object, &position);
        if (parent)
            EXPECT_EQ(XUI_S_OK, XuiElementAddChild(parent, object));
        else
            mRoots.push_back(object);
        return object;
    }

    // A camera of the size with its pivot at its centre.
    _XUIOBJ* MakeCamera(float x, float y, float w, float h, _XUIOBJ* scene)
    {
        _XUIOBJ* camera = Make("ISCamera", x, y, w, h, scene);
        const XUIVector pivot = {0.5f * w, 0.5f * h, 0.0f};
        XuiElementSetPivot(camera, &pivot);
        return camera;
    }

    static void SetScale(_XUIOBJ* object, float s)
    {
        const XUIVector scale = {s, s, 1.0f};
        XuiElementSetScale(object, &scale);
    }

    // A rotation by the angle (radians) about z.
    static void SetRotationZ(_XUIOBJ* object, float angle)
    {
        const XUIQuaternion q = {0.0f, 0.0f, std::sin(0.5f * angle), std::cos(0.5f * angle)};
        XuiElementSetRotation(object, &q);
    }

    // The camera's answer to the matrix query; false when it does not answer.
    static bool Query(_XUIOBJ* camera, ISMGetCameraMatrices& record)
    {
        record = ISMGetCameraMatrices{};
        XUIMessage message;
        XuiMessage(&message, XM_IS_GET_CAMERA_MATRICES);
        message.cbData = sizeof(record);
        message.pvData = &record;
        return XUI_SUCCEEDED(XuiSendMessage(camera, &message)) && message.bHandled;
    }

    IStage::IStageModule* mModule = nullptr;
    std::vector<_XUIOBJ*> mRoots;
};

// (x, y, 0, 1) through a row-major 4 x 4 matrix: x and y.
inline std::pair<float, float> Through(const float* m, float x, float y)
{
    return {x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13]};
}

}  // namespace stagetest
