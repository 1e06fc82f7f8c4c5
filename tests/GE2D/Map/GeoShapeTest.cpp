/*
 * Checks the 2D terrain shapes and the binary terrain file that stores them. The shape tests build
 * segments and rectangles from two points and look at their reflection data, boxes, hit tests,
 * copies and XML form. The file test assembles an image byte by byte, writes it to a scratch
 * folder and reads it back, whole and damaged. Each test calls initReflection() before it touches
 * a shape, so that it can also run alone.
 */
#include "GE2D/GameObjectTestClasses.h"
#include "GE2D/Map/GeoShape.h"
#include "GE2D/Map/TerrainFile.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

using Terrain2D::Box2;
using Terrain2D::Vec2;

// Passes the two points on in the order given, so a shape drawn backwards stays backwards. The
// type has to be one that createShape knows: it returns null for others, and the result is used
// here unchecked.
std::unique_ptr<Terrain2D::GeoShape> shape(eGeoShapeType type, float x1, float y1, float x2, float y2)
{
    std::unique_ptr<Terrain2D::GeoShape> made(Terrain2D::createShape(type));
    const Vec2 points[2] = {Vec2(x1, y1), Vec2(x2, y2)};
    made->setData(points);
    return made;
}

// Compares exactly, which works because the tests use small whole numbers that a float holds
// without rounding.
void expectBox(const Box2& box, float x0, float y0, float x1, float y1)
{
    EXPECT_EQ(box.min.x, x0);
    EXPECT_EQ(box.min.y, y0);
    EXPECT_EQ(box.max.x, x1);
    EXPECT_EQ(box.max.y, y1);
}

TEST(GeoShape, ClassesEnumsAndPropertyTablesAreRegistered)
{
    initReflection();
    rflx::_Class* base = rflx::findClass("GeoShape");
    rflx::_Class* line = rflx::findClass("LineSegment");
    rflx::_Class* rect = rflx::findClass("Rectangle");
    ASSERT_TRUE(base && line && rect);
    EXPECT_TRUE(rflx::isDerivesFrom(line, base));
    EXPECT_TRUE(rflx::isDerivesFrom(rect, base));

    rflx::RflxObject* object = nullptr;
    ASSERT_EQ(rflx::ec_ok, rflx::createObject("Rectangle", &object));
    // The object arrives as a bare reflection base pointer. The static casts walk down to
    // GeoShape, and the dynamic cast then proves that the factory really made a Rectangle.
    auto* created = dynamic_cast<Terrain2D::Rectangle*>(static_cast<Terrain2D::GeoShape*>(
        static_cast<rflx::RflxDynamicObject*>(object)));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->shapeType, eGST_Rectangle);
    EXPECT_EQ(created->geoUsage, eGU_Terrain);
    EXPECT_EQ(created->geoFlag, 1);
    EXPECT_EQ(created->Zoff, 0.0);
    // created points to the same object, so it must not be used after this call.
    EXPECT_EQ(rflx::ec_ok, rflx::destroyObject(object));

    unsigned count = 0;
    const rflx::PropDef* defs = Terrain2D::GeoShape::_getPropDefs(&count);
    // Each call replaces both the table and the count. The count is asserted before the entries
    // are indexed, so a shortened table ends the test instead of being read past its end.
    ASSERT_EQ(count, 7u);
    EXPECT_STREQ(defs[1].name, "Layer");
    EXPECT_STREQ(defs[1].group, "Misc");
    EXPECT_STREQ(defs[3].description, "Usage  Terrain = 1  Camera = 2");
    EXPECT_STREQ(defs[6].group, "Shape");
    defs = Terrain2D::LineSegment::_getPropDefs(&count);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(defs[0].name, "startPoint");
    EXPECT_STREQ(defs[1].group, "Position");
    defs = Terrain2D::Rectangle::_getPropDefs(&count);
    ASSERT_EQ(count, 11u);
    EXPECT_STREQ(defs[4].name, "geoAttribute");
    EXPECT_NE(std::strstr(defs[4].description, "ForbidUp=5"), nullptr);
    EXPECT_STREQ(defs[10].name, "bottom");
    EXPECT_EQ(defs[10].id, 10u);

    const rflx::EnumInfo* attributes = rflx::findEnumInfo("eGeoAttribute");
    ASSERT_NE(attributes, nullptr);
    ASSERT_EQ(attributes->getCount(), 11u);
    // An item's index is not its value: index 2 holds value 0 and index 10 holds value 8, so two
    // items stand before the default.
    EXPECT_STREQ(attributes->getItemByIndex(2)->name, "eGA_Default");
    EXPECT_EQ(attributes->getItemByIndex(2)->value, 0);
    EXPECT_STREQ(attributes->getItemByIndex(10)->name, "eGA_CameraForbidDown");
    EXPECT_EQ(attributes->getItemByIndex(10)->value, 8);
    ASSERT_NE(rflx::findEnumInfo("eGeoUsage"), nullptr);
    EXPECT_EQ(rflx::findEnumInfo("eGeoShapeType")->getCount(), 3u);
}

TEST(GeoShape, BoxesPointsAndCopies)
{
    initReflection();
    // A segment drawn right to left orders its box; a rectangle stored the
    // wrong way round gives its corners back as stored.
    auto segment = shape(eGST_LineSegment, 10, 5, 2, 1);
    Box2 box;
    segment->getBoundingBox(box);
    expectBox(box, 2, 1, 10, 5);
    segment->getData(box);
    expectBox(box, 2, 1, 10, 5);
    auto rect = shape(eGST_Rectangle, 10, 5, 2, 1);
    rect->getData(box);
    expectBox(box, 10, 5, 2, 1);
    rect->getBoundingBox(box);
    expectBox(box, 2, 1, 10, 5);

    // nearSegment is the segment's box test, which allows a margin of 10 around the box. onSegment
    // serves both the segment's exact test and the rectangle's box test, which has no margin. One
    // flag can serve both only while no point in the table lies inside the box but off the line;
    // (3, 5) would be such a point.
    struct Case {
        Vec2 point;
        bool nearSegment, onSegment;
    };
    // The box is 2, 1 to 10, 5. With the margin its limits are -8 on the left and 20, 15 at the
    // far corner, both still inside, while -8.5 is out.
    const Case points[] = {
        {Vec2(-8, 3), true, false},  // 10 px left of the box
        {Vec2(-8.5f, 3), false, false},
        {Vec2(20, 15), true, false}, // 10 px past both maxima
        {Vec2(6, 3), true, true},
        {Vec2(2, 1), true, true},
    };
    for (const Case& c : points) {
        EXPECT_EQ(segment->isInAABB(c.point), c.nearSegment) << c.point.x << "," << c.point.y;
        EXPECT_EQ(segment->IsPointInShape(c.point), c.onSegment) << c.point.x << "," << c.point.y;
        EXPECT_EQ(rect->isInAABB(c.point), c.onSegment) << c.point.x << "," << c.point.y;
    }
    // With a box as the argument, the rectangle must lie wholly within it, shared edges included;
    // a box starting at x 3 leaves out the strip from 2 to 3. A segment answers false even for a
    // box that surrounds it.
    EXPECT_TRUE(rect->isInAABB(Box2(Vec2(2, 1), Vec2(10, 5))));
    EXPECT_FALSE(rect->isInAABB(Box2(Vec2(3, 1), Vec2(10, 5))));
    EXPECT_FALSE(segment->isInAABB(Box2(Vec2(-100, -100), Vec2(100, 100))));

    rect->geoAttribute = eGA_CameraForbidLeft;
    rect->StringParameter = "edge";
    rect->geoName = "r";
    // The move shifts the stored corners without ordering them: 10, 5 becomes 11, 4 and 2, 1
    // becomes 3, 0. The copy has to return them in that same reversed order.
    rect->move(Vec2(1, -1));
    std::unique_ptr<Terrain2D::GeoShape> copy(rect->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->geoAttribute, eGA_CameraForbidLeft);
    EXPECT_EQ(copy->StringParameter, "edge");
    EXPECT_EQ(copy->geoName, "r");
    EXPECT_EQ(copy->shapeType, eGST_Rectangle);
    copy->getData(box);
    expectBox(box, 11, 4, 3, 0);
    // Only the concrete shapes can be copied; a plain GeoShape gives null.
    EXPECT_EQ(Terrain2D::GeoShape().copy(), nullptr);

    // The result is the unit vector from start to end, not a perpendicular: the offset 3, 4 has
    // length 5, which gives 0.6, 0.8.
    const Vec2 direction = static_cast<Terrain2D::LineSegment&>(*shape(eGST_LineSegment, 1, 1, 4, 5)).NormalLine2D();
    EXPECT_FLOAT_EQ(direction.x, 0.6f);
    EXPECT_FLOAT_EQ(direction.y, 0.8f);
    EXPECT_EQ(Terrain2D::createShape(eGST_UnDefine), nullptr);
    EXPECT_EQ(Terrain2D::createShape(static_cast<eGeoShapeType>(3)), nullptr);
}

TEST(GeoShape, XmlFormSavesWholeNumbersCutTowardZero)
{
    initReflection();
    // Each value tells cutting from rounding down: -3.9 is saved as -3 and not -4, and -0.5 as 0
    // and not -1.
    auto rect = shape(eGST_Rectangle, 3.9f, -3.9f, 100.5f, -0.5f);
    TiXmlElement saved("Shape");
    rect->saveOwnDataToXML(&saved);
    EXPECT_STREQ(saved.Attribute("x1"), "3");
    EXPECT_STREQ(saved.Attribute("y1"), "-3");
    EXPECT_STREQ(saved.Attribute("x2"), "100");
    EXPECT_STREQ(saved.Attribute("y2"), "0");

    TiXmlElement loaded("Shape");
    loaded.SetAttribute("x1", "2.5");
    loaded.SetAttribute("y1", "-7.25");
    loaded.SetAttribute("x2", "9");
    // The segment starts with ones everywhere, so the 0 found for the missing y2 was written by
    // the load and is not left over. Unlike saving, loading keeps fractions.
    auto segment = shape(eGST_LineSegment, 1, 1, 1, 1);
    segment->loadOwnDataFromXML(&loaded);
    float d[4];
    segment->getData(d);
    EXPECT_EQ(d[0], 2.5f);
    EXPECT_EQ(d[1], -7.25f);
    EXPECT_EQ(d[2], 9.0f);
    EXPECT_EQ(d[3], 0.0f); // missing
}

// Little-endian bytes of the terrain binary file.
struct Bytes {
    std::string data;
    template <class T>
    Bytes& put(T value)
    {
        // Appends the value's memory as it is, without padding, so the width of a field is the
        // size of T. Integers need an explicit type, because a bare literal would be written as an
        // int.
        data.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
};

bool readTerrain(const std::string& path, const std::string& bytes, Terrain2D::TRFileHeader& header,
                 Terrain2D::TRFileDataBase** data)
{
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return Terrain2D::ReadFromFile(path.c_str(), header, data);
}

TEST(TerrainFile, VersionsRecordsAndShortFiles)
{
    initReflection();
    scratch::ScratchDir dir("terrainfile");
    const std::string path = dir.path("level.trn");
    Terrain2D::TRFileHeader header;
    // data starts out pointing at this local object, so the null found after the first read proves
    // that the reader set it. Version 1 succeeds with a header and no data, while version 2 is
    // refused.
    Terrain2D::TRFileDataBase sentinel;
    Terrain2D::TRFileDataBase* data = &sentinel;

    EXPECT_TRUE(readTerrain(path, Bytes().put<uint32_t>(7).put<uint32_t>(1).data, header, &data));
    EXPECT_EQ(header.header, 7u);
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(readTerrain(path, Bytes().put<uint32_t>(7).put<uint32_t>(2).data, header, &data));
    EXPECT_FALSE(Terrain2D::ReadFromFile(dir.path("missing.trn").c_str(), header, &data));

    // Three records: a type-0 record of one byte, a segment, a rectangle;
    // then one list of two entries.
    Bytes file;
    file.put<uint32_t>(0x54524E31).put<uint32_t>(0);
    // Three shape records, the two words kept as word1 and word2, then two entries per list and
    // one list. The list count is the fifth 16-bit field after the 8-byte header, so it sits at
    // byte 8 + 4 * 2 = 16.
    file.put<uint16_t>(3).put<uint16_t>(11).put<uint16_t>(12).put<uint16_t>(2).put<uint16_t>(1);
    // A type-0 record is this single byte. It still takes a slot, stored as null, so that the
    // indices in the lists keep matching the record positions.
    file.put<uint8_t>(0);
    file.put<uint8_t>(1).put<uint8_t>(2).put(1.5f).put(2.0f).put(3.0f).put(-4.0f);
    file.put<uint8_t>(2).put<uint8_t>(1).put(0.0f).put(10.0f).put(20.0f).put(30.0f);
    // The first entry has a count of 2 followed by the indices 1 and 2; the second has a count of
    // 0 and nothing after it.
    file.put<uint16_t>(2).put<uint16_t>(1).put<uint16_t>(2).put<uint16_t>(0);
    ASSERT_TRUE(readTerrain(path, file.data, header, &data));
    ASSERT_NE(data, nullptr);
    // Takes ownership right away, so the data is freed even if a later ASSERT leaves the test.
    std::unique_ptr<Terrain2D::TRFileDataBase> owned(data);
    EXPECT_EQ(header.version, 0u);
    EXPECT_EQ(data->word1, 11);
    EXPECT_EQ(data->word2, 12);
    ASSERT_EQ(data->shapes.size(), 3u);
    EXPECT_EQ(data->shapes[0], nullptr);
    ASSERT_NE(data->shapes[1], nullptr);
    EXPECT_EQ(data->shapes[1]->shapeType, eGST_LineSegment);
    EXPECT_EQ(data->shapes[1]->geoUsage, eGU_Camera);
    float d[4];
    data->shapes[1]->getData(d);
    EXPECT_EQ(d[0], 1.5f);
    EXPECT_EQ(d[3], -4.0f);
    ASSERT_NE(data->shapes[2], nullptr);
    EXPECT_EQ(data->shapes[2]->shapeType, eGST_Rectangle);
    ASSERT_EQ(data->lists.size(), 1u);
    ASSERT_EQ(data->lists[0].size(), 2u);
    EXPECT_EQ(data->lists[0][0].count, 2);
    EXPECT_EQ(data->lists[0][0].indices, (std::vector<uint16_t>{1, 2}));
    EXPECT_TRUE(data->lists[0][1].indices.empty());

    // Counts past the end of the file are refused, never read.
    struct Short {
        const char* name;
        size_t keep;
        uint16_t lists;
    };
    // The first case drops the last two bytes, which are the count of the second entry. The second
    // keeps every byte but claims 60000 lists.
    const Short cuts[] = {{"cut in the last list", file.data.size() - 2, 1}, {"lists past the end", file.data.size(), 60000}};
    for (const Short& c : cuts) {
        std::string bytes = file.data.substr(0, c.keep);
        // Overwrites the list count at byte 16. For the first case this writes the 1 that is
        // already there.
        std::memcpy(&bytes[16], &c.lists, 2);
        Terrain2D::TRFileDataBase* none = nullptr;
        EXPECT_FALSE(readTerrain(path, bytes, header, &none)) << c.name;
        EXPECT_EQ(none, nullptr) << c.name;
    }
    EXPECT_TRUE(Terrain2D::SaveFile(path.c_str(), header, nullptr));
}

} // namespace
