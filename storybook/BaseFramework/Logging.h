// The usage-logging interface: title, game, game-area, activity and
// choose-your-own periods, level changes, tutorials, achievements, hints and
// answers, as the device's usage log records them.
#pragma once

// Why the title ends; stored in the title-exit record as one byte.
enum TitleExitReason : int {
    TER_Normal = 0,
    TER_User = 1,
    // Also what the logger writes for a title still open when a new one starts.
    TER_System = 3,
};

// Why an activity ends; stored in the activity-exit record as one byte.
enum ActivityExitReason : int {
    AER_Normal = 1,
    AER_Terminated = 3,
    // The logger closed the activity because another one started or an outer
    // period ended.
    AER_Interrupted = 5,
};

enum AnswerType : int {
    AT_Correct = 0,
    AT_CorrectTimed = 1,
    AT_Wrong = 2,
    AT_WrongTimed = 3,
    AT_SemiCorrect = 4,
    AT_SemiCorrectTimed = 5,
};

// Every operation returns true when it wrote its record (or saved the badge).
class Logging {
public:
    virtual ~Logging() {}

    virtual bool logTitleStart() = 0;
    virtual bool logTitleExit(TitleExitReason reason) = 0;
    virtual bool logGameStart(const char* id) = 0;
    virtual bool logGameExit() = 0;
    virtual bool logGameAreaStart(const char* id) = 0;
    virtual bool logGameAreaExit() = 0;
    virtual bool logActivityStart(const char* activity, const char* mode, const char* level) = 0;
    virtual bool logActivityExit(int score, ActivityExitReason reason) = 0;
    virtual bool logCyoStart(const char* id, const char* sublevel) = 0;
    virtual bool logCyoExit(const char* id, const char* sublevel) = 0;
    virtual bool logLevelUp(const char* newLevel) = 0;
    virtual bool logLevelDown(const char* newLevel) = 0;
    virtual bool logTutorialStart(const char* id) = 0;
    virtual bool logTutorialExit() = 0;
    virtual bool logAchievementEarned(unsigned short id, bool badge) = 0;
    virtual bool logHintRequest(int questionId, const char* params) = 0;
    virtual bool logQuestion(AnswerType type, int questionId, const char* params, const char* answer, int time) = 0;

protected:
    bool mTitleOpen = false;
    bool mGameOpen = false;
    bool mGameAreaOpen = false;
    bool mActivityOpen = false;
    bool mCyoOpen = false;
};
