// Reference-counted registries: shared resources named by a key get small
// integer ids from 1 (never reused) and are deleted when their last user
// lets go of them.
#pragma once
#include <map>
#include <string>

template <class Key>
class TManagedItem {
public:
    TManagedItem() : mRefCount(0), mKey() {}
    virtual ~TManagedItem() {}

    int mRefCount;
    Key mKey;
};

template <class Id, class Key>
class Manager {
public:
    typedef TManagedItem<Key> Item;

    Manager() : mLastId(0) {}
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Registries implement add with addRef and insertItem: an id, or 0 when
    // the resource cannot be loaded.
    virtual Id add(const Key& key) = 0;
    // Called before an item goes.
    virtual void doDelete(Id) {}
    // Removes the item whatever its count.
    virtual void delAllRef(Id id)
    {
        auto it = mItemMap.find(id);
        if (it == mItemMap.end() || !it->second)
            return;
        remove(id);
    }
    // Lets go of one reference; the last one removes the item.
    virtual void del(Id id)
    {
        auto it = mItemMap.find(id);
        if (it == mItemMap.end())
            return;
        Item* item = it->second;
        if (!item || item->mRefCount-- != 1)
            return;
        remove(id);
    }
    // Runs only Manager's own doDelete: a derived registry is already gone.
    virtual ~Manager()
    {
        for (auto& entry : mKeyMap)
            doDelete(entry.second);
        for (auto& entry : mItemMap)
            delete entry.second;
        mKeyMap.clear();
        mItemMap.clear();
    }

    // The item of an id, null when there is none.
    Item* getItem(Id id) const
    {
        auto it = mItemMap.find(id);
        return it == mItemMap.end() ? nullptr : it->second;
    }
    int getCount() const { return static_cast<int>(mItemMap.size()); }

protected:
    // When key is registered, takes one more reference and returns its id;
    // else 0.
    Id addRef(const Key& key)
    {
        auto it = mKeyMap.find(key);
        if (it == mKeyMap.end())
            return 0;
        if (Item* item = getItem(it->second))
            ++item->mRefCount;
        return it->second;
    }
    // Registers a new item for key with one reference; returns its id.
    Id insertItem(const Key& key, Item* item)
    {
        Id id = static_cast<Id>(++mLastId);
        item->mKey = key;
        item->mRefCount = 1;
        mKeyMap[key] = id;
        mItemMap[id] = item;
        return id;
    }

    std::map<Key, Id> mKeyMap;
    std::map<Id, Item*> mItemMap;
    int mLastId;

private:
    void remove(Id id)
    {
        doDelete(id);
        auto it = mItemMap.find(id);
        if (it == mItemMap.end())
            return;
        Item* item = it->second;
        mItemMap.erase(it);
        if (item) {
            auto key = mKeyMap.find(item->mKey);
            if (key != mKeyMap.end() && key->second == id)
                mKeyMap.erase(key);
        }
        delete item;
    }
};

class SimpleManager : public Manager<int, std::string> {
public:
    ~SimpleManager() override;
};
