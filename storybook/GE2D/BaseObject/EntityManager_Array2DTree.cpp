/*
 * Sorts objects into a grid of screen cells, whose nodes are made when first needed, and one flat
 * list for dynamic objects. build and insert choose between the two by isDynamic; refresh asks an
 * object for its screen keys and files its handle in each key's cell and the cells around it.
 * Thanks to that spread, a query or a frame visit reads one cell and still meets objects a screen
 * away. Class queries go through walkClass, frame visits through visitFrame, which adds the flat
 * list. Handles are resolved again at each visit, so stale ones drop out there.
 */
#include "GE2D/BaseObject/EntityManager_Array2DTree.h"

#include "GE2D/BaseObject/XObject.h"
#include "GE2D/BaseObject/XObjectPool.h"
#include "GE2D/BaseObject/XRenderAbleController.h"
#include "GE2D/BaseObject/XUpdateAbleController.h"
#include "GEBase/trace.h"

#include <algorithm>

namespace {

bool validKey(int key) { return key >= 0 && key < kScreenCellCount; }

// Appends to a result array of 200; a query over a crowded cell keeps the
// first 200 and traces once.
class Appender {
public:
    explicit Appender(tSimpleArray<XObjectID, 200>& out) : mOut(out) {}
    bool push(XObjectID id)
    {
        // Entries that earlier queries left in the array count too: with 150 there already, this
        // query can add at most 50.
        if (mOut.size() == mOut.capacity()) {
            if (!mTraced)
                TRACE_ALWAYS("EntityManager: more than %d objects found, the rest are left out", mOut.capacity());
            mTraced = true;
            return false;
        }
        mOut.push_back(id);
        return true;
    }
    int added = 0;

private:
    tSimpleArray<XObjectID, 200>& mOut;
    bool mTraced = false;
};

// Visits the handles filed under the class, then, depth first, under each of
// its derived classes; visit returns false to stop. Result false when stopped.
template <class Visit>
bool walkClass(const Array2DTreeNode& node, rflx::_Class* klass, Visit& visit)
{
    if (const ObjectTypeNode* entry = node.find(klass)) {
        // A copy: a filter may file objects into this very cell.
        const std::vector<XObjectID> ids = entry->objects();
        for (const XObjectID& id : ids)
            if (!visit(id))
                return false;
    }
    // The derived classes are walked even when the class itself has no entry, since a cell may
    // hold objects of a derived class alone.
    const unsigned childCount = rflx::getChildNum(klass);
    rflx::_Class* const* children = rflx::getFirstChildren(klass);
    for (unsigned i = 0; i < childCount; ++i)
        if (!walkClass(node, children[i], visit))
            return false;
    return true;
}

// Gathers an object's updatables or renderables that pass the list's cull.
void gather(XObject& object, XUpdateAbleController& list)
{
    tSimpleArray<IUpdateAble*, 200> parts;
    object.getUpdateAble(parts);
    for (IUpdateAble* part : parts)
        if (part && list.isNeedUpdate(part))
            list.add(part);
}

// Overload resolution picks this version when visitFrame runs with a render list; it culls with
// isNeedRender instead of isNeedUpdate.
void gather(XObject& object, XRenderAbleController& list)
{
    tSimpleArray<IRenderAble*, 200> parts;
    object.getRenderAble(parts);
    for (IRenderAble* part : parts)
        if (part && list.isNeedRender(part))
            list.add(part);
}

} // namespace

// The search compares slot, pool and generation, so a stale handle does not keep out the new
// object in its slot. refresh relies on the refusal of duplicates to file the same object again
// without harm.
bool ObjectTypeNode::addObj(XObjectID id)
{
    for (const XObjectID& known : mObjects)
        if (isObjectIDEqual(known, id))
            return false;
    mObjects.push_back(id);
    return true;
}

bool ObjectTypeNode::removeObj(XObjectID id)
{
    auto it = std::find_if(mObjects.begin(), mObjects.end(),
                           [&](const XObjectID& known) { return isObjectIDEqual(known, id); });
    if (it == mObjects.end())
        return false;
    mObjects.erase(it);
    return true;
}

bool Array2DTreeNode::insert(XObjectID id)
{
    XObject* object = id.getObj(true);
    if (!object)
        return false;
    return entry(object->getClass()).addObj(id);
}

// Resolves with getObj(false), so an object already marked removed can still be taken out. The
// handle must still resolve, because the class to search under is read from the object. An entry
// left empty stays and keeps its class's place in the order.
bool Array2DTreeNode::remove(XObjectID id)
{
    XObject* object = id.getObj(false);
    if (!object)
        return false;
    for (auto& type : mTypes)
        if (type.first == object->getClass())
            return type.second.removeObj(id);
    return false;
}

// The filter's result is ignored and visit returns true, so the walk covers the whole class tree.
void Array2DTreeNode::doForEach(rflx::_Class* klass, XObjectFilterFunction& filter, bool validOnly)
{
    if (!klass)
        return;
    auto visit = [&](XObjectID id) {
        if (id.getObj(validOnly))
            filter(id);
        return true;
    };
    walkClass(*this, klass, visit);
}

// The reference holds only until another class is added, when the vector may move its entries.
ObjectTypeNode& Array2DTreeNode::entry(rflx::_Class* klass)
{
    for (auto& type : mTypes)
        if (type.first == klass)
            return type.second;
    mTypes.emplace_back(klass, ObjectTypeNode());
    return mTypes.back().second;
}

const ObjectTypeNode* Array2DTreeNode::find(rflx::_Class* klass) const
{
    for (const auto& type : mTypes)
        if (type.first == klass)
            return &type.second;
    return nullptr;
}

EntityManager_Array2DTree::EntityManager_Array2DTree() = default;

EntityManager_Array2DTree::~EntityManager_Array2DTree() = default;

// Null means either a key outside the grid or a cell that has received nothing yet.
Array2DTreeNode* EntityManager_Array2DTree::cell(int key) const { return validKey(key) ? mCells[key].get() : nullptr; }

// Keys outside the grid are normal here, as refresh passes neighbours without testing them: key 0
// offers -1, -79, -80 and -81, which are dropped, and 0, 1, 79, 80 and 81, which are filed.
void EntityManager_Array2DTree::file(int key, XObjectID id, rflx::_Class* klass)
{
    if (!validKey(key))
        return;
    if (!mCells[key])
        mCells[key].reset(new Array2DTreeNode);
    mCells[key]->entry(klass).addObj(id);
}

bool EntityManager_Array2DTree::build(XObjectPool& pool)
{
    struct FileAll : XObjectTaskFunction {
        EntityManager_Array2DTree* manager;
        void operator()(XObject* object) override
        {
            // One pass meets each slot once, so dynamic handles go in without the duplicate search
            // that insert makes.
            if (object->isDynamic())
                manager->mGlobals.push_back(object->getObjID());
            else
                manager->refresh(object->getObjID());
        }
    } fileAll;
    fileAll.manager = this;
    pool.forEach(fileAll, 0, pool.size());
    return true;
}

// True means that the handle named a valid object, not that a cell took it: an object whose keys
// all miss the grid gives true as well.
bool EntityManager_Array2DTree::insert(XObjectID id)
{
    XObject* object = id.getObj(true);
    if (!object)
        return false;
    if (!object->isDynamic()) {
        refresh(id);
        return true;
    }
    if (std::none_of(mGlobals.begin(), mGlobals.end(),
                     [&](const XObjectID& known) { return isObjectIDEqual(known, id); }))
        mGlobals.push_back(id);
    return true;
}

void EntityManager_Array2DTree::refresh(XObjectID id)
{
    XObject* object = id.getObj(true);
    if (!object)
        return;
    // The neighbours come from key arithmetic alone: column 0 also files into
    // column 79 of the row above, as the grid always has.
    static const int kNeighbours[9] = {0, -1, 1, -kScreenCellColumns, -kScreenCellColumns - 1,
                                       -kScreenCellColumns + 1, kScreenCellColumns, kScreenCellColumns - 1,
                                       kScreenCellColumns + 1};
    // One buffer serves the calls of all managers to save allocations, so getLocatedScreen must
    // not lead back into refresh. It appends, hence the clear before it.
    static std::vector<int> keys;
    keys.clear();
    object->getLocatedScreen(keys);
    // The limits are -81 and 4080: -81 + 81 reaches cell 0, and 4080 - 81 reaches cell 3999, the
    // last one.
    for (int key : keys) {
        // No neighbour of a key this far out is a cell, and the sums below
        // must not overflow.
        if (key < kFirstFilableKey || key > kLastFilableKey)
            continue;
        // Key 85, row 1 column 5, files into 85, 84, 86, 5, 4, 6, 165, 164 and 166. Where the
        // neighbourhoods of two keys overlap, addObj drops the repeats.
        for (int offset : kNeighbours)
            file(key + offset, id, object->getClass());
    }
}

void EntityManager_Array2DTree::clear()
{
    for (auto& node : mCells)
        node.reset();
}

void EntityManager_Array2DTree::getSpecialKindOfObject(const VisitKey& key, rflx::_Class* klass,
                                                       tSimpleArray<XObjectID, 200>& out)
{
    struct KeepAll : XObjectFilterFunction {
        bool operator()(XObjectID) override { return true; }
    } keepAll;
    // Uses the filtered overload so that removed objects are skipped and the array's limit holds
    // here too.
    getSpecialKindOfObject(key, keepAll, klass, out);
}

// True only when this call added something, so a match that finds the array already full gives
// false. Removed objects are skipped whatever key.validOnly says.
bool EntityManager_Array2DTree::getSpecialKindOfObject(const VisitKey& key, XObjectFilterFunction& filter,
                                                       rflx::_Class* klass, tSimpleArray<XObjectID, 200>& out)
{
    Array2DTreeNode* node = cell(key.key);
    if (!node || !klass)
        return false;
    Appender appender(out);
    bool any = false;
    auto visit = [&](XObjectID id) {
        if (!id.getObj(true) || !filter(id))
            return true;
        // The first refusal ends the walk, as no later object could fit either.
        if (!appender.push(id))
            return false;
        any = true;
        return true;
    };
    walkClass(*node, klass, visit);
    return any;
}

// Stops at the first match, with the class's own objects tried before those of derived classes.
// found may be null and is left untouched when nothing matches.
bool EntityManager_Array2DTree::isDetectSpecialKindOfObject(const VisitKey& key, XObjectFilterFunction& filter,
                                                            rflx::_Class* klass, XObjectID* found)
{
    Array2DTreeNode* node = cell(key.key);
    if (!node || !klass)
        return false;
    bool detected = false;
    auto visit = [&](XObjectID id) {
        if (!id.getObj(true) || !filter(id))
            return true;
        if (found)
            *found = id;
        detected = true;
        return false;
    };
    walkClass(*node, klass, visit);
    return detected;
}

// The key plays no part: the whole list is searched in filing order, and objects of derived
// classes count as well.
bool EntityManager_Array2DTree::getSpecialKindOfGlobalObject(const VisitKey&, rflx::_Class* klass,
                                                             tSimpleArray<XObjectID, 200>& out)
{
    if (!klass)
        return false;
    Appender appender(out);
    bool any = false;
    for (const XObjectID& id : mGlobals) {
        XObject* object = id.getObj(true);
        if (!object || !rflx::isInstanceOf(object, klass))
            continue;
        if (!appender.push(id))
            break;
        any = true;
    }
    return any;
}

namespace {

template <class List>
void visitFrame(const Array2DTreeNode* node, const std::vector<XObjectID>& globals, const VisitKey& key, List& list)
{
    if (node) {
        for (size_t t = 0; t < node->types().size(); ++t) {
            for (const XObjectID& id : node->types()[t].second.objects()) {
                XObject* object = id.getObj(key.validOnly);
                // isValid is asked even when validOnly is false, so removed objects stay out of
                // the lists. Dynamic objects are left to the loop below; one filed in both places
                // would otherwise be gathered twice.
                if (object && object->isValid() && !object->isDynamic())
                    gather(*object, list);
            }
        }
    }
    for (const XObjectID& id : globals) {
        XObject* object = id.getObj(key.validOnly);
        if (object && object->isValid())
            gather(*object, list);
    }
}

} // namespace

// A key outside the grid adds nothing, not even the global objects, while a valid key whose cell
// is empty still gathers them.
void EntityManager_Array2DTree::getUpdateAble(const VisitKey& key, XUpdateAbleController& list)
{
    if (validKey(key.key))
        visitFrame(cell(key.key), mGlobals, key, list);
}

void EntityManager_Array2DTree::getRenderAble(const VisitKey& key, XRenderAbleController& list)
{
    if (validKey(key.key))
        visitFrame(cell(key.key), mGlobals, key, list);
}
