#include "GEBase/LogManager.h"

#include "GEBase/File.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "Selk/LogFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {
const int kPathSize = 256;
const int kMessageSize = 1024;

const char kHeaderStart[] =
    "\n--------------------------------------end-----------------------------------------\r\n";
const char kHeaderEnd[] =
    "--------------------------------------end------------------------------------------\r\n\r\n\r\n";

// The block that marks a run's first message in a log.
std::string logHeader(const char* path)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char line[kPathSize + 32];
    std::string header = kHeaderStart;
    snprintf(line, sizeof line, "FILE NAME: %s\r\n", path);
    header += line;
    snprintf(line, sizeof line, "create time: %d(h):%d(m):%d(s)  date: %d(d)-%d(m)-%d(y)\n", local.tm_hour,
             local.tm_min, local.tm_sec, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    header += line;
    header += kHeaderEnd;
    return header;
}

bool appendText(const char* path, const std::string& text)
{
    File file;
    if (!file.open(path, "a"))
        return false;
    const bool written = file.write(text.data(), 1, static_cast<unsigned>(text.size())) == text.size();
    return file.close() == 0 && written;
}
} // namespace

bool LogManager::createLog(const char* path) { return path && appendText(path, logHeader(path)); }

bool LogManager::writeLog(const char* name, const char* format, ...)
{
    if (!name)
        return false;
    char folder[kPathSize];
    if (!sys::getProfilePath(folder, sizeof folder)) {
        TRACE_ALWAYS("no room for the player folder of the log %s", name);
        return false;
    }
    // A cut path would name another file.
    char path[kPathSize];
    if (snprintf(path, sizeof path, "%s%s", folder, name) >= static_cast<int>(sizeof path)) {
        TRACE_ALWAYS("log path too long: %s%s", folder, name);
        return false;
    }
    // A log that cannot be written is reported once, not on every message.
    auto cannotWrite = [&](const char* why) {
        if (mUnopened.insert(name).second)
            TRACE_ALWAYS("%s the log %s", why, path);
        return false;
    };
    char message[kMessageSize] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    // The first message of a run comes after the header, and so does the
    // first one in a log that was just rolled over.
    const bool starts = !mCreated.count(name);
    std::string text = starts ? logHeader(path) : std::string();
    text += message;
    // A player's folder that is a link elsewhere takes no roll-over either:
    // what lies there stays as it was.
    if (!File::mayChange(path)) {
        if (mUnopened.insert(name).second)
            TRACE_ALWAYS("%s lies outside the title and player folders: writing refused", path);
        return false;
    }
    bool rolled = false;
    if (!Quorvel::Selk::RollLogOver(path, text.size(), &rolled))
        return cannotWrite("cannot roll over");
    if (rolled && !starts)
        text = logHeader(path) + message;
    if (!appendText(path, text))
        return cannotWrite("cannot open");
    mCreated.insert(name);
    return true;
}
