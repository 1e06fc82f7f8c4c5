// Shared by the word base tests: the one word base emptied between tests, a
// word file loaded from a fresh folder, and the misc archive's stored words
// put back afterwards.
#pragma once
#include "DataBase/ICRWordBase.h"
#include "GEBase/TestFiles.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace icrtest {

inline void ClearWordBase()
{
    for (auto& entry : gICRWordBase.mWords)
        delete entry.second;
    for (auto& entry : gICRWordBase.mLetters)
        delete entry.second;
    gICRWordBase.mWords.clear();
    gICRWordBase.mLetters.clear();
    gICRWordBase.mSelectorSound.clear();
    gICRWordBase.mBackgroundSound.clear();
}

inline std::vector<ICRWord>& StoredWords() { return GetTitleArchiver()->data_of<ArchiveMess>()->mIcrWords; }

// Loads the text as the word file into an emptied base; the base is emptied
// and the stored words restored when it goes.
class WordBaseFile {
public:
    explicit WordBaseFile(const std::string& text, const std::vector<ICRWord>& stored = {})
        : mSaved(StoredWords())
    {
        ClearWordBase();
        StoredWords() = stored;
        path = freshTestFolder("IcrWords") + "/ICR.jexon";
        std::ofstream(path, std::ios::binary) << text;
        testing::internal::CaptureStdout();
        result = loadIcrDatabase(path.c_str());
        traces = testing::internal::GetCapturedStdout();
    }
    ~WordBaseFile()
    {
        ClearWordBase();
        StoredWords() = mSaved;
    }

    std::string path;
    int result = 0;
    std::string traces;

private:
    std::vector<ICRWord> mSaved;
};

}  // namespace icrtest
