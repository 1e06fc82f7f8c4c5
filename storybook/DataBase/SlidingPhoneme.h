// One letter unit of a sliding-phoneme word: its letters, its sound and how
// loud, its position in the word, whether it is silent, the units lit with
// it, and the sounds played in its place. Also the record of a word's own
// audio.
#pragma once
#include "GEBase/RflxBind.h"

#include <string>
#include <vector>

// One sound of an audio sequence; volume 0..255.
struct _audioSeqPkg {
    int volume = 255;
    std::string filePath;
};

class SlidingPhoneme : public rflx::RttiBind<SlidingPhoneme, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SlidingPhoneme)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    static constexpr unsigned char kNoIndex = 255;
    static constexpr unsigned kMaxAttached = 4;

    // The book's sliding audio folder followed by fileName. The folder comes
    // from the book's "SlidingAudioFilesPath" key and, once non-empty, is kept
    // for the rest of the process.
    static std::string getFilePath(const std::string& fileName);

    std::string name;
    std::string fileName;
    // The first numOfAttached entries are valid.
    rflx::FArray<unsigned char, kMaxAttached> attached = {};
    unsigned char numOfAttached = 0;
    unsigned char index = kNoIndex;
    unsigned char volume = 0;
    bool bSlidingSilence = false;
    std::vector<_audioSeqPkg> audioSeq;
};
