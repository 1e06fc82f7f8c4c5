// The module's diagnostic channel: "file(line): message" lines gated by the
// trace level and the trace category, and a few small string helpers.
#pragma once
#include <string>
#include <vector>

// Level bits: 1 prints to standard output, 4 lets reports that ask for a break
// stop the program. A level or category of 0 silences trace.
enum : unsigned {
    kTraceLevelStdout = 0x1,
    kTraceLevelBreak = 0x4,
    kTraceCategoryAll = 0xFFFFFFFFu,
};

// Composes and prints one report; returns false only when the registered error
// function took over a break request.
bool trace(const char* file, unsigned line, bool breakRequest, bool askErrorFunc, bool toDebugOut,
           const char* format, ...) __attribute__((format(printf, 6, 7)));

void setTraceLevel(unsigned level);
unsigned getTraceLevel();
void setTraceCategory(unsigned category);
unsigned getTraceCategory();
unsigned getTraceCategoryMask();

typedef bool (*TraceErrorFunc)(const char* line);
// Null removes the function.
void registerErrorFunc(TraceErrorFunc func);

bool isDebuggerPresent();
void breakToDebugger();
// Print "debug breakPoint hited!" and end the process at once.
[[noreturn]] void breakPoint();
[[noreturn]] void breakToNoDebugger();

// Sets a category for one scope and restores the previous one after it.
class TraceCategoryGuard {
public:
    explicit TraceCategoryGuard(unsigned category);
    ~TraceCategoryGuard();
    TraceCategoryGuard(const TraceCategoryGuard&) = delete;
    TraceCategoryGuard& operator=(const TraceCategoryGuard&) = delete;

private:
    unsigned mSavedCategory;
};

// A report that prints whatever category a caller has set; trace ends the
// line itself, so the message needs no newline.
#define TRACE_ALWAYS(...)                                                       \
    do {                                                                        \
        TraceCategoryGuard traceGuard_(kTraceCategoryAll);                      \
        trace(__FILE__, __LINE__, false, false, false, __VA_ARGS__);            \
    } while (0)

// A check that holds in every build, for a bound no caller can go on from (a
// write past a fixed buffer, a pool without room, a released instance): it
// prints "file(line): fatal: CONDITION" whatever the trace level and aborts.
// Bad input is never handled this way: it gets a trace and a failure result.
#define FATAL_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : fatalCheckFailed(__FILE__, __LINE__, #condition))
[[noreturn]] void fatalCheckFailed(const char* file, unsigned line, const char* condition);

// 0 when both pointers are the same (both null included), else strcmp.
int tStrcmp(const char* a, const char* b);
// Splits text at any of the delimiter characters; empty tokens are skipped.
// Not re-entrant (strtok).
void tSplitA(const char* text, const char* delimiters, std::vector<std::string>& out);
// The decimal number at the start of text (0 when there is none), brought
// into int range: data files may hold any digits.
int tStrToIntClamped(const char* text);
