// A cache of loaded resources by file name, kept per element (a control's
// images, an image element's animated pictures). Each entry gets an id from
// one counter shared by all caches; emptying the cache releases every entry
// through the resource type's releaser.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "xui/Core/XuiTexture.h"

namespace Xui {

// The id counter shared by every cache: the next add takes ++s_id.
inline uint32_t g_ResCacheId = 0;

template <class T>
class XuiResCache {
public:
    struct Item {
        T* pRes;
        const std::string* pName;  // the key in the name map
        int32_t nRef;
    };

    XuiResCache() = default;
    XuiResCache(const XuiResCache&) = delete;
    XuiResCache& operator=(const XuiResCache&) = delete;
    ~XuiResCache() { Clear(); }

    // The new entry's id; 0 and nothing stored when the name is present.
    uint32_t Add(const char* name, T* res)
    {
        std::string key(name ? name : "");
        if (m_Ids.count(key))
            return 0;
        uint32_t id = ++g_ResCacheId;
        auto entry = m_Ids.emplace(key, id).first;
        m_Items[id] = Item{res, &entry->first, 1};
        return id;
    }

    // The resource cached under the name, or null.
    T* Find(const char* name) const
    {
        auto it = m_Ids.find(name ? name : "");
        if (it == m_Ids.end())
            return nullptr;
        auto item = m_Items.find(it->second);
        return item == m_Items.end() ? nullptr : item->second.pRes;
    }

    bool Empty() const { return m_Items.empty(); }
    size_t Count() const { return m_Items.size(); }

    // Releases every resource and forgets every name.
    void Clear()
    {
        // Taken out first so that a releaser that reaches this cache sees it empty.
        std::map<uint32_t, Item> items;
        items.swap(m_Items);
        m_Ids.clear();
        for (auto& entry : items)
            XuiResDtor<T>::Dtor(entry.second.pRes);
    }

private:
    std::map<std::string, uint32_t> m_Ids;
    std::map<uint32_t, Item> m_Items;
};

}  // namespace Xui
