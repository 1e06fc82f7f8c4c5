#include "GEBase/LiveObjects.h"

#include "GEBase/trace.h"

#include <cstdlib>
#include <mutex>

namespace {

// An open-addressed table (linear probing, no per-entry allocation): a scene
// enters and removes hundreds of objects in one frame, and a node-based map
// made each of them a heap block.
struct Slot {
    const void* object;  // null: empty
    uint32_t generation;
};

struct Table {
    std::mutex lock;  // content is also loaded on the boot thread
    Slot* slots = nullptr;
    size_t mask = 0;  // capacity - 1 (capacity a power of two)
    size_t count = 0;
    uint32_t next = 0;
};

Table& TheTable()
{
    static Table* table = new Table;  // outlives every static destructor that frees an object
    return *table;
}

size_t Home(const void* object, size_t mask)
{
    // Blocks are aligned, so the low bits carry little; a Fibonacci multiply
    // spreads the rest.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) >> 3) * 0x9E3779B97F4A7C15ull) & mask;
}

// The slot holding the object, or the empty slot where it would go.
Slot& Find(Table& table, const void* object)
{
    size_t i = Home(object, table.mask);
    while (table.slots[i].object && table.slots[i].object != object)
        i = (i + 1) & table.mask;
    return table.slots[i];
}

// Doubles the table; false when memory runs out (the table is unchanged).
bool Grow(Table& table)
{
    const size_t capacity = table.slots ? (table.mask + 1) * 2 : 256;
    Slot* slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
    if (!slots)
        return false;
    Slot* old = table.slots;
    const size_t oldCapacity = old ? table.mask + 1 : 0;
    table.slots = slots;
    table.mask = capacity - 1;
    for (size_t i = 0; i < oldCapacity; ++i)
        if (old[i].object)
            Find(table, old[i].object) = old[i];
    std::free(old);
    return true;
}

}  // namespace

uint32_t LiveObjects::Add(const void* object)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    // Kept at most half full so that probes stay short.
    if ((table.count + 1) * 2 > table.mask + 1 && !Grow(table)) {
        TRACE_ALWAYS("out of memory: an object is not entered as live");
        return 0;
    }
    // 0 means "not alive"; a wrapped counter skips it.
    if (++table.next == 0)
        ++table.next;
    // Null marks an empty slot; a null object is never alive anyway.
    if (!object)
        return table.next;
    Slot& slot = Find(table, object);
    if (!slot.object) {
        slot.object = object;
        ++table.count;
    }
    slot.generation = table.next;
    return table.next;
}

void LiveObjects::Remove(const void* object)
{
    if (!object)
        return;
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    if (!table.slots)
        return;
    Slot* hole = &Find(table, object);
    if (!hole->object)
        return;
    --table.count;
    // Backward shift: move each later entry of the run whose home is not
    // between the hole and itself into the hole, so that no probe meets a gap
    // before its entry.
    size_t i = static_cast<size_t>(hole - table.slots);
    size_t j = i;
    for (;;) {
        j = (j + 1) & table.mask;
        if (!table.slots[j].object)
            break;
        const size_t home = Home(table.slots[j].object, table.mask);
        const bool reachable = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!reachable) {
            table.slots[i] = table.slots[j];
            i = j;
        }
    }
    table.slots[i] = Slot{nullptr, 0};
}

uint32_t LiveObjects::Generation(const void* object)
{
    if (!object)
        return 0;
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    if (!table.slots)
        return 0;
    const Slot& slot = Find(table, object);
    return slot.object ? slot.generation : 0;
}

bool LiveObjects::IsAlive(const void* object, uint32_t generation)
{
    return generation != 0 && Generation(object) == generation;
}
