// The tile database: the input loads as the database of the scratch folder,
// and every picture it names is looked up, which reads its bank (a file the
// name leads to in the scratch folder, or none).
// Sample seeds: Data/Tiles/*.db
#include "FuzzSupport.h"

#include "GERender/TilingTexture.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    fuzz::WriteScratch("tiles.db", data, size);
    const std::string root = fuzz::ScratchPath("");
    if (Tix_LoadDataBase(root.c_str(), "tiles.db") == 0) {
        TilingTexture::TilingMapFile& db = TilingTexture::g_TilingMapFile;
        std::vector<std::string> names;
        for (const auto& entry : db.entries)
            names.push_back(db.keyPrefix + "/" + entry.first);
        for (const std::string& name : names)
            Tix_IsFileExist(name.c_str());
    }
    Tix_UnloadDataBase();
    return 0;
}
