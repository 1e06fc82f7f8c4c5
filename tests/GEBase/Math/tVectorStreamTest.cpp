/*
 * Checks that float vectors pass through the data streams as bare components, and that a pool list
 * can hold them. Writers and readers advance a byte position, so reads must follow the order and
 * types of the writes. The pool part builds vectors in raw blocks and walks them through the
 * list's own links.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "GEBase/DataStream.h"
#include "GEBase/MemoryPool.h"
#include "GEBase/Math/tVector.h"

namespace {

using V2 = tMath::tVector<float, 2>;
using V3 = tMath::tVector<float, 3>;
using V4 = tMath::tVector<float, 4>;

TEST(MathVectorStream, FloatVectorsTravelAsTheirComponentsXFirst)
{
    unsigned char buffer[64] = {};
    WDataStreamShell out(sizeof buffer, buffer);
    out << V2(1.0f, 2.0f) << V3(3.0f, 4.0f, 5.0f) << V4(6.0f, 7.0f, 8.0f, 9.0f);
    EXPECT_EQ(out.getCurPos(), 8 + 12 + 16);
    float floats[9];
    // The vectors hold 2 + 3 + 4 floats, 36 bytes in a row with no gap between them, so they can
    // be compared as one array.
    std::memcpy(floats, buffer, sizeof floats);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(floats[i], static_cast<float>(i + 1)) << i;

    RDataStreamShell in(sizeof buffer, buffer);
    V2 v2;
    V3 v3;
    in >> v2 >> v3;
    EXPECT_EQ(v2, V2(1.0f, 2.0f));
    EXPECT_EQ(v3, V3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(in.getCurPos(), 20);
}

TEST(MathVectorStream, InPlaceStreamsAndTheFigureShell)
{
    FXDataStream<80> command;
    command << 7 << V2(-1.5f, 0.25f);
    FXDataStream<64> message;
    message << V2(3.0f, 4.0f) << 1.0f;
    // Four bytes for the int and eight for the vector; the stream's capacity of 80 does not count.
    EXPECT_EQ(command.getCurPos(), 12);
    EXPECT_EQ(message.getCurPos(), 12);

    RDataStreamShell in(command);
    int id = 0;
    V2 v;
    in >> id >> v;
    EXPECT_EQ(id, 7);
    EXPECT_EQ(v, V2(-1.5f, 0.25f));

    unsigned char figure[12] = {};
    DataStreamShell shell(sizeof figure, figure);
    shell << V3(1.0f, -2.0f, 3.0f); // fills the buffer exactly
    EXPECT_EQ(shell.getCurPos(), 12);
    V3 back;
    std::memcpy(&back, figure, sizeof back);
    EXPECT_EQ(back, V3(1.0f, -2.0f, 3.0f));
}

TEST(MathVectorStream, PoolListOfTrailPoints)
{
    FXMPList<V2> points(3);
    V2* made[3];
    for (int i = 0; i < 3; ++i) {
        void* block = points.Malloc();
        ASSERT_NE(block, nullptr);
        // Malloc hands out raw memory, so the vector has to be constructed in the block.
        made[i] = new (block) V2(static_cast<float>(i), static_cast<float>(-i));
    }
    EXPECT_EQ(points.Malloc(), nullptr); // full

    // Newest first, through the older links.
    int expected = 2;
    for (V2* p = points.newest(); p; p = FXMPList<V2>::older(p), --expected)
        EXPECT_EQ(*p, V2(static_cast<float>(expected), static_cast<float>(-expected)));
    // The walk counts down from 2 and ends at -1 only if it visited exactly three points.
    EXPECT_EQ(expected, -1);

    // Freeing the middle point must relink its neighbours, and the block taken next becomes the
    // newest whatever its address.
    points.Free(made[1]);
    EXPECT_EQ(points.getUsedNum(), 2u);
    void* again = points.Malloc();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(points.newest(), again);
}

} // namespace
