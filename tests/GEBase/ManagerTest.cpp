#include "GEBase/Manager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Resource : TManagedItem<std::string> {
    explicit Resource(std::vector<std::string>* deleted) : mDeleted(deleted) {}
    ~Resource() override { mDeleted->push_back(mKey); }
    std::vector<std::string>* mDeleted;
};

// Keys starting with '!' cannot be loaded.
class Registry : public SimpleManager {
public:
    // Items report their deletion to deleted, which outlives the registry.
    explicit Registry(std::vector<std::string>& deleted) : deleted(deleted) {}
    int add(const std::string& key) override
    {
        if (int id = addRef(key))
            return id;
        if (!key.empty() && key[0] == '!')
            return 0;
        return insertItem(key, new Resource(&deleted));
    }
    void doDelete(int id) override { hooked.push_back(id); }
    int refCount(int id) const { return getItem(id) ? getItem(id)->mRefCount : -1; }

    std::vector<std::string>& deleted;
    std::vector<int> hooked;
};

TEST(Manager, AddDelAndDelAllRef)
{
    // Each row is one step on the same registry.
    enum Op { Add, Del, DelAll };
    struct Step {
        Op op;
        const char* key; // for Add
        int id;          // the id added (Add) or the id to drop
        int count;       // reference count of id afterwards, -1 when gone
        int hooks;       // doDelete calls so far
    };
    const Step steps[] = {
        {Add, "a", 1, 1, 0},
        {Add, "a", 1, 2, 0},       // same key, same id
        {Add, "b", 2, 1, 0},
        {Del, nullptr, 1, 1, 0},   // one reference left
        {Del, nullptr, 1, -1, 1},  // the last one removes it
        {Add, "a", 3, 1, 1},       // a new item with a higher id
        {Add, "!bad", 0, -1, 1},   // cannot be loaded: nothing registered
        {Add, "b", 2, 2, 1},
        {Add, "b", 2, 3, 1},
        {DelAll, nullptr, 2, -1, 2},
        {Del, nullptr, 2, -1, 2},  // gone: nothing happens
        {DelAll, nullptr, 9, -1, 2},
        {Del, nullptr, 0, -1, 2},
    };
    std::vector<std::string> deleted;
    Registry r(deleted);
    int row = 0;
    for (const Step& s : steps) {
        if (s.op == Add)
            EXPECT_EQ(r.add(s.key), s.id) << "row " << row;
        else if (s.op == Del)
            r.del(s.id);
        else
            r.delAllRef(s.id);
        if (s.id) {
            EXPECT_EQ(r.refCount(s.id), s.count) << "row " << row;
        }
        EXPECT_EQ(static_cast<int>(r.hooked.size()), s.hooks) << "row " << row;
        ++row;
    }
    EXPECT_EQ(r.hooked, (std::vector<int>{1, 2}));
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(r.getCount(), 1);
}

TEST(Manager, DestructionDeletesEveryItemOnceWithoutDerivedHook)
{
    std::vector<int> hooked;
    std::vector<std::string> deleted;
    {
        Registry r(deleted);
        r.add("x");
        r.add("y");
        r.add("y");
        r.add("z");
        r.del(r.add("z")); // back to one reference
        EXPECT_TRUE(deleted.empty());
        hooked = r.hooked;
    }
    EXPECT_TRUE(hooked.empty());
    EXPECT_EQ(deleted, (std::vector<std::string>{"x", "y", "z"}));
}

} // namespace
