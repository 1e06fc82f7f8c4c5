// The title's usage logger: each event becomes a record of the platform's
// usage log and a line on standard output, and the periods stay nested
// (title > game > game area, activity within the title, choose-your-own
// within all four).
#pragma once
#include "BaseFramework/Logging.h"

#include <string>

namespace LogData {
namespace Vespane {
class CLogRecord;
}
} // namespace LogData

class ZuLogging : public Logging {
public:
    ZuLogging() {}
    ~ZuLogging() override {}

    bool logTitleStart() override;
    bool logTitleExit(TitleExitReason reason) override;
    bool logGameStart(const char* id) override;
    bool logGameExit() override;
    bool logGameAreaStart(const char* id) override;
    bool logGameAreaExit() override;
    bool logActivityStart(const char* activity, const char* mode, const char* level) override;
    bool logActivityExit(int score, ActivityExitReason reason) override;
    bool logCyoStart(const char* id, const char* sublevel) override;
    bool logCyoExit(const char* id, const char* sublevel) override;
    bool logLevelUp(const char* newLevel) override;
    bool logLevelDown(const char* newLevel) override;
    bool logTutorialStart(const char* id) override;
    bool logTutorialExit() override;
    bool logAchievementEarned(unsigned short id, bool badge) override;
    bool logHintRequest(int questionId, const char* params) override;
    bool logQuestion(AnswerType type, int questionId, const char* params, const char* answer, int time) override;

private:
    // Appends the record and prints the line (a newline is added).
    bool write(const LogData::Vespane::CLogRecord& record, const std::string& line);
};
