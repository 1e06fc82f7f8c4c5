/*
 * Loads a cut-the-rope file into rounds of questions and into maps of framing sequences, then
 * serves both for the current level and round. DoParseQuestion and DoComposeHeader walk the level
 * elements independently and agree on the level through LevelOf, which traces a bad level in the
 * question walk only. ReadQuestion admits a question only with a correct answer and enough wrong
 * ones. The GetCurrient methods look up mCurLevel, and for outros also mCurRound, in the maps that
 * DoComposeHeader fills, so they return empty values before it has run.
 */
#include "DataBase/Curriculum/Curricular_CutTheRope.h"

#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cstring>

namespace {

// The texts of the children of parent's child named name, in order.
std::list<std::string> TextsBelow(const TiXmlElement& parent, const char* name)
{
    std::list<std::string> texts;
    const TiXmlElement* list = parent.FirstChildElement(name);
    for (const TiXmlElement* child = list ? list->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        if (const char* text = child->GetText())
            texts.push_back(text);
    }
    return texts;
}

template <class Map>
typename Map::mapped_type FindOrEmpty(const Map& map, const typename Map::key_type& key)
{
    // find is used because operator[] needs a non-const map and would insert an entry for a
    // missing key. The result is a copy, so callers can change it without touching the map.
    auto found = map.find(key);
    return found == map.end() ? typename Map::mapped_type() : found->second;
}

} // namespace

Curricular_CutTheRope::Curricular_CutTheRope() { mType = Tomora::EACTS_CUTTHEROPE; }

Curricular_CutTheRope::~Curricular_CutTheRope() = default;

Tomora::ELevelId Curricular_CutTheRope::LevelOf(const TiXmlElement& levelElement, bool traced) const
{
    const char* text = levelElement.Attribute("Level");
    const size_t length = text ? std::strlen(text) : 0;
    // Only the last character counts: "12" is level 2.
    const char digit = length ? text[length - 1] : '\0';
    // A missing or empty attribute arrives here as '\0' and fails the lower bound, so it needs no
    // test of its own. "Level3" ends in '3' and gives 3; "14" ends in '4' and is refused.
    if (digit < '0' + Tomora::ELI_AllLevel || digit > '0' + Tomora::ELI_Level3) {
        if (traced)
            TRACE_ALWAYS("Curricular_CutTheRope: %s: a \"%s\" element has \"Level\" \"%s\", which is no reading level; it "
                     "is skipped",
                     mBaseFilePath.c_str(), levelElement.Value(), text ? text : "");
        return Tomora::ELI_Invalid;
    }
    return static_cast<Tomora::ELevelId>(digit - '0');
}

void Curricular_CutTheRope::DoParseQuestion(TiXmlElement* root)
{
    for (const TiXmlElement* levelElement = root ? root->FirstChildElement("Level") : nullptr; levelElement;
         levelElement = levelElement->NextSiblingElement()) {
        const Tomora::ELevelId level = LevelOf(*levelElement, true);
        RoundMap* rounds = level == Tomora::ELI_Invalid ? nullptr : AddLevel(level);
        if (!rounds)
            continue;
        const TiXmlElement* roundList = levelElement->FirstChildElement("RoundList");
        if (!roundList) {
            // AddLevel has already run by now, so the level was added even though this element
            // brings no rounds.
            TRACE_ALWAYS("Curricular_CutTheRope: %s: level %d has no \"RoundList\"", mBaseFilePath.c_str(), int(level));
            continue;
        }
        // Every element of the list is a round, whatever its name.
        ParseRounds(*rounds, *roundList, nullptr, [this](QuestionList& questions, const TiXmlElement& element) {
            if (_Question_CutTheRope* question = ReadQuestion(element))
                questions.push_back(question);
        });
    }
}

Curricular_CutTheRope::_Question_CutTheRope* Curricular_CutTheRope::ReadQuestion(const TiXmlElement& element) const
{
    // Filled on the stack and copied to the heap only at the end, so the early returns have
    // nothing to free.
    _Question_CutTheRope question;
    question.mId = ReadProgressId(&element, "Id");
    question.mNumber = 0;
    if (const char* prompt = element.Attribute("Prompt"))
        question.mPrompt = prompt;
    if (const char* replay = element.Attribute("Replay"))
        question.mReplay = replay;
    const TiXmlElement* correct = element.FirstChildElement("CA");
    const char* correctText = correct ? correct->Attribute("Text") : nullptr;
    // An empty "Text" is refused like a missing one, since it would give a blank correct answer.
    if (!correctText || !*correctText) {
        TRACE_ALWAYS("Curricular_CutTheRope: %s: question %d has no \"CA\" with a \"Text\"; it is left out",
                     mBaseFilePath.c_str(), question.mId);
        return nullptr;
    }
    question.mCaText = correctText;
    if (const char* sequence = correct->Attribute("Sequence"))
        question.mCaSequence = sequence;
    // Stepping by name keeps "WA_SFX" and "WA_Hint", which are siblings of the wrong answers, out
    // of the list.
    for (const TiXmlElement* wrong = element.FirstChildElement("WA"); wrong; wrong = wrong->NextSiblingElement("WA")) {
        const char* text = wrong->Attribute("Text");
        const char* sequence = wrong->Attribute("Sequence");
        question.mWaList.push_back({text ? text : "", sequence ? sequence : ""});
    }
    // The scene hangs exactly three answers; one it cannot fill would leave
    // a rope without its tag.
    if (question.mWaList.size() < kWrongAnswers) {
        // One "WA" element gives 1 < 2 and ends here; a third one is kept, as the list has only a
        // lower limit.
        TRACE_ALWAYS("Curricular_CutTheRope: %s: question %d has %zu \"WA\" elements, %d are needed; it is left out",
                     mBaseFilePath.c_str(), question.mId, question.mWaList.size(), int(kWrongAnswers));
        return nullptr;
    }
    if (const char* sfx = CurricularTextOrNull(element.FirstChildElement("WA_SFX")))
        question.mWaSfx = sfx;
    if (const char* hint = CurricularTextOrNull(element.FirstChildElement("WA_Hint")))
        question.mWaHint = hint;
    return new _Question_CutTheRope(question);
}

void Curricular_CutTheRope::DoComposeHeader(TiXmlElement* root)
{
    if (!root)
        return;
    if (const char* prefix = root->Attribute("ScorePrefix"))
        mScorePrefix = prefix;
    else
        TRACE_ALWAYS("Curricular_CutTheRope: %s: \"Activity\" has no \"ScorePrefix\"; the score plays no sequence",
                     mBaseFilePath.c_str());
    // Only elements named "Level" count here, whereas DoParseQuestion takes any later sibling; a
    // level read only there finds empty framing lists.
    for (const TiXmlElement* levelElement = root->FirstChildElement("Level"); levelElement;
         levelElement = levelElement->NextSiblingElement("Level")) {
        // The question reader has traced it.
        const Tomora::ELevelId level = LevelOf(*levelElement, false);
        if (level == Tomora::ELI_Invalid)
            continue;
        std::map<int, std::list<std::string>> outros;
        const TiXmlElement* roundList = levelElement->FirstChildElement("RoundList");
        for (const TiXmlElement* roundElement = roundList ? roundList->FirstChildElement() : nullptr; roundElement;
             roundElement = roundElement->NextSiblingElement()) {
            int round = 0;
            // The round stays 0 when the attribute is missing or no number. emplace keeps the
            // first entry for a key, so of two rounds numbered 0 only the first one's outros are
            // stored.
            roundElement->QueryIntAttribute("Round", &round);
            outros.emplace(round, TextsBelow(*roundElement, "OutroList"));
        }
        const char* music = CurricularTextOrNull(levelElement->FirstChildElement("Music"));
        // For a level that appears twice, the first element's sequences and music stay, because
        // emplace does not overwrite.
        mLearningSeqs.emplace(level, TextsBelow(*levelElement, "LearningSeq"));
        mIntroLists.emplace(level, TextsBelow(*levelElement, "IntroList"));
        mOutroLists.emplace(level, outros);
        mMusicNames.emplace(level, music ? music : "");
    }
}

void Curricular_CutTheRope::DoConstructQuestion(int index, QuestionItemBase* item)
{
    ConstructQuestionData<_Question_CutTheRope, QuestionItem_CutTheRope, CutTheRopeAnswers>(index, item);
}

void Curricular_CutTheRope::DoShuffleAllQuestion() { CurriculaBase::DoShuffleAllQuestion(); }


std::list<std::string> Curricular_CutTheRope::GetCurrientIntroList() const { return FindOrEmpty(mIntroLists, mCurLevel); }

std::list<std::string> Curricular_CutTheRope::GetCurrientLearningSeq() const
{
    return FindOrEmpty(mLearningSeqs, mCurLevel);
}

std::list<std::string> Curricular_CutTheRope::GetCurrientOutroList() const
{
    // The level is looked up in place because FindOrEmpty would first copy its whole map of
    // rounds. A missing level and a missing round both give an empty list.
    auto level = mOutroLists.find(mCurLevel);
    return level == mOutroLists.end() ? std::list<std::string>() : FindOrEmpty(level->second, mCurRound);
}

std::string Curricular_CutTheRope::GetCurrientMusic() const { return FindOrEmpty(mMusicNames, mCurLevel); }

RFLX_AUTO_REGISTER(Curricular_CutTheRope, Curricular_CutTheRope, CurriculaBase, "Curricular_CutTheRope",
                   "CurriculaBase")
