/*
 * Checks how a collision element turns its geometry type and placement into a record of four
 * floats, and how such records behave when copied. The first test puts elements under a scene,
 * asks each for a record and reads the numbers back; the second fills records directly through
 * SetData. In both, the record's type tells how to read the floats: as the low and high corners of
 * a box, or as the two ends of a segment.
 */
#include "IStage/ISCollisionData.h"

#include <cmath>
#include <memory>

#include "CameraSceneTestSupport.h"

namespace {

using IStage::CollisionData;
using IStage::ISCollisionData;
using stagetest::CameraSceneTest;

using CollisionDataTest = CameraSceneTest;

// Gives a record back through the class's own release call, also when an ASSERT leaves the test
// early.
struct RecordDeleter {
    void operator()(CollisionData* record) const { ISCollisionData::DestroyInstanceData(record); }
};
using Record = std::unique_ptr<CollisionData, RecordDeleter>;

// The block is untyped, so the cast only holds for a record filled with floats. An empty record
// has null data and must not be indexed.
const float* Numbers(const CollisionData& record)
{
    return static_cast<const float*>(record.data);
}

TEST_F(CollisionDataTest, ShapesOfTheElementsRectangle)
{
    _XUIOBJ* scene = Make("ISScene", 0, 0, 480, 272);
    struct Case {
        const char* name;
        float x, y, w, h, angle;
        int32_t type;
        IStage::CollisionDataType expectType;
        float expect[4];
    };
    const float r2 = std::sqrt(2.0f);
    // A segment runs through the middle of the rectangle along its longer side. The wide case, 100
    // by 40 at (10, 20), lies at y = 20 + 40 / 2 = 40 from x = 10 to 110. The 60 by 60 tie goes to
    // the vertical one at x = 10 + 30 = 40.
    const Case cases[] = {
        {"box", 10, 20, 100, 50, 0.0f, 0, IStage::CollisionData_Box, {10, 20, 110, 70}},
        // A square turned by 45 degrees about its top left corner: its box is
        // the diagonal wide and high, with that corner in the middle of one side.
        {"rotated box", 200, 100, 100, 100, 0.7853982f, 0, IStage::CollisionData_Box, {0, 0, 0, 0}},
        {"square gives the vertical segment", 10, 20, 60, 60, 0.0f, 2, IStage::CollisionData_LineSeg,
         {40, 20, 40, 80}},
        {"wide gives the horizontal segment", 10, 20, 100, 40, 0.0f, 2, IStage::CollisionData_LineSeg,
         {10, 40, 110, 40}},
        {"tall gives the vertical segment", 10, 20, 40, 100, 0.0f, 2, IStage::CollisionData_LineSeg,
         {30, 20, 30, 120}},
    };
    for (const Case& c : cases) {
        _XUIOBJ* element = Make("ISCollisionData", c.x, c.y, c.w, c.h, scene);
        if (c.angle != 0.0f)
            SetRotationZ(element, c.angle);
        ISCollisionData* instance = IStage::ISCastTo<ISCollisionData>(element);
        ASSERT_NE(nullptr, instance) << c.name;
        instance->m_GeometryType = c.type;
        Record record(instance->CreateInstanceData());
        ASSERT_NE(nullptr, record) << c.name;
        EXPECT_EQ(c.expectType, record->type) << c.name;
        // Four floats of 4 bytes. The assert stops the test before a shorter block could be read
        // past its end.
        ASSERT_EQ(16u, record->length) << c.name;
        const float* n = Numbers(*record);
        // The zeros in the rotated case's expect are not compared: its sides are checked against
        // the diagonal, about 141.42, and the loop moves on.
        if (c.angle != 0.0f) {
            EXPECT_NEAR(100.0f * r2, n[2] - n[0], 1e-3f) << c.name;
            EXPECT_NEAR(100.0f * r2, n[3] - n[1], 1e-3f) << c.name;
            // Which side holds the corner depends on the direction of the turn, so each of the
            // four is accepted.
            const bool cornerOnSide = std::fabs(n[1] - 100.0f) < 1e-3f || std::fabs(n[3] - 100.0f) < 1e-3f ||
                                      std::fabs(n[0] - 200.0f) < 1e-3f || std::fabs(n[2] - 200.0f) < 1e-3f;
            EXPECT_TRUE(cornerOnSide) << c.name;
            continue;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.expect[i], n[i], 1e-4f) << c.name << " " << i;
    }

    // Any other geometry type gives no record.
    _XUIOBJ* other = Make("ISCollisionData", 0, 0, 10, 10, scene);
    ISCollisionData* instance = IStage::ISCastTo<ISCollisionData>(other);
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ(0, instance->m_GeometryType);
    // Types 0 and 2 give records above; these are the values between and next to them.
    for (int32_t type : {1, -1, 3}) {
        instance->m_GeometryType = type;
        EXPECT_EQ(nullptr, instance->CreateInstanceData()) << type;
    }
    EXPECT_EQ(XUI_S_OK, ISCollisionData::DestroyInstanceData(nullptr));
}

TEST_F(CollisionDataTest, CopiesOwnTheirNumbers)
{
    CollisionData empty;
    CollisionData emptyCopy(empty);
    EXPECT_EQ(IStage::CollisionData_None, emptyCopy.type);
    EXPECT_EQ(0u, emptyCopy.length);
    EXPECT_EQ(nullptr, emptyCopy.data);

    CollisionData box;
    ASSERT_EQ(1, box.SetData(IStage::CollisionData_Box,
                             tMath::tAABB<float, 2>(tMath::tVector<float, 2>(1, 2), tMath::tVector<float, 2>(3, 4))));
    CollisionData copy(box);
    EXPECT_EQ(IStage::CollisionData_Box, copy.type);
    ASSERT_EQ(16u, copy.length);
    // A different address shows that the numbers were copied and not just the pointer.
    EXPECT_NE(box.data, copy.data);
    EXPECT_EQ(4.0f, Numbers(copy)[3]);

    // Assigning a segment over the box replaces it; an empty one empties it.
    CollisionData segment;
    ASSERT_EQ(1, segment.SetData(IStage::CollisionData_LineSeg,
                                 tMath::tLineSeg2<float>(tMath::tVector<float, 2>(5, 6), tMath::tVector<float, 2>(7, 8))));
    copy = segment;
    EXPECT_EQ(IStage::CollisionData_LineSeg, copy.type);
    EXPECT_EQ(5.0f, Numbers(copy)[0]);
    copy = empty;
    EXPECT_EQ(IStage::CollisionData_None, copy.type);
    EXPECT_EQ(nullptr, copy.data);

    // Self-assignment changes nothing.
    const void* block = box.data;
    CollisionData& self = box;
    box = self;
    EXPECT_EQ(block, box.data);
    EXPECT_EQ(IStage::CollisionData_Box, box.type);
    EXPECT_EQ(2.0f, Numbers(box)[1]);
}

}  // namespace
