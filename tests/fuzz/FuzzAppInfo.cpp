// The JSON file reader of the title-support library, as a launcher reads the
// title's "AppInfo.json": a file that reads gives a root object whose text
// reads back to the same root; one that does not leaves the root null.
// Sample seeds: AppInfo.json
#include "FuzzSupport.h"

#include "PKM/JSonFile.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    const std::string path = fuzz::WriteScratch("AppInfo.json", data, size);
    PKM::CJSonFile file(path, 0);
    const bool read = file.Read();
    const std::string text = file.ToString();
    if (!read) {
        if (text != "null")
            abort();
        return 0;
    }
    // Looked up without adding it: the root must stay as read.
    if (const PKM::Value* app = file.GetRoot().Find("App"))
        (void)app->asString();
    PKM::CJSonFile again;
    if (!again.Parse(file.ToString()) || again.ToString() != file.ToString())
        abort();
    return 0;
}
