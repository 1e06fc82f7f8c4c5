/*
 * Lists the unit's reflected fields and turns a sound's file name into a path in the book's
 * sliding audio folder. The unit's index and its audio sequence are not in the field table.
 */
#include "DataBase/SlidingPhoneme.h"

#include "DataBase/DataBaseFiles.h"
#include "Tomora/QzEngine.h"
#include "ZuziDor/ZuziDorConfig.h"

const rflx::PropDef* SlidingPhoneme::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[6];
    static const bool built = [] {
        defs[0] = RFLX_PROP(SlidingPhoneme, name, 0, "name", nullptr);
        defs[1] = RFLX_PROP(SlidingPhoneme, fileName, 1, "fileName", nullptr);
        defs[2] = RFLX_PROP(SlidingPhoneme, volume, 2, "volume", nullptr);
        defs[3] = RFLX_PROP(SlidingPhoneme, bSlidingSilence, 3, "bSlidingSilence", nullptr);
        defs[4] = RFLX_PROP(SlidingPhoneme, attached, 4, "attached", nullptr);
        defs[5] = RFLX_PROP(SlidingPhoneme, numOfAttached, 5, "numOfAttached", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 6;
    return defs;
}

std::string SlidingPhoneme::getFilePath(const std::string& fileName)
{
    // Read until the key gives a folder; a later book keeps the first one.
    static std::string folder;
    if (folder.empty()) {
        std::string configured;
        ZuziDorConfig::GetBookParam(configured, "SlidingAudioFilesPath", Tomora::QzEngine::instance().getBookName());
        tTransPathSplitter(configured);
        folder = configured;
    }
    // Nothing is put between the two parts. While the folder is still empty the result is fileName
    // alone, and the next call asks the configuration again.
    return folder + fileName;
}

RFLX_AUTO_REGISTER(SlidingPhoneme, SlidingPhoneme, rflx::RflxObject, "SlidingPhoneme", "RflxObject")
