/*
 * Turns an activity's XML file into a tree of levels, rounds and questions and tracks progress
 * through it. Load hands the root element to the virtual Do hooks, whose overrides fill mLevels
 * and mHeaders, and then restores the saved progress. The current level, round, list and question
 * index form a cursor shared by the other methods; after a change of round the list is refreshed,
 * shuffled and pinned, in that order. A run starts with BeginCurricula, collects answers in
 * MarkCurrentQuestionComplete and ends with EndCurricula, which passes them to the engine.
 */
#include "DataBase/Curriculum/CurriculaBase.h"

#include "DataBase/DataBaseFiles.h"
#include "GEBase/trace.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISCore.h"
#include "Tomora/ActivityState/ActivityKinds.h"
#include "Tomora/QzEngine.h"
#include "Tomora/TomoraEnums.h"
#include "UserProfile/ArchiveLevel.h"
#include "UserProfile/PlayerProfile.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

const char kCurricularCorrectAnswer[] = "eAT_CA";

// TinyXML's GetText also answers null when the element's first child is not text. The characters
// belong to the document, which is a local of Load, so a reader must copy them to keep them.
const char* CurricularTextOrNull(const TiXmlElement* element) { return element ? element->GetText() : nullptr; }

const char* CurricularText(const TiXmlElement* element)
{
    const char* text = CurricularTextOrNull(element);
    return text ? text : "";
}

const rflx::PropDef* CurriculaBase::_getPropDefs(unsigned* count)
{
    static const rflx::PropDef defs[] = {
        RFLX_PROP(CurriculaBase, mType, 0, "mType", nullptr),
        RFLX_PROP(CurriculaBase, mBaseFilePath, 1, "mBaseFilePath", nullptr),
    };
    // The count is written by hand and must change together with the entries of defs.
    if (count)
        *count = 2;
    return defs;
}

CurriculaBase::CurriculaBase() : CurriculaBase(Tomora::EACTS_INVALID) {}

CurriculaBase::CurriculaBase(Tomora::EActivityType type) : mType(type) {}

CurriculaBase::~CurriculaBase() { DestroyLevels(); }

// The tree owns its maps, lists and question records through raw pointers, so they are freed from
// the inside out. Records go through their virtual destructor, which lets derived question types
// clean up too.
void CurriculaBase::DestroyLevels()
{
    // The current list points into the tree and would dangle once its round is deleted.
    mCurQuestionList = nullptr;
    for (auto& level : mLevels) {
        for (auto& round : *level.second) {
            for (_QuestionItem* question : *round.second)
                delete question;
            delete round.second;
        }
        delete level.second;
    }
    mLevels.clear();
}

// The virtual call reaches the activity type's own version, which can add its answers to the base
// fields.
void CurriculaBase::GetQuestion(QuestionItemBase* item) { DoConstructQuestion(mCurQuestion, item); }

void CurriculaBase::DoParseQuestion(TiXmlElement*) {}

void CurriculaBase::DoComposeHeader(TiXmlElement*) {}

void CurriculaBase::DoPostParse() {}

BinaryAccess::DataWriter<>& CurriculaBase::DoSerialize(BinaryAccess::DataWriter<>& writer) { return writer; }

void CurriculaBase::DoDeserialize(BinaryAccess::DataReader<>&) {}

// Leaves item untouched when it is null, when there is no current list or when index is out of
// range.
void CurriculaBase::DoConstructQuestion(int index, QuestionItemBase* item)
{
    const _QuestionItem* question = QuestionFor<_QuestionItem>(index, item);
    if (!question)
        return;
    item->mPrompt = question->mPrompt;
    item->mNumber = question->mNumber;
}

// Swaps each position i with a random one from 0 to i. Only pointers move, so marks and ids stay
// with their question, but mCurQuestion may now denote another one; the callers here therefore pin
// again afterwards.
void CurriculaBase::DoShuffleAllQuestion()
{
    if (!mCurQuestionList)
        return;
    QuestionList& list = *mCurQuestionList;
    for (size_t i = 1; i < list.size(); ++i)
        std::swap(list[i], list[static_cast<size_t>(rand()) % (i + 1)]);
}

std::string CurriculaBase::GetActivityLogId()
{
    const Tomora::ActivityKind* kind = Tomora::FindActivityKind(mType);
    return kind ? kind->logId : std::string();
}

// The archive slot has to be set before this call, since progress is fetched only here. Once
// loaded, later calls succeed at once and ignore their path.
bool CurriculaBase::Load(const std::string& path)
{
    if (mLoaded)
        return true;
    // Pages written for the device name their activity with backslashes,
    // which no file open takes; the skins found beside the file need the
    // same path.
    std::string file = path;
    tTransPathSplitter(file);
    TiXmlDocument document;
    if (!loadXmlDocument(document, file)) {
        TRACE_ALWAYS("CurriculaBase: %s cannot be read as XML (%s); the activity stays unloaded", file.c_str(),
                     document.ErrorDesc());
        return false;
    }
    TiXmlElement* root = document.FirstChildElement("Activity");
    if (!root) {
        TRACE_ALWAYS("CurriculaBase: %s has no \"Activity\" element; the activity stays unloaded", file.c_str());
        return false;
    }
    // Set before the hooks run, because the parse helpers name the file in their traces.
    mBaseFilePath = file;
    DoParseQuestion(root);
    DoComposeHeader(root);
    DoPostParse();
    // Tested after the hooks, so a reader that rejects its file with DestroyLevels also ends up
    // here.
    if (mLevels.empty()) {
        TRACE_ALWAYS("CurriculaBase: %s has no level; the activity stays unloaded", path.c_str());
        return false;
    }

    const _activityBlock* block = nullptr;
    if (mArchiveIndex >= 0)
        block = GetTitleArchiver()->data_of<ArchiveLevel>()->GetActivityProgressBlock(mArchiveIndex);
    if (!block)
        TRACE_ALWAYS("CurriculaBase: %s has no progress slot (%d); it starts as never played", path.c_str(),
                     mArchiveIndex);
    RevertProgressFrom(block);
    mLoaded = true;
    return true;
}

// The number of rounds, not the highest round number: rounds 1, 2 and 3 give 3. A missing level
// gives 0.
int CurriculaBase::RoundCount(Tomora::ELevelId level) const
{
    auto it = mLevels.find(level);
    return it == mLevels.end() ? 0 : static_cast<int>(it->second->size());
}

CurriculaBase::QuestionList* CurriculaBase::FindRound(Tomora::ELevelId level, int round) const
{
    auto it = mLevels.find(level);
    if (it == mLevels.end())
        return nullptr;
    auto found = it->second->find(round);
    return found == it->second->end() ? nullptr : found->second;
}

Tomora::ELevelId CurriculaBase::UsableLevel(Tomora::ELevelId level) const
{
    if (mLevels.empty() || mLevels.count(level))
        return level;
    const Tomora::ELevelId first = mLevels.begin()->first;
    TRACE_ALWAYS("CurriculaBase: %s has no level %d; level %d is used", mBaseFilePath.c_str(), int(level), int(first));
    return first;
}

// Must follow each change of mCurLevel or mCurRound. It may correct mCurRound: in a file with
// rounds 1 to 3, round 0 becomes 1. The list stays null when the level is missing or has no
// rounds.
void CurriculaBase::RefreshCurrentQuestonList()
{
    // A file may lack the round (its round numbers need not be 0 to n-1):
    // the level's first round stands in, so that no lookup reads a missing
    // entry.
    mCurQuestionList = FindRound(mCurLevel, mCurRound);
    if (mCurQuestionList)
        return;
    auto level = mLevels.find(mCurLevel);
    if (level == mLevels.end() || level->second->empty())
        return;
    TRACE_ALWAYS("CurriculaBase: %s has no round %d in level %d; round %d is used", mBaseFilePath.c_str(), mCurRound,
                 int(mCurLevel), level->second->begin()->first);
    mCurRound = level->second->begin()->first;
    mCurQuestionList = level->second->begin()->second;
}

// A round out of range becomes 0, so passing the last round plus one starts over: with three
// rounds, 3 gives 0. Without reset the completed marks survive and the pin skips those questions.
bool CurriculaBase::SetLevelRound(Tomora::ELevelId level, int round, bool reset)
{
    mCurLevel = UsableLevel(level);
    mCurRound = round < 0 || round >= RoundCount(mCurLevel) ? 0 : round;
    RefreshCurrentQuestonList();
    if (reset)
        ActivateAllQuestion();
    DoShuffleAllQuestion();
    const bool pinned = PinToValidQuestion(0, mCurQuestion);
    mRoundFinished = false;
    return pinned;
}

// Wraps after the last round: with three rounds, round 2 is followed by (2 + 1) % 3 = 0. The marks
// of the round entered are cleared.
bool CurriculaBase::StepToNextRound()
{
    const int rounds = RoundCount(mCurLevel);
    mCurRound = rounds > 0 ? (mCurRound + 1) % rounds : 0;
    if (mCurRound < 0)
        mCurRound = 0;
    RefreshCurrentQuestonList();
    ActivateAllQuestion();
    DoShuffleAllQuestion();
    return PinToValidQuestion(0, mCurQuestion);
}

void CurriculaBase::ActivateAllQuestion()
{
    if (!mCurQuestionList)
        return;
    for (_QuestionItem* question : *mCurQuestionList) {
        question->mCompleted = false;
        question->mAnswerState = Tomora::EAS_None;
    }
}

// True when the search ends at start itself, or when there are no questions. With four questions
// and only number 3 completed, start 3 wraps, sets index to 0 and gives false. If all are
// completed, index keeps its value and the result says only where the count ended: start 1 goes
// over 1, 2, 3, 0 and gives true, start 0 ends at 4 and gives false.
bool CurriculaBase::PinToValidQuestion(int start, int& index)
{
    const int n = mCurQuestionList ? static_cast<int>(mCurQuestionList->size()) : 0;
    if (n == 0)
        return true;
    // Examines at most n positions from start on, a position past the end
    // going on at 0; pos ends one past the last examined one.
    int pos = start;
    for (int examined = 0; examined < n; ++examined, ++pos) {
        if (pos < 0 || pos >= n)
            pos = 0;
        if (!(*mCurQuestionList)[pos]->mCompleted) {
            index = pos;
            return pos == start;
        }
    }
    return pos == start;
}

// The check for a finished round comes first, so the search below is sure to find an open
// question. The result is false when that is not the directly following position, which includes
// the wrap from the last question to the first.
bool CurriculaBase::StepToNextQuestion()
{
    if (IsRoundFinished())
        return true;
    return PinToValidQuestion(mCurQuestion + 1, mCurQuestion);
}

// A missing or empty list counts as answered, so a round without questions is finished from the
// start.
bool CurriculaBase::AllAnswered(const QuestionList* list, bool correct) const
{
    if (!list)
        return true;
    for (const _QuestionItem* question : *list) {
        if (!question->mCompleted || (correct && question->mAnswerState != Tomora::EAS_Correct))
            return false;
    }
    return true;
}

bool CurriculaBase::IsRoundFinished() const { return AllAnswered(mCurQuestionList, false); }

bool CurriculaBase::IsCurRoundAllCa() const { return AllAnswered(mCurQuestionList, true); }

bool CurriculaBase::IsCurLevelFinished() const
{
    for (int round = 0; round < RoundCount(mCurLevel); ++round)
        if (!AllAnswered(FindRound(mCurLevel, round), false))
            return false;
    return true;
}

bool CurriculaBase::IsCurLevelAllCa() const
{
    for (int round = 0; round < RoundCount(mCurLevel); ++round)
        if (!AllAnswered(FindRound(mCurLevel, round), true))
            return false;
    return true;
}

// Headers are matched to levels by position: level 2 takes the second one. Level 3 in a file with
// two headers falls back to the first. The pointer leads into mHeaders and lasts as long as that
// list entry.
CurricularHeader* CurriculaBase::GetCurricularHeader()
{
    if (mHeaders.empty())
        return nullptr;
    if (mCurLevel >= Tomora::ELI_Level1 && mCurLevel <= Tomora::ELI_Level3 &&
        static_cast<size_t>(mCurLevel) <= mHeaders.size())
        return &*std::next(mHeaders.begin(), mCurLevel - 1);
    return &mHeaders.front();
}

void CurriculaBase::BeginCurricula()
{
    mCorrectStreak = 0;
    const Tomora::ELevelId engineLevel = Tomora::QzEngine::instance().getReadLevel();
    // Resolved before the comparison, because mLastLevel holds the level actually used. Comparing
    // the engine's level directly would restart at round 0 on each entry whenever the file lacks
    // that level.
    const Tomora::ELevelId level = UsableLevel(engineLevel);
    if (mLastLevel == level) {
        // On the same level a finished round leads to the next one with its marks cleared, while
        // an unfinished round resumes with its completed questions kept.
        if (mRoundFinished)
            SetLevelRound(level, mCurRound + 1, true);
        else
            SetLevelRound(level, mCurRound, false);
    } else {
        mCurRound = 0;
        SetLevelRound(level, 0, true);
    }
    mAnswers.clear();
    mCurLevel = level;
    LogActivityStart();
    GetTitleArchiver()->data_of<ArchiveLevel>()->SetActivityChecked(static_cast<unsigned>(mArchiveIndex));
}

// Remembers the level so that the next BeginCurricula can tell a continued level from a new one.
void CurriculaBase::EndCurricula()
{
    mCorrectStreak = 0;
    mLastLevel = mCurLevel;
    Tomora::QzEngine::instance().assessAnswers(mAnswers);
    LogActivityExit();
}

// A question can be marked again: each mark other than EAS_None is logged, but once an answer
// state is stored, further marks add nothing to mAnswers and break the streak.
void CurriculaBase::MarkCurrentQuestionComplete(Tomora::EAnswerState state)
{
    if (!mCurQuestionList || mCurQuestion < 0 || mCurQuestion >= static_cast<int>(mCurQuestionList->size())) {
        TRACE_ALWAYS("CurriculaBase: %s has no current question to mark", mBaseFilePath.c_str());
        return;
    }
    _QuestionItem& question = *(*mCurQuestionList)[mCurQuestion];
    question.mCompleted = true;
    if (state != Tomora::EAS_None)
        ISCore_LogQuestion(state == Tomora::EAS_Correct ? AT_Correct : AT_Wrong, question.mId, "", "", 0);
    if (question.mAnswerState != Tomora::EAS_None) {
        // Only the first answer to a question counts.
        mCorrectStreak = 0;
    } else {
        question.mAnswerState = state;
        Tomora::AnswerPool answer;
        answer.mState = state;
        answer.mId = question.mId;
        mAnswers.push_back(answer);
        if (state == Tomora::EAS_Correct) {
            char key[64];
            // Type 5, level 2, round 0 and question 3 give "5-2-0-3". The last number is the
            // position in the shuffled list, not the progress id. Four ints with their dashes need
            // at most 48 bytes including the terminator.
            snprintf(key, sizeof key, "%d-%d-%d-%d", int(mType), int(mCurLevel), mCurRound, mCurQuestion);
            ISCore_CheckAchievement(EAT_CorrectAnswer, key);
            // The streak grows before the test, so the third correct first answer in a row already
            // reports, and so does each one after it until a break.
            if (++mCorrectStreak >= 3 && mType != Tomora::EACTS_SHAKEANDDRAG)
                ISCore_CheckAchievement(EAT_ThreeInARow, "");
        } else {
            mCorrectStreak = 0;
        }
    }
    if (IsRoundFinished()) {
        NotifyActivityFinish();
        // Tells the next BeginCurricula on this level to move on to another round.
        mRoundFinished = true;
    }
}

void CurriculaBase::NotifyActivityFinish()
{
    char key[64];
    snprintf(key, sizeof key, "Activity%d", int(mType));
    ISCore_CheckAchievement(EAT_ActivityFinished, key);
    if (IsCurRoundAllCa())
        ISCore_CheckAchievement(EAT_RoundAllCorrect, "");
}

// Logs the engine's reading level, which differs from mCurLevel when UsableLevel had to pick
// another one.
void CurriculaBase::LogActivityStart()
{
    const Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    ISCore_LogActivityStart(GetActivityLogId().c_str(), "", engine.getLevelName(engine.getReadLevel()).c_str());
}

void CurriculaBase::LogActivityExit() { ISCore_LogActivityExit(); }

// Reads the bit layout that GetCurrentRoundProgress writes. Only completion comes back: the answer
// states stay EAS_None, so a restored question counts as completed but not as correct.
bool CurriculaBase::RevertProgressFrom(const _activityBlock* block)
{
    // A missing block restores as one never saved: level 1, round 0, nothing
    // completed.
    const int savedLevel = block ? block->level : -1;
    const Tomora::ELevelId level = savedLevel >= Tomora::ELI_Level1 && savedLevel <= Tomora::ELI_Level3
                                       ? static_cast<Tomora::ELevelId>(savedLevel)
                                       : Tomora::ELI_Level1;
    mCurLevel = UsableLevel(level);
    // The saved round and marks belong to a level the file lacks.
    if (mCurLevel != level)
        block = nullptr;
    const int savedRound = block ? block->round : -1;
    mCurRound = savedRound >= 0 && savedRound < RoundCount(mCurLevel) ? savedRound : 0;
    // Makes the first BeginCurricula on this level continue the restored round instead of starting
    // again at round 0.
    mLastLevel = mCurLevel;
    RefreshCurrentQuestonList();
    // Clears old marks first; done after the loop below, it would wipe the restored ones.
    ActivateAllQuestion();
    if (block && mCurQuestionList) {
        for (_QuestionItem* question : *mCurQuestionList) {
            const int id = question->mId;
            // Id 70 is bit 6 of word 2, as 70 / 32 = 2 and 70 % 32 = 6.
            if (id >= 0 && id < kProgressIds && (block->progress[id / 32] & (1u << (id % 32))))
                question->mCompleted = true;
        }
    }
    DoShuffleAllQuestion();
    const bool pinned = PinToValidQuestion(0, mCurQuestion);
    mRoundFinished = false;
    return pinned;
}

int CurriculaBase::GetCurrentRound() const { return mCurRound; }

CurriculaProgressBits CurriculaBase::GetCurrentRoundProgress() const
{
    CurriculaProgressBits bits{};
    if (!mCurQuestionList)
        return bits;
    for (const _QuestionItem* question : *mCurQuestionList) {
        // Readers store ids outside the set as -1; a record made in code may
        // still hold one, which has no bit to mark.
        if (!question || !question->mCompleted || question->mId < 0 || question->mId >= kProgressIds)
            continue;
        // The unsigned 1 matters for bit 31, for example id 1023 in word 31, where a signed shift
        // would run into the sign bit.
        bits[question->mId / 32] |= 1u << (question->mId % 32);
    }
    return bits;
}

void CurriculaBase::SetArchiveIndex(int slot) { mArchiveIndex = slot; }

CurriculaBase::RoundMap* CurriculaBase::AddLevel(Tomora::ELevelId level)
{
    // Inserting a null first detects a taken number with a single lookup and allocates nothing for
    // a duplicate.
    auto inserted = mLevels.emplace(level, nullptr);
    if (!inserted.second) {
        TRACE_ALWAYS("CurriculaBase: %s repeats level %d; the first one is kept", mBaseFilePath.c_str(), int(level));
        return nullptr;
    }
    inserted.first->second = new RoundMap();
    return inserted.first->second;
}

// The number is checked as a plain int before it is cast to the enum. An absent attribute leaves
// it at 0.
CurriculaBase::RoundMap* CurriculaBase::AddLevelOf(const TiXmlElement& levelElement)
{
    int level = 0;
    levelElement.QueryIntAttribute("Level", &level);
    // Only the reading levels can ever be selected.
    if (level < Tomora::ELI_AllLevel || level > Tomora::ELI_Level3) {
        TRACE_ALWAYS("CurriculaBase: %s has level %d, which is no reading level; it is skipped", mBaseFilePath.c_str(),
                     level);
        return nullptr;
    }
    return AddLevel(static_cast<Tomora::ELevelId>(level));
}

CurriculaBase::QuestionList* CurriculaBase::AddRound(RoundMap& rounds, int round)
{
    auto inserted = rounds.emplace(round, nullptr);
    if (!inserted.second) {
        TRACE_ALWAYS("CurriculaBase: %s repeats round %d; the first one is kept", mBaseFilePath.c_str(), round);
        return nullptr;
    }
    inserted.first->second = new QuestionList();
    return inserted.first->second;
}

int CurriculaBase::GetXmlElementChildCount(const TiXmlElement* element)
{
    int count = 0;
    for (const TiXmlElement* child = element ? element->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement())
        ++count;
    return count;
}

// An absent or non-numeric attribute gives -1 silently, as does a written -1. Id 1023 is the
// highest accepted; 1024 would fall into word 32, one past the end. The element must not be null.
int CurriculaBase::ReadProgressId(const TiXmlElement* element, const char* attribute) const
{
    int id = -1;
    if (element->QueryIntAttribute(attribute, &id) != TIXML_SUCCESS)
        return -1;
    if (id < -1 || id >= kProgressIds) {
        // The id would index past the progress block's 32 words.
        TRACE_ALWAYS("CurriculaBase: %s has question id %d outside 0 to %d; the question keeps no progress",
                     mBaseFilePath.c_str(), id, kProgressIds - 1);
        return -1;
    }
    return id;
}

void CurriculaBase::ParseLevels(TiXmlElement* root, const char* idAttribute,
                                const std::function<_QuestionItem*(const TiXmlElement&)>& makeQuestion)
{
    for (const TiXmlElement* levelElement = root ? root->FirstChildElement("Level") : nullptr; levelElement;
         levelElement = levelElement->NextSiblingElement()) {
        // The level is added before its "RoundList" is looked for, so one without rounds still
        // exists as an empty level.
        RoundMap* rounds = AddLevelOf(*levelElement);
        const TiXmlElement* roundList = levelElement->FirstChildElement("RoundList");
        if (!rounds || !roundList)
            continue;
        ParseRounds(*rounds, *roundList, "Round", [&](QuestionList& questions, const TiXmlElement& element) {
            _QuestionItem* question = makeQuestion(element);
            if (!question)
                return;
            // Overwrites an id that makeQuestion may have set, whereas the prompt is replaced only
            // when the element has text for it.
            question->mId = ReadProgressId(&element, idAttribute);
            const TiXmlElement* prompt = element.FirstChildElement("Prompt");
            const TiXmlElement* sequence = prompt ? prompt->FirstChildElement("Sequence") : nullptr;
            if (const char* text = sequence ? sequence->GetText() : nullptr)
                question->mPrompt = text;
            // From here on the tree owns the record, and DestroyLevels deletes it.
            questions.push_back(question);
        });
    }
}

// A round without a "QuestionList" is still added and counted, with an empty list. Two rounds
// lacking the "Round" attribute both read as 0, so the second is skipped.
void CurriculaBase::ParseRounds(RoundMap& rounds, const TiXmlElement& roundList, const char* roundName,
                                const std::function<void(QuestionList&, const TiXmlElement&)>& take)
{
    for (const TiXmlElement* roundElement = roundName ? roundList.FirstChildElement(roundName)
                                                      : roundList.FirstChildElement();
         roundElement;
         roundElement = roundName ? roundElement->NextSiblingElement(roundName) : roundElement->NextSiblingElement()) {
        int round = 0;
        roundElement->QueryIntAttribute("Round", &round);
        QuestionList* questions = AddRound(rounds, round);
        const TiXmlElement* list = roundElement->FirstChildElement("QuestionList");
        if (!questions || !list)
            continue;
        for (const TiXmlElement* element = list->FirstChildElement(); element; element = element->NextSiblingElement())
            take(*questions, *element);
    }
}

// Streams through the pointer's virtual hook, so the activity type decides what is written. The
// pointer is used unchecked and must not be null.
BinaryAccess::DataWriter<>& operator<<(BinaryAccess::DataWriter<>& writer, CurriculaBase* curriculum) { return curriculum->DoSerialize(writer); }

BinaryAccess::DataReader<>& operator>>(BinaryAccess::DataReader<>& reader, CurriculaBase* curriculum)
{
    curriculum->DoDeserialize(reader);
    return reader;
}

RFLX_AUTO_REGISTER(CurriculaBase, CurriculaBase, rflx::RflxObject, "CurriculaBase", "RflxObject")
