// The configuration reader's XML form: the input is "<base>.xml"; a file that
// loads is queried through inherited sections and dotted keys.
// Sample seeds: Data/config.xml
#include "FuzzSupport.h"

#include "ConfigSystem/ConfigFile.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    fuzz::WriteScratch("config.xml", data, size);
    ConfigFile config;
    config.load(fuzz::ScratchPath("config").c_str());
    std::string text;
    ConfigDefine::tVector<3> vector;
    ConfigDefine::tMatrix<4, 4> matrix;
    int number = 0;
    for (const char* key : {"Root.StartBook", "Debug.ShowFPS", "A.X", "B.Y", "Root.Audio.Volume"}) {
        config.getProperty_String(key, text);
        config.getProperty_Int(key, number);
        config.getProperty_Vec3(key, vector);
        config.getProperty_Matrix4X4(key, matrix);
    }
    return 0;
}
