// Per-frame stepping of the stage's playing objects: an object joins a
// pending list when it starts, moves to the active list at the next run and
// leaves it once its Update reports that it is done. Objects may start while
// the active list is being walked; they run from the next frame on.
#pragma once
#include <algorithm>
#include <functional>
#include <vector>

namespace IStage {

// Base of the objects an updater steps with an argument of type Arg; it adds
// no virtual operations.
template <class T, class Arg>
class ISUpdateAble {};

template <class T>
class tISUpdater {
public:
    struct ISUpdateItem {
        T* item;
        bool removed;

        // Kept sorted by object identity.
        static std::vector<ISUpdateItem> s_vUpdateItems;
        // Objects started since the last run.
        static std::vector<T*> s_vTmpUpdateItems;
    };

    // An object still in the active list is kept there (its removal is
    // cancelled); otherwise it waits in the pending list for the next run.
    static void Register(T* item)
    {
        for (ISUpdateItem& entry : ISUpdateItem::s_vUpdateItems) {
            if (entry.item == item) {
                entry.removed = false;
                return;
            }
        }
        auto& pending = ISUpdateItem::s_vTmpUpdateItems;
        if (std::find(pending.begin(), pending.end(), item) == pending.end())
            pending.push_back(item);
    }

    // Takes an object out of both lists for good (it is being destroyed);
    // during a run its entry is only cut loose and erased at the run's end.
    static void Unregister(T* item)
    {
        auto& pending = ISUpdateItem::s_vTmpUpdateItems;
        pending.erase(std::remove(pending.begin(), pending.end(), item), pending.end());
        auto& active = ISUpdateItem::s_vUpdateItems;
        for (ISUpdateItem& entry : active) {
            if (entry.item == item) {
                entry.item = nullptr;
                entry.removed = true;
            }
        }
        if (!s_running)
            eraseRemoved();
    }

    // Whether the object has an entry in the active list, removed or not.
    static bool IsActive(const T* item)
    {
        for (const ISUpdateItem& entry : ISUpdateItem::s_vUpdateItems) {
            if (entry.item == item)
                return true;
        }
        return false;
    }

    template <class Arg>
    static void Run(const Arg& arg)
    {
        auto& active = ISUpdateItem::s_vUpdateItems;
        auto& pending = ISUpdateItem::s_vTmpUpdateItems;
        if (!pending.empty()) {
            for (T* item : pending)
                active.push_back(ISUpdateItem{item, false});
            std::sort(active.begin(), active.end(), [](const ISUpdateItem& a, const ISUpdateItem& b) {
                return std::less<T*>()(a.item, b.item);
            });
            pending.clear();
        }
        // Indexes, not iterators: a step may start objects (pending list only)
        // or destroy one (its entry is cut loose, never erased mid-walk).
        s_running = true;
        for (size_t i = 0; i < active.size(); ++i) {
            if (active[i].removed || !active[i].item)
                continue;
            if (active[i].item->Update(arg) == 0)
                active[i].removed = true;
        }
        s_running = false;
        eraseRemoved();
    }

    // Empties both lists (the objects themselves are left alone).
    static void Clear()
    {
        ISUpdateItem::s_vUpdateItems.clear();
        ISUpdateItem::s_vTmpUpdateItems.clear();
    }

private:
    static void eraseRemoved()
    {
        auto& active = ISUpdateItem::s_vUpdateItems;
        active.erase(std::remove_if(active.begin(), active.end(), [](const ISUpdateItem& e) { return e.removed; }),
                     active.end());
    }

    static bool s_running;
};

template <class T>
std::vector<typename tISUpdater<T>::ISUpdateItem> tISUpdater<T>::ISUpdateItem::s_vUpdateItems;
template <class T>
std::vector<T*> tISUpdater<T>::ISUpdateItem::s_vTmpUpdateItems;
template <class T>
bool tISUpdater<T>::s_running = false;

}  // namespace IStage
