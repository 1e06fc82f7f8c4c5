/*
 * Checks the matrices and bounds a stage camera gives when it is queried. Most tests put a camera
 * under a scene, change its transform or depth range, query it and compare the record with values
 * worked out here. The size and scale of the camera shape the projection, while its centre and
 * rotation shape the view. Matrices are 16 floats in column order, so elements 12 to 14 hold the
 * translation. The last test looks at the camera class itself: hit testing, property table and
 * defaults.
 */
#include <cstring>

#include "CameraSceneTestSupport.h"

namespace {

using stagetest::CameraSceneTest;
using stagetest::Through;

// The projection of an orthographic box in the way of glOrthof (left, right,
// bottom, top), with the depth of the stage: 2 / (far - near) and
// (near + far) / (near - far).
void Ortho(float* m, float l, float r, float b, float t, float n, float f)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = 2.0f / (r - l);
    m[5] = 2.0f / (t - b);
    // With the stage's range of -1000 to 1000 this is 2 / 2000 = 0.001, and element 14 is 0 /
    // -2000 = 0. The sign is positive, where glOrthof has a negative one.
    m[10] = 2.0f / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = (n + f) / (n - f);
    m[15] = 1.0f;
}

void ExpectMatrixNear(const float* expected, const float* actual, const char* what)
{
    // The tolerance is absolute, and the failing element's index is printed with the case name.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << what << " element " << i;
}

using CameraTest = CameraSceneTest;

TEST_F(CameraTest, PlainScaledAndRotatedCameras)
{
    struct Case {
        const char* name;
        float scale;
        float angle;
    };
    const Case cases[] = {{"plain", 1.0f, 0.0f}, {"scaled by 2", 2.0f, 0.0f}, {"rotated", 1.0f, 0.5f}};
    for (const Case& c : cases) {
        _XUIOBJ* scene = Make("ISBaseScene", 0, 0, 480, 272);
        _XUIOBJ* camera = MakeCamera(100, 50, 480, 272, scene);
        SetScale(camera, c.scale);
        if (c.angle != 0.0f)
            SetRotationZ(camera, c.angle);
        ISMGetCameraMatrices record;
        ASSERT_TRUE(Query(camera, record)) << c.name;

        // The scale widens the box and leaves the view alone: at scale 2 the half extents grow
        // from 240 by 136 to 480 by 272.
        const float hw = 240.0f * c.scale, hh = 136.0f * c.scale;
        float projection[16];
        // Bottom is the positive half height because y grows downwards on the stage. Element 5 is
        // then negative, -1/136 for the plain camera, which turns the picture upright.
        Ortho(projection, -hw, hw, hh, -hh, -1000.0f, 1000.0f);
        ExpectMatrixNear(projection, record.projection, c.name);
        EXPECT_FLOAT_EQ(-hw, record.minX) << c.name;
        EXPECT_FLOAT_EQ(-hh, record.minY) << c.name;
        EXPECT_FLOAT_EQ(hw, record.maxX) << c.name;
        EXPECT_FLOAT_EQ(hh, record.maxY) << c.name;

        // The view takes the camera's centre (its pivot, at the position plus
        // the pivot) to the origin and turns the scene back by the angle.
        const float cx = 100.0f + 240.0f, cy = 50.0f + 136.0f;
        const float co = std::cos(c.angle), si = std::sin(c.angle);
        // Without rotation the translation is (-340, -186), which takes the centre (340, 186) to
        // the origin. With rotation the centre is turned first and then negated, so it still lands
        // on the origin.
        const float view[16] = {co, -si, 0, 0, si, co, 0, 0, 0, 0, 1, 0,
                                -(cx * co + cy * si), -(-cx * si + cy * co), 0, 1};
        ExpectMatrixNear(view, record.view, c.name);

        // The camera's own x axis, as the element is drawn, lies on the view's x axis.
        XUIMatrix full;
        ASSERT_EQ(XUI_S_OK, XuiElementGetFullXForm(camera, &full));
        // Takes the point one step along the camera's own x axis from its centre. A view turned
        // the wrong way would double the angle to 1 radian instead of cancelling it, and the y
        // value would not be 0.
        const auto axis = Through(record.view, cx + full[0][0], cy + full[0][1]);
        EXPECT_NEAR(0.0f, axis.second, 1e-4f) << c.name;
        EXPECT_GT(axis.first, 0.0f) << c.name;
    }
}

TEST_F(CameraTest, ANegativeUnitQuaternionIsUnrotated)
{
    _XUIOBJ* scene = Make("ISBaseScene", 0, 0, 480, 272);
    _XUIOBJ* camera = MakeCamera(10, 20, 480, 272, scene);
    // A quaternion and its negative describe the same rotation, so this one equals no rotation at
    // all. The translation is then just the negated centre: 10 + 240 = 250 and 20 + 136 = 156.
    const XUIQuaternion negative = {0.0f, 0.0f, 0.0f, -1.0f};
    XuiElementSetRotation(camera, &negative);
    ISMGetCameraMatrices record;
    ASSERT_TRUE(Query(camera, record));
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -250, -156, 0, 1};
    ExpectMatrixNear(view, record.view, "(0, 0, 0, -1)");
}

TEST_F(CameraTest, DepthChangesApplyAtOnceAndMovesThroughTheTransform)
{
    _XUIOBJ* scene = Make("ISBaseScene", 0, 0, 480, 272);
    _XUIOBJ* camera = MakeCamera(0, 0, 480, 272, scene);
    ISMGetCameraMatrices record;
    ASSERT_TRUE(Query(camera, record));
    EXPECT_FLOAT_EQ(0.001f, record.projection[10]);

    IStage::ISCamera* instance = IStage::ISCastTo<IStage::ISCamera>(camera);
    ASSERT_NE(nullptr, instance);
    // The fields are written directly, with no setter or message to announce it, so the camera has
    // to notice the new depths at the next query. The range becomes 40, giving 2 / 40 = 0.05 and
    // 20 / -40 = -0.5.
    instance->m_fNearZ = -10.0f;
    instance->m_fFarZ = 30.0f;
    ASSERT_TRUE(Query(camera, record));
    EXPECT_FLOAT_EQ(2.0f / 40.0f, record.projection[10]);
    EXPECT_FLOAT_EQ(20.0f / -40.0f, record.projection[14]);

    // A move is seen through the transform's change report.
    const XUIVector moved = {60.0f, 0.0f, 0.0f};
    XuiElementSetPosition(camera, &moved);
    ASSERT_TRUE(Query(camera, record));
    // The centre moved to 60 + 240 = 300.
    EXPECT_FLOAT_EQ(-300.0f, record.view[12]);
}

TEST_F(CameraTest, ACameraWithoutAreaOrDepthDoesNotAnswer)
{
    _XUIOBJ* scene = Make("ISBaseScene", 0, 0, 480, 272);
    struct Case {
        const char* name;
        float w, h, scale, nearZ, farZ;
    };
    // Each case makes one divisor of the projection zero: the box's width, its height, both
    // through the scale, or the depth range.
    const Case cases[] = {{"zero width", 0, 272, 1, -1000, 1000},
                          {"zero height", 480, 0, 1, -1000, 1000},
                          {"zero scale", 480, 272, 0, -1000, 1000},
                          {"near equals far", 480, 272, 1, 5, 5}};
    for (const Case& c : cases) {
        _XUIOBJ* camera = MakeCamera(0, 0, c.w, c.h, scene);
        SetScale(camera, c.scale);
        IStage::ISCamera* instance = IStage::ISCastTo<IStage::ISCamera>(camera);
        ASSERT_NE(nullptr, instance) << c.name;
        instance->m_fNearZ = c.nearZ;
        instance->m_fFarZ = c.farZ;
        ISMGetCameraMatrices record;
        EXPECT_FALSE(Query(camera, record)) << c.name;
        // Asked twice so that a refused query is not remembered as a finished one and answered the
        // second time.
        EXPECT_FALSE(Query(camera, record)) << c.name;
        for (float v : record.projection)
            EXPECT_EQ(0.0f, v) << c.name;

        // The scene maps no positions through it.
        IStage::ISSceneBase* base = IStage::ISCastTo<IStage::ISSceneBase>(scene);
        ASSERT_NE(nullptr, base);
        base->SetCamera(camera);
        // The output starts at zero, so finding (123, 45) in it shows that the input was copied
        // through unchanged.
        tMath::tVector<float, 2> in(123.0f, 45.0f), out(0.0f, 0.0f);
        EXPECT_EQ(XUI_S_OK, base->TransformMousePosition(in, out));
        EXPECT_EQ(123.0f, out.x) << c.name;
        EXPECT_EQ(45.0f, out.y) << c.name;

        // Given area again, it answers with a view of its place.
        XuiElementSetBounds(camera, 480, 272);
        SetScale(camera, 1.0f);
        instance->m_fNearZ = -1000.0f;
        instance->m_fFarZ = 1000.0f;
        ASSERT_TRUE(Query(camera, record)) << c.name;
        EXPECT_FLOAT_EQ(-240.0f, record.view[12]) << c.name;
    }
}

TEST_F(CameraTest, DrawsNothingIsNeverHitAndHasItsPropertiesInNameOrder)
{
    _XUIOBJ* camera = Make("ISCamera", 0, 0, 100, 100);
    XUIMessageHittest hit = {50.0f, 50.0f, 0};
    XuiSendMessageData(camera, XM_HITTEST, &hit, sizeof(hit));
    EXPECT_EQ(0, hit.bHit);

    const XUIElementPropDef* table = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(XUI_S_OK, XuiClassGetPropDef(IStage::ISCamera::s_hClass, &table, &count));
    ASSERT_EQ(3u, count);
    const char* names[] = {"FarZ", "NearZ", "Perspective"};
    const uint32_t types[] = {XUI_EPT_FLOAT, XUI_EPT_FLOAT, XUI_EPT_BOOL};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(names[i], table[i].szPropName);
        // The id is the index in the table, so the name order also fixes the ids: FarZ 0, NearZ 1,
        // Perspective 2.
        EXPECT_EQ(i, table[i].dwId);
        EXPECT_EQ(types[i], table[i].dwPropType);
    }
    // The bool's default is a bool.
    ASSERT_NE(nullptr, table[2].pDefaultVal);
    EXPECT_EQ(uint32_t(XUI_EPT_BOOL), table[2].pDefaultVal->type);

    // A new camera has the stage's depth range until the scene file says otherwise.
    IStage::ISCamera* instance = IStage::ISCastTo<IStage::ISCamera>(camera);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(-1000.0f, instance->m_fNearZ);
    EXPECT_EQ(1000.0f, instance->m_fFarZ);
}

}  // namespace
