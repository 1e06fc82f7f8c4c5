#include "TraceLog.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace host {

namespace {

// Writes all of the bytes, through interruptions; false when the file refuses.
bool writeAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// The helper process: copies the pipe to the log and to the terminal until
// the host closes its end (or dies). Only system calls: it runs in a copy of
// a process that may hold locks of other threads.
[[noreturn]] void copyLines(int from, int log, int terminal)
{
    char buffer[8192];
    bool toTerminal = true;
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        writeAll(log, buffer, size_t(n));
        // A terminal that went away stops the echo, never the log.
        if (toTerminal)
            toTerminal = writeAll(terminal, buffer, size_t(n));
    }
    _exit(0);
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string lowered(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The words with which the title's traces report a file it could not use.
const char* const kErrorWords[] = {
    "error",       "fail",         "faild",       "cannot",       "can't",      "can not",
    "not found",   "invalid",      "refused",     "is damaged",   "is missing", "unknown",
    "too long",    "too large",    "nested deeper", "not exist",  "bad signature", "bad size",
    "bad version", "not a number", "no number",   "is not",       "overflow",
};

// Lines with those words that report no fault of the book's files: what a
// page off the reading path, a cache rebuilt from its source or the boot's
// probes say in every run.
const char* const kOrdinaryLines[] = {
    "Mismatch! Can't find specified spread",
    "the book is read from its XML",
    "is newer than its cache",
    // A scene cache that cannot be written, as in a read-only title folder
    // on the device: the scene is used from its XML.
    "Xui: cannot write ",
    "Xui: cannot commit ",
    "is not handled",
    "should release visual before load a new one",
    // A texture loaded or released: its file's name may hold any word.
    "[GLTextureManager] Load Texture ",
    "[GLTextureManager] Release Texture ",
};

// The lines after which the title has no book to show, or a page of it
// cannot be made: on the first page the reader is left on the loading page.
const char* const kBookNotLoadedLines[] = {
    "the book has no page to start on",
    "CreateScene failed!",
    "BookConfig not found!",
    "cannot be loaded before reflection has started",
    "LoadFirstScene: cannot create",
    "LoadFirstScene: cannot show",
    // Without the skins of its scenes the stage shows nothing at all.
    "Load default skin",
};

// The message of a trace line: what follows "file(line): ", else the line.
std::string messageOf(const std::string& line)
{
    const size_t close = line.find("): ");
    if (close == std::string::npos || line.find('(') > close)
        return line;
    return line.substr(close + 3);
}

// Lua's own message for a script it cannot compile or run, "FILE.lua:LINE: what":
// a script that does not compile gets no call stack after it.
bool isScriptError(const std::string& message)
{
    const size_t lua = message.find(".lua:");
    if (lua == std::string::npos || message.find(' ') < lua)
        return false;
    size_t at = lua + 5;
    const size_t digits = at;
    while (at < message.size() && std::isdigit(static_cast<unsigned char>(message[at])))
        ++at;
    return at > digits && message.compare(at, 2, ": ") == 0;
}

} // namespace

TraceLog::~TraceLog() { stop(); }

bool TraceLog::start(const std::string& path, bool echo, std::string& error)
{
    const int log = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (log < 0) {
        error = path + ": cannot create the trace log: " + strerror(errno);
        return false;
    }
    fflush(stdout);
    mSavedStdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (mSavedStdout < 0) {
        // Without standard output there is nothing to put back: the trace
        // goes to the log alone.
        echo = false;
    }
    int target = log;
    int ends[2] = {-1, -1};
    if (echo && pipe2(ends, O_CLOEXEC) == 0) {
        mCopier = fork();
        if (mCopier == 0) {
            close(ends[1]);
            copyLines(ends[0], log, mSavedStdout);
        }
        close(ends[0]);
        if (mCopier > 0) {
            target = ends[1];
        } else {
            close(ends[1]);
            ends[1] = -1;
        }
    }
    const bool redirected = dup2(target, STDOUT_FILENO) >= 0;
    if (ends[1] >= 0)
        close(ends[1]);
    close(log);
    if (!redirected) {
        error = path + ": cannot send the trace to the log: " + strerror(errno);
        stop();
        return false;
    }
    return true;
}

void TraceLog::stop()
{
    fflush(stdout);
    if (mSavedStdout >= 0) {
        dup2(mSavedStdout, STDOUT_FILENO);
        close(mSavedStdout);
        mSavedStdout = -1;
    }
    if (mCopier > 0) {
        int status = 0;
        while (waitpid(mCopier, &status, 0) < 0 && errno == EINTR) {
        }
        mCopier = -1;
    }
}

TraceKind ClassifyTraceLine(const std::string& line)
{
    const std::string message = messageOf(line);
    for (const char* text : kBookNotLoadedLines) {
        if (contains(message, text))
            return TraceKind::kBookNotLoaded;
    }
    if (isScriptError(message))
        return TraceKind::kContentError;
    for (const char* text : kOrdinaryLines) {
        if (contains(message, text))
            return TraceKind::kOrdinary;
    }
    const std::string lower = lowered(message);
    for (const char* word : kErrorWords) {
        if (contains(lower, word))
            return TraceKind::kContentError;
    }
    return TraceKind::kOrdinary;
}

// The book engine's line for each page it makes current.
const char kPageLine[] = "QzEngine: page ";

bool ReadContentReport(const std::string& path, ContentReport& report)
{
    std::ifstream in(path);
    if (!in)
        return false;
    const size_t kNamed = 5;
    std::string line, previous;
    bool previousCounted = false;
    auto count = [&](const std::string& error) {
        ++report.errors;
        if (report.first.size() < kNamed)
            report.first.push_back(error);
    };
    while (std::getline(in, line)) {
        bool counted = false;
        // A script error is the line before its call stack, whatever it says.
        if (messageOf(line) == "\t<call stack>") {
            if (!previousCounted && !previous.empty())
                count(previous);
        } else {
            switch (ClassifyTraceLine(line)) {
            case TraceKind::kBookNotLoaded:
                if (report.bookNotLoaded.empty())
                    report.bookNotLoaded = line;
                count(line);
                counted = true;
                break;
            case TraceKind::kContentError:
                count(line);
                counted = true;
                break;
            case TraceKind::kOrdinary:
                break;
            }
        }
        const std::string message = messageOf(line);
        if (message.compare(0, sizeof kPageLine - 1, kPageLine) == 0)
            report.pages.push_back(message.substr(sizeof kPageLine - 1));
        previous = line;
        previousCounted = counted;
    }
    return true;
}

} // namespace host
