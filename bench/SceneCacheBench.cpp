// Scene cache: loading a scene's ".xub" cache beside parsing and converting
// its ".xui" text, for every scene of the sample (each folder of sample/Data)
// and a generated scene of about 500 elements, with the classes the scenes name registered as the title and the
// acceptance module register them (the built-in, the stage's and the test
// classes), so that both sides look their classes and properties up. The
// CPU time's ratios are reported; with valgrind on the PATH the target is
// held by each side's instructions under callgrind ("--count" is the
// counting child, run in the count folder of InstructionCount.h;
// "Scene/Instructions" selects it), with the system calls
// of one cache load beside them ("--syscalls SCENE" is the traced child).
#include "BenchMain.h"
#include "InstructionCount.h"
#include "IStage/IStageModule.h"
#include "xui/Acceptance/AcceptanceClasses.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiObjectDataBinary.h"
#include "xui/Core/XuiParser.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const size_t kSmallSceneBytes = 1024;

struct Scene {
    std::string name;
    std::string xui; // path of the scene file in the scratch folder
    std::string xub;
    size_t bytes; // of the text
};

void Free(XUIObjectData* data)
{
    XUIObjectData_Destruct(data);
    XuiFree(data);
}

// Loads the scene again and again from its text, or from its cache.
void Load(benchmark::State& state, const Scene* scene, bool fromCache)
{
    for (auto _ : state) {
        XUIObjectData* data = nullptr;
        XUIRESULT hr = fromCache ? _XuiLoadObjectDataFromBinary(scene->xub.c_str(), &data)
                                 : XuiLoadObjectDataFromText(scene->xui.c_str(), &data);
        if (XUI_FAILED(hr)) {
            state.SkipWithError("the scene did not load");
            break;
        }
        Free(data);
    }
}

// A scene of `count` elements: groups of images, buttons and texts with their
// properties, and a timeline over some of them.
std::string GeneratedScene(int count)
{
    std::ostringstream x;
    x << "<XuiCanvas><Properties><Width>480</Width><Height>272</Height></Properties>\n"
      << "<XuiScene><Properties><Id>Generated</Id><Width>480</Width><Height>272</Height></Properties>\n";
    int made = 0;
    for (int g = 0; made < count; ++g) {
        x << "<XuiGroup><Properties><Id>group" << g << "</Id><Width>200</Width><Position>" << g % 7 * 10 << ","
          << g % 5 * 10 << ",0</Position></Properties>\n";
        ++made;
        for (int i = 0; i < 9 && made < count; ++i, ++made) {
            const int n = made;
            switch (i % 3) {
            case 0:
                x << "<XuiImage><Properties><Id>image" << n << "</Id><Width>" << 20 + n % 40
                  << "</Width><Height>30</Height><Position>" << n % 400 << "," << n % 200
                  << ",0</Position><ImagePath>Data/UI/Images/item" << n % 17
                  << ".png</ImagePath><SizeMode>2</SizeMode><Opacity>0.5</Opacity></Properties></XuiImage>\n";
                break;
            case 1:
                x << "<XuiButton><Properties><Id>button" << n << "</Id><Width>80</Width><Height>24</Height>"
                  << "<Position>" << n % 300 << ",40,0</Position><Visual>XuiButton</Visual><Text>Go " << n
                  << "</Text><PressKey>16</PressKey></Properties></XuiButton>\n";
                break;
            default:
                x << "<XuiText><Properties><Id>text" << n << "</Id><Width>120</Width><Height>20</Height>"
                  << "<Text>Line " << n << "</Text><Show>" << (n % 2 ? "true" : "false")
                  << "</Show></Properties></XuiText>\n";
                break;
            }
        }
        x << "</XuiGroup>\n";
    }
    x << "<Timelines><NamedFrames><NamedFrame><Name>Intro</Name><Time>0</Time></NamedFrame>"
      << "<NamedFrame><Name>Idle</Name><Time>60</Time><Command>stop</Command></NamedFrame></NamedFrames>\n";
    for (int g = 0; g < 20; ++g) {
        x << "<Timeline><Id>group" << g << "</Id><TimelineProp>Opacity</TimelineProp>"
          << "<TimelineProp>Position</TimelineProp>"
          << "<KeyFrame><Time>0</Time><Prop>0</Prop><Prop>0," << g << ",0</Prop></KeyFrame>"
          << "<KeyFrame><Time>30</Time><Interpolation>2</Interpolation><EaseScale>100</EaseScale><Prop>1</Prop>"
          << "<Prop>10," << g << ",0</Prop></KeyFrame></Timeline>\n";
    }
    x << "</Timelines></XuiScene></XuiCanvas>\n";
    return x.str();
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The ".xui" files under a folder, by their paths from it without the
// extension, sorted.
std::vector<std::string> SceneNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::filesystem::path path = entry.path();
        if (entry.is_regular_file() && path.extension() == ".xui")
            names.push_back(std::filesystem::relative(path, folder).replace_extension().generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The scenes of the sample's Data folder (folder, ending in a slash) and the
// generated one, each written to the scratch folder with its cache beside it
// (made by a first load); small scenes are under kSmallSceneBytes. False when
// the set-up failed.
bool SetUp(const char* dir, const std::string& folder, IStage::IStageModule& stage, std::vector<Scene>& scenes)
{
    if (XUI_FAILED(XuiInit()) || XUI_FAILED(stage.RegisterXuiClasses()) || XUI_FAILED(acceptance::RegisterClasses())
        || XUI_FAILED(XuiBuildInheritingTree())) {
        fprintf(stderr, "scene_cache_bench: cannot set up\n");
        return false;
    }
    for (const std::string& name : SceneNames(folder))
        scenes.push_back({name, ReadAll(folder + name + ".xui"), "", 0});
    if (scenes.empty()) {
        fprintf(stderr, "scene_cache_bench: no scenes in %s\n", folder.c_str());
        return false;
    }
    scenes.push_back({"Generated500", GeneratedScene(500), "", 0});
    std::vector<Scene> loaded;
    for (Scene& scene : scenes) {
        const std::string text = scene.xui;
        // One flat scratch folder: the path's folders become part of the name.
        std::string flat = scene.name;
        std::replace(flat.begin(), flat.end(), '/', '_');
        scene.xui = std::string(dir) + "/" + flat + ".xui";
        scene.xub = std::string(dir) + "/" + flat + ".xub";
        scene.bytes = text.size();
        WriteAll(scene.xui, text);
        XUIObjectData* data = nullptr;
        if (XUI_FAILED(XuiLoadObjectDataFromBinary(scene.xui.c_str(), &data))) {
            fprintf(stderr, "scene_cache_bench: %s does not load\n", scene.name.c_str());
            remove(scene.xui.c_str());
            continue;
        }
        Free(data);
        loaded.push_back(scene);
    }
    scenes = loaded;
    return true;
}

void TearDown(const char* dir, IStage::IStageModule& stage, const std::vector<Scene>& scenes)
{
    for (const Scene& scene : scenes) {
        remove(scene.xui.c_str());
        remove(scene.xub.c_str());
    }
    rmdir(dir);
    acceptance::UnregisterClasses();
    stage.UnregisterXuiClasses();
    XuiUninit();
}

// Loads a scene this many times a side for a count.
const int kCountedLoads = 5;

bool LoadOnce(const Scene& scene, bool fromCache)
{
    XUIObjectData* data = nullptr;
    const XUIRESULT hr = fromCache ? _XuiLoadObjectDataFromBinary(scene.xub.c_str(), &data)
                                   : XuiLoadObjectDataFromText(scene.xui.c_str(), &data);
    if (XUI_FAILED(hr))
        return false;
    Free(data);
    return true;
}

// A counting child (under callgrind, from InstructionCount.h): after one
// load of each side of every scene, each scene's kCountedLoads parses of its
// text ("xui NAME") and loads of its cache ("xub NAME"), a dump each.
int CountChild(const std::vector<Scene>& scenes)
{
    bool ok = true;
    for (const Scene& scene : scenes)
        ok = LoadOnce(scene, false) && LoadOnce(scene, true) && ok;
    CALLGRIND_START_INSTRUMENTATION;
    for (const Scene& scene : scenes) {
        for (const bool fromCache : {false, true}) {
            CALLGRIND_ZERO_STATS;
            for (int n = 0; n < kCountedLoads; ++n)
                ok = LoadOnce(scene, fromCache) && ok;
            // A named string: the mark reads the name after its expression.
            const std::string mark = (fromCache ? "xub " : "xui ") + scene.name;
            CALLGRIND_DUMP_STATS_AT(mark.c_str());
        }
    }
    return ok ? 0 : 1;
}

// A child whose system calls valgrind traces: one cache load after a first,
// between two calls of getppid, which nothing else here makes.
int SyscallChild(const std::vector<Scene>& scenes, const std::string& name)
{
    for (const Scene& scene : scenes) {
        if (scene.name != name)
            continue;
        bool ok = LoadOnce(scene, true);
        syscall(SYS_getppid);
        ok = LoadOnce(scene, true) && ok;
        syscall(SYS_getppid);
        return ok ? 0 : 1;
    }
    return 1;
}

// The system calls of one cache load of that scene, or -1 when the traced
// run failed.
int CacheLoadSyscalls(const std::string& name)
{
    char log[] = "/tmp/scene_cache_syscalls_XXXXXX";
    const int fd = mkstemp(log);
    if (fd < 0)
        return -1;
    close(fd);
    const std::string command = "valgrind --tool=none --trace-syscalls=yes --log-file=" + std::string(log) + " '"
                                + instr::SelfPath() + "' --syscalls '" + name + "' >/dev/null 2>&1";
    const bool ran = system(command.c_str()) == 0;
    std::ifstream in(log);
    int calls = -1, markers = 0;
    for (std::string line; std::getline(in, line) && markers < 2;) {
        // A call that blocks is traced twice, its start and its end ("...").
        if (line.find("SYSCALL[") == std::string::npos || line.find(" sys_") == std::string::npos)
            continue;
        if (line.find("getppid") != std::string::npos) {
            if (++markers == 1)
                calls = 0;
        } else if (markers == 1) {
            ++calls;
        }
    }
    unlink(log);
    return ran && markers == 2 ? calls : -1;
}

// The instruction ratio of every scene, text parse against cache load;
// the RESULT line is the worst of the scenes of kSmallSceneBytes or more,
// the CPU time's ratio and the system calls of one cache load beside it.
void CountScenes(const std::vector<Scene>& scenes, const std::map<std::string, double>& timed)
{
    // The counting child reads a copy of the sample's Data folder and writes
    // its scenes to a scratch folder, both in the count folder.
    std::vector<instr::Dump> dumps;
    {
        instr::CountFolder folder;
        const std::string data = folder.place(std::string(SB_SAMPLE_DIR) + "/Data", "Data");
        const std::string scratch = folder.at("scenes");
        // Without the scene caches a run of the title may have left beside
        // the sample's scenes: the child lists the folder, and what it finds
        // there is then the checkout's content only, whatever ran in it.
        bool cachesGone = !data.empty();
        if (cachesGone) {
            std::error_code failed;
            std::vector<std::filesystem::path> caches;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(data, failed))
                if (entry.path().extension() == ".xub")
                    caches.push_back(entry.path());
            for (const std::filesystem::path& cache : caches)
                cachesGone = std::filesystem::remove(cache, failed) && cachesGone;
            cachesGone = cachesGone && !failed;
        }
        if (folder.ready() && cachesGone && mkdir(scratch.c_str(), 0755) == 0)
            dumps = folder.count({"--count", data + "/", scratch});
    }
    std::map<std::string, double> counted;
    for (const instr::Dump& dump : dumps)
        counted[dump.name] = dump.instructions / kCountedLoads;
    const char group[] = "scene .xub load vs .xui parse, instructions";
    double worst = -1, worstTime = -1;
    std::string worstName, syscallScene;
    for (const Scene& scene : scenes) {
        const double xui = counted["xui " + scene.name], xub = counted["xub " + scene.name];
        if (xui <= 0 || xub <= 0) {
            const std::string failed = "the counting run failed for " + scene.name;
            printf("RESULT %-52s     ---   (target >= 5.00) %s\n", group, instr::CountFailure(failed.c_str()).c_str());
            return;
        }
        const double ratio = xui / xub;
        const bool small = scene.bytes < kSmallSceneBytes;
        printf("instructions %-50s %9.0f vs %8.0f  %6.2fx  (%s)\n",
               (scene.name + " (" + std::to_string(scene.bytes) + " B)").c_str(), xui, xub, ratio,
               small ? "reported" : ratio >= 5.0 ? "target >= 5.00, met" : "target >= 5.00, NOT MET");
        if (small)
            continue;
        if (syscallScene.empty())
            syscallScene = scene.name;
        if (worst < 0 || ratio < worst) {
            worst = ratio;
            worstName = scene.name;
        }
        const auto parse = timed.find("Scene/ParseXui/" + scene.name), load = timed.find("Scene/LoadXub/" + scene.name);
        if (parse != timed.end() && load != timed.end() && load->second > 0
            && (worstTime < 0 || parse->second / load->second < worstTime))
            worstTime = parse->second / load->second;
    }
    if (worst < 0)
        return;
    const int calls = CacheLoadSyscalls(syscallScene);
    char time[64] = "";
    if (worstTime > 0)
        snprintf(time, sizeof time, "; CPU time %.2fx worst case, reported", worstTime);
    char beside[200];
    snprintf(beside, sizeof beside, "worst case %s; one cache load %d system calls%s", worstName.c_str(), calls, time);
    printf("RESULT %-52s %7.2fx  (target >= 5.00, %s) %s\n", group, worst, beside, worst >= 5.0 ? "met" : "NOT MET");
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    static IStage::IStageModule stage;
    static std::vector<Scene> scenes;
    // The counting child: the sample's Data folder and the scratch folder
    // are given (copies in the count folder).
    if (argc == 4 && std::string(argv[1]) == "--count") {
        if (!SetUp(argv[3], argv[2], stage, scenes))
            return 1;
        const int status = CountChild(scenes);
        TearDown(argv[3], stage, scenes);
        return status;
    }
    char pattern[] = "/tmp/scene_cache_bench_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir || !SetUp(dir, std::string(SB_SAMPLE_DIR) + "/Data/", stage, scenes))
        return 1;
    if (argc == 3 && std::string(argv[1]) == "--syscalls") {
        const int status = SyscallChild(scenes, argv[2]);
        TearDown(dir, stage, scenes);
        return status;
    }

    std::vector<bench::Ratio> ratios;
    for (Scene& scene : scenes) {
        benchmark::RegisterBenchmark(("Scene/ParseXui/" + scene.name).c_str(), Load, &scene, false);
        benchmark::RegisterBenchmark(("Scene/LoadXub/" + scene.name).c_str(), Load, &scene, true);
        // Scenes under 1 KB take a few microseconds either way: their ratios
        // are printed. The CPU time's ratio is reported; the instruction
        // counts carry the target.
        const bool small = scene.bytes < kSmallSceneBytes;
        ratios.push_back({"scene .xub load vs .xui parse",
                          ".xub load vs .xui parse, " + scene.name + " (" + std::to_string(scene.bytes) + " B)",
                          "Scene/ParseXui/" + scene.name, "Scene/LoadXub/" + scene.name, 5.0, true, small, false});
    }
    // Every scene of the sample, each load a few to a few hundred
    // microseconds: a twentieth of a second a repetition is enough, unless
    // the caller sets its own.
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = "--benchmark_min_time=0.05";
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::string(a).rfind("--benchmark_min_time", 0) == 0; }))
        args.push_back(&minTime[0]);
    std::map<std::string, double> timed;
    const int result = bench::Main(int(args.size()), args.data(), ratios, &timed);
    if (bench::Selected(argc, argv, "Scene/Instructions")) {
        if (instr::HaveValgrind())
            CountScenes(scenes, timed);
        else
            printf("RESULT %-52s     ---   (target >= 5.00) NOT MET: valgrind is not installed\n",
                   "scene .xub load vs .xui parse, instructions");
    }
    TearDown(dir, stage, scenes);
    return result;
}
