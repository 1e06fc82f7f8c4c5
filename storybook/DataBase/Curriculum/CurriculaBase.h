// The content and progress of one page activity: questions grouped in rounds
// and levels, the current level, round and question, the runs of the activity
// with their marking, achievements and usage-log records, and the progress
// slot the level archive gave it. Each activity type derives its own reader.
#pragma once
#include "GEBase/BinaryAccess.h"
#include "GEBase/RflxBind.h"
#include "Tomora/TomoraTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

class TiXmlElement;
struct _activityBlock;

// The answer type of a correct answer in a curriculum file.
extern const char kCurricularCorrectAnswer[];

// The text of a curriculum element: empty for no element or an element
// without text; CurricularTextOrNull gives null for those.
const char* CurricularText(const TiXmlElement* element);
const char* CurricularTextOrNull(const TiXmlElement* element);

// 1024 bits, bit n for the question whose progress id is n.
typedef std::array<uint32_t, 32> CurriculaProgressBits;

// What an activity is handed of its current question; each type derives its
// own record with the answers.
struct QuestionItemBase {
    std::string mPrompt;
    int mNumber = -1;
};

// The sound sequences and counts of one level.
struct CurricularHeader {
    std::vector<std::string> mLearning;
    std::vector<std::string> mIntro;
    std::vector<std::string> mOutro;
    std::string mMusic;
    std::string mWrongSfx;
    int mQuestionCount = 0;
};

class CurriculaBase : public rflx::RttiBind<CurriculaBase, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(CurriculaBase)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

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
    typedef std::map<int, QuestionList*> RoundMap;
    typedef std::map<Tomora::ELevelId, RoundMap*> LevelMap;

    // Ids outside 0 to 1023 have no bit in the progress sets.
    enum { kProgressIds = 32 * 32 };

    CurriculaBase();
    explicit CurriculaBase(Tomora::EActivityType type);
    // Destroys the whole tree.
    virtual ~CurriculaBase();
    CurriculaBase(const CurriculaBase&) = delete;
    CurriculaBase& operator=(const CurriculaBase&) = delete;

    virtual void GetQuestion(QuestionItemBase* item);
    // The type's reader: fills mLevels from the "Activity" element.
    virtual void DoParseQuestion(TiXmlElement* root);
    // The type's reader: fills mHeaders.
    virtual void DoComposeHeader(TiXmlElement* root);
    virtual void DoPostParse();
    virtual BinaryAccess::DataWriter<>& DoSerialize(BinaryAccess::DataWriter<>& writer);
    virtual void DoDeserialize(BinaryAccess::DataReader<>& reader);
    virtual void DoConstructQuestion(int index, QuestionItemBase* item);
    virtual void DoShuffleAllQuestion();
    // The activity's name in the usage log: its kind's log id.
    virtual std::string GetActivityLogId();

    void SetCurriculaPath(const std::string& path) { mBaseFilePath = path; }
    // Parses the curriculum file once and restores the progress; false, with
    // a trace, leaves the curriculum unloaded, to be tried again at the next
    // caching of its spread.
    bool Load(const std::string& path);
    void Unload() {}
    bool IsLoad() const { return mLoaded; }
    int SwitchLevel(Tomora::ELevelId) { return 0; }

    void RefreshCurrentQuestonList();
    // Each answers as PinToValidQuestion.
    bool SetLevelRound(Tomora::ELevelId level, int round, bool reset);
    bool StepToNextRound();
    void ActivateAllQuestion();
    // The first open question from start on, wrapping; see the source.
    bool PinToValidQuestion(int start, int& index);
    bool StepToNextQuestion();
    bool IsRoundFinished() const;
    bool IsCurRoundAllCa() const;
    bool IsCurLevelFinished() const;
    bool IsCurLevelAllCa() const;
    // The header of the current level, else the first; null without any.
    CurricularHeader* GetCurricularHeader();

    // Runs: entered, answers marked, left.
    void BeginCurricula();
    void EndCurricula();
    void MarkCurrentQuestionComplete(Tomora::EAnswerState state);
    void NotifyActivityFinish();
    void LogActivityStart();
    void LogActivityExit();
    // Level, round and completed questions from a saved block (null: a
    // never-saved one).
    bool RevertProgressFrom(const _activityBlock* block);

    int GetCurrentRound() const;
    // The completed questions of the current round; all zero without questions.
    CurriculaProgressBits GetCurrentRoundProgress() const;
    void SetArchiveIndex(int slot);
    int GetArchiveIndex() const { return mArchiveIndex; }
    // The number of child elements; 0 for null.
    static int GetXmlElementChildCount(const TiXmlElement* element);

    Tomora::EActivityType mType;
    Tomora::ELevelId mLastLevel = Tomora::ELI_Invalid;
    Tomora::ELevelId mCurLevel = Tomora::ELI_Invalid;
    int mCurRound = -1;
    std::list<CurricularHeader> mHeaders;
    // The questions of the current level and round; not owned separately.
    QuestionList* mCurQuestionList = nullptr;
    LevelMap mLevels;
    // The curriculum file.
    std::string mBaseFilePath;
    int mCurQuestion = 0;
    bool mLoaded = false;
    int mArchiveIndex = -1;
    bool mRoundFinished = false;
    int mCorrectStreak = 0;
    std::vector<Tomora::AnswerPool> mAnswers;

protected:
    // The frame most types share: "Level" elements (the first one and every
    // following sibling), each with "RoundList" > "Round" > "QuestionList" >
    // one element per question. makeQuestion gives the type's record for a
    // question element (null skips it); the progress id from idAttribute and
    // the "Prompt" > "Sequence" text are filled in here.
    void ParseLevels(TiXmlElement* root, const char* idAttribute,
                     const std::function<_QuestionItem*(const TiXmlElement&)>& makeQuestion);
    // The rounds of a "RoundList" (its elements of roundName, or all of them
    // for a null roundName), each added by its "Round" attribute (0 when
    // absent): take gets every element of the round's "QuestionList" with
    // the round's list. A round whose number is taken is skipped.
    void ParseRounds(RoundMap& rounds, const TiXmlElement& roundList, const char* roundName,
                     const std::function<void(QuestionList&, const TiXmlElement&)>& take);
    // For the readers' DoConstructQuestion: the current list's question at
    // index when item is given and the question is of the reader's class Q;
    // null otherwise.
    template <class Q>
    const Q* QuestionFor(int index, const QuestionItemBase* item) const
    {
        if (!item || !mCurQuestionList || index < 0 || index >= static_cast<int>(mCurQuestionList->size()))
            return nullptr;
        return dynamic_cast<const Q*>((*mCurQuestionList)[static_cast<size_t>(index)]);
    }
    // DoConstructQuestion of a reader whose question record Q and handed
    // item I share their data part D: the base's fields, then D.
    template <class Q, class I, class D>
    void ConstructQuestionData(int index, QuestionItemBase* item)
    {
        CurriculaBase::DoConstructQuestion(index, item);
        if (const Q* question = QuestionFor<Q>(index, item))
            static_cast<D&>(*static_cast<I*>(item)) = *question;
    }
    // For readers: adds a level or a round unless its number is taken (the
    // first one is kept); null for a taken number.
    RoundMap* AddLevel(Tomora::ELevelId level);
    QuestionList* AddRound(RoundMap& rounds, int round);
    // AddLevel for the "Level" attribute of a level element (0 when absent);
    // null, with a trace, for a number that is no reading level.
    RoundMap* AddLevelOf(const TiXmlElement& levelElement);
    // The progress id of a question element's attribute: -1 when absent, and
    // -1 with a trace when it has no bit in the progress sets.
    int ReadProgressId(const TiXmlElement* element, const char* attribute) const;
    // Deletes every level, round and question (a reader that rejects its file).
    void DestroyLevels();

private:
    int RoundCount(Tomora::ELevelId level) const;
    // The round's list, or null when the file lacks the level or the round.
    QuestionList* FindRound(Tomora::ELevelId level, int round) const;
    // The level to use for level: itself when the file has it, else the
    // file's first level, with a trace.
    Tomora::ELevelId UsableLevel(Tomora::ELevelId level) const;
    bool AllAnswered(const QuestionList* list, bool correct) const;
};

BinaryAccess::DataWriter<>& operator<<(BinaryAccess::DataWriter<>& writer, CurriculaBase* curriculum);
BinaryAccess::DataReader<>& operator>>(BinaryAccess::DataReader<>& reader, CurriculaBase* curriculum);
