// The spatial index of a level's terrain shapes: a quad tree whose nodes keep
// the shape indices of each depth layer (matched by exact z). It owns the
// shapes and answers which terrain shapes of a layer, or which camera shapes
// of any layer, may touch a box.
#pragma once
#include "GE2D/Map/GeoShape.h"

#include <vector>

class TiXmlElement;

struct LayerData {
    std::vector<unsigned> indices; // into the tree's shape table
    float z = 0.0f;
};

struct QuadTreeNode {
    enum { kChildren = 0, kNeighbours = 4, kLinks = 8 };

    QuadTreeNode* child(int i) const { return links[kChildren + i]; }
    QuadTreeNode* neighbour(int i) const { return links[kNeighbours + i]; }
    // A node without child 0 is a leaf.
    bool isLeaf() const { return links[kChildren] == nullptr; }

    // min x, min y, max x, max y
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<LayerData> layers;
    // Children 0 to 3 (top-left, top-right, bottom-left, bottom-right), then
    // the neighbours to the left, above, to the right and below.
    QuadTreeNode* links[kLinks] = {};
};

class QuadTree {
public:
    struct Shape {
        Terrain2D::GeoShape* shape = nullptr;
        float z = 0.0f;
    };

    QuadTree() = default;
    ~QuadTree();
    QuadTree(const QuadTree&) = delete;
    QuadTree& operator=(const QuadTree&) = delete;

    void clear();
    // A fresh root and subtree over the shape table, neighbours linked.
    bool buildQuadTree();

    // Appended to out, each shape once: terrain shapes of the layer with
    // exactly this z, or camera shapes of every layer, in the leaves that
    // touch the box (edges included).
    void getTerrainData(const Terrain2D::Box2& box, float z, std::vector<Terrain2D::GeoShape*>& out);
    void getCameraData(const Terrain2D::Box2& box, std::vector<Terrain2D::GeoShape*>& out);
    // The deepest node whose box holds the point; null for an empty tree.
    QuadTreeNode* getCurrentLocationNode(const Terrain2D::Vec2& point) const;

    // The corner test of a segment (x1, y1, x2, y2) against a box: true when
    // its bounding box meets the box (edges included) and its line passes
    // between two opposite corners of the box.
    static bool segmentTouchesBox(const float* d, const Terrain2D::Box2& box);

    // Null, with a trace, for an index outside the table.
    Terrain2D::GeoShape* getDataByIndex(unsigned index) const;
    // Stores the shape (the tree owns it from now on) with its layer's z;
    // false, with a trace, for an index outside the table, and then the shape
    // is deleted.
    bool pushData(unsigned index, float z, Terrain2D::GeoShape* shape);

    // Replace the whole tree; false, with a trace and an empty tree, for
    // damaged data. The binary block is read from cursor up to end, and the
    // cursor is left after it.
    bool LoadFromXML(TiXmlElement* e);
    bool LoadFromBin(char*& cursor, const char* end);
    bool ExportToXML(TiXmlElement*) { return true; }
    bool ExportToBin(char*&) { return false; }
    void buildEditorStructure() {}
    void render() {}

    QuadTreeNode* root = nullptr;
    std::vector<Shape> mShapeData;
    std::vector<QuadTreeNode*> mNodeList;

private:
    QuadTreeNode* newNode();
    void buildChildQuadTree(QuadTreeNode* node, int i, const QuadTreeNode* parent);
    void buildNodeNeighbor(QuadTreeNode* node);
    template <class Take>
    void collect(const Terrain2D::Box2& box, Take take, std::vector<Terrain2D::GeoShape*>& out,
                 eGeoUsage usage);
    bool loadNodesFromXML(const TiXmlElement* block);
    bool loadShapesFromXML(const TiXmlElement* block);
    // Child links forming a tree below node 0, and layer indices inside the
    // shape table: what the queries rely on.
    bool checkLinks(const char* source) const;
    bool checkIndices(const char* source) const;
};
