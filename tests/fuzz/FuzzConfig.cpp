// The configuration reader: the input is "<base>.xml" when it starts like XML
// (a '<' after any blanks), else "<base>.par" with no XML beside it; a file
// that loads is read through sections, "[inherit]" and dotted keys.
// Sample seeds: Data/config.xml
#include "FuzzSupport.h"

#include "ConfigSystem/ConfigFile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string path = fuzz::WriteConfigScratch("config", data, size);

    ConfigFile config;
    config.load(path.c_str());
    std::string text;
    ConfigDefine::tVector<3> vector;
    ConfigDefine::tMatrix<4, 4> matrix;
    int number = 0;
    for (const char* key : {"Root.StartBook", "Root.Lives", "Debug.ShowFPS", "B.Y", "Root.Audio.Volume", "A.B.C"}) {
        config.getProperty_String(key, text);
        config.getProperty_Int(key, number);
        config.getProperty_Vec3(key, vector);
        config.getProperty_Matrix4X4(key, matrix);
    }
    return 0;
}
