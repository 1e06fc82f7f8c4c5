#include "GEBase/LiveObjects.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Table {
    std::mutex lock;  // content is also loaded on the boot thread
    std::unordered_map<const void*, uint32_t> generations;
    uint32_t next = 0;
};

Table& TheTable()
{
    static Table* table = new Table;  // outlives every static destructor that frees an object
    return *table;
}

}  // namespace

uint32_t LiveObjects::Add(const void* object)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    // 0 means "not alive"; a wrapped counter skips it.
    if (++table.next == 0)
        ++table.next;
    table.generations[object] = table.next;
    return table.next;
}

void LiveObjects::Remove(const void* object)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    table.generations.erase(object);
}

uint32_t LiveObjects::Generation(const void* object)
{
    if (!object)
        return 0;
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.generations.find(object);
    return it == table.generations.end() ? 0 : it->second;
}

bool LiveObjects::IsAlive(const void* object, uint32_t generation)
{
    return generation != 0 && Generation(object) == generation;
}
