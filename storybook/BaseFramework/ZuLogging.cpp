/*
 * Turns usage events into log records and echoes them as text lines indented by nesting depth. The
 * open flags inherited from Logging are the only state kept between calls. Starting a title, game,
 * game area or activity first closes an open one of the same kind, and ending an outer period
 * first ends the game, area or activity still open inside it. A title has to be started before the
 * other periods, whose start methods return false without one.
 */
#include "BaseFramework/ZuLogging.h"
#include "GEBase/trace.h"
#include "PKM/MetaInfo.h"
#include "PKM/PlayerProfile.h"
#include "Selk/LogData.h"
#include "Selk/LogFile.h"
#include "Selk/SystemData.h"

#include <cstdio>

using namespace LogData::Vespane;
using Quorvel::Selk::CSystemData;

namespace {
// Callers may pass null texts; they are logged and printed as empty.
std::string str(const char* text) { return text ? text : ""; }

void printLine(const std::string& line)
{
    fputs((line + "\n").c_str(), stdout);
    // Output to a pipe or a file is normally buffered in blocks; without the flush the last lines
    // could be lost when the process dies.
    fflush(stdout);
}

// The four leading tabs place an answer one level below an activity, whose lines have three.
std::string answerLine(const char* name, int questionId, const char* params, const char* answer)
{
    return std::string("\t\t\t\t") + name + " questionID: " + std::to_string(questionId) + " params: " + str(params) +
           " answer: " + str(answer);
}

std::string timedLine(const char* name, int questionId, const char* params, const char* answer, int time)
{
    return answerLine(name, questionId, params, answer) + " time: " + std::to_string(time);
}
} // namespace

// The common last step of the log methods. The line is printed even when the append fails, and the
// result reports the append alone.
bool ZuLogging::write(const CLogRecord& record, const std::string& line)
{
    bool appended = Quorvel::Selk::CLogFile::Instance().Append(record);
    if (!appended)
        TRACE_ALWAYS("cannot append to the usage log %s",
                     Quorvel::Selk::CLogFile::Instance().GetFilePath().c_str());
    printLine(line);
    return appended;
}

bool ZuLogging::logTitleStart()
{
    // This exit also closes the activity, area and game still open, so their records come before
    // the new title's.
    if (mTitleOpen)
        logTitleExit(TER_System);
    std::string titlePath = CSystemData::Instance().GetCurrentTitlePath();
    PKM::CMetaInfo meta(titlePath);
    // mTitleOpen stays false on this path, so later game, area, activity and choose-your-own
    // starts are refused, and achievements too.
    if (!meta.IsValid()) {
        TRACE_ALWAYS("meta information of the title %s is missing or invalid: usage periods are not logged",
                     titlePath.c_str());
        return false;
    }
    // Set before the write: if the append fails the method returns false, yet the title counts as
    // open and its inner periods can still be logged. The other start methods follow the same
    // order.
    mTitleOpen = true;
    CTitleStart record(std::to_string(meta.GetProductId()).c_str(), meta.GetPartNumber().c_str(),
                       meta.GetPackageVersion().c_str(), 1);
    return write(record, "TitleStart");
}

bool ZuLogging::logTitleExit(TitleExitReason reason)
{
    if (!mTitleOpen)
        return false;
    // An activity needs only an open title, so it may be running without a game or an area. It is
    // closed here because the exits below, which would also close it, may not run.
    if (mActivityOpen)
        logActivityExit(0, AER_Interrupted);
    if (mGameAreaOpen)
        logGameAreaExit();
    if (mGameOpen)
        logGameExit();
    mTitleOpen = false;
    return write(CTitleExit(static_cast<uint8_t>(reason)), "TitleExit reason: " + std::to_string(reason));
}

bool ZuLogging::logGameStart(const char* id)
{
    if (!mTitleOpen)
        return false;
    // Leaving the old game also ends its area and activity, so nothing of the old game remains
    // open under the new one.
    if (mGameOpen)
        logGameExit();
    mGameOpen = true;
    return write(CGameStart(id), "\tGameStart id: " + str(id));
}

bool ZuLogging::logGameExit()
{
    if (!mGameOpen)
        return false;
    // This clears mActivityOpen, so the area exit below does not write a second activity exit.
    if (mActivityOpen)
        logActivityExit(0, AER_Interrupted);
    if (mGameAreaOpen)
        logGameAreaExit();
    mGameOpen = false;
    return write(CGameExit(), "\tGameExit");
}

bool ZuLogging::logGameAreaStart(const char* id)
{
    if (!mTitleOpen || !mGameOpen)
        return false;
    if (mGameAreaOpen)
        logGameAreaExit();
    mGameAreaOpen = true;
    return write(CGameAreaStart(id), "\t\tGameAreaStart id: " + str(id));
}

bool ZuLogging::logGameAreaExit()
{
    if (!mGameAreaOpen)
        return false;
    if (mActivityOpen)
        logActivityExit(0, AER_Interrupted);
    mGameAreaOpen = false;
    return write(CGameAreaExit(), "\t\tGameAreaExit");
}

bool ZuLogging::logActivityStart(const char* activity, const char* mode, const char* level)
{
    if (!mTitleOpen)
        return false;
    // The score of the interrupted activity is not known here; 0 is recorded along with
    // AER_Interrupted.
    if (mActivityOpen)
        logActivityExit(0, AER_Interrupted);
    mActivityOpen = true;
    return write(CActivityStart(activity, mode, level), "\t\t\tActivityStart activity: " + str(activity) +
                                                            " mode: " + str(mode) + " level: " + str(level));
}

bool ZuLogging::logActivityExit(int score, ActivityExitReason reason)
{
    if (!mActivityOpen)
        return false;
    mActivityOpen = false;
    return write(CActivityExit(score, static_cast<uint8_t>(reason)),
                 "\t\t\tActivityExit score: " + std::to_string(score) + " reason: " + std::to_string(reason));
}

bool ZuLogging::logCyoStart(const char* id, const char* sublevel)
{
    if (!mTitleOpen || !mGameOpen || !mGameAreaOpen || !mActivityOpen)
        return false;
    mCyoOpen = true;
    return write(CCyoStart(id, sublevel), "\t\t\t\tCyoStart id: " + str(id) + " sublevel: " + str(sublevel));
}

bool ZuLogging::logCyoExit(const char* id, const char* sublevel)
{
    // Only the flag is checked. The id and sublevel are recorded as given and are not compared
    // with those of the start.
    if (!mCyoOpen)
        return false;
    mCyoOpen = false;
    return write(CCyoExit(id, sublevel), "\t\t\t\tCyoExit id: " + str(id) + " sublevel: " + str(sublevel));
}

// Level changes, tutorials, hints and answers test no open flag, so they are written even when no
// title is open.
bool ZuLogging::logLevelUp(const char* newLevel)
{
    return write(CLevelUp(newLevel), "\t\t\t\tLevelUp newLevel: " + str(newLevel));
}

bool ZuLogging::logLevelDown(const char* newLevel)
{
    return write(CLevelDown(newLevel), "\t\t\t\tLevelDown newLevel: " + str(newLevel));
}

bool ZuLogging::logTutorialStart(const char* id)
{
    return write(CTutorialStart(id), "\t\t\t\tTutorialStart id: " + str(id));
}

bool ZuLogging::logTutorialExit() { return write(CTutorialExit(), "\t\t\t\tTutorialExit"); }

// Both kinds need an open title. For a plain achievement the result tells whether the record was
// appended, for a badge whether the profile was saved.
bool ZuLogging::logAchievementEarned(unsigned short id, bool badge)
{
    if (!mTitleOpen)
        return false;
    std::string line = "\tAchievementEarned id: " + std::to_string(id);
    if (!badge)
        return write(CAchievementEarned(id), line);

    // A badge goes to the player's profile instead of the usage log.
    PKM::CPlayerProfile profile(CSystemData::Instance().GetCurrentPlayerID());
    // Stays false when AddBadge() refuses the id, and then Save() is not called. The line is
    // printed in either case.
    bool saved = false;
    if (!profile.AddBadge(id))
        TRACE_ALWAYS("badge id %u is not a badge", id);
    else if (!(saved = profile.Save()))
        TRACE_ALWAYS("cannot save the badge %u to the profile %s", id, profile.GetFilePath().c_str());
    printLine(line);
    return saved;
}

bool ZuLogging::logHintRequest(int questionId, const char* params)
{
    return write(CHintRequest(questionId, params),
                 "\t\t\t\tHintRequest questionID: " + std::to_string(questionId) + " params: " + str(params));
}

// Chooses the record class by the answer type. A value outside the enumerators writes and prints
// nothing and returns false.
bool ZuLogging::logQuestion(AnswerType type, int questionId, const char* params, const char* answer, int time)
{
    // The timed records keep the time as the device stores it: 32 bits for a
    // correct answer, 16 for the others; the printed line shows it as given.
    switch (type) {
    case AT_Correct:
        return write(CCorrectAnswer(questionId, params, answer),
                     answerLine("CorrectAnswer", questionId, params, answer));
    case AT_CorrectTimed:
        return write(CCorrectAnswerTimed(questionId, params, answer, static_cast<uint32_t>(time)),
                     timedLine("CorrectAnswerTimed", questionId, params, answer, time));
    case AT_Wrong:
        return write(CWrongAnswer(questionId, params, answer), answerLine("WrongAnswer", questionId, params, answer));
    case AT_WrongTimed:
        // With a time of 70000 the record holds 4464 (70000 - 65536) while the line shows 70000.
        return write(CWrongAnswerTimed(questionId, params, answer, static_cast<uint16_t>(time)),
                     timedLine("WrongAnswerTimed", questionId, params, answer, time));
    case AT_SemiCorrect:
        return write(CSemiCorrectAnswer(questionId, params, answer),
                     answerLine("SemiCorrectAnswer", questionId, params, answer));
    case AT_SemiCorrectTimed:
        return write(CSemiCorrectAnswerTimed(questionId, params, answer, static_cast<uint16_t>(time)),
                     timedLine("SemiCorrectAnswerTimed", questionId, params, answer, time));
    }
    return false;
}
