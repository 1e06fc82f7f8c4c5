// Scene files: the input is a ".xui" with no cache beside it, so the load
// parses it, writes the ".xub" cache and reads the cache back; the scene's
// objects are then built and destroyed.
// Sample seeds: Data/UI/*.xui
#include "FuzzSupport.h"
#include "XuiFuzzSupport.h"

#include "xui/Core/XuiObjectDataBinary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    fuzz::XuiStart();
    fuzz::RemoveScratch("scene.xub");
    const std::string path = fuzz::WriteScratch("scene.xui", data, size);
    XUIObjectData* root = nullptr;
    if (XUI_SUCCEEDED(XuiLoadObjectDataFromBinary(path.c_str(), &root)))
        fuzz::XuiBuildAndRelease(root);
    return 0;
}
