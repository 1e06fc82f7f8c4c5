// Scene caches: the input is a ".xub" read on its own; scene data that loads
// is built into objects and destroyed.
#include "FuzzSupport.h"
#include "XuiFuzzSupport.h"

#include "xui/Core/XuiObjectDataBinary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    fuzz::XuiStart();
    const std::string path = fuzz::WriteScratch("scene.xub", data, size);
    XUIObjectData* root = nullptr;
    if (XUI_SUCCEEDED(_XuiLoadObjectDataFromBinary(path.c_str(), &root)))
        fuzz::XuiBuildAndRelease(root);
    return 0;
}
