// Data tree: finding members by key, and loading the same tree from its text
// and binary forms.
#include "data_tree/dt_core.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string object_text(int members)
{
    std::string text = "{";
    for (int i = 0; i < members; ++i)
        text += (i ? ",k" : "k") + std::to_string(i) + ":[" + std::to_string(i) + ",\"v a l\",2.5]";
    return text + "}";
}

struct LoadedTree {
    explicit LoadedTree(int members)
    {
        dt_create_datatree(&tree, nullptr);
        dt_load_datatree_string(tree, object_text(members).c_str());
    }
    ~LoadedTree()
    {
        dt_unload_datatree(tree);
        dt_destroy_datatree(tree);
    }
    dt_datatree_d* tree = nullptr;
};

void BM_FindMemberByKey(benchmark::State& state)
{
    const int members = static_cast<int>(state.range(0));
    LoadedTree t(members);
    dt_value_d* key = nullptr;
    dt_create_value(t.tree, &key, nullptr, nullptr, DT_STRING, ("k" + std::to_string(members / 2)).c_str());
    for (auto _ : state) {
        dt_value_d* found = nullptr;
        dt_find_object_member_by_key(t.tree, dt_root_as_object(t.tree), key, &found, nullptr);
        benchmark::DoNotOptimize(found);
    }
    dt_destroy_value(t.tree, key);
}
BENCHMARK(BM_FindMemberByKey)->Range(16, 16384);

void BM_LoadText(benchmark::State& state)
{
    const std::string text = object_text(static_cast<int>(state.range(0)));
    dt_datatree_d* tree = nullptr;
    dt_create_datatree(&tree, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(dt_load_datatree_string(tree, text.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    dt_unload_datatree(tree);
    dt_destroy_datatree(tree);
}
BENCHMARK(BM_LoadText)->Range(64, 4096);

void BM_LoadBinary(benchmark::State& state)
{
    LoadedTree t(static_cast<int>(state.range(0)));
    unsigned char* bytes = nullptr;
    size_t size = 0;
    dt_save_datatree_bin(t.tree, &bytes, &size);
    for (auto _ : state)
        benchmark::DoNotOptimize(dt_load_datatree_bin(t.tree, bytes, size));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    dt_free(reinterpret_cast<void**>(&bytes));
}
BENCHMARK(BM_LoadBinary)->Range(64, 4096);

} // namespace

BENCHMARK_MAIN();
