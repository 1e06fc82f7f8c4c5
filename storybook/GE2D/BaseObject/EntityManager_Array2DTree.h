// The screen-cell entity manager: a cell node per screen cell that received
// objects, holding the handles filed there by exact class. Nothing is ever
// unfiled; an object stays in every cell it was filed in.
#pragma once
#include "GE2D/BaseObject/IEntityManager.h"

#include <memory>
#include <utility>
#include <vector>

class ObjectTypeNode {
public:
    // False when a handle with the same slot is there already.
    bool addObj(XObjectID id);
    // Keeps the order of the rest; false when the slot is not there.
    bool removeObj(XObjectID id);
    const std::vector<XObjectID>& objects() const { return mObjects; }

private:
    std::vector<XObjectID> mObjects;
};

class Array2DTreeNode {
public:
    // Files a valid object under its exact class; false when it is there.
    bool insert(XObjectID id);
    bool remove(XObjectID id);
    // Calls the filter on every resolvable handle of the class and of its
    // derived classes.
    void doForEach(rflx::_Class* klass, XObjectFilterFunction& filter, bool validOnly);
    // The class's entry, added last when the class has none yet.
    ObjectTypeNode& entry(rflx::_Class* klass);
    const std::vector<std::pair<rflx::_Class*, ObjectTypeNode>>& types() const { return mTypes; }
    const ObjectTypeNode* find(rflx::_Class* klass) const;

private:
    // In the order each class was first filed: the objects of a cell are
    // visited, updated and drawn in the same order in every run, where an
    // order by the class records' addresses changed with each start.
    std::vector<std::pair<rflx::_Class*, ObjectTypeNode>> mTypes;
};

class EntityManager_Array2DTree : public IEntityManager {
public:
    EntityManager_Array2DTree();
    ~EntityManager_Array2DTree() override;

    bool build(XObjectPool& pool) override;
    bool insert(XObjectID id) override;
    void refresh(XObjectID id) override;
    void clear() override;
    void getSpecialKindOfObject(const VisitKey& key, rflx::_Class* klass, tSimpleArray<XObjectID, 200>& out) override;
    bool getSpecialKindOfObject(const VisitKey& key, XObjectFilterFunction& filter, rflx::_Class* klass,
                                tSimpleArray<XObjectID, 200>& out) override;
    bool isDetectSpecialKindOfObject(const VisitKey& key, XObjectFilterFunction& filter, rflx::_Class* klass,
                                     XObjectID* found) override;
    bool getSpecialKindOfGlobalObject(const VisitKey& key, rflx::_Class* klass,
                                      tSimpleArray<XObjectID, 200>& out) override;
    void getUpdateAble(const VisitKey& key, XUpdateAbleController& list) override;
    void getRenderAble(const VisitKey& key, XRenderAbleController& list) override;

    const std::vector<XObjectID>& globalObjects() const { return mGlobals; }

private:
    Array2DTreeNode* cell(int key) const;
    void file(int key, XObjectID id, rflx::_Class* klass);

    std::unique_ptr<Array2DTreeNode> mCells[kScreenCellCount];
    std::vector<XObjectID> mGlobals;
};
