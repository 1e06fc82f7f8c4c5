/*
 * Drives object pools and the handles that name their objects. A handle holds a pool index, a slot
 * and a generation; resolving it goes from the index to a live pool and from there to the object
 * in the slot. The tests follow that path for pooled objects, for a pool's owner and from Lua
 * scripts, and then test reuse and the limit on slots. Pools register in one static table, so a
 * pool that outlived its test would shift the indices a later test expects.
 */
#include "GE2D/BaseObject/XObjectPool.h"
#include "GEBase/RflxMessage.h"
#include "GameObjectTestClasses.h"
#include "ScriptManager/ScriptApi.h"
#include "ScriptManager/lua_tinker.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class XObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override { initReflection(); }
};

TEST_F(XObjectPoolTest, EqualityComparesPoolSlotAndGenerationAndValidityNeedsALivePool)
{
    struct Case {
        XObjectID a, b;
        bool equal;
    };
    const Case pairs[] = {
        {{0, 5, 3}, {0, 5, 3}, true},
        {{0, 5, 3}, {1, 5, 3}, false},
        {{0, 5, 3}, {0, 6, 3}, false},
        {{0, 5, 3}, {0, 5, 4}, false},
        {{2, 0x7FFF, 1}, {0, 0x7FFF, 1}, false},
        {INVALID_OBJID, INVALID_OBJID, true},
    };
    for (const Case& c : pairs) {
        EXPECT_EQ(isObjectIDEqual(c.a, c.b), c.equal) << c.a.toUInt() << " " << c.b.toUInt();
        EXPECT_EQ(isObjectIDNotEqual(c.a, c.b), !c.equal);
    }
    // A valid handle also names a live pool under the generation it has.
    XObjectPool pool;
    const int16_t index = pool.getPoolIndex();
    struct Validity {
        XObjectID id;
        bool valid;
    };
    // Validity depends on the handle and the pool table, not on what the slot holds: the pool is
    // still empty, yet its handles for slots 0 and 0x7FFF are valid. Slot 0xFFFF, a negative
    // index, another generation and an index without a live pool each make a handle invalid.
    const Validity ids[] = {
        {{index, 0xFFFF, pool.getGeneration()}, false},
        {{-1, 0, pool.getGeneration()}, false},
        {pool.idOf(0), true},
        {INVALID_OBJID, false},
        {pool.idOf(0x7FFF), true},
        {{index, 0}, false},
        {{index, 0, pool.getGeneration() + 1}, false},
        {{int16_t(index + 1), 0, pool.getGeneration()}, false},
    };
    for (const Validity& c : ids)
        EXPECT_EQ(isObjectIDValid(c.id), c.valid) << c.id.toUInt() << " generation " << c.id.mGeneration;
    EXPECT_EQ(INVALID_OBJID.toUInt(), 0xFFFFFFFFu);
    // The slot goes into the upper 16 bits and the pool index into the lower 16, so slot 5 in pool
    // 1 gives 5 * 65536 + 1 = 327681.
    EXPECT_EQ(XObjectID(1, 5).toUInt(), 5u * 65536 + 1);
    // Index -2 is packed as 0xFFFE and has to come back with its sign. The 32 bits have no room
    // for the generation, so the unpacked handle equals one built without it.
    EXPECT_TRUE(isObjectIDEqual(XObjectID::fromUInt(XObjectID(-2, 9).toUInt()), XObjectID(-2, 9)));
}

TEST_F(XObjectPoolTest, HandlesResolveOnlyInTheirPoolAndRemovalKeepsTheObject)
{
    XObjectPool pool;
    XObjectPool other;
    XObject* plain = pool.CreateGameObject("XObject");
    XObject* cell = pool.CreateGameObject("GE2DTest_CellObject");
    ASSERT_TRUE(plain && cell);
    EXPECT_EQ(plain->getObjID().mSlot, 0);
    EXPECT_EQ(cell->getObjID().mSlot, 1);
    EXPECT_EQ(cell->getObjID().mPoolIndex, pool.getPoolIndex());
    EXPECT_FALSE(cell->IsDynamic);
    EXPECT_EQ(cell->getWorld(), nullptr);

    const XObjectID id = cell->getObjID();
    EXPECT_EQ(id.getObj(true), cell);
    EXPECT_EQ(id.getObj2(), cell);
    // The same slot in another pool, a slot past the table, a pool that is not.
    EXPECT_EQ(other.idOf(1).getObj(false), nullptr);
    EXPECT_EQ(pool.idOf(2).getObj(false), nullptr);
    EXPECT_EQ(XObjectID(-1, 1).getObj(false), nullptr);
    EXPECT_EQ(XObjectID(int16_t(XObjectPool::sPoolTable.size()), 1).getObj(false), nullptr);

    // Removal marks the object invalid but leaves it in its slot. Lookups that ask for a valid
    // object now give null, getTypedObj2 among them, while those passing false still reach it.
    id.removeObj();
    EXPECT_EQ(id.getObj(true), nullptr);
    EXPECT_EQ(id.getObj(false), cell);
    EXPECT_FALSE(cell->isValid());
    EXPECT_EQ(id.getTypedObj2<CellObject>(), nullptr);
    CellObject* out = nullptr;
    EXPECT_EQ(id.getTypedObj<CellObject>(out, false), cell);
    EXPECT_EQ(out, cell);
    EXPECT_EQ(plain->getObjID().getTypedObj2<CellObject>(), nullptr);
    EXPECT_EQ(plain->getObjID().getTypedObj2<XObject>(), plain);
}

TEST_F(XObjectPoolTest, TheOwnerSlotNamesThePoolsOwner)
{
    XObjectPool pool;
    const XObjectID owner = pool.idOf(kXObjectOwnerSlot);
    EXPECT_EQ(owner.getTypedObj2<XObject>(), nullptr);  // no owner yet

    CellObject world;
    pool.setOwner(&world);
    // The owner is reached by typed lookup; getObj2 gives null for this slot even when an owner is
    // set. The class check applies here too, hence null for CellObjectChild.
    EXPECT_EQ(owner.getObj2(), nullptr);
    EXPECT_EQ(owner.getTypedObj2<CellObject>(), &world);
    EXPECT_EQ(owner.getTypedObj2<CellObjectChild>(), nullptr);
    owner.removeObj();
    EXPECT_TRUE(world.isValid());

    // An owner handle of a pool that does not exist: null and a trace.
    const XObjectID stray(int16_t(XObjectPool::sPoolTable.size() + 3), kXObjectOwnerSlot);
    std::string text = traced([&] { EXPECT_EQ(stray.getTypedObj2<CellObject>(), nullptr); });
    EXPECT_NE(text.find("names no pool"), std::string::npos);
}

TEST_F(XObjectPoolTest, CreationByNameRefusesWhatIsNoGameObject)
{
    XObjectPool pool;
    std::string text = traced([&] {
        EXPECT_EQ(pool.CreateGameObject("NoSuchClass"), nullptr);
        // Game objects derive from this class, but it is no game object itself, so a name that
        // resolves to a class is not enough for creation.
        EXPECT_EQ(pool.CreateGameObject("RflxDynamicObject"), nullptr);
        // The casts pick an overload, since a bare nullptr would fit both the name and the class
        // version.
        EXPECT_EQ(pool.CreateGameObject(static_cast<const char*>(nullptr)), nullptr);
        EXPECT_EQ(pool.CreateGameObject(static_cast<rflx::_Class*>(nullptr)), nullptr);
        const XObjectID refused = pool.add(nullptr);
        EXPECT_EQ(refused.mSlot, INVALID_OBJID.mSlot);
        EXPECT_EQ(refused.mPoolIndex, INVALID_OBJID.mPoolIndex);
    });
    EXPECT_NE(text.find("RflxDynamicObject is no game object"), std::string::npos);
    EXPECT_NE(text.find("was given no object to add"), std::string::npos);
    // Refusals use up no slot: the pool stays empty and the next object still gets slot 0.
    EXPECT_EQ(pool.size(), 0u);
    XObject* child = pool.CreateGameObject(rflx::findClass("GE2DTest_CellObjectChild"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getObjID().mSlot, 0);

    // "IsDynamic" is reflected in group "Core", false by default.
    const rflx::PropDef* dynamic = rflx::getClassProperty(*XObject::_class(), "IsDynamic");
    ASSERT_NE(dynamic, nullptr);
    EXPECT_STREQ(dynamic->group, "Core");
    child->IsDynamic = true;
    EXPECT_EQ(rflx::setObjectPropertiesDefault(child, *XObject::_class(), true), rflx::ec_ok);
    EXPECT_FALSE(child->IsDynamic);
}

TEST_F(XObjectPoolTest, ClassTestsAskWhetherTheClassDerives)
{
    XObjectPool pool;
    XObject* child = pool.CreateGameObject("GE2DTest_CellObjectChild");
    XObject* parent = pool.CreateGameObject("GE2DTest_CellObject");
    ASSERT_TRUE(child && parent);
    struct Case {
        const char* name;
        bool derives;
    };
    // A class does not count as derived from itself, so the child's own name gives false while its
    // ancestors give true. An unknown name and a null one match nothing.
    const Case cases[] = {
        {"GE2DTest_CellObjectChild", false}, {"GE2DTest_CellObject", true}, {"XObject", true},
        {"RflxDynamicObject", true},         {"NoSuchClass", false},        {nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(child->isKindOfByName(c.name), c.derives) << (c.name ? c.name : "null");
        EXPECT_EQ(child->isChildOfByName(c.name), c.derives) << (c.name ? c.name : "null");
    }
    EXPECT_TRUE(child->isKindOfByObj(parent));
    EXPECT_FALSE(parent->isKindOfByObj(child));
    EXPECT_FALSE(child->isChildOfByObj(child));
    EXPECT_FALSE(child->isKindOfByObj(nullptr));
    EXPECT_TRUE(child->isKindOfByTypeInfo(*XObject::_class()));
    EXPECT_FALSE(child->isChildOfByTypeInfo(nullptr));
}

TEST_F(XObjectPoolTest, PoolIndicesAreReusedAndClearRestartsSlots)
{
    auto first = std::make_unique<XObjectPool>();
    auto second = std::make_unique<XObjectPool>();
    const short firstIndex = first->getPoolIndex();
    // A new pool takes the lowest free index, so these two get 0 and 1, and the third pool takes
    // over the index of the first.
    EXPECT_EQ(firstIndex, 0);  // every earlier pool is gone
    EXPECT_EQ(second->getPoolIndex(), firstIndex + 1);
    XObject* object = first->CreateGameObject("XObject");
    const XObjectID id = object->getObjID();
    first.reset();
    EXPECT_EQ(XObjectPool::getPool(firstIndex), nullptr);
    EXPECT_EQ(id.getObj(false), nullptr);
    auto third = std::make_unique<XObjectPool>();
    EXPECT_EQ(third->getPoolIndex(), firstIndex);
    EXPECT_EQ(id.getObj(false), nullptr);  // the new pool is empty

    third->CreateGameObject("XObject");
    third->CreateGameObject("XObject");
    third->clear();
    EXPECT_EQ(third->size(), 0u);
    // The pool takes over an object that add accepts, so the test does not delete it. Slot 0 shows
    // that clear restarts the numbering instead of going on at 2.
    XObject* added = new CellObject;
    EXPECT_EQ(third->add(added).mSlot, 0);
    EXPECT_EQ(third->idOf(0).getObj(true), added);
}

TEST_F(XObjectPoolTest, SlotsSkipTheOwnerSlotAndStopBeforeTheInvalidOne)
{
    XObjectPool pool;
    for (unsigned i = 0; i < kXObjectOwnerSlot; ++i)
        ASSERT_NE(pool.CreateGameObject("XObject"), nullptr);
    XObject* past = pool.CreateGameObject("XObject");
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(past->getObjID().mSlot, kXObjectOwnerSlot + 1);
    EXPECT_EQ(pool.get(pool.idOf(kXObjectOwnerSlot)), nullptr);

    struct CountAll : XObjectTaskFunction {
        unsigned count = 0;
        void operator()(XObject*) override { ++count; }
    } countAll;
    // The range is given in slots, and size counts the skipped owner slot too. The callback is not
    // run for that gap, so the count is the objects from the loop plus the one past it.
    pool.forEach(countAll, 0, pool.size());
    EXPECT_EQ(countAll.count, unsigned(kXObjectOwnerSlot) + 1);

    // At the limit slots 0 to 0xFFFE are used up, 65535 in number, and 65534 of them hold objects
    // because the owner slot stays empty.
    while (pool.size() < kXObjectInvalidSlot)
        ASSERT_NE(pool.CreateGameObject("XObject"), nullptr);
    // Slot 0xFFFF would be an invalid handle: refused, and the object is
    // deleted once only (the pool's destructor runs under the sanitizer).
    std::string text = traced([&] {
        EXPECT_EQ(pool.CreateGameObject("XObject"), nullptr);
        XObject* refused = new XObject;
        // Ownership passes to the pool on success alone, so after a refusal the caller still has
        // to delete the object.
        EXPECT_EQ(pool.add(refused).mSlot, kXObjectInvalidSlot);
        delete refused;
    });
    EXPECT_EQ(countOf(text, "is full"), 2);
    EXPECT_EQ(pool.size(), unsigned(kXObjectInvalidSlot));

    struct MatchAll : XObjectFindFunction {
        bool operator()(XObject*) override { return true; }
    } matchAll;
    tSimpleArray<XObjectID, 200> found;
    // The entry put in beforehand shows that find empties the result first: the range from 5 to 5
    // covers no slot, yet the old entry is gone.
    found.push_back(INVALID_OBJID);
    pool.find(matchAll, found, 5, 5);
    EXPECT_TRUE(found.empty());
    // Every object matches, far more than the array's 200 places. The search goes up from slot 0,
    // keeps slots 0 to 199 and reports the overflow once, not once per object.
    text = traced([&] { pool.find(matchAll, found, 0, pool.size()); });
    EXPECT_EQ(found.size(), 200);
    EXPECT_EQ(found[199].mSlot, 199);
    EXPECT_EQ(countOf(text, "the rest are left out"), 1);
}

// Scripts reach handles and objects through the classes the hook registers.
TEST_F(XObjectPoolTest, ScriptsReadHandlesAndAClearedObjectAnswersNothing)
{
    ASSERT_EQ(crim::cmInit(), 0);
    lua_State* L = crim::_internal::_current_lua_context();
    XObject::_initializeHook();
    {
        XObjectPool pool;
        XObject* object = pool.CreateGameObject("GE2DTest_CellObjectChild");
        ASSERT_NE(object, nullptr);
        lua_tinker::push<XObject*>(L, object);
        lua_setglobal(L, "obj");
        auto run = [](const char* code) {
            return crim::cmRunString(code, nullptr, nullptr, nullptr, crim::cmOnError, crim::cmOnError, nullptr);
        };
        auto global = [L](const char* name) {
            lua_getglobal(L, name);
            std::string text = lua_isnil(L, -1)       ? "nil"
                               : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                      : lua_tostring(L, -1);
            lua_pop(L, 1);
            return text;
        };
        EXPECT_EQ(run("id = obj:getObjID()\n"
                      "valid = obj:isValid()\n"
                      "idValid = isObjectIDValid(id)\n"
                      "same = isObjectIDEqual(id, obj:getObjID())\n"
                      "kind = obj:isKindOfByName('GE2DTest_CellObject')\n"
                      "own = obj:isKindOfByName('GE2DTest_CellObjectChild')\n"
                      "found = id:getObj(true):isValid()\n"
                      "obj:setValid(false)\n"
                      "gone = id:getObj(true) == nil\n"),
                  0);
        EXPECT_EQ(global("valid"), "true");
        EXPECT_EQ(global("idValid"), "true");
        EXPECT_EQ(global("same"), "true");
        EXPECT_EQ(global("kind"), "true");
        EXPECT_EQ(global("own"), "false");
        EXPECT_EQ(global("found"), "true");
        EXPECT_EQ(global("gone"), "true");
        EXPECT_FALSE(object->isValid());

        // The script keeps the object's address past the pool's clear.
        pool.clear();
        // A method call on a cleared object gives nil and raises no script error, so the run still
        // returns 0.
        EXPECT_EQ(run("after = obj:isValid()\n"
                      "stale = id:getObj(false) == nil\n"),
                  0);
        EXPECT_EQ(global("after"), "nil");
        EXPECT_EQ(global("stale"), "true");
    }
    // The global still holds the address of an object that no longer exists, so it is dropped
    // before shutdown.
    lua_pushnil(L);
    lua_setglobal(L, "obj");
    EXPECT_EQ(crim::cmUninit(), 0);
}

}  // namespace
