// Data tree: text load (into a reused tree), binary load, text and binary
// save, and load+unload of five generated documents (two of them measured
// records, a quarter of whose fractions are written at full precision);
// load+unload is compared with a JSON DOM parse and free of the same text;
// and finding an object member by key. Every benchmark's name starts with "DataTree/", so that one
// filter runs them all; a filter that names one side alone runs it in a
// process of its own (scripts/bench compares the two sides so).
// With "--cold DOCUMENT tree|json" the program makes the document, then
// loads and frees it once, as a title does with a file, and prints
// "COLD side document seconds faults": the CPU time and the page faults of
// that one load in a fresh process (scripts/bench runs it many times).
// With "--paired DOCUMENT ROUNDS" it loads and frees it ROUNDS times on each
// side, alternating, and prints "PAIRED document tree-seconds json-seconds
// ratio". With valgrind on the PATH it last counts each side's instructions
// for a load and free under callgrind, and those of a load of the text and
// of its binary form into one tree ("--count DOCUMENT warm|tree|json|forms"
// is a counting child), which the machine's load does not change: two
// RESULT lines a document ("DataTree/Instructions" selects them). The CPU
// times' ratios are reported beside them.
#include "BenchMain.h"
#include "InstructionCount.h"
#include "data_tree/GeneratedDocuments.h"
#include "data_tree/dt_core.h"

#include <rapidjson/document.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ctime>
#include <string>

namespace {

struct Document {
    const char* name;
    std::string text;
    std::vector<unsigned char> binary;
};

struct Tree {
    Tree() { dt_create_datatree(&tree, nullptr); }
    ~Tree()
    {
        dt_unload_datatree(tree);
        dt_destroy_datatree(tree);
    }
    dt_datatree_d* tree = nullptr;
};

std::vector<unsigned char> BinaryOf(const std::string& text)
{
    Tree t;
    dt_load_datatree_string(t.tree, text.c_str());
    unsigned char* bytes = nullptr;
    size_t size = 0;
    dt_save_datatree_bin(t.tree, &bytes, &size);
    std::vector<unsigned char> out(bytes, bytes + size);
    dt_free(reinterpret_cast<void**>(&bytes));
    return out;
}

void Bytes(benchmark::State& state, size_t n)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void LoadText(benchmark::State& state, const Document* doc)
{
    Tree t;
    for (auto _ : state)
        if (dt_load_datatree_string(t.tree, doc->text.c_str()) != 0)
            state.SkipWithError("the text did not load");
    Bytes(state, doc->text.size());
}

void LoadBinary(benchmark::State& state, const Document* doc)
{
    Tree t;
    for (auto _ : state)
        if (dt_load_datatree_bin(t.tree, doc->binary.data(), doc->binary.size()) != 0)
            state.SkipWithError("the binary form did not load");
    Bytes(state, doc->binary.size());
}

void SaveText(benchmark::State& state, const Document* doc)
{
    Tree t;
    dt_load_datatree_string(t.tree, doc->text.c_str());
    for (auto _ : state) {
        char* text = nullptr;
        dt_save_datatree_string(t.tree, &text, DT_TRUE);
        benchmark::DoNotOptimize(text);
        dt_free(reinterpret_cast<void**>(&text));
    }
}

void SaveBinary(benchmark::State& state, const Document* doc)
{
    Tree t;
    dt_load_datatree_string(t.tree, doc->text.c_str());
    for (auto _ : state) {
        unsigned char* bytes = nullptr;
        size_t size = 0;
        dt_save_datatree_bin(t.tree, &bytes, &size);
        benchmark::DoNotOptimize(bytes);
        dt_free(reinterpret_cast<void**>(&bytes));
    }
}

// Load and unload, as a title does with a file it reads once: a fresh tree
// each round, freed whole, the same work as the JSON parse beside it.
void LoadUnload(benchmark::State& state, const Document* doc)
{
    for (auto _ : state) {
        dt_datatree_d* tree = nullptr;
        dt_create_datatree(&tree, nullptr);
        if (dt_load_datatree_string(tree, doc->text.c_str()) != 0)
            state.SkipWithError("the text did not load");
        dt_unload_datatree(tree);
        dt_destroy_datatree(tree);
    }
    Bytes(state, doc->text.size());
}

// A fresh JSON document each round, parsed and freed.
void JsonDom(benchmark::State& state, const Document* doc)
{
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(doc->text.c_str());
        if (d.HasParseError())
            state.SkipWithError("the JSON parse failed");
        benchmark::DoNotOptimize(d);
    }
    Bytes(state, doc->text.size());
}

std::string ObjectText(int members)
{
    std::string text = "{";
    for (int i = 0; i < members; ++i)
        text += (i ? ",k" : "k") + std::to_string(i) + ":[" + std::to_string(i) + ",\"v a l\",2.5]";
    return text + "}";
}

void BM_FindMemberByKey(benchmark::State& state)
{
    const int members = static_cast<int>(state.range(0));
    Tree t;
    dt_load_datatree_string(t.tree, ObjectText(members).c_str());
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

struct Usage {
    double seconds;
    long faults;
};

Usage UsageNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return {double(t.tv_sec) + double(t.tv_nsec) * 1e-9, r.ru_minflt + r.ru_majflt};
}

// One load and free of the document in this process, measured alone.
int Cold(const Document* docs, size_t count, const char* name, const char* side)
{
    for (size_t i = 0; i < count; ++i) {
        if (strcmp(docs[i].name, name) != 0)
            continue;
        const char* text = docs[i].text.c_str();
        const bool tree = strcmp(side, "tree") == 0;
        const Usage before = UsageNow();
        bool loaded;
        if (tree) {
            dt_datatree_d* t = nullptr;
            dt_create_datatree(&t, nullptr);
            loaded = dt_load_datatree_string(t, text) == 0;
            dt_unload_datatree(t);
            dt_destroy_datatree(t);
        } else {
            rapidjson::Document* d = new rapidjson::Document;
            d->Parse(text);
            loaded = !d->HasParseError();
            delete d;
        }
        const Usage after = UsageNow();
        if (!loaded) {
            fprintf(stderr, "%s: the %s side did not load it\n", name, side);
            return 1;
        }
        printf("COLD %s %s %.9f %ld\n", tree ? "tree" : "json", name, after.seconds - before.seconds,
               after.faults - before.faults);
        return 0;
    }
    fprintf(stderr, "no document %s\n", name);
    return 1;
}

// Loads and frees the document ROUNDS times on each side in this process,
// the sides alternating (which goes first alternates too), and prints
// "PAIRED document tree-seconds json-seconds": the CPU time of each side
// summed over the rounds. A slow stretch of the machine falls on both
// sides alike.
int Paired(const Document* docs, size_t count, const char* name, int rounds)
{
    for (size_t i = 0; i < count; ++i) {
        if (strcmp(docs[i].name, name) != 0)
            continue;
        const char* text = docs[i].text.c_str();
        double tree = 0, json = 0;
        for (int r = 0; r < 2 * rounds; ++r) {
            const bool treeSide = (r % 2 == 0) == ((r / 2) % 2 == 0);
            const Usage before = UsageNow();
            if (treeSide) {
                dt_datatree_d* t = nullptr;
                dt_create_datatree(&t, nullptr);
                dt_load_datatree_string(t, text);
                dt_unload_datatree(t);
                dt_destroy_datatree(t);
            } else {
                rapidjson::Document* d = new rapidjson::Document;
                d->Parse(text);
                delete d;
            }
            const double spent = UsageNow().seconds - before.seconds;
            (treeSide ? tree : json) += spent;
        }
        printf("PAIRED %s %.9f %.9f %.3f\n", name, tree, json, json / tree);
        return 0;
    }
    fprintf(stderr, "no document %s\n", name);
    return 1;
}

// One load and free on either side.
bool LoadAndFree(const char* text, bool tree)
{
    if (tree) {
        dt_datatree_d* t = nullptr;
        dt_create_datatree(&t, nullptr);
        const bool loaded = dt_load_datatree_string(t, text) == 0;
        dt_unload_datatree(t);
        dt_destroy_datatree(t);
        return loaded;
    }
    rapidjson::Document* d = new rapidjson::Document;
    d->Parse(text);
    const bool loaded = !d->HasParseError();
    delete d;
    return loaded;
}

// Loads a text of this size this many times in one process for a count
// (each load under callgrind costs some fifty times its native time).
int CountedLoads(size_t bytes)
{
    return bytes < 10000 ? 100 : bytes < 1000000 ? 5 : 2;
}

// A counting child (under callgrind, from InstructionCount.h): "warm" loads
// and frees the document once on each side, then counts each side's loads
// in one process ("tree", "json", CountedLoads each); "tree" or "json" counts
// that side's one load in this fresh process ("cold"); "forms" counts the
// tree's loads of the text and of its binary form ("text", "binary",
// CountedLoads each).
int CountChild(const Document* docs, size_t count, const char* name, const char* mode)
{
    for (size_t i = 0; i < count; ++i) {
        if (strcmp(docs[i].name, name) != 0)
            continue;
        const char* text = docs[i].text.c_str();
        bool ok = true;
        if (strcmp(mode, "warm") == 0) {
            ok = LoadAndFree(text, true) && LoadAndFree(text, false);
            const int loads = CountedLoads(docs[i].text.size());
            CALLGRIND_START_INSTRUMENTATION;
            for (const bool tree : {true, false}) {
                CALLGRIND_ZERO_STATS;
                for (int n = 0; n < loads; ++n)
                    ok = LoadAndFree(text, tree) && ok;
                CALLGRIND_DUMP_STATS_AT(tree ? "tree" : "json");
            }
        } else if (strcmp(mode, "forms") == 0) {
            // The text and the binary form loaded into one tree, as the
            // timed LoadText and LoadBinary do, each once before counting.
            const std::vector<unsigned char> binary = BinaryOf(docs[i].text);
            Tree t;
            auto load = [&](bool fromBinary) {
                return (fromBinary ? dt_load_datatree_bin(t.tree, binary.data(), binary.size())
                                   : dt_load_datatree_string(t.tree, text)) == 0;
            };
            ok = load(false) && load(true);
            const int loads = CountedLoads(docs[i].text.size());
            CALLGRIND_START_INSTRUMENTATION;
            for (const bool fromBinary : {false, true}) {
                CALLGRIND_ZERO_STATS;
                for (int n = 0; n < loads; ++n)
                    ok = load(fromBinary) && ok;
                CALLGRIND_DUMP_STATS_AT(fromBinary ? "binary" : "text");
            }
        } else {
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_ZERO_STATS;
            ok = LoadAndFree(text, strcmp(mode, "tree") == 0);
            CALLGRIND_DUMP_STATS_AT("cold");
        }
        return ok ? 0 : 1;
    }
    return 1;
}

// The instructions of a load and free on each side, in one process (a mean
// over its counted loads) and as a single load in a fresh process, for every
// document; one RESULT line a document, the worse of the two ratios
// against the target, the wall time's ratio reported beside it.
void CountLoads(const Document* docs, size_t count, const std::map<std::string, double>& timed)
{
    // The CPU time's ratio of two timed benchmarks of the document, for the
    // RESULT line; empty when either did not run.
    auto timedRatio = [&](const char* slower, const char* faster, const char* name) {
        char wall[64] = "";
        const auto s = timed.find(std::string(slower) + name);
        const auto f = timed.find(std::string(faster) + name);
        if (s != timed.end() && f != timed.end() && f->second > 0)
            snprintf(wall, sizeof wall, "; CPU time %.2fx, reported", s->second / f->second);
        return std::string(wall);
    };
    const instr::CountFolder folder;
    for (size_t i = 0; i < count; ++i) {
        const Document& doc = docs[i];
        const int loads = CountedLoads(doc.text.size());
        const std::vector<instr::Dump> warm = folder.count({"--count", doc.name, "warm"});
        const std::vector<instr::Dump> coldTree = folder.count({"--count", doc.name, "tree"});
        const std::vector<instr::Dump> coldJson = folder.count({"--count", doc.name, "json"});
        const std::string group = std::string("data-tree load+free vs JSON DOM, instructions, ") + doc.name;
        if (warm.size() != 2 || coldTree.size() != 1 || coldJson.size() != 1 || warm[0].instructions <= 0
            || coldTree[0].instructions <= 0) {
            printf("RESULT %-52s     ---   (target >= 1.00) %s\n", group.c_str(),
                   instr::CountFailure("a counting run failed").c_str());
        } else {
            const double tree = warm[0].instructions / loads, json = warm[1].instructions / loads;
            const double inProcess = json / tree, cold = coldJson[0].instructions / coldTree[0].instructions;
            printf("%s: instructions a load+free, tree vs JSON DOM: in one process %.0f vs %.0f (%.3fx, mean of "
                   "%d), a single cold load %.0f vs %.0f (%.3fx)\n",
                   doc.name, tree, json, inProcess, loads, coldTree[0].instructions, coldJson[0].instructions, cold);
            const double worst = std::min(inProcess, cold);
            printf("RESULT %-52s %7.2fx  (target >= 1.00, worse of one process %.2fx and cold %.2fx%s) %s\n",
                   group.c_str(), worst, inProcess, cold,
                   timedRatio("DataTree/JsonDom/", "DataTree/LoadUnload/", doc.name).c_str(),
                   worst >= 1.0 ? "met" : "NOT MET");
        }
        // The binary form against the text, each loaded into one tree.
        const std::vector<instr::Dump> forms = folder.count({"--count", doc.name, "forms"});
        const std::string formsGroup = std::string("data-tree binary load vs its text load, instructions, ") + doc.name;
        if (forms.size() != 2 || forms[0].instructions <= 0 || forms[1].instructions <= 0) {
            printf("RESULT %-52s     ---   (target >= 3.00) %s\n", formsGroup.c_str(),
                   instr::CountFailure("a counting run failed").c_str());
            continue;
        }
        const double ratio = forms[0].instructions / forms[1].instructions;
        printf("%s: instructions a load, text vs binary form: %.0f vs %.0f (%.3fx, mean of %d)\n", doc.name,
               forms[0].instructions / loads, forms[1].instructions / loads, ratio, loads);
        printf("RESULT %-52s %7.2fx  (target >= 3.00%s) %s\n", formsGroup.c_str(), ratio,
               timedRatio("DataTree/LoadText/", "DataTree/LoadBinary/", doc.name).c_str(),
               ratio >= 3.0 ? "met" : "NOT MET");
    }
}

} // namespace

int main(int argc, char** argv)
{
    static Document docs[] = {
        {"config-2KB", gendoc::ConfigDocument(), {}},
        {"nested-200KB", gendoc::SmallNestedDocument(), {}},
        {"nested-5MB", gendoc::LargeNestedDocument(), {}},
        {"measured-200KB", gendoc::SmallMeasuredDocument(), {}},
        {"measured-5MB", gendoc::LargeMeasuredDocument(), {}},
    };
    if (argc == 4 && strcmp(argv[1], "--cold") == 0)
        return Cold(docs, sizeof docs / sizeof docs[0], argv[2], argv[3]);
    if (argc == 4 && strcmp(argv[1], "--paired") == 0)
        return Paired(docs, sizeof docs / sizeof docs[0], argv[2], atoi(argv[3]));
    if (argc == 4 && strcmp(argv[1], "--count") == 0)
        return CountChild(docs, sizeof docs / sizeof docs[0], argv[2], argv[3]);
    std::vector<bench::Ratio> ratios;
    for (Document& doc : docs) {
        doc.binary = BinaryOf(doc.text);
        const std::string n = doc.name;
        benchmark::RegisterBenchmark(("DataTree/LoadText/" + n).c_str(), LoadText, &doc);
        benchmark::RegisterBenchmark(("DataTree/LoadBinary/" + n).c_str(), LoadBinary, &doc);
        benchmark::RegisterBenchmark(("DataTree/SaveText/" + n).c_str(), SaveText, &doc);
        benchmark::RegisterBenchmark(("DataTree/SaveBinary/" + n).c_str(), SaveBinary, &doc);
        benchmark::RegisterBenchmark(("DataTree/LoadUnload/" + n).c_str(), LoadUnload, &doc);
        benchmark::RegisterBenchmark(("DataTree/JsonDom/" + n).c_str(), JsonDom, &doc);
        // The measured records have a line of their own, so that the
        // other documents' line stays comparable with earlier runs.
        const bool measured = n.compare(0, 9, "measured-") == 0;
        // In CPU time: reported, the instruction counts below carry the
        // target.
        ratios.push_back({measured ? "data-tree load+free vs JSON DOM parse+free, measured"
                                   : "data-tree load+free vs JSON DOM parse+free",
                          "load+free vs JSON DOM parse+free, " + n,
                          "DataTree/JsonDom/" + n, "DataTree/LoadUnload/" + n, 1.0, true, false, false});
        ratios.push_back({"data-tree binary load vs its text load", "binary load vs text load, " + n,
                          "DataTree/LoadText/" + n, "DataTree/LoadBinary/" + n, 3.0, true, false, false});
    }
    std::map<std::string, double> timed;
    const int result = bench::Main(argc, argv, ratios, &timed);
    if (bench::Selected(argc, argv, "DataTree/Instructions")) {
        if (instr::HaveValgrind())
            CountLoads(docs, sizeof docs / sizeof docs[0], timed);
        else
            printf("RESULT %-52s     ---   (target >= 1.00) NOT MET: valgrind is not installed\n",
                   "data-tree load+free vs JSON DOM, instructions");
    }
    return result;
}
