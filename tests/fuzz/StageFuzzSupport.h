// A running stage for the fuzz targets that drive pages: a title in the
// target's scratch folder of the test skin, the HUD, an empty page and the
// target's own pages, the stage started once for the process, and pages
// shown on the book's layer by their file.
#pragma once
#include "FuzzFiles.h"
#include "../IStage/StageTestFiles.h"
#include "ConfigSystem/ConfigFile.h"
#include "IStage/ISCore.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/ISStageContext.h"
#include "ScriptManager/ScriptApi.h"
#include "xui/Core/XuiObject.h"

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include <unistd.h>

namespace stagefuzz {

// Writes the title with the pages (file name, text) into the scratch folder
// named prefix, enters it and starts the stage, which goes at exit; aborts
// when it cannot. "Empty.xui" is an empty page.
inline void Start(const char* prefix, std::initializer_list<std::pair<const char*, const char*>> pages)
{
    fuzz::Quiet();
    const std::string& folder = fuzzFolder(prefix);
    if (system(("mkdir -p '" + folder + "/Data/UI'").c_str()) != 0 || chdir(folder.c_str()) != 0)
        abort();
    std::ofstream("Data/UI/Skin.xui") << stagetest::kSkin;
    std::ofstream("Data/UI/HUD.xui") << stagetest::kHud;
    std::ofstream("Data/UI/Empty.xui") << stagetest::kEmptyPage;
    for (const auto& page : pages)
        std::ofstream(std::string("Data/UI/") + page.first) << page.second;
    std::ofstream("config.xml") << "<?xml version=\"1.0\"?>\n<config>\n<node name=\"Root\" nodeType=\"childNode\">"
                                   "<g nodeType=\"nodeProperty\">"
                                   "<p name=\"StartBook\" type=\"string\" value=\"Tale\"/>"
                                   "<p name=\"UIBasePath\" type=\"string\" value=\"Data\\UI\\\"/>"
                                   "<p name=\"XuiDefaultSkin\" type=\"string\" value=\"Skin.xui\"/>"
                                   "<p name=\"HUD\" type=\"string\" value=\"HUD.xui\"/></g></node>\n"
                                   "<node name=\"Book\" nodeType=\"childNode\"><node name=\"Tale\" "
                                   "nodeType=\"childNode\"/></node>\n"
                                   "</config>\n";
    if (!gConfigFile.load((folder + "/config").c_str()) || crim::cmInit() != 0 || ISCore_Init_Context(nullptr) != 0 ||
        ISCore_Init_ZuziDorWithGL() != 0)
        abort();
    atexit([] {
        ISCore_Uninit();
        crim::cmUninit();
        gConfigFile.unload();
    });
}

inline void Show(const char* file)
{
    ISSceneInitData data;
    ISSceneInitDataInit(&data, "Data/UI/", file, nullptr, nullptr, 0, -1, -1);
    ISCore_NavigateNewPage(0, &data);
    Xui::XuiDestroyObjectInQueue();
}

}  // namespace stagefuzz
