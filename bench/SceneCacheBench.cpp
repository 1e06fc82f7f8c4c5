// Scene cache: loading a scene's ".xub" cache beside parsing and converting
// its ".xui" text, for every scene of the sample (each folder of sample/Data)
// and a generated scene of about 500 elements, with the classes the scenes name registered as the title and the
// acceptance module register them (the built-in, the stage's and the test
// classes), so that both sides look their classes and properties up.
#include "BenchMain.h"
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
#include <string>
#include <unistd.h>

namespace {

const size_t kSmallSceneBytes = 1024;

struct Scene {
    std::string name;
    std::string xui; // path of the scene file in the scratch folder
    std::string xub;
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

} // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/scene_cache_bench_XXXXXX";
    const char* dir = mkdtemp(pattern);
    static IStage::IStageModule stage;
    if (!dir || XUI_FAILED(XuiInit()) || XUI_FAILED(stage.RegisterXuiClasses())
        || XUI_FAILED(acceptance::RegisterClasses()) || XUI_FAILED(XuiBuildInheritingTree())) {
        fprintf(stderr, "scene_cache_bench: cannot set up\n");
        return 1;
    }
    static std::vector<Scene> scenes;
    const std::string folder = std::string(SB_SAMPLE_DIR) + "/Data/";
    for (const std::string& name : SceneNames(folder))
        scenes.push_back({name, ReadAll(folder + name + ".xui"), ""});
    if (scenes.empty()) {
        fprintf(stderr, "scene_cache_bench: no scenes in %s\n", folder.c_str());
        return 1;
    }
    scenes.push_back({"Generated500", GeneratedScene(500), ""});

    std::vector<bench::Ratio> ratios;
    for (Scene& scene : scenes) {
        const std::string text = scene.xui;
        // One flat scratch folder: the path's folders become part of the name.
        std::string flat = scene.name;
        std::replace(flat.begin(), flat.end(), '/', '_');
        scene.xui = std::string(dir) + "/" + flat + ".xui";
        scene.xub = std::string(dir) + "/" + flat + ".xub";
        WriteAll(scene.xui, text);
        XUIObjectData* data = nullptr;
        if (XUI_FAILED(XuiLoadObjectDataFromBinary(scene.xui.c_str(), &data))) {
            fprintf(stderr, "scene_cache_bench: %s does not load\n", scene.name.c_str());
            continue;
        }
        Free(data);
        benchmark::RegisterBenchmark(("Scene/ParseXui/" + scene.name).c_str(), Load, &scene, false);
        benchmark::RegisterBenchmark(("Scene/LoadXub/" + scene.name).c_str(), Load, &scene, true);
        // Scenes under 1 KB take a few microseconds either way: their ratios
        // are printed, the target holds for the others.
        const bool small = text.size() < kSmallSceneBytes;
        ratios.push_back({"scene .xub load vs .xui parse",
                          ".xub load vs .xui parse, " + scene.name + " (" + std::to_string(text.size()) + " B)",
                          "Scene/ParseXui/" + scene.name, "Scene/LoadXub/" + scene.name, 5.0, true, small});
    }
    // Every scene of the sample, each load a few to a few hundred
    // microseconds: a twentieth of a second a repetition is enough, unless
    // the caller sets its own.
    std::vector<char*> args(argv, argv + argc);
    std::string minTime = "--benchmark_min_time=0.05";
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::string(a).rfind("--benchmark_min_time", 0) == 0; }))
        args.push_back(&minTime[0]);
    int result = bench::Main(int(args.size()), args.data(), ratios);
    for (const Scene& scene : scenes) {
        remove(scene.xui.c_str());
        remove(scene.xub.c_str());
    }
    rmdir(dir);
    acceptance::UnregisterClasses();
    stage.UnregisterXuiClasses();
    XuiUninit();
    return result;
}
