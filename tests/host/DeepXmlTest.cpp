// Content nested far past what the XML reader takes: the title refuses the
// file with a trace that names it and goes on as without the file, at boot
// (on the boot thread, logos kept) and when a spread's page scene is read;
// a first page without its scene cannot be shown, which fails the run.
#include "HostRunSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace deep_xml_test {
namespace {

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

TEST(DeepXml, ANestedFileIsRefusedByNameAndTheTitleRunsOn)
{
    const struct {
        const char* file;  // under Data/
        const char* startSpread;
        // Page3: the spread's first page, "Game", opens the climb instead.
        int startPage;
        bool bootThread;
        int frames;
        int status;
    } cases[] = {
        {"Sample/FlowChart.xml", "", 1, true, 200, 0},
        {"Sample/Spread2/S2.xui", "Spread2", 2, false, 120, 4},
    };
    for (const auto& c : cases) {
        hostrun::TitleCopy copy;
        copy.startSpread = c.startSpread;
        copy.startPage = c.startPage;
        copy.keepLogos = c.bootThread;
        copy.leftOut = [&](const std::filesystem::path& relative) { return relative == c.file; };
        const std::string title = hostrun::linkedSampleTitle(copy);
        const int depth = 300000;
        std::string nested;
        nested.reserve(depth * 7);
        for (int i = 0; i < depth; ++i)
            nested += "<a>";
        for (int i = 0; i < depth; ++i)
            nested += "</a>";
        std::ofstream(title + "/Data/" + c.file) << nested;

        const std::string out = hostrun::makeTempDir();
        const hostrun::HostResult run =
            hostrun::runHost(HOST_EXE, std::string(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                           " --frames " + std::to_string(c.frames) + " --shots " +
                                           std::to_string(c.frames));
        const size_t tail = run.output.size() > 4000 ? run.output.size() - 4000 : 0;
        EXPECT_EQ(c.status, run.status) << c.file << "\n" << run.output.substr(tail);
        EXPECT_NE(std::string::npos,
                  run.output.find(std::string(c.file) + ": XML nested deeper than 256 elements; the file is refused"))
            << c.file;
        hostrun::Image last;
        char name[32];
        snprintf(name, sizeof name, "/frame-%05d.png", c.frames);
        EXPECT_TRUE(hostrun::readPng(out + name, last)) << c.file;
    }
}

#endif

} // namespace
} // namespace deep_xml_test
