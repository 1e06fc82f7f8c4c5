// Fuzz target: any bytes as an action-script file, loaded by the script
// manager and run for a few steps through a translator that finishes
// nothing, so that every group is stepped by its times.
// Sample seeds: Data/XActionScript/*.xml
#include "FuzzSupport.h"
#include "GE2D/Controller/ScriptController.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

class ReadingTranslator : public IScriptCtrCmdTranslator {
public:
    bool SCMoveCmd_translating(const ScriptCtrData& data, XCtrCmd& out) override { return read(data, out); }
    bool SCActionCmd_translating(const ScriptCtrData& data, XCtrCmd& out) override { return read(data, out); }

private:
    // Reads the parameters as the entity does: raw values from byte 0.
    static bool read(const ScriptCtrData& data, XCtrCmd& out)
    {
        RDataStreamShell in(data.mParams);
        float values[3];
        in >> values[0] >> values[1] >> values[2];
        out.mCode = data.mCmdID;
        return false;
    }
};

// The script folder below the scratch folder, made the working folder once.
void enterScratch()
{
    static const bool entered = [] {
        fuzz::Quiet();
        const std::string root = fuzz::ScratchPath("scripts");
        mkdir(root.c_str(), 0700);
        mkdir((root + "/Data").c_str(), 0700);
        mkdir((root + "/Data/XActionScript").c_str(), 0700);
        return chdir(root.c_str()) == 0;
    }();
    if (!entered)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enterScratch();
    FILE* file = fopen("Data/XActionScript/XAS777.xml", "wb");
    if (!file || (size && fwrite(data, 1, size, file) != size) || fclose(file) != 0)
        abort();
    ScriptCtrDataContainer* container = SCDataManager::load("XAS777.xml");
    if (!container)
        return 0;
    ReadingTranslator translator;
    XCtrScriptManager manager(&translator);
    manager.setSCDataContainer(container);
    manager.reloadSCmdGroupStack(0, 0x7fffffff);
    for (int step = 0; step < 50 && manager.update(0.1f); ++step) {
    }
    delete container;
    return 0;
}
