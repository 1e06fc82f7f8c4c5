/*
 * Checks how an entity manager files game objects into a grid of screen cells, 80 to a row, and
 * finds them again by cell, class and filter. Objects come from a pool and name their own cells;
 * build files them all, and refresh or insert files one later. A visit to a cell also reaches its
 * neighbours, because each object is filed around the cells it names. Dynamic objects stand on a
 * separate global list that is visited from everywhere and culled by the view box. Results go into
 * lists of at most 200 entries.
 */
#include "GE2D/BaseObject/EntityManager_Array2DTree.h"
#include "GE2D/BaseObject/XObjectPool.h"
#include "GE2D/BaseObject/XRenderAbleController.h"
#include "GE2D/BaseObject/XUpdateAbleController.h"
#include "GameObjectTestClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

class EntityManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initReflection();
        manager.reset(IEntityManager::create(eEMT_Array2DTree));
        ASSERT_NE(manager, nullptr);
    }

    // The cast checks nothing, so className must name CellObject or a class derived from it. The
    // cells are set after creation, so the manager must file the object only after this returns.
    CellObject* make(const char* className, std::vector<int> cells)
    {
        auto* object = static_cast<CellObject*>(pool.CreateGameObject(className));
        object->cells = std::move(cells);
        return object;
    }

    std::vector<XObjectID> query(int key, const char* className)
    {
        tSimpleArray<XObjectID, 200> out;
        manager->getSpecialKindOfObject(VisitKey{key, true}, rflx::findClass(className), out);
        return std::vector<XObjectID>(out.begin(), out.end());
    }

    // Every key from -1 to 4000 whose cell finds the object.
    std::set<int> keysFinding(const XObject* object)
    {
        // A set hides an object that is listed twice in one cell; the size checks after refresh
        // cover that case.
        std::set<int> keys;
        for (int key = -1; key <= kScreenCellCount; ++key)
            for (const XObjectID& id : query(key, "XObject"))
                if (isObjectIDEqual(id, object->getObjID()))
                    keys.insert(key);
        return keys;
    }

    // Members are destroyed in reverse order, so the manager goes first, while the pool that its
    // entries refer to still exists.
    XObjectPool pool;
    std::unique_ptr<IEntityManager> manager;
};

TEST_F(EntityManagerTest, AnObjectIsFoundFromItsCellAndTheEightAroundIt)
{
    EXPECT_EQ(IEntityManager::create(eEntityManageType(1)), nullptr);
    CellObject* middle = make("GE2DTest_CellObject", {85});
    CellObject* edge = make("GE2DTest_CellObject", {80});
    // From 4000 the neighbours inside the grid are 3919, 3920, 3921 and 3999; from -1 they are 0,
    // 78, 79 and 80. Nothing around 1 << 30 is a cell, so that key adds nothing.
    CellObject* outside = make("GE2DTest_CellObject", {4000, -1, 1 << 30});
    ASSERT_TRUE(manager->build(pool));
    // Cell 85 is row 1, column 5: one less and one more, in its own row and in the rows 80 before
    // and 80 after, make the nine keys.
    EXPECT_EQ(keysFinding(middle), std::set<int>({4, 5, 6, 84, 85, 86, 164, 165, 166}));
    // Column 0 also files into column 79 of the row above.
    EXPECT_EQ(keysFinding(edge), std::set<int>({0, 1, 79, 80, 81, 159, 160, 161}));
    // Keys outside the grid file nothing themselves; only the arithmetic
    // neighbours that are cells hold the object.
    EXPECT_EQ(keysFinding(outside), std::set<int>({0, 78, 79, 80, 3919, 3920, 3921, 3999}));
    // The object above names both of these keys, yet a visit with them finds nothing, because they
    // are not cells.
    for (int key : {-1, 4000}) {
        EXPECT_TRUE(query(key, "XObject").empty());
        XUpdateAbleController updates;
        manager->getUpdateAble(VisitKey{key, true}, updates);
        EXPECT_EQ(updates.getCount(), 0);
    }

    // A move files the object again; it stays in its old cells.
    middle->cells = {95};
    manager->refresh(middle->getObjID());
    EXPECT_EQ(query(85, "XObject").size(), 1u);
    EXPECT_EQ(query(95, "XObject").size(), 1u);
    // Filing twice keeps one entry.
    manager->refresh(middle->getObjID());
    EXPECT_EQ(query(95, "XObject").size(), 1u);
}

TEST_F(EntityManagerTest, ClassQueriesFindDerivedClassesAndValidObjectsOnly)
{
    CellObject* parent = make("GE2DTest_CellObject", {85});
    CellObject* child = make("GE2DTest_CellObjectChild", {85});
    CellObject* removed = make("GE2DTest_CellObjectChild", {85});
    ASSERT_TRUE(manager->build(pool));
    // The removal comes after build, so the cell still lists the ID and the queries themselves
    // have to leave it out.
    removed->getObjID().removeObj();

    auto slots = [](const std::vector<XObjectID>& ids) {
        std::set<int> out;
        for (const XObjectID& id : ids)
            out.insert(id.mSlot);
        return out;
    };
    const int p = parent->getObjID().mSlot, c = child->getObjID().mSlot;
    EXPECT_EQ(slots(query(85, "XObject")), std::set<int>({p, c}));
    EXPECT_EQ(slots(query(85, "GE2DTest_CellObject")), std::set<int>({p, c}));
    EXPECT_EQ(slots(query(85, "GE2DTest_CellObjectChild")), std::set<int>({c}));
    EXPECT_TRUE(query(85, "RflxObject").size() == 2u);
    EXPECT_TRUE(query(500, "XObject").empty());
    // An unknown class name gives an empty result, not every object in the cell.
    EXPECT_TRUE(query(85, "NoSuchClass").empty());

    struct Only : XObjectFilterFunction {
        int slot;
        bool operator()(XObjectID id) override { return id.mSlot == slot; }
    } onlyChild;
    onlyChild.slot = c;
    tSimpleArray<XObjectID, 200> out;
    // The filter and the class must both accept an object. The true result goes with at least one
    // object found.
    EXPECT_TRUE(manager->getSpecialKindOfObject(VisitKey{85, true}, onlyChild, *XObject::_class(), out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].mSlot, c);
    XObjectID found;
    EXPECT_TRUE(manager->isDetectSpecialKindOfObject(VisitKey{86, true}, onlyChild, *XObject::_class(), &found));
    EXPECT_EQ(found.mSlot, c);
    onlyChild.slot = removed->getObjID().mSlot;
    EXPECT_FALSE(manager->isDetectSpecialKindOfObject(VisitKey{85, true}, onlyChild, *XObject::_class(), &found));
    // A search that fails leaves the caller's ID as it was, so found still holds the child from
    // the search before. Read it only after a true result.
    EXPECT_EQ(found.mSlot, c);
    // Insert refuses an ID whose object was removed, and one whose slot holds no object.
    EXPECT_FALSE(manager->insert(removed->getObjID()));
    EXPECT_FALSE(manager->insert(XObjectID(pool.getPoolIndex(), 999)));
}

TEST_F(EntityManagerTest, DynamicObjectsAreVisitedFromEveryCellWithinTheView)
{
    CellObject* still = make("GE2DTest_CellObject", {85});
    CellObject* dynamic = make("GE2DTest_CellObjectChild", {85});
    // The flag is set before build, since filing is what puts the object on the global list.
    dynamic->IsDynamic = true;
    dynamic->x = 1000;
    ASSERT_TRUE(manager->build(pool));
    EXPECT_TRUE(manager->insert(dynamic->getObjID()));  // listed once

    XUpdateAbleController updates;
    manager->getUpdateAble(VisitKey{85, true}, updates);
    // The dynamic object names cell 85 too but is counted once, and it comes after the objects of
    // the cell.
    ASSERT_EQ(updates.getCount(), 2);
    EXPECT_EQ(updates.getEntry(0), static_cast<IUpdateAble*>(still));
    EXPECT_EQ(updates.getEntry(1), static_cast<IUpdateAble*>(dynamic));

    updates.clear();
    manager->getUpdateAble(VisitKey{3000, true}, updates);
    ASSERT_EQ(updates.getCount(), 1);
    EXPECT_EQ(updates.getEntry(0), static_cast<IUpdateAble*>(dynamic));

    // A view that ends left of the dynamic object's box culls it.
    updates.clear();
    updates.setViewBox(0, 0, 999, 272);
    manager->getUpdateAble(VisitKey{3000, true}, updates);
    EXPECT_EQ(updates.getCount(), 0);
    XRenderAbleController renders;
    manager->getRenderAble(VisitKey{85, true}, renders);
    EXPECT_EQ(renders.getCount(), 2);

    tSimpleArray<XObjectID, 200> globals;
    EXPECT_TRUE(manager->getSpecialKindOfGlobalObject(VisitKey{-1, true}, *CellObject::_class(), globals));
    ASSERT_EQ(globals.size(), 1);
    EXPECT_EQ(globals[0].mSlot, dynamic->getObjID().mSlot);
    EXPECT_FALSE(manager->getSpecialKindOfGlobalObject(VisitKey{0, true}, nullptr, globals));

    // Clearing drops the cells and keeps the global objects.
    manager->clear();
    updates.clear();
    // The view is opened fully so that culling cannot hide the dynamic object; the count then
    // shows what the manager still lists. The still object is gone with the cells.
    updates.setViewBox(-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX);
    manager->getUpdateAble(VisitKey{85, true}, updates);
    ASSERT_EQ(updates.getCount(), 1);
    EXPECT_EQ(updates.getEntry(0), static_cast<IUpdateAble*>(dynamic));
}

// Level data may crowd a cell past the lists' 200 entries: the first 200
// are kept and one trace says so, the game goes on.
TEST_F(EntityManagerTest, ACrowdedCellKeepsTwoHundredAndTracesOnce)
{
    // 201 objects are one more than a list holds, which is enough to reach the limit.
    for (int i = 0; i < 201; ++i)
        make("GE2DTest_CellObject", {85});
    ASSERT_TRUE(manager->build(pool));
    std::vector<XObjectID> found;
    XUpdateAbleController updates;
    XRenderAbleController renders;
    std::string text = traced([&] {
        found = query(85, "XObject");
        manager->getUpdateAble(VisitKey{85, true}, updates);
        manager->getRenderAble(VisitKey{85, true}, renders);
        // A second fill without a clear meets the full list again: the count stays at 200 and no
        // second trace appears.
        manager->getRenderAble(VisitKey{85, true}, renders);
    });
    EXPECT_EQ(found.size(), 200u);
    EXPECT_EQ(updates.getCount(), 200);
    EXPECT_EQ(renders.getCount(), 200);
    EXPECT_EQ(countOf(text, "EntityManager: more than 200 objects found"), 1);
    EXPECT_EQ(countOf(text, "XUpdateAbleController: more than 200 entries"), 1);
    EXPECT_EQ(countOf(text, "XRenderAbleController: more than 200 entries"), 1);

    // The next frame traces again.
    renders.clear();
    // Clearing the controller is what allows its trace again, so a cell that stays crowded gives
    // one line for each clear and refill.
    text = traced([&] { manager->getRenderAble(VisitKey{85, true}, renders); });
    EXPECT_EQ(countOf(text, "XRenderAbleController: more than 200 entries"), 1);
}

}  // namespace
