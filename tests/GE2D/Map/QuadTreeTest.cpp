/*
 * Checks a quad tree over terrain and camera shapes, filled in three ways: from shapes pushed into
 * its table and then divided, from an XML block and from a binary block. The first tests look at
 * when quarters are divided, how nodes link to neighbours and what box queries return. The loading
 * tests describe a small two-node tree in text or bytes and change one field per case. A damaged
 * block has to be refused and leave a tree that is empty but can still be queried.
 */
#include "GE2D/GameObjectTestClasses.h"
#include "GE2D/Map/QuadTreeStructure.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using Terrain2D::Box2;
using Terrain2D::GeoShape;
using Terrain2D::Vec2;

// The corners are used as given. z is the layer the shape is pushed under, and usage decides
// whether the terrain or the camera query can return it.
struct ShapeSpec {
    eGeoShapeType type;
    float x1, y1, x2, y2;
    float z;
    eGeoUsage usage;
};

// A tree built from the shapes, table index = position in the list.
void build(QuadTree& tree, const std::vector<ShapeSpec>& shapes)
{
    tree.clear();
    // The table gets its size before the first push, because pushData refuses an index outside it.
    // The nodes are built last, once all shapes are in place to be counted and filed.
    tree.mShapeData.resize(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        const ShapeSpec& s = shapes[i];
        GeoShape* shape = Terrain2D::createShape(s.type);
        const Vec2 points[2] = {Vec2(s.x1, s.y1), Vec2(s.x2, s.y2)};
        shape->setData(points);
        shape->geoUsage = s.usage;
        ASSERT_TRUE(tree.pushData(static_cast<unsigned>(i), s.z, shape));
    }
    tree.buildQuadTree();
}

Box2 box(float x0, float y0, float x1, float y1) { return Box2(Vec2(x0, y0), Vec2(x1, y1)); }

std::vector<GeoShape*> terrainAt(QuadTree& tree, const Box2& b, float z)
{
    std::vector<GeoShape*> out;
    tree.getTerrainData(b, z, out);
    return out;
}

const ShapeSpec kTopLeftCorner = {eGST_Rectangle, 0, 0, 1, 1, 0, eGU_Terrain};

// Together with kTopLeftCorner this fixes the root box at 0, 0 to size, size, so a case chooses
// the width of the quarters through size alone.
ShapeSpec farCorner(float size) { return {eGST_Rectangle, size - 1, size - 1, size, size, 0, eGU_Terrain}; }

ShapeSpec flat(float x, float y, eGeoUsage usage = eGU_Terrain) { return {eGST_LineSegment, x, y, x + 10, y, 0, usage}; }

TEST(QuadTree, QuartersDivideOnlyWhenCrowdedAndWide)
{
    initReflection();
    // nodes is 5 for a root with four quarters and 9 when the top-left quarter is divided as well.
    // The names count kTopLeftCorner, so two entries in inTopLeft make three shapes in the
    // quarter.
    struct Case {
        const char* name;
        float size;
        std::vector<ShapeSpec> inTopLeft;
        size_t nodes;
    };
    // Both conditions are needed: three terrain shapes in a quarter 256 wide divide it, while the
    // same three at 200 wide, or two at 256, do not. The last case holds four shapes in the
    // quarter, of which only two are terrain.
    const Case cases[] = {
        {"three in a quarter 256 wide", 512, {flat(10, 10), flat(30, 30)}, 9},
        {"three in a quarter 200 wide", 400, {flat(10, 10), flat(30, 30)}, 5},
        {"two in a quarter 256 wide", 512, {flat(10, 10)}, 5},
        {"camera shapes never count", 512, {flat(10, 10), flat(30, 30, eGU_Camera), flat(50, 50, eGU_Camera)}, 5},
    };
    for (const Case& c : cases) {
        std::vector<ShapeSpec> shapes = {kTopLeftCorner, farCorner(c.size)};
        shapes.insert(shapes.end(), c.inTopLeft.begin(), c.inTopLeft.end());
        QuadTree tree;
        build(tree, shapes);
        ASSERT_NE(tree.root, nullptr) << c.name;
        EXPECT_EQ(tree.mNodeList.size(), c.nodes) << c.name;
        EXPECT_EQ(tree.root->box[2], c.size) << c.name;
        EXPECT_EQ(tree.root->child(0)->isLeaf(), c.nodes == 5) << c.name;
        if (c.nodes == 9) {
            // The divided quarter's children link to their neighbours.
            const QuadTreeNode* inner = tree.root->child(0)->child(3);
            // inner is the lower right cell of the divided quarter. The quarter to its right was
            // not divided, so the link leads to that larger leaf; the link to the left stays
            // within the divided quarter.
            ASSERT_NE(inner->neighbour(2), nullptr);
            EXPECT_EQ(inner->neighbour(2), tree.root->child(1));
            EXPECT_EQ(inner->neighbour(0), tree.root->child(0)->child(2));
        }
    }

    QuadTree wide;
    // The root is made square with the longer side, here 1000, so 900, 900 falls in the last
    // quarter although the shape ends at y 300. A point outside the root box gives the root
    // itself.
    build(wide, {{eGST_Rectangle, 0, 0, 1000, 300, 0, eGU_Terrain}});
    EXPECT_EQ(wide.root->box[0], 0.0f);
    EXPECT_EQ(wide.root->box[1], 0.0f);
    EXPECT_EQ(wide.root->box[2], 1000.0f);
    EXPECT_EQ(wide.root->box[3], 1000.0f);
    EXPECT_EQ(wide.getCurrentLocationNode(Vec2(900, 900)), wide.root->child(3));
    EXPECT_EQ(wide.getCurrentLocationNode(Vec2(2000, 0)), wide.root);
}

TEST(QuadTree, QueriesCollectTouchingLeavesAndReportEachShapeOnce)
{
    initReflection();
    const float z = 0.1f;
    QuadTree tree;
    build(tree, {
                    kTopLeftCorner,
                    farCorner(512),
                    {eGST_Rectangle, 300, 10, 310, 20, z, eGU_Terrain},   // top-right quarter only
                    {eGST_LineSegment, 10, 100, 500, 100, z, eGU_Terrain}, // both top quarters
                    {eGST_Rectangle, 20, 20, 30, 30, z, eGU_Camera},
                    {eGST_Rectangle, 400, 400, 410, 410, 0, eGU_Camera},
                });
    // A box that only touches the top-right quarter along its edge.
    std::vector<GeoShape*> found = terrainAt(tree, box(100, 10, 256, 20), z);
    // The quarters meet at x 256, so this box reaches both top leaves. A query returns what the
    // touched leaves hold without testing the shapes themselves: the rectangle starts at x 300 and
    // the segment lies at y 100, yet both are reported. Ending the box at 255 leaves only the
    // segment.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], tree.getDataByIndex(3));
    EXPECT_EQ(found[1], tree.getDataByIndex(2));
    EXPECT_EQ(terrainAt(tree, box(100, 10, 255, 20), z).size(), 1u);

    found = terrainAt(tree, box(0, 0, 512, 512), z);
    EXPECT_EQ(found.size(), 2u); // the long segment lies in two leaves
    // The layer has to match exactly. Even the next float above z finds nothing, so callers must
    // pass the very value the shapes were pushed with.
    EXPECT_EQ(terrainAt(tree, box(0, 0, 512, 512), std::nextafter(z, 1.0f)).size(), 0u);
    EXPECT_EQ(terrainAt(tree, box(0, 0, 512, 512), 0.0f).size(), 2u); // the two corners

    std::vector<GeoShape*> camera;
    tree.getCameraData(box(0, 0, 512, 512), camera);
    // The camera query takes no layer, so the shapes at z 0.1 and at z 0 both come back.
    ASSERT_EQ(camera.size(), 2u);
    for (GeoShape* shape : camera)
        EXPECT_EQ(shape->geoUsage, eGU_Camera);
}

TEST(QuadTree, TablesOfAnySizeAreFilledAndQueriedToTheirLastEntry)
{
    initReflection();
    QuadTree tree;
    // Only the last of the three entries is filled, which shows that the table may have gaps and
    // that index 2 is still in range.
    tree.mShapeData.resize(3);
    GeoShape* last = Terrain2D::createShape(eGST_Rectangle);
    EXPECT_TRUE(tree.pushData(2, 0, last));
    EXPECT_EQ(tree.getDataByIndex(2), last);
    const std::string text = traced([&] {
        EXPECT_FALSE(tree.pushData(3, 0, Terrain2D::createShape(eGST_Rectangle)));
        EXPECT_EQ(tree.getDataByIndex(3), nullptr);
    });
    // The refused push and the refused lookup each write this message once, which makes two.
    EXPECT_EQ(countOf(text, "shape index 3 is outside the table of 3"), 2);

    // More than 200 shapes: each is reported once, the last ones included.
    std::vector<ShapeSpec> many;
    // Shape i starts at x = 4 * i, so the last one spans 996 to 998, exactly the box of the second
    // query.
    for (int i = 0; i < 250; ++i)
        many.push_back({eGST_Rectangle, float(i * 4), 0, float(i * 4 + 2), 2, 0, eGU_Terrain});
    build(tree, many);
    std::vector<GeoShape*> found = terrainAt(tree, box(0, 0, 1000, 1000), 0);
    EXPECT_EQ(found.size(), 250u);
    found = terrainAt(tree, box(996, 0, 998, 2), 0);
    ASSERT_FALSE(found.empty());
    bool lastFound = false;
    // The leaf under that box may hold other shapes too, so the result is searched for the last
    // one instead of being counted.
    for (GeoShape* shape : found)
        lastFound |= shape == tree.getDataByIndex(249);
    EXPECT_TRUE(lastFound);
}

// A two-node tree (a root whose child 0 is a leaf) and two shapes, with
// fields replaced by the case.
std::string quadTreeXml(std::map<std::string, std::string> over)
{
    // Returns the case's value for a field, or the normal one. A key that is never asked for here
    // changes nothing, so a misspelt case would load successfully and fail its test.
    auto v = [&](const std::string& key, const std::string& normal) {
        return over.count(key) ? over[key] : normal;
    };
    // A missing link reads as node 0: every link is written.
    auto links = [](const std::string& child0, const std::string& right) {
        return "indexChild0=\"" + child0 + "\" indexChild1=\"-1\" indexChild2=\"-1\" indexChild3=\"-1\" "
               "indexNeighbor0=\"-1\" indexNeighbor1=\"-1\" indexNeighbor2=\"" + right + "\" indexNeighbor3=\"-1\"";
    };
    const std::string links0 = links(v("n0child0", "1"), "-1");
    const std::string links1 = links(v("n1child0", "-1"), v("n1right", "-1"));
    // Node 0 is the root, 0 to 100 on both axes, with no shapes of its own. Node 1 is its leaf, 0
    // to 50, with one layer at z 5 that lists shapes 0 and 1: a terrain segment and a camera
    // rectangle.
    std::string text = "<QuatTree FileType=\"" + v("type", "QuatTreeFile") + "\">"
                       "<Nodes QuadTreeSize=\"" + v("size", "2") + "\">"
                       "<QuadTreeNode QTNodeIndex=\"0\" BBoxMinX=\"0\" BBoxMinY=\"0\" BBoxMaxX=\"100\" BBoxMaxY=\"100\" " + links0 + "/>"
                       "<QuadTreeNode QTNodeIndex=\"" + v("n1index", "1") + "\" BBoxMinX=\"0\" BBoxMinY=\"0\" BBoxMaxX=\"50\" BBoxMaxY=\"50\" " + links1 + ">"
                       "<QuadTreeNodeData LayerZValue=\"5\"><QuadTreeLayerData LayerData=\"0\"/>"
                       "<QuadTreeLayerData LayerData=\"" + v("layerData", "1") + "\"/></QuadTreeNodeData>"
                       "</QuadTreeNode></Nodes>";
    // Only the presence of this key counts, not its value.
    if (!over.count("noShapes"))
        text += "<Shapes ShapeDataSize=\"" + v("shapeSize", "2") + "\">"
                "<shapeNode id=\"0\" z=\"5\" geoShapeType=\"1\" X1=\"0\" Y1=\"10\" X2=\"40\" Y2=\"10.9\" geoUsage=\"1\" geoAttribute=\"2\" geoParameter=\"ramp\" geoParameterInt=\"7\"/>"
                "<shapeNode id=\"" + v("shapeId", "1") + "\" z=\"5\" geoShapeType=\"" + v("shapeType", "2") + "\" X1=\"20\" Y1=\"20\" X2=\"30\" Y2=\"30\" geoUsage=\"2\" geoAttribute=\"5\"/>"
                "</Shapes>";
    return text + "</QuatTree>";
}

bool loadXml(QuadTree& tree, const std::string& text)
{
    TiXmlDocument doc;
    // The document is destroyed when this function returns, so the tree has to hold its own copies
    // of what it needs from the elements.
    doc.Parse(text.c_str());
    return tree.LoadFromXML(doc.RootElement());
}

TEST(QuadTree, XmlBlockLoadsAndDamagedBlocksLeaveAnEmptyTree)
{
    initReflection();
    QuadTree tree;
    ASSERT_TRUE(loadXml(tree, quadTreeXml({})));
    ASSERT_EQ(tree.mNodeList.size(), 2u);
    EXPECT_EQ(tree.root, tree.mNodeList[0]);
    EXPECT_EQ(tree.root->child(0), tree.mNodeList[1]);
    ASSERT_EQ(tree.mShapeData.size(), 2u);
    const GeoShape* ramp = tree.getDataByIndex(0);
    ASSERT_NE(ramp, nullptr);
    float d[4];
    ramp->getData(d);
    EXPECT_EQ(d[3], 10.0f); // integers, the fraction cut off
    EXPECT_EQ(ramp->geoAttribute, eGA_TerrainSlope);
    EXPECT_EQ(ramp->StringParameter, "ramp");
    EXPECT_EQ(ramp->IntParameter, 7);
    EXPECT_EQ(tree.mShapeData[1].z, 5.0f);
    // The loaded tree answers as it stands.
    EXPECT_EQ(terrainAt(tree, box(0, 0, 10, 10), 5).size(), 1u);
    std::vector<GeoShape*> camera;
    tree.getCameraData(box(0, 0, 10, 10), camera);
    EXPECT_EQ(camera.size(), 1u);

    const std::map<std::string, std::string> damaged[] = {
        {{"type", "QuadTreeFile"}},
        {{"size", "0"}},
        {{"size", "3"}},         // more nodes than elements
        {{"n1index", "2"}},      // outside the node list
        {{"n1index", "0"}},      // repeated
        {{"n0child0", "2"}},     // link outside the node list
        {{"n1right", "5"}},
        {{"n1child0", "0"}},     // the root as a child: a cycle
        {{"n1child0", "1"}},     // a node as its own child
        {{"layerData", "2"}},    // shape index outside the table
        {{"layerData", "-1"}},
        {{"shapeSize", "5"}},    // more entries than shape elements
        {{"shapeId", "2"}},
        {{"shapeType", "3"}},
    };
    // The tree is reused on purpose: it still holds the good block when the first case runs, so a
    // refused load also has to clear what was there before.
    for (const auto& over : damaged) {
        const std::string text = quadTreeXml(over);
        // Starts as true, so the check can only pass if the load really returned false.
        bool loaded = true;
        traced([&] { loaded = loadXml(tree, text); });
        EXPECT_FALSE(loaded) << over.begin()->first << "=" << over.begin()->second;
        EXPECT_EQ(tree.root, nullptr) << over.begin()->first;
        EXPECT_TRUE(tree.mNodeList.empty() && tree.mShapeData.empty()) << over.begin()->first;
        // A query on the emptied tree must cope with a null root and find nothing.
        EXPECT_TRUE(terrainAt(tree, box(0, 0, 100, 100), 5).empty());
    }

    // Without a shape block the nodes stay, and their indices name nothing.
    const std::string text = traced([&] { EXPECT_FALSE(loadXml(tree, quadTreeXml({{"noShapes", "1"}}))); });
    EXPECT_NE(text.find("no shape block"), std::string::npos);
    // Here false does not mean an empty tree: unlike in the cases above, the two nodes are kept.
    EXPECT_EQ(tree.mNodeList.size(), 2u);
    traced([&] { EXPECT_TRUE(terrainAt(tree, box(0, 0, 100, 100), 5).empty()); });
    EXPECT_FALSE(tree.LoadFromXML(nullptr));
}

// The binary block with fields replaced by the case.
struct BinSpec {
    // The defaults describe a block that loads, and each damaged case changes one of them. Indices
    // and links are signed, with -1 for no link; the counts are unsigned.
    uint32_t shapeCount = 2;
    uint8_t secondType = 2;
    uint32_t secondText = 12; // "edge", a zero byte, then bytes that are not taken
    int32_t secondIndex = 1;
    uint32_t nodeCount = 2;
    int32_t leafIndex = 1;
    int32_t leafChild0 = -1;
    int32_t rootNeighbour = 1;
    uint32_t layerCount = 1;
    uint32_t leafShape = 1;
};

// Writes the value's bytes as they lie in memory, with the width of T. Calls with a literal or a
// mixed expression name T, so that the field keeps its size.
template <class T>
void put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Writes one record of 64 bytes: 16 for the index, layer, four single-byte fields and text length,
// 32 for the text and 16 for the corners. The length is written as given, so it can claim more
// than the 32-byte field holds.
void putShape(std::string& out, int32_t index, uint8_t type, uint8_t usage, uint32_t textLength, const std::string& text,
              float x1, float y1, float x2, float y2)
{
    put(out, index);
    put(out, 5.0f);
    put(out, type);
    put(out, usage);
    put<uint8_t>(out, eGA_TerrainSolid);
    put<uint8_t>(out, 3);
    put(out, textLength);
    std::string field = text.substr(0, 32);
    // Pads with zero bytes, so the corners start at the same offset whatever the length of the
    // text.
    field.resize(32, '\0');
    out += field;
    for (float v : {x1, y1, x2, y2})
        put(out, v);
}

std::string quadTreeBin(const BinSpec& s)
{
    std::string out;
    put(out, s.shapeCount);
    // This text fills all 32 bytes and leaves no room for a zero byte, so the reader has to stop
    // at the length.
    putShape(out, 0, 1, eGU_Terrain, 32, "floor of the level, thirty-two b", 0, 40, 50, 40);
    // The explicit 12 keeps the bytes behind the embedded zero; without it the string would end at
    // "edge".
    putShape(out, s.secondIndex, s.secondType, eGU_Camera, s.secondText, std::string("edge\0ignored", 12), 0, 0, 10, 10);
    put(out, s.nodeCount);
    // Root: child 0 the leaf, neighbour 0 whatever the case says.
    put<int32_t>(out, 0);
    // The links are interleaved: child 0, neighbour 0, child 1, neighbour 1 and so on. The node's
    // box and its layer count follow.
    for (int j = 0; j < 4; ++j) {
        put<int32_t>(out, j == 0 ? 1 : -1);
        put<int32_t>(out, j == 0 ? s.rootNeighbour : -1);
    }
    for (float v : {0.0f, 0.0f, 100.0f, 100.0f})
        put(out, v);
    put<uint32_t>(out, 0);
    // The leaf.
    put(out, s.leafIndex);
    for (int j = 0; j < 4; ++j) {
        put<int32_t>(out, j == 0 ? s.leafChild0 : -1);
        put<int32_t>(out, -1);
    }
    for (float v : {0.0f, 0.0f, 50.0f, 50.0f})
        put(out, v);
    // Only one layer is ever written, whatever layerCount says: z 5, then a count of 2 and the
    // shape indices 0 and leafShape.
    put(out, s.layerCount);
    put(out, 5.0f);
    put<uint32_t>(out, 2);
    put<uint32_t>(out, 0);
    put<uint32_t>(out, s.leafShape);
    return out;
}

// Takes the bytes by value because the loader wants a cursor to writable memory. It moves that
// cursor forward, and used receives the distance covered.
bool loadBin(QuadTree& tree, std::string bytes, size_t* used = nullptr)
{
    // An empty block is passed as a null cursor with an equal end, which the loader has to refuse
    // without reading.
    char* cursor = bytes.empty() ? nullptr : &bytes[0];
    const char* start = cursor;
    const bool loaded = tree.LoadFromBin(cursor, start + bytes.size());
    if (used)
        *used = static_cast<size_t>(cursor - start);
    return loaded;
}

TEST(QuadTree, BinaryBlockLoadsAndDamagedBlocksAreRefused)
{
    initReflection();
    QuadTree tree;
    const std::string good = quadTreeBin(BinSpec());
    size_t used = 0;
    ASSERT_TRUE(loadBin(tree, good + "tail", &used));
    // The cursor stops right behind the block and leaves "tail" unread, so data that follows in
    // the same buffer can be read from there.
    EXPECT_EQ(used, good.size());
    ASSERT_EQ(tree.mNodeList.size(), 2u);
    EXPECT_EQ(tree.root->neighbour(0), tree.mNodeList[1]);
    const GeoShape* floor = tree.getDataByIndex(0);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->StringParameter, "floor of the level, thirty-two b");
    EXPECT_EQ(floor->IntParameter, 3);
    // The stored length is 12, but the text ends at its zero byte.
    EXPECT_EQ(tree.getDataByIndex(1)->StringParameter, "edge");
    EXPECT_EQ(terrainAt(tree, box(0, 0, 10, 10), 5).size(), 1u);

    struct Case {
        const char* name;
        BinSpec spec;
    };
    // Eleven cases start as copies of the good block and have one field damaged each; a twelfth is
    // added below.
    std::vector<Case> cases(11);
    cases[0].name = "shape type 3", cases[0].spec.secondType = 3;
    cases[1].name = "text of 33 bytes", cases[1].spec.secondText = 33;
    cases[2].name = "shape index outside", cases[2].spec.secondIndex = 2;
    cases[3].name = "negative shape index", cases[3].spec.secondIndex = -1;
    cases[4].name = "more shapes than bytes", cases[4].spec.shapeCount = 1000000;
    cases[5].name = "no nodes", cases[5].spec.nodeCount = 0;
    cases[6].name = "more nodes than bytes", cases[6].spec.nodeCount = 4000000;
    cases[7].name = "node index outside", cases[7].spec.leafIndex = 2;
    cases[8].name = "root as a child", cases[8].spec.leafChild0 = 0;
    // The leaf names the root as its child, which would send a walk down the tree round in a
    // circle.
    cases[9].name = "neighbour outside", cases[9].spec.rootNeighbour = 7;
    cases[10].name = "layer index outside", cases[10].spec.leafShape = 2;
    cases.push_back({"more layers than bytes", BinSpec()});
    cases.back().spec.layerCount = 100000;
    for (const Case& c : cases) {
        bool loaded = true;
        traced([&] { loaded = loadBin(tree, quadTreeBin(c.spec)); });
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_TRUE(tree.root == nullptr && tree.mNodeList.empty() && tree.mShapeData.empty()) << c.name;
    }
    // Cut anywhere, the block is refused and nothing past it is read.
    for (size_t keep = 0; keep < good.size(); ++keep) {
        bool loaded = true;
        traced([&] { loaded = loadBin(tree, good.substr(0, keep)); });
        EXPECT_FALSE(loaded) << keep;
    }
}

} // namespace
