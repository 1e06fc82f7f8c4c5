#include "GEBase/LogManager.h"

#include "GEBase/File.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
const int kPathSize = 256;
const int kMessageSize = 1024;

const char kHeaderStart[] =
    "\n--------------------------------------end-----------------------------------------\r\n";
const char kHeaderEnd[] =
    "--------------------------------------end------------------------------------------\r\n\r\n\r\n";

void writeText(File& file, const char* text) { file.write(text, 1, static_cast<unsigned>(strlen(text))); }
} // namespace

bool LogManager::createLog(const char* path)
{
    File file;
    if (!path || !file.open(path, "a"))
        return false;
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char line[kPathSize + 32];
    writeText(file, kHeaderStart);
    snprintf(line, sizeof line, "FILE NAME: %s\r\n", path);
    writeText(file, line);
    snprintf(line, sizeof line, "create time: %d(h):%d(m):%d(s)  date: %d(d)-%d(m)-%d(y)\n", local.tm_hour,
             local.tm_min, local.tm_sec, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    writeText(file, line);
    writeText(file, kHeaderEnd);
    return true;
}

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
    // A log that cannot be opened is reported once, not on every message.
    auto cannotOpen = [&]() {
        if (mUnopened.insert(name).second)
            TRACE_ALWAYS("cannot open the log %s", path);
        return false;
    };
    if (!mCreated.count(name)) {
        if (!createLog(path))
            return cannotOpen();
        mCreated.insert(name);
    }
    File file;
    if (!file.open(path, "a"))
        return cannotOpen();
    char message[kMessageSize] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    writeText(file, message);
    return true;
}
