// trace composes each report in buffers of its own call and prints it under
// one lock, so that the boot thread and the main thread never mix their lines.
#include "GEBase/trace.h"

#include "Selk/DebugMPI.h"

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
const unsigned kDebugSignature = 257;
const int kDebugLevel = 3;
const size_t kTraceBufferSize = 1024;

// With all bits set at start, printing and break requests are both on until setTraceLevel changes
// them.
std::atomic<unsigned> trace_level{0xFFFFFFFFu};
std::atomic<unsigned> trace_category{0xFFFFFFFFu};
std::atomic<TraceErrorFunc> error_proc{nullptr};

// Built on first use, so a trace from load-time code in another file finds the mutex ready.
std::mutex& outputLock()
{
    static std::mutex lock;
    return lock;
}

const Quorvel::Selk::CDebugMPI& debugOut()
{
    static const Quorvel::Selk::CDebugMPI MyDebugMPI(kDebugSignature);
    return MyDebugMPI;
}
} // namespace

bool trace(const char* file, unsigned line, bool breakRequest, bool askErrorFunc, bool toDebugOut,
           const char* format, ...)
{
    // Read once, so that the printing and the break decision below follow the same level even if
    // another thread changes it meanwhile.
    unsigned level = trace_level;
    if (trace_category == 0 || level == 0)
        return true;

    char message[kTraceBufferSize] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }

    char composed[kTraceBufferSize];
    if (file) {
        // Many messages end with their own line break: the line then gets no
        // second one, which would print an empty line after it.
        const size_t length = strlen(message);
        const char* end = length > 0 && message[length - 1] == '\n' ? "" : "\n";
        // n is the length the whole line would need, without its NUL. From 1024 on the line was
        // cut: the NUL sits at index 1023, and the newline replaces the last kept character at
        // 1022.
        int n = snprintf(composed, sizeof composed, "%s(%d): %s%s", file, static_cast<int>(line), message, end);
        // A cut line still ends with its newline.
        if (n >= static_cast<int>(sizeof composed))
            composed[sizeof composed - 2] = '\n';
    } else {
        // Without a file the message goes out as formatted, with no prefix and no added newline.
        memcpy(composed, message, sizeof composed);
    }

    {
        // Held for the output only. It is released before the error function runs, so that
        // function can call trace itself without a deadlock.
        std::lock_guard<std::mutex> guard(outputLock());
        if (toDebugOut) {
            // Debug output replaces standard output and does not depend on the stdout level bit.
            debugOut().DebugOut(kDebugLevel, "%s", composed);
        } else if (level & kTraceLevelStdout) {
            fputs(composed, stdout);
            fflush(stdout);
        }
    }

    if (!(level & kTraceLevelBreak) || !breakRequest)
        return true;
    // Loaded once, so the pointer tested is the pointer called. The function returns true to take
    // the break over; when it returns false, is absent or was not asked for, breakPoint ends the
    // process.
    TraceErrorFunc func = error_proc;
    if (askErrorFunc && func && func(composed))
        return false;
    breakPoint();
}

void setTraceLevel(unsigned level) { trace_level = level; }
unsigned getTraceLevel() { return trace_level; }
void setTraceCategory(unsigned category) { trace_category = category; }
unsigned getTraceCategory() { return trace_category; }
unsigned getTraceCategoryMask() { return 0xFFFFFFFFu; }
void registerErrorFunc(TraceErrorFunc func) { error_proc = func; }

bool isDebuggerPresent() { return false; }
void breakToDebugger() {}

void breakPoint()
{
    fputs("debug breakPoint hited!\n", stdout);
    // abort need not flush stdio buffers, so the message could be lost without this.
    fflush(stdout);
    abort();
}

void breakToNoDebugger() { breakPoint(); }

void fatalCheckFailed(const char* file, unsigned line, const char* condition)
{
    fflush(stdout);
    fprintf(stderr, "%s(%u): fatal: %s\n", file, line, condition);
    fflush(stderr);
    abort();
}

// The old category is saved before the body replaces it, so nested guards restore the outer
// category as they unwind.
TraceCategoryGuard::TraceCategoryGuard(unsigned category) : mSavedCategory(getTraceCategory())
{
    setTraceCategory(category);
}

TraceCategoryGuard::~TraceCategoryGuard() { setTraceCategory(mSavedCategory); }

int tStrcmp(const char* a, const char* b)
{
    // Makes two nulls equal without reaching strcmp, which needs two real strings.
    if (a == b)
        return 0;
    return strcmp(a, b);
}

void tSplitA(const char* text, const char* delimiters, std::vector<std::string>& out)
{
    out.clear();
    if (!text || !delimiters)
        return;
    // strtok writes NULs into its input, so it works on a copy. "a,,b" split at "," gives "a" and
    // "b".
    std::string copy(text);
    for (char* token = strtok(&copy[0], delimiters); token; token = strtok(nullptr, delimiters))
        out.push_back(token);
}

int tStrToIntClamped(const char* text)
{
    // strtol itself stops at the limits of long on overflow, so the checks below also catch longer
    // numbers. With a 64-bit long, "3000000000" becomes 2147483647.
    long value = strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
