// The usage-log records and their one-line text form.
#include "Selk/LogData.h"

namespace LogData {
namespace Vespane {

// The kind is the line's first column; each AddField appends a tab and one more.
CLogRecord::CLogRecord(const char* kind) : mText(kind) {}

CLogRecord::~CLogRecord() {}

void CLogRecord::AddField(const char* text)
{
    mText += '\t';
    // Tabs and line breaks inside a value become spaces, since a tab separates fields and a
    // newline ends the record: "a\tb" is written as "a b". Null gives an empty field, so the
    // columns after it keep their places.
    for (const char* c = text ? text : ""; *c; ++c)
        mText += (*c == '\t' || *c == '\n' || *c == '\r') ? ' ' : *c;
}

// Integers of the narrower types land here too, so a uint8_t of 65 is written as "65", not as the
// letter A.
void CLogRecord::AddField(long long value) { AddField(std::to_string(value).c_str()); }

// Shared by the answer records, timed or not, so that question, params and answer stand in the
// same columns in each; the timed ones add the time after them.
void CLogRecord::AddAnswer(int questionId, const char* params, const char* answer)
{
    AddField(questionId);
    AddField(params);
    AddField(answer);
}

CTitleStart::CTitleStart(const char* productId, const char* partNumber, const char* packageVersion,
                         int logDataVersion)
    : CLogRecord("TitleStart")
{
    AddField(productId);
    AddField(partNumber);
    AddField(packageVersion);
    AddField(logDataVersion);
}

CTitleExit::CTitleExit(uint8_t reason) : CLogRecord("TitleExit") { AddField(reason); }

CGameStart::CGameStart(const char* id) : CLogRecord("GameStart") { AddField(id); }

// No fields: the whole text is the kind, with no tab after it.
CGameExit::CGameExit() : CLogRecord("GameExit") {}

CGameAreaStart::CGameAreaStart(const char* id) : CLogRecord("GameAreaStart") { AddField(id); }

CGameAreaExit::CGameAreaExit() : CLogRecord("GameAreaExit") {}

CActivityStart::CActivityStart(const char* activity, const char* mode, const char* level)
    : CLogRecord("ActivityStart")
{
    AddField(activity);
    AddField(mode);
    AddField(level);
}

// The score is signed, so a negative one is written with its minus sign.
CActivityExit::CActivityExit(int score, uint8_t reason) : CLogRecord("ActivityExit")
{
    AddField(score);
    AddField(reason);
}

CCyoStart::CCyoStart(const char* id, const char* sublevel) : CLogRecord("CyoStart")
{
    AddField(id);
    AddField(sublevel);
}

// Repeats the id and sublevel of the start record, unlike the game and area exits, which carry
// none.
CCyoExit::CCyoExit(const char* id, const char* sublevel) : CLogRecord("CyoExit")
{
    AddField(id);
    AddField(sublevel);
}

CLevelUp::CLevelUp(const char* newLevel) : CLogRecord("LevelUp") { AddField(newLevel); }

CLevelDown::CLevelDown(const char* newLevel) : CLogRecord("LevelDown") { AddField(newLevel); }

CTutorialStart::CTutorialStart(const char* id) : CLogRecord("TutorialStart") { AddField(id); }

CTutorialExit::CTutorialExit() : CLogRecord("TutorialExit") {}

CAchievementEarned::CAchievementEarned(uint16_t id) : CLogRecord("AchievementEarned") { AddField(id); }

// The same first two columns as an answer record, without the answer.
CHintRequest::CHintRequest(int questionId, const char* params) : CLogRecord("HintRequest")
{
    AddField(questionId);
    AddField(params);
}

CCorrectAnswer::CCorrectAnswer(int questionId, const char* params, const char* answer) : CLogRecord("CorrectAnswer")
{
    AddAnswer(questionId, params, answer);
}

// The time is 32 bits wide here, while the wrong and semi-correct records take 16 bits and so hold
// at most 65535.
CCorrectAnswerTimed::CCorrectAnswerTimed(int questionId, const char* params, const char* answer, uint32_t time)
    : CLogRecord("CorrectAnswerTimed")
{
    AddAnswer(questionId, params, answer);
    AddField(time);
}

CWrongAnswer::CWrongAnswer(int questionId, const char* params, const char* answer) : CLogRecord("WrongAnswer")
{
    AddAnswer(questionId, params, answer);
}

CWrongAnswerTimed::CWrongAnswerTimed(int questionId, const char* params, const char* answer, uint16_t time)
    : CLogRecord("WrongAnswerTimed")
{
    AddAnswer(questionId, params, answer);
    AddField(time);
}

CSemiCorrectAnswer::CSemiCorrectAnswer(int questionId, const char* params, const char* answer)
    : CLogRecord("SemiCorrectAnswer")
{
    AddAnswer(questionId, params, answer);
}

// A call such as (12, "3+4", "8", 950) gives the kind followed by 12, 3+4, 8 and 950,
// tab-separated.
CSemiCorrectAnswerTimed::CSemiCorrectAnswerTimed(int questionId, const char* params, const char* answer,
                                                 uint16_t time)
    : CLogRecord("SemiCorrectAnswerTimed")
{
    AddAnswer(questionId, params, answer);
    AddField(time);
}

} // namespace Vespane
} // namespace LogData
