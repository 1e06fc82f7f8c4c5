// Helpers of the tests that run the host executable on a module: run it and
// collect its output, make a scratch folder, read back a saved frame.
#pragma once

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace hostrun {

struct HostResult {
    int status;
    std::string output; // standard output and error together
};

// A path as one word of a shell command, whatever it holds (the checkout
// may live in a folder whose name has a blank).
inline std::string quoted(const std::string& path)
{
    std::string word = "'";
    for (char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// The checkout as the tests' shell commands name it. Commands are composed as
// shell text from the build's paths, so a checkout whose path holds a blank
// or a quote is reached through a link, in a scratch folder, whose name
// needs no quoting.
inline const std::string& checkoutInCommands()
{
    static const std::string path = [] {
        const std::string root = SB_SOURCE_DIR;
        if (root.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,=") ==
            std::string::npos)
            return root;
        const std::string link = scratch::makeFolderUntilExit("sbcheckout") + "/checkout";
        std::error_code failed;
        std::filesystem::create_directory_symlink(root, link, failed);
        EXPECT_FALSE(failed) << link << ": " << failed.message();
        return link;
    }();
    return path;
}

// Runs a shell command, its standard error joined to its output.
inline HostResult runCommand(std::string command)
{
    command += " 2>&1";
    const std::string root = SB_SOURCE_DIR;
    const std::string& link = checkoutInCommands();
    if (link != root) {
        for (size_t at = command.find(root); at != std::string::npos; at = command.find(root, at + link.size()))
            command.replace(at, root.size(), link);
    }
    HostResult run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The option with which a run of the host colours only the frames it saves:
// a test looks at no other, and colouring them was most of a run's time.
const char* const kDrawSavedOnly = " --draw-saved-only";

// Runs the command with the arguments; verbose adds the host's --verbose, so
// that the title's trace is in the output as well as in the trace log. When
// the command is the host (after any variables set for it), the run colours
// only the frames it saves.
inline HostResult runHost(const std::string& hostExe, const std::string& args, bool verbose = true)
{
    std::string command = hostExe + " " + args + (verbose ? " --verbose" : "");
#ifdef HOST_EXE
    auto endsWith = [&](const std::string& end) {
        return hostExe.size() >= end.size() && hostExe.compare(hostExe.size() - end.size(), end.size(), end) == 0;
    };
    if (endsWith(HOST_EXE) || endsWith(quoted(HOST_EXE)))
        command += kDrawSavedOnly;
#endif
    return runCommand(command);
}

// A scratch folder removed when the test process exits, so runs of the
// title (frames, audio, copies of the sample) do not pile up in /tmp.
inline std::string makeTempDir() { return scratch::makeFolderUntilExit("sbhost"); }

// A file the run wrote (a log), whole; empty when there is none.
inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

inline bool readPng(const std::string& path, Image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGBA;
    image.width = png.width;
    image.height = png.height;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

// The saved frame of that number in the output folder; a black screen (and
// a failure of the calling test) when it cannot be read.
inline Image frame(const std::string& out, int number)
{
    char name[32];
    snprintf(name, sizeof name, "/frame-%05d.png", number);
    Image image;
    EXPECT_TRUE(readPng(out + name, image)) << name;
    if (image.rgba.empty()) {
        image.width = 480;
        image.height = 272;
        image.rgba.assign(size_t(480) * 272 * 4, 0);
    }
    return image;
}

// The samples of a host run's "--audio" mix, 16-bit stereo interleaved,
// after its 44-byte header; empty when the file cannot be read.
inline std::vector<int16_t> wavSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    if (bytes.size() > 44) {
        samples.resize((bytes.size() - 44) / 2);
        std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    }
    return samples;
}

// The sounds a host run's "--audio-log" file names, in the order started:
// the frame whose update started each, and its file.
inline std::vector<std::pair<int, std::string>> soundStarts(const std::string& path)
{
    std::vector<std::pair<int, std::string>> sounds;
    std::istringstream log(readText(path));
    int at = 0;
    for (std::string file; log >> at && std::getline(log, file);) {
        const size_t begin = file.find_first_not_of(' ');
        sounds.push_back({at, begin == std::string::npos ? std::string() : file.substr(begin)});
    }
    return sounds;
}

// The loudness of a host mix (44100 Hz stereo) over [from, from + 0.25 s).
inline double rms(const std::vector<int16_t>& samples, double from)
{
    const size_t begin = size_t(from * 44100) * 2;
    const size_t end = std::min(samples.size(), begin + 44100 / 4 * 2);
    double sum = 0;
    for (size_t i = begin; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    return end > begin ? std::sqrt(sum / double(end - begin)) : 0;
}

// How many times the text holds `what`, counted without overlaps.
inline size_t occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The lines in the output in the order given; a failure of the calling test
// names the first one missing or out of order.
inline void expectInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing or out of order\n" << output;
        at = found + line.size();
    }
}

// The lines of an input script that touch (x, y) at `frame` and lift the
// finger three frames later.
inline std::string tap(int frame, int x, int y)
{
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return std::to_string(frame) + " touch down" + at + std::to_string(frame + 3) + " touch up" + at;
}

struct Rgb {
    int r, g, b;
};

// Whether each channel of the pixel lies within tolerance of the colour.
inline bool near(const Image& image, int x, int y, Rgb colour, int tolerance)
{
    const unsigned char* c = image.at(x, y);
    return std::abs(c[0] - colour.r) <= tolerance && std::abs(c[1] - colour.g) <= tolerance &&
           std::abs(c[2] - colour.b) <= tolerance;
}

// The pixels of the region [x0, x1) x [y0, y1) near the colour.
inline int countNear(const Image& image, int x0, int y0, int x1, int y1, Rgb colour, int tolerance)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += near(image, x, y, colour, tolerance) ? 1 : 0;
    return count;
}

#ifdef SB_SAMPLE_DIR

// What a copy of the sample title changes from the sample's own files.
struct TitleCopy {
    // "Root.StartBook": the book the title opens; empty keeps the sample's.
    std::string book;
    // The spread the title opens on, by its "Name" in the book's Book.xml
    // (its "Index" is looked up, so spreads added later do not move it);
    // empty keeps the configured one. startPage counts from 1.
    std::string startSpread;
    int startPage = 1;
    // Further configuration values by their dotted key ("Root.Language"):
    // each replaces the value of an existing property of config.xml.
    std::map<std::string, std::string> config;
    // Files of sample/Data (relative paths) the copy leaves out.
    std::function<bool(const std::filesystem::path&)> leftOut;
    // The logo keys are dropped unless asked for: without logos the boot
    // runs on the main thread and every run's frames are the same.
    bool keepLogos = false;
};

// The "Index" of the spread named `name` in a Book.xml; -1 when there is none.
inline int spreadIndex(const std::filesystem::path& bookXml, const std::string& name)
{
    std::ifstream in(bookXml);
    const std::regex spread("<Spread\\b[^>]*>");
    const std::regex index("Index=\"([0-9]+)\"");
    const std::regex named("Name=\"([^\"]*)\"");
    for (std::string line; std::getline(in, line);) {
        std::smatch tag, i, n;
        if (std::regex_search(line, tag, spread)) {
            const std::string text = tag.str();
            if (std::regex_search(text, n, named) && n[1] == name && std::regex_search(text, i, index))
                return std::stoi(i[1]);
        }
    }
    return -1;
}

// config.xml with the copy's values put in: each property line whose
// dotted path (the names of its enclosing nodes, then its own) is a key gets
// that key's value. Keys that match no property are returned in `missing`.
inline std::string editedConfig(const std::filesystem::path& configXml, std::map<std::string, std::string> values,
                                bool keepLogos, std::vector<std::string>& missing)
{
    std::ifstream in(configXml);
    std::vector<std::string> path;
    std::string out;
    const std::regex nodeOpen("<node\\s+name=\"([^\"]*)\"");
    const std::regex property("<property\\s+name=\"([^\"]*)\"");
    const std::regex value("value=\"[^\"]*\"");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, nodeOpen)) {
            if (line.find("/>") == std::string::npos)
                path.push_back(m[1]);
        } else if (line.find("</node>") != std::string::npos) {
            if (!path.empty())
                path.pop_back();
        } else if (std::regex_search(line, m, property)) {
            std::string key;
            for (const std::string& p : path)
                key += p + ".";
            key += m[1].str();
            if (!keepLogos && path.size() == 1 && path[0] == "Root" && m[1].str().rfind("Logo", 0) == 0)
                continue;
            auto found = values.find(key);
            if (found != values.end()) {
                line = std::regex_replace(line, value, "value=\"" + found->second + "\"",
                                          std::regex_constants::format_first_only);
                values.erase(found);
            }
        }
        out += line + "\n";
    }
    for (const auto& left : values)
        missing.push_back(left.first);
    return out;
}

// A title folder that links the sample's "meta.inf" and, in Data/, every
// file of sample/Data except the scene caches (each run writes its own beside
// the links) and the files the copy leaves out; config.xml is a copy with
// the copy's values (and without the logo keys unless asked for). A start
// spread or a key that the sample does not have fails the calling test.
inline std::string linkedSampleTitle(const TitleCopy& copy = {})
{
    namespace fs = std::filesystem;
    const fs::path source = fs::path(SB_SAMPLE_DIR) / "Data";
    const fs::path title = makeTempDir();
    fs::create_symlink(fs::path(SB_SAMPLE_DIR) / "meta.inf", title / "meta.inf");
    std::map<std::string, std::string> values = copy.config;
    if (!copy.book.empty())
        values["Root.StartBook"] = copy.book;
    if (!copy.startSpread.empty()) {
        const std::string book = copy.book.empty() ? "Sample" : copy.book;
        const int index = spreadIndex(source / book / "Book.xml", copy.startSpread);
        if (index < 0)
            ADD_FAILURE() << "no spread \"" << copy.startSpread << "\" in book " << book;
        values["Root.StartSpread"] = std::to_string(index < 0 ? 0 : index);
        values["Root.StartPage"] = std::to_string(copy.startPage);
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
        const fs::path relative = fs::relative(entry.path(), source);
        const fs::path target = title / "Data" / relative;
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else if (relative == "config.xml") {
            std::vector<std::string> missing;
            std::ofstream(target) << editedConfig(entry.path(), values, copy.keepLogos, missing);
            for (const std::string& key : missing)
                ADD_FAILURE() << "config.xml has no property " << key;
        } else if (entry.path().extension() != ".xub" && !(copy.leftOut && copy.leftOut(relative))) {
            fs::create_directories(target.parent_path());
            fs::create_symlink(entry.path(), target);
        }
    }
    return title.string();
}

inline std::string linkedSampleTitle(const std::function<bool(const std::filesystem::path&)>& leftOut)
{
    TitleCopy copy;
    copy.leftOut = leftOut;
    return linkedSampleTitle(copy);
}

// A title copy whose start-up script, Data/System/Sample.lua, is the text given.
inline std::string sampleTitleWithScript(const std::string& script)
{
    const std::string title =
        linkedSampleTitle([](const std::filesystem::path& file) { return file == "System/Sample.lua"; });
    std::ofstream(title + "/Data/System/Sample.lua") << script;
    return title;
}

#endif // SB_SAMPLE_DIR

} // namespace hostrun
