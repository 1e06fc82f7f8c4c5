// The entity manager files a world's objects in a grid of screen-sized cells
// (80 cells a row, 4000 cells) and a list of global objects, so that a frame
// steps and draws only what is near the camera; game code asks it for the
// objects of a reflected class near a cell.
#pragma once
#include "GE2D/BaseObject/XObjectID.h"
#include "GEBase/tUtils.h"

#include <vector>

class XObjectPool;
class XUpdateAbleController;
class XRenderAbleController;

enum eEntityManageType : int { eEMT_Array2DTree = 0 };

const int kScreenCellColumns = 80;
const int kScreenCellCount = 4000;
// Keys whose cell or one of its eight neighbours is in the grid; filing any
// other key files nothing.
const int kFirstFilableKey = -kScreenCellColumns - 1;
const int kLastFilableKey = kScreenCellCount + kScreenCellColumns;

// The screen row or column of a coordinate, cells `size` pixels wide: cut
// toward zero, coordinates beyond int held at its ends (NaN is 0).
int screenCellIndex(double coordinate, int size);
// The key of the cell at row and column: row * kScreenCellColumns + column,
// held within int (a column beyond the row's end wraps into the next row).
int screenCellKey(long long row, long long column);
// Appends the keys of the cells of the points of an area a whole number of
// screens (width x height pixels) from its low corner, row by row, each key
// the grid can file once: an area of any size costs at most a few grids'
// worth of steps. False when the area is empty (a high side below its low
// side, or not a number).
bool appendAreaScreenKeys(double minX, double minY, double maxX, double maxY, int width, int height,
                          std::vector<int>& keys);

// The cell the world visits, and whether removed objects are left out.
struct VisitKey {
    int key;
    bool validOnly;
};

// Decides which objects a query keeps.
class XObjectFilterFunction {
public:
    virtual ~XObjectFilterFunction() = default;
    virtual bool operator()(XObjectID id) = 0;
};

class IEntityManager {
public:
    // A screen-cell manager for type 0; null for any other type.
    static IEntityManager* create(eEntityManageType type);

    virtual ~IEntityManager() = default;
    virtual bool build(XObjectPool& pool) = 0;
    virtual bool insert(XObjectID id) = 0;
    virtual void refresh(XObjectID id) = 0;
    virtual void clear() = 0;
    // Queries append to out (at most 200 entries) without emptying it first.
    virtual void getSpecialKindOfObject(const VisitKey& key, rflx::_Class* klass, tSimpleArray<XObjectID, 200>& out) = 0;
    virtual bool getSpecialKindOfObject(const VisitKey& key, XObjectFilterFunction& filter, rflx::_Class* klass,
                                        tSimpleArray<XObjectID, 200>& out) = 0;
    virtual bool isDetectSpecialKindOfObject(const VisitKey& key, XObjectFilterFunction& filter, rflx::_Class* klass,
                                             XObjectID* found) = 0;
    virtual bool getSpecialKindOfGlobalObject(const VisitKey& key, rflx::_Class* klass,
                                              tSimpleArray<XObjectID, 200>& out) = 0;
    virtual void getUpdateAble(const VisitKey& key, XUpdateAbleController& list) = 0;
    virtual void getRenderAble(const VisitKey& key, XRenderAbleController& list) = 0;
};
