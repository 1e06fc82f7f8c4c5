// The sample's first spread answers a press on the page it was made on, or
// not at all (Data/Sample/Spread1/Answers.lua): "Ask" pressed on Page2 and
// the book turned back to Page1 before the press ended asks nothing on
// Page1, not at the next release there (the ball's), and "Ask" on Page1
// asks its question there once.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

#include <fstream>
#include <string>
#include <vector>

namespace sample_answers_test {
namespace {

TEST(SampleAnswers, APressLeftOnItsPageIsNotAnsweredOnTheNext)
{
    // The book turns back as soon as "Ask" is down, as the HUD's "Prev" would
    // under a quick second finger (a touch there lands on the page while the
    // compact HUD hides its buttons after the first).
    const std::string title = hostrun::sampleTitleWithScript("while ISCore_GetFrameCount() < 1051 do\n"
                                                             "    WaitFrame(0)\n"
                                                             "end\n"
                                                             "ISCore_OpenSpread(0, 1, ERM_ReadOnMyOwn)\n");
    const std::string input = hostrun::makeTempDir() + "/input.txt";
    std::ofstream(input) << "300 touch down 392 240\n302 touch up 392 240\n"  // Next: Page2
                            "1050 touch down 400 164\n1052 touch up 400 164\n"  // "Ask"
                            "1500 touch down 240 172\n1502 touch up 240 172\n"  // the ball on Page1
                            "1700 touch down 400 164\n1702 touch up 400 164\n"; // "Ask" on Page1
    const hostrun::HostResult run =
        hostrun::runHost(hostrun::quoted(HOST_EXE), hostrun::quoted(STORYBOOK_MODULE) + " --title " + title +
                                                        " --out " + title + "/out --frames 1800 --quiet --input " +
                                                        input,
                         false);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string trace = hostrun::readText(title + "/out/trace.log");
    EXPECT_EQ(hostrun::occurrences(trace, "Sample: Page2 ask"), 0u) << trace;
    ASSERT_EQ(hostrun::occurrences(trace, "Sample: Page1 ask"), 1u) << trace;
    // The one question is Page1's own: it comes after the ball and "Ask" were
    // pressed there.
    hostrun::expectInOrder(trace, {"QzEngine: page Spread1/Page2", "Current hit: /Spread1/Ask",
                                   "QzEngine: page Spread1/Page1", "Current hit: /Spread1/Ball",
                                   "Current hit: /Spread1/Ask", "Sample: Page1 ask"});
}

} // namespace
} // namespace sample_answers_test

#endif // STORYBOOK_MODULE && SB_SAMPLE_DIR
