// The title's trace during a run: its standard output goes to a log file in
// the output folder (and on to the terminal when asked), and the host reads
// the log back to tell content errors from ordinary lines.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace host {

// Sends standard output to a file for as long as the object lives. With echo,
// a helper process copies each line to the file and to the former standard
// output, so that no line is lost even if the host itself dies.
class TraceLog {
public:
    TraceLog() = default;
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    bool start(const std::string& path, bool echo, std::string& error);
    // Puts standard output back and waits for the helper to write its last line.
    void stop();

private:
    int mSavedStdout = -1;
    pid_t mCopier = -1;
};

// What a trace line says about the book's files.
enum class TraceKind {
    kOrdinary,
    kContentError,  // a file of the book could not be used as it stands
    kBookNotLoaded, // the book cannot be read, or a page of it cannot be made
};

// Sorts one line of the log (without its line break).
TraceKind ClassifyTraceLine(const std::string& line);

// The content errors of a run's log.
struct ContentReport {
    int errors = 0;
    std::vector<std::string> first; // the first few lines that are errors
    std::string bookNotLoaded;      // the line that says the book cannot load, if any
    std::vector<std::string> pages; // the pages the book made current, "spread/page", in order
};

// Reads the log; false when it cannot be read.
bool ReadContentReport(const std::string& path, ContentReport& report);

} // namespace host
