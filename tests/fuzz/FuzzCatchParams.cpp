// The catch game's parameter reader: the input is "<base>.xml" when it starts
// like XML, else "<base>.par"; it is loaded over an earlier load, as each game
// loads its file, and every key the factories and the scene read by name is
// asked for the types and effects the file may hold.
// Sample seeds: Data/Sample/MiniGames/SeaCatch/SeaCatch.xml
#include "FuzzSupport.h"

#include "MiniGames/CatchObject/FrameWork/CatchObjectParamReader.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string path = fuzz::WriteConfigScratch("catch", data, size);
    CatchObjectParamReader& reader = CatchObjectParams::instance();
    reader.Load(path.c_str());

    std::vector<std::string> prefixes;
    for (size_t i = 1; i <= reader.mGame.mItemTypes.size() && i <= 8; ++i)
        prefixes.push_back("CatchObject.ItemType.Type" + std::to_string(i));
    for (const char* name : {"TimeFlyEffect", "TimeEffect", "CatchFishEffect", "Fish", "Debris", "Treasure"})
        prefixes.push_back(std::string("CatchObject.ItemType.") + name);
    std::string text;
    ConfigDefine::tVector<2> vector;
    float value = 0.0f;
    int number = 0;
    for (const std::string& prefix : prefixes) {
        for (const char* suffix : {".Score", ".Visual", ".Speed", ".SpeedFall", ".StartPosXDelta", ".TimeBonus",
                                   ".HotPointDelta", ".PreNameInXUI", ".FlashTime", ".Width"}) {
            const std::string key = prefix + suffix;
            reader.getProperty_Int(key.c_str(), number);
            reader.getProperty_String(key.c_str(), text);
            reader.getProperty_Vec2(key.c_str(), vector);
            if (CatchObjectReadFloat(&reader, key.c_str(), value))
                number = CatchObjectTruncate(value);
        }
    }
    for (int i = 1; i <= 3; ++i) {
        const std::string line = "CatchObject.Lines.Line" + std::to_string(i);
        reader.getProperty_Int((line + ".Position").c_str(), number);
        reader.getProperty_Vec2((line + ".Speed").c_str(), vector);
    }
    return 0;
}
