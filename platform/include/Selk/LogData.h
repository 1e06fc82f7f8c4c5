// The usage-log records a title may append to the device's usage log. Each
// record is one line of tab-separated fields, its kind first.
#pragma once
#include <cstdint>
#include <string>

namespace LogData {
namespace Vespane {

class CLogRecord {
public:
    virtual ~CLogRecord();
    // The record as one line without the newline.
    const std::string& GetText() const { return mText; }

protected:
    explicit CLogRecord(const char* kind);
    // Appends one field; tabs and line breaks in texts become spaces so that a
    // record always stays one line. Null texts are empty fields.
    void AddField(const char* text);
    void AddField(long long value);
    // The question id, parameters and answer that every answer record starts with.
    void AddAnswer(int questionId, const char* params, const char* answer);

private:
    std::string mText;
};

class CTitleStart : public CLogRecord {
public:
    CTitleStart(const char* productId, const char* partNumber, const char* packageVersion, int logDataVersion);
};

class CTitleExit : public CLogRecord {
public:
    explicit CTitleExit(uint8_t reason);
};

class CGameStart : public CLogRecord {
public:
    explicit CGameStart(const char* id);
};

class CGameExit : public CLogRecord {
public:
    CGameExit();
};

class CGameAreaStart : public CLogRecord {
public:
    explicit CGameAreaStart(const char* id);
};

class CGameAreaExit : public CLogRecord {
public:
    CGameAreaExit();
};

class CActivityStart : public CLogRecord {
public:
    CActivityStart(const char* activity, const char* mode, const char* level);
};

class CActivityExit : public CLogRecord {
public:
    CActivityExit(int score, uint8_t reason);
};

class CCyoStart : public CLogRecord {
public:
    CCyoStart(const char* id, const char* sublevel);
};

class CCyoExit : public CLogRecord {
public:
    CCyoExit(const char* id, const char* sublevel);
};

class CLevelUp : public CLogRecord {
public:
    explicit CLevelUp(const char* newLevel);
};

class CLevelDown : public CLogRecord {
public:
    explicit CLevelDown(const char* newLevel);
};

class CTutorialStart : public CLogRecord {
public:
    explicit CTutorialStart(const char* id);
};

class CTutorialExit : public CLogRecord {
public:
    CTutorialExit();
};

class CAchievementEarned : public CLogRecord {
public:
    explicit CAchievementEarned(uint16_t id);
};

class CHintRequest : public CLogRecord {
public:
    CHintRequest(int questionId, const char* params);
};

class CCorrectAnswer : public CLogRecord {
public:
    CCorrectAnswer(int questionId, const char* params, const char* answer);
};

class CCorrectAnswerTimed : public CLogRecord {
public:
    CCorrectAnswerTimed(int questionId, const char* params, const char* answer, uint32_t time);
};

class CWrongAnswer : public CLogRecord {
public:
    CWrongAnswer(int questionId, const char* params, const char* answer);
};

class CWrongAnswerTimed : public CLogRecord {
public:
    CWrongAnswerTimed(int questionId, const char* params, const char* answer, uint16_t time);
};

class CSemiCorrectAnswer : public CLogRecord {
public:
    CSemiCorrectAnswer(int questionId, const char* params, const char* answer);
};

class CSemiCorrectAnswerTimed : public CLogRecord {
public:
    CSemiCorrectAnswerTimed(int questionId, const char* params, const char* answer, uint16_t time);
};

} // namespace Vespane
} // namespace LogData
