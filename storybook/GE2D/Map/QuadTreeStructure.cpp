/*
 * Keeps a table of shapes with their depths and a tree of boxes whose leaves list, for each depth,
 * the indices of the shapes that touch them. The tree is either built from a filled table or read
 * together with the table from XML or a binary block. A query walks from the root to the leaves
 * that meet its box and looks the shapes up by index, so the table's numbering must not change
 * while a tree exists. The node list and the table own the objects, and links are plain pointers.
 * Queries share static storage and must not run at the same time.
 */
#include "GE2D/Map/QuadTreeStructure.h"

#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

using Terrain2D::Box2;
using Terrain2D::GeoShape;
using Terrain2D::Vec2;

namespace {

const float kNeighbourEpsilon = 0.000001f;
// A node is divided while a layer holds more terrain shapes than this and the
// node is wider than kLeafWidth.
const unsigned kLeafShapes = 2;
const float kLeafWidth = 200.0f;
const char kXmlFileType[] = "QuatTreeFile";
// Index, depth, four single bytes, text length, text and four floats: 4 + 4 + 4 + 4 + 32 + 16 =
// 64.
const size_t kBinShapeRecord = 64;
const size_t kBinTextField = 32;
// A node record without layers: index, eight links, box and layer count.
const size_t kBinNodeRecordMin = 4 + 8 * 4 + 4 * 4 + 4;

// The order of a node's four box values, which is also their order in the binary form.
enum { kMinX, kMinY, kMaxX, kMaxY };

// Edges count as part of both boxes, so boxes that only touch do meet.
bool boxesMeet(const float* node, const Box2& box)
{
    return node[kMinX] <= box.max.x && box.min.x <= node[kMaxX] && node[kMinY] <= box.max.y &&
           box.min.y <= node[kMaxY];
}

Box2 nodeBox(const float* b) { return Box2(Vec2(b[kMinX], b[kMinY]), Vec2(b[kMaxX], b[kMaxY])); }

bool shapeTouches(const GeoShape& shape, const Box2& box)
{
    float d[4] = {};
    shape.getData(d);
    // For a segment the four values are read as x1, y1, x2, y2.
    if (shape.shapeType == eGST_LineSegment)
        return QuadTree::segmentTouchesBox(d, box);
    if (shape.shapeType == eGST_Rectangle) {
        Vec2 min, max;
        shape.getBoundingBox(min, max);
        return min.x <= box.max.x && box.min.x <= max.x && min.y <= box.max.y && box.min.y <= max.y;
    }
    // A shape of another type touches nothing, so it gets into no node below the root.
    return false;
}

// Storage of the queries, emptied and reused by every call.
std::vector<QuadTreeNode*>& queryStack()
{
    static std::vector<QuadTreeNode*> nodes;
    return nodes;
}
std::vector<QuadTreeNode*>& queryLeaves()
{
    static std::vector<QuadTreeNode*> nodes;
    return nodes;
}
std::vector<unsigned char>& queryMarks()
{
    static std::vector<unsigned char> marks;
    return marks;
}

// Bounded reads of the binary block.
class BinReader {
public:
    BinReader(const char* at, const char* end) : mAt(at), mEnd(end) {}
    // Copies byte by byte because fields in the block need not be aligned. With too few bytes
    // left, neither the value nor the position changes, so a further read of the same size fails
    // too.
    template <class T>
    bool read(T& value)
    {
        if (left() < sizeof value)
            return false;
        std::memcpy(&value, mAt, sizeof value);
        mAt += sizeof value;
        return true;
    }
    bool bytes(char* out, size_t size)
    {
        if (left() < size)
            return false;
        std::memcpy(out, mAt, size);
        mAt += size;
        return true;
    }
    size_t left() const { return static_cast<size_t>(mEnd - mAt); }
    const char* at() const { return mAt; }

private:
    const char* mAt;
    const char* mEnd;
};

} // namespace

QuadTree::~QuadTree() { clear(); }

// Links are not followed: each node stands once in mNodeList, so going by the list frees it once,
// and the null entries of a broken load do no harm.
void QuadTree::clear()
{
    for (QuadTreeNode* node : mNodeList)
        delete node;
    for (Shape& entry : mShapeData)
        delete entry.shape;
    root = nullptr;
    mNodeList.clear();
    mShapeData.clear();
}

QuadTreeNode* QuadTree::newNode() { return new QuadTreeNode; }

// Separating-axis test: the bounds are compared first, then the box is measured along the
// segment's normal. For the segment (0,0)-(10,10) and the box (6,0)-(10,3), the bounds meet, but
// the corners lie about 7.1 and 2.1 along the normal, both on one side, so they do not touch. With
// the box starting at x = 2 the second value is about -0.7, and they do.
bool QuadTree::segmentTouchesBox(const float* d, const Box2& box)
{
    const float minX = d[0] < d[2] ? d[0] : d[2];
    const float maxX = d[0] < d[2] ? d[2] : d[0];
    const float minY = d[1] < d[3] ? d[1] : d[3];
    const float maxY = d[1] < d[3] ? d[3] : d[1];
    if (!(minX <= box.max.x && box.min.x <= maxX && minY <= box.max.y && box.min.y <= maxY))
        return false;
    const float dx = d[2] - d[0];
    const float dy = d[3] - d[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    // A segment of zero length gives NaN here; the comparisons at the end are then false, so it
    // touches no box.
    const float nx = dy / length;
    const float ny = -dx / length;
    // The corners farthest along and against the normal.
    const float far = nx * ((nx >= 0 ? box.max.x : box.min.x) - d[0]) + ny * ((ny >= 0 ? box.max.y : box.min.y) - d[1]);
    const float near = nx * ((nx >= 0 ? box.min.x : box.max.x) - d[0]) + ny * ((ny >= 0 ? box.min.y : box.max.y) - d[1]);
    return (far >= 0 && near <= 0) || (far <= 0 && near >= 0);
}

// Expects a filled shape table and an empty node list, since nodes of an earlier build are not
// removed here. The root lists every shape, grouped by depth, and the children sort out what
// touches them.
bool QuadTree::buildQuadTree()
{
    QuadTreeNode* top = newNode();
    bool any = false;
    Vec2 min(FLT_MAX, FLT_MAX);
    Vec2 max(-FLT_MAX, -FLT_MAX);
    for (size_t i = mShapeData.size(); i-- > 0;) {
        const Shape& entry = mShapeData[i];
        if (!entry.shape)
            continue;
        LayerData* layer = nullptr;
        for (size_t l = top->layers.size(); l-- > 0;) {
            // Depths are compared exactly, so two that differ in the last bit make two layers.
            if (top->layers[l].z == entry.z) {
                layer = &top->layers[l];
                break;
            }
        }
        if (!layer) {
            top->layers.emplace_back();
            layer = &top->layers.back();
            layer->z = entry.z;
        }
        layer->indices.push_back(static_cast<unsigned>(i));

        Vec2 shapeMin, shapeMax;
        entry.shape->getBoundingBox(shapeMin, shapeMax);
        // fmin and fmax ignore a NaN operand, so one shape with a NaN bound does not spoil the
        // whole box.
        min = Vec2(std::fmin(min.x, shapeMin.x), std::fmin(min.y, shapeMin.y));
        max = Vec2(std::fmax(max.x, shapeMax.x), std::fmax(max.y, shapeMax.y));
        any = true;
    }
    // Without shapes the starting limits would give an inverted box, so it shrinks to the origin.
    if (!any)
        min = max = Vec2(0.0f, 0.0f);
    const float width = max.x - min.x;
    const float height = max.y - min.y;
    // The shorter side is stretched from the minimum to make a square: 300 by 100 becomes 300 by
    // 300. Division can then be decided by the width alone.
    if (width > height)
        max.y = min.y + width;
    else
        max.x = min.x + height;
    top->box[kMinX] = min.x;
    top->box[kMinY] = min.y;
    top->box[kMaxX] = max.x;
    top->box[kMaxY] = max.y;

    root = top;
    // The root takes index 0, where both loaders and checkLinks expect it.
    mNodeList.push_back(top);
    // The root is divided whatever it holds; the limits on shapes and width apply from its
    // children on.
    for (int i = 0; i < 4; ++i) {
        QuadTreeNode* child = newNode();
        top->links[QuadTreeNode::kChildren + i] = child;
        buildChildQuadTree(child, i, top);
        mNodeList.push_back(child);
    }
    // Runs last because the search goes through mNodeList, which must hold the whole tree by now.
    buildNodeNeighbor(top);
    return true;
}

// Sets the child's box to a quarter of the parent's, passes down the parent's shapes that touch
// it, and divides again if one layer is still crowded. It reads the parent's box and layers, so
// those must be complete before the call.
void QuadTree::buildChildQuadTree(QuadTreeNode* node, int i, const QuadTreeNode* parent)
{
    const float halfWidth = (parent->box[kMaxX] - parent->box[kMinX]) * 0.5f;
    const float halfHeight = (parent->box[kMaxY] - parent->box[kMinY]) * 0.5f;
    // Bit 0 of i picks the half in x and bit 1 the half in y. In a parent from 0 to 400 both ways,
    // child 2 covers x 0 to 200 and y 200 to 400.
    node->box[kMinX] = parent->box[kMinX] + ((i & 1) ? halfWidth : 0.0f);
    node->box[kMinY] = parent->box[kMinY] + ((i & 2) ? halfHeight : 0.0f);
    node->box[kMaxX] = node->box[kMinX] + halfWidth;
    node->box[kMaxY] = node->box[kMinY] + halfHeight;
    const Box2 box = nodeBox(node->box);

    unsigned most = 0;
    for (size_t l = parent->layers.size(); l-- > 0;) {
        const LayerData& from = parent->layers[l];
        // The child gets each layer of the parent, even if no shape of it ends up here.
        node->layers.emplace_back();
        LayerData& to = node->layers.back();
        to.z = from.z;
        unsigned terrain = 0;
        // Walking backwards turns the order round at each level: indices 2, 1, 0 in the root are
        // 0, 1, 2 in its children.
        for (size_t k = from.indices.size(); k-- > 0;) {
            const unsigned index = from.indices[k];
            const GeoShape* shape = getDataByIndex(index);
            if (!shape || !shapeTouches(*shape, box))
                continue;
            // A shape on a shared edge or across several children is listed in each of them;
            // collect sorts out the repeats.
            to.indices.push_back(index);
            if (shape->geoUsage == eGU_Terrain)
                ++terrain;
        }
        // The fullest single layer counts, not the sum: two layers with 2 terrain shapes each do
        // not cause a division. Shapes of other usages are not counted.
        if (terrain > most)
            most = terrain;
    }

    // Halving ends at the leaf width only for a finite width.
    const float width = halfWidth;
    // The node's own width is tested, so leaves can be narrower than the limit: under a root 1000
    // wide, crowded nodes of 500 and 250 are divided, and those of 125 are not.
    if (most > kLeafShapes && width > kLeafWidth && std::isfinite(width)) {
        for (int c = 0; c < 4; ++c) {
            QuadTreeNode* child = newNode();
            node->links[QuadTreeNode::kChildren + c] = child;
            buildChildQuadTree(child, c, node);
            mNodeList.push_back(child);
        }
    }
}

// Looks on each side for a node that touches this one's edge and spans it completely, so a
// neighbour is at least as large along that edge. Sides 0 to 3 are minimum x, minimum y, maximum x
// and maximum y; a side without such a node keeps its link. Every node is compared with the whole
// list, so the cost grows with the square of the node count.
void QuadTree::buildNodeNeighbor(QuadTreeNode* node)
{
    const float* b = node->box;
    for (QuadTreeNode* other : mNodeList) {
        if (!other || other == node)
            continue;
        const float* o = other->box;
        int side = -1;
        float extent = 0.0f;
        if (std::fabs(o[kMaxX] - b[kMinX]) <= kNeighbourEpsilon && o[kMinY] <= b[kMinY] && o[kMaxY] >= b[kMaxY]) {
            side = 0;
        } else if (std::fabs(o[kMaxY] - b[kMinY]) <= kNeighbourEpsilon && o[kMinX] <= b[kMinX] &&
                   o[kMaxX] >= b[kMaxX]) {
            side = 1;
        } else if (std::fabs(o[kMinX] - b[kMaxX]) <= kNeighbourEpsilon && o[kMinY] <= b[kMinY] &&
                   o[kMaxY] >= b[kMaxY]) {
            side = 2;
        } else if (std::fabs(o[kMinY] - b[kMaxY]) <= kNeighbourEpsilon && o[kMinX] <= b[kMinX] &&
                   o[kMaxX] >= b[kMaxX]) {
            side = 3;
        } else {
            continue;
        }
        // The smallest node covering the shared edge wins.
        const bool vertical = side == 0 || side == 2;
        // The length along the shared edge is compared: the height for a side in x, the width for
        // a side in y.
        extent = vertical ? o[kMaxY] - o[kMinY] : o[kMaxX] - o[kMinX];
        QuadTreeNode*& current = node->links[QuadTreeNode::kNeighbours + side];
        if (current) {
            const float* c = current->box;
            const float currentExtent = vertical ? c[kMaxY] - c[kMinY] : c[kMaxX] - c[kMinX];
            if (extent > currentExtent)
                continue;
        }
        current = other;
    }
    for (int i = 0; i < 4; ++i) {
        if (QuadTreeNode* child = node->child(i))
            buildNodeNeighbor(child);
    }
}

// Finds the leaves that meet the box, then lets take choose which of their layers are visited. The
// box only selects leaves: a shape is not tested against it, so results may lie outside it. Shapes
// are appended to out, which is not emptied first.
template <class Take>
void QuadTree::collect(const Box2& box, Take take, std::vector<GeoShape*>& out, eGeoUsage usage)
{
    if (!root)
        return;
    std::vector<QuadTreeNode*>& stack = queryStack();
    std::vector<QuadTreeNode*>& leaves = queryLeaves();
    std::vector<unsigned char>& marks = queryMarks();
    stack.clear();
    leaves.clear();
    // One mark for each table entry, cleared for this query, so a shape listed in several leaves
    // is added once.
    marks.assign(mShapeData.size(), 0);
    // The root is entered without a box test; only children are tested.
    stack.push_back(root);
    while (!stack.empty()) {
        QuadTreeNode* node = stack.back();
        stack.pop_back();
        if (node->isLeaf()) {
            leaves.push_back(node);
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            QuadTreeNode* child = node->child(i);
            if (child && boxesMeet(child->box, box))
                stack.push_back(child);
        }
    }
    for (size_t n = leaves.size(); n-- > 0;) {
        take(*leaves[n], [&](const LayerData& layer) {
            for (unsigned index : layer.indices) {
                GeoShape* shape = getDataByIndex(index);
                // The null test comes first because an index outside the table gives null and must
                // not be used on marks.
                if (!shape || marks[index])
                    continue;
                // Marked before the usage is tested, so a shape of another usage is also looked at
                // only once.
                marks[index] = 1;
                if (shape->geoUsage == usage)
                    out.push_back(shape);
            }
        });
    }
}

// The depth must equal a layer's exactly. The search in a leaf stops at the first match from the
// end, as a built node has one layer for each depth.
void QuadTree::getTerrainData(const Box2& box, float z, std::vector<GeoShape*>& out)
{
    collect(
        box,
        [z](const QuadTreeNode& leaf, auto visit) {
            for (size_t l = leaf.layers.size(); l-- > 0;) {
                if (leaf.layers[l].z == z) {
                    visit(leaf.layers[l]);
                    return;
                }
            }
        },
        out, eGU_Terrain);
}

// Depth plays no part here: all layers of the leaves found are visited.
void QuadTree::getCameraData(const Box2& box, std::vector<GeoShape*>& out)
{
    collect(
        box,
        [](const QuadTreeNode& leaf, auto visit) {
            for (size_t l = leaf.layers.size(); l-- > 0;)
                visit(leaf.layers[l]);
        },
        out, eGU_Camera);
}

// Goes down as long as a child contains the point. Edges belong to both sides and the lowest child
// number wins, so the centre of a divided node leads to child 0. A point outside the tree gives
// the root, and no tree gives null.
QuadTreeNode* QuadTree::getCurrentLocationNode(const Vec2& point) const
{
    QuadTreeNode* node = root;
    while (node) {
        QuadTreeNode* inner = nullptr;
        for (int i = 0; i < 4 && !inner; ++i) {
            QuadTreeNode* child = node->child(i);
            if (child && child->box[kMinX] <= point.x && point.x <= child->box[kMaxX] &&
                child->box[kMinY] <= point.y && point.y <= child->box[kMaxY])
                inner = child;
        }
        if (!inner)
            break;
        node = inner;
    }
    return node;
}

// Null can also mean an entry inside the table that holds no shape, so callers have to test for
// it.
GeoShape* QuadTree::getDataByIndex(unsigned index) const
{
    if (index >= mShapeData.size()) {
        TRACE_ALWAYS("QuadTree: shape index %u is outside the table of %zu", index, mShapeData.size());
        return nullptr;
    }
    return mShapeData[index].shape;
}

// Takes ownership of the shape in every case, even a refused one, which is deleted. The table is
// not enlarged here and must have its size beforehand.
bool QuadTree::pushData(unsigned index, float z, GeoShape* shape)
{
    if (index >= mShapeData.size()) {
        TRACE_ALWAYS("QuadTree: shape index %u is outside the table of %zu", index, mShapeData.size());
        delete shape;
        return false;
    }
    Shape& entry = mShapeData[index];
    // Storing the same pointer again, for example to change its depth, must not delete it.
    if (entry.shape != shape)
        delete entry.shape;
    entry.shape = shape;
    entry.z = z;
    return true;
}

// XML form.

bool QuadTree::LoadFromXML(TiXmlElement* e)
{
    // The old tree goes first, so it is lost even if the new one cannot be read.
    clear();
    const char* type = e ? e->Attribute("FileType") : nullptr;
    if (!type || std::strcmp(type, kXmlFileType) != 0) {
        TRACE_ALWAYS("QuadTree: the element's FileType is %s, not %s", type ? type : "missing", kXmlFileType);
        return false;
    }
    // The blocks are found by position, nodes first and shapes second; their tag names are not
    // compared.
    const TiXmlElement* nodes = e->FirstChildElement();
    if (!nodes || !loadNodesFromXML(nodes)) {
        clear();
        return false;
    }
    const TiXmlElement* shapes = nodes->NextSiblingElement();
    if (!shapes) {
        TRACE_ALWAYS("QuadTree: no shape block after the node block");
        return false;
    }
    // Node indices can be checked against the table only now that its size is known.
    if (!loadShapesFromXML(shapes) || !checkIndices("XML")) {
        clear();
        return false;
    }
    return true;
}

bool QuadTree::loadNodesFromXML(const TiXmlElement* block)
{
    const int count = Terrain2D::xmlInt(block, "QuadTreeSize");
    const TiXmlElement* first = block->FirstChildElement("QuadTreeNode");
    int present = 0;
    // Elements are counted before the list is sized, so a large QuadTreeSize without the elements
    // to match allocates nothing.
    for (const TiXmlElement* e = first; e && present < count; e = e->NextSiblingElement())
        ++present;
    if (count <= 0 || present < count) {
        TRACE_ALWAYS("QuadTree: QuadTreeSize %d, %d node elements", count, present);
        return false;
    }
    mNodeList.assign(static_cast<size_t>(count), nullptr);

    const TiXmlElement* e = first;
    // Nodes are all created in this pass and linked in the next, because a link may name a node
    // that comes later in the file.
    for (int n = 0; n < count; ++n, e = e->NextSiblingElement()) {
        const int k = Terrain2D::xmlInt(e, "QTNodeIndex");
        // Since count different indices from 0 to count - 1 are required, no slot stays null: with
        // 3 nodes, 0, 2, 1 is accepted and 0, 1, 1 is refused.
        if (k < 0 || k >= count || mNodeList[k]) {
            TRACE_ALWAYS("QuadTree: node index %d is outside the %d nodes or repeated", k, count);
            return false;
        }
        QuadTreeNode* node = newNode();
        mNodeList[k] = node;
        node->box[kMinX] = static_cast<float>(Terrain2D::xmlInt(e, "BBoxMinX"));
        node->box[kMinY] = static_cast<float>(Terrain2D::xmlInt(e, "BBoxMinY"));
        node->box[kMaxX] = static_cast<float>(Terrain2D::xmlInt(e, "BBoxMaxX"));
        node->box[kMaxY] = static_cast<float>(Terrain2D::xmlInt(e, "BBoxMaxY"));
        for (const TiXmlElement* d = e->FirstChildElement("QuadTreeNodeData"); d; d = d->NextSiblingElement()) {
            node->layers.emplace_back();
            LayerData& layer = node->layers.back();
            layer.z = Terrain2D::xmlFloat(d, "LayerZValue");
            for (const TiXmlElement* l = d->FirstChildElement("QuadTreeLayerData"); l; l = l->NextSiblingElement()) {
                const int index = Terrain2D::xmlInt(l, "LayerData");
                // Only the lower limit can be tested here; checkIndices tests the upper one after
                // the shapes are read.
                if (index < 0) {
                    TRACE_ALWAYS("QuadTree: node %d holds the shape index %d", k, index);
                    return false;
                }
                layer.indices.push_back(static_cast<unsigned>(index));
            }
        }
    }

    e = first;
    for (int n = 0; n < count; ++n, e = e->NextSiblingElement()) {
        // The index needs no test, as the first pass has accepted it.
        QuadTreeNode* node = mNodeList[Terrain2D::xmlInt(e, "QTNodeIndex")];
        static const char* const kLinkNames[QuadTreeNode::kLinks] = {
            "indexChild0",    "indexChild1",    "indexChild2",    "indexChild3",
            "indexNeighbor0", "indexNeighbor1", "indexNeighbor2", "indexNeighbor3"};
        for (int j = 0; j < QuadTreeNode::kLinks; ++j) {
            const int link = Terrain2D::xmlInt(e, kLinkNames[j]);
            if (link >= count) {
                TRACE_ALWAYS("QuadTree: link %s %d is outside the %d nodes", kLinkNames[j], link, count);
                return false;
            }
            // A negative number stands for no link.
            node->links[j] = link < 0 ? nullptr : mNodeList[link];
        }
    }
    root = mNodeList[0];
    return checkLinks("XML");
}

bool QuadTree::loadShapesFromXML(const TiXmlElement* block)
{
    const int count = Terrain2D::xmlInt(block, "ShapeDataSize");
    int present = 0;
    // Counting stops one past count, which is enough to compare the two.
    for (const TiXmlElement* s = block->FirstChildElement("shapeNode"); s && present <= count;
         s = s->NextSiblingElement())
        ++present;
    if (count < 0 || count > present) {
        TRACE_ALWAYS("QuadTree: ShapeDataSize %d, %d shape elements", count, present);
        return false;
    }
    mShapeData.assign(static_cast<size_t>(count), Shape());
    // All shape elements are read, even beyond ShapeDataSize, but an id must lie inside the table.
    // A repeated id replaces the earlier shape, which pushData deletes.
    for (const TiXmlElement* s = block->FirstChildElement("shapeNode"); s; s = s->NextSiblingElement()) {
        const int id = Terrain2D::xmlInt(s, "id");
        const int type = Terrain2D::xmlInt(s, "geoShapeType");
        if (id < 0 || id >= count) {
            TRACE_ALWAYS("QuadTree: shape id %d is outside the table of %d", id, count);
            return false;
        }
        GeoShape* shape = Terrain2D::createShape(static_cast<eGeoShapeType>(type));
        if (!shape) {
            TRACE_ALWAYS("QuadTree: shape %d has the type %d", id, type);
            return false;
        }
        const Vec2 points[2] = {
            Vec2(static_cast<float>(Terrain2D::xmlInt(s, "X1")), static_cast<float>(Terrain2D::xmlInt(s, "Y1"))),
            Vec2(static_cast<float>(Terrain2D::xmlInt(s, "X2")), static_cast<float>(Terrain2D::xmlInt(s, "Y2")))};
        shape->setData(points);
        shape->geoUsage = static_cast<eGeoUsage>(Terrain2D::xmlInt(s, "geoUsage"));
        shape->geoAttribute = static_cast<eGeoAttribute>(Terrain2D::xmlInt(s, "geoAttribute"));
        if (const char* text = s->Attribute("geoParameter"))
            shape->StringParameter = text;
        shape->IntParameter = Terrain2D::xmlInt(s, "geoParameterInt");
        // The table owns the shape from here on; there is no return between its creation and this
        // call that could lose it.
        pushData(static_cast<unsigned>(id), Terrain2D::xmlFloat(s, "z"), shape);
    }
    return true;
}

// Makes sure that a walk down from the root ends. Neighbour links are left out, since no walk here
// follows them.
bool QuadTree::checkLinks(const char* source) const
{
    // Every node is the child of at most one link and the root of none, so
    // the walk from the root meets no node twice.
    std::unordered_map<const QuadTreeNode*, size_t> indexOf;
    for (size_t k = 0; k < mNodeList.size(); ++k)
        indexOf.emplace(mNodeList[k], k);
    std::vector<unsigned char> parents(mNodeList.size(), 0);
    for (const QuadTreeNode* node : mNodeList) {
        for (int i = 0; node && i < 4; ++i) {
            const QuadTreeNode* child = node->child(i);
            if (!child)
                continue;
            const size_t k = indexOf.at(child);
            // The count before the increment is tested: the first link to a node finds 0 and
            // passes, a second finds 1 and is refused.
            if (k == 0 || parents[k]++) {
                TRACE_ALWAYS("QuadTree (%s): node %zu is linked as a child twice or is the root", source, k);
                return false;
            }
        }
    }
    return true;
}

// Reads every entry of mNodeList without a null test, so it needs the completely filled list that
// a successful node load leaves.
bool QuadTree::checkIndices(const char* source) const
{
    for (const QuadTreeNode* node : mNodeList) {
        for (const LayerData& layer : node->layers) {
            for (unsigned index : layer.indices) {
                if (index >= mShapeData.size()) {
                    TRACE_ALWAYS("QuadTree (%s): shape index %u is outside the table of %zu", source, index,
                                 mShapeData.size());
                    return false;
                }
            }
        }
    }
    return true;
}

// Binary form.

bool QuadTree::LoadFromBin(char*& cursor, const char* end)
{
    clear();
    if (!cursor || !end || end < cursor) {
        TRACE_ALWAYS("QuadTree: no binary block to read");
        return false;
    }
    // Reads through a position of its own, so the caller's cursor stays put if the load fails.
    BinReader in(cursor, end);
    // Each failure clears the tree, so no half-read one is left behind.
    auto fail = [this](const char* what) {
        TRACE_ALWAYS("QuadTree (binary): %s", what);
        clear();
        return false;
    };

    uint32_t shapeCount = 0;
    // Dividing what is left avoids the overflow that multiplying the count could cause. It also
    // proves that all records fit, which is why the reads in the loop below are not tested.
    if (!in.read(shapeCount) || shapeCount > in.left() / kBinShapeRecord)
        return fail("the shape count is larger than the block");
    mShapeData.assign(shapeCount, Shape());
    for (uint32_t n = 0; n < shapeCount; ++n) {
        int32_t index = 0;
        float z = 0.0f;
        uint8_t type = 0, usage = 0, attribute = 0, parameter = 0;
        uint32_t length = 0;
        char text[kBinTextField] = {};
        float d[4] = {};
        in.read(index);
        in.read(z);
        in.read(type);
        in.read(usage);
        in.read(attribute);
        in.read(parameter);
        in.read(length);
        in.bytes(text, sizeof text);
        for (float& v : d)
            in.read(v);
        // A repeated index passes and replaces the earlier shape; an index that never comes leaves
        // its entry null.
        if (index < 0 || static_cast<uint32_t>(index) >= shapeCount)
            return fail("a shape index is outside the table");
        if (length > kBinTextField)
            return fail("a shape's text is longer than its field");
        GeoShape* shape = Terrain2D::createShape(static_cast<eGeoShapeType>(type));
        if (!shape)
            return fail("a shape record has a type other than 1 or 2");
        shape->geoUsage = static_cast<eGeoUsage>(usage);
        shape->geoAttribute = static_cast<eGeoAttribute>(attribute);
        shape->IntParameter = parameter;
        // The text ends at its first zero or at the given length, so a field filled to all 32
        // characters needs no terminator.
        shape->StringParameter.assign(text, strnlen(text, length));
        const Vec2 points[2] = {Vec2(d[0], d[1]), Vec2(d[2], d[3])};
        shape->setData(points);
        pushData(static_cast<unsigned>(index), z, shape);
    }

    uint32_t nodeCount = 0;
    // A node record takes at least 56 bytes, so the count is bounded before anything is allocated.
    if (!in.read(nodeCount) || nodeCount == 0 || nodeCount > in.left() / kBinNodeRecordMin)
        return fail("the node count is 0 or larger than the block");
    mNodeList.resize(nodeCount);
    // All nodes exist before the first record is read, so links to later nodes can be set in a
    // single pass.
    for (QuadTreeNode*& node : mNodeList)
        node = newNode();
    std::vector<unsigned char> seen(nodeCount, 0);
    for (uint32_t n = 0; n < nodeCount; ++n) {
        int32_t k = -1;
        // As many records as nodes, none repeated, means that every node is filled exactly once.
        if (!in.read(k) || k < 0 || static_cast<uint32_t>(k) >= nodeCount || seen[k]++)
            return fail("a node index is outside the node list or repeated");
        QuadTreeNode* node = mNodeList[k];
        for (int j = 0; j < 4; ++j) {
            // Links are stored in pairs: child j, then neighbour j.
            int32_t links[2] = {-1, -1};
            if (!in.read(links[0]) || !in.read(links[1]))
                return fail("a node record is cut short");
            for (int side = 0; side < 2; ++side) {
                if (links[side] >= 0 && static_cast<uint32_t>(links[side]) >= nodeCount)
                    return fail("a node link is outside the node list");
                node->links[(side ? QuadTreeNode::kNeighbours : QuadTreeNode::kChildren) + j] =
                    links[side] < 0 ? nullptr : mNodeList[links[side]];
            }
        }
        uint32_t layerCount = 0;
        // These reads are not tested: if one runs short, fewer than 4 bytes are left and the layer
        // count read next fails as well.
        for (float& v : node->box)
            in.read(v);
        // Each layer needs at least 8 bytes, its depth and its index count.
        if (!in.read(layerCount) || layerCount > in.left() / 8)
            return fail("a node's layer count is larger than the block");
        node->layers.resize(layerCount);
        for (LayerData& layer : node->layers) {
            uint32_t indexCount = 0;
            // Indices take 4 bytes each, so the resize and the reads below stay within the block.
            if (!in.read(layer.z) || !in.read(indexCount) || indexCount > in.left() / 4)
                return fail("a layer's index count is larger than the block");
            layer.indices.resize(indexCount);
            for (unsigned& index : layer.indices) {
                in.read(index);
                // The shape table comes first in this form, so indices are checked as they are
                // read, without checkIndices.
                if (index >= shapeCount)
                    return fail("a layer's shape index is outside the table");
            }
        }
    }
    root = mNodeList[0];
    if (!checkLinks("binary")) {
        clear();
        return false;
    }
    // Moved just past the tree, so the caller can go on reading whatever follows it in the block.
    cursor = const_cast<char*>(in.at());
    return true;
}
