// The content and progress of one page activity: questions grouped in rounds
// and levels, the current level, round and question, and the progress slot
// the level archive gave it.
#pragma once
#include "Tomora/TomoraTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// 1024 bits, bit n for the question whose progress id is n.
typedef std::array<uint32_t, 32> CurriculaProgressBits;

class CurriculaBase {
public:
    // One question; each curriculum type derives its own record from it.
    struct _QuestionItem {
        virtual ~_QuestionItem() {}
        std::string mPrompt;
        int mNumber = -1;
        // The question's bit in the progress sets, 0 to 1023; -1 for none.
        int mId = -1;
        int mExtra = -1;
        bool mCompleted = false;
        Tomora::EAnswerState mAnswerState = Tomora::EAS_None;
    };
    typedef std::vector<_QuestionItem*> QuestionList;

    explicit CurriculaBase(Tomora::EActivityType type = Tomora::EACTS_INVALID);
    virtual ~CurriculaBase();

    // Parses the curriculum file once; false leaves the curriculum unloaded,
    // to be tried again at the next caching of its spread.
    bool Load(const std::string& path);
    bool IsLoad() const { return mLoaded; }
    void SetCurriculaPath(const std::string& path) { mBaseFilePath = path; }

    int GetCurrentRound() const;
    // The completed questions of the current round; all zero without questions.
    CurriculaProgressBits GetCurrentRoundProgress() const;
    void SetArchiveIndex(int slot);
    int GetArchiveIndex() const { return mArchiveIndex; }

    Tomora::EActivityType mType;
    Tomora::ELevelId mLastLevel = Tomora::ELI_Invalid;
    Tomora::ELevelId mCurLevel = Tomora::ELI_Invalid;
    int mCurRound = -1;
    // The questions of the current level and round; not owned separately.
    QuestionList* mCurQuestionList = nullptr;
    // The curriculum file.
    std::string mBaseFilePath;
    bool mLoaded = false;
    int mArchiveIndex = -1;
};
