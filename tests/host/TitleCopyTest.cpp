// The sample title copies that host tests run on: the start spread looked up
// by name, configuration values put in, the logo keys dropped.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#include <gtest/gtest-spi.h>

#include <fstream>
#include <iterator>
#include <string>

namespace title_copy_test {
namespace {

// The copy's config.xml and the failures making the copy reported.
std::string configOf(const hostrun::TitleCopy& copy, std::string& failures)
{
    testing::TestPartResultArray results;
    std::string title;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        title = hostrun::linkedSampleTitle(copy);
    }
    for (int i = 0; i < results.size(); ++i)
        failures += results.GetTestPartResult(i).message();
    std::ifstream in(title + "/Data/config.xml");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TitleCopy, TheStartSpreadIsFoundByNameAndTheValuesReplaceTheSamples)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "Spread2";
    copy.startPage = 2;
    copy.config["Book.Sample.SpreadCount"] = "x"; // no such key: reported, not added
    std::string failures;
    const std::string config = configOf(copy, failures);
    EXPECT_NE(failures.find("config.xml has no property Book.Sample.SpreadCount"), std::string::npos) << failures;
    EXPECT_NE(config.find("name=\"StartSpread\" type=\"unsigned int\" value=\"1\""), std::string::npos);
    EXPECT_NE(config.find("name=\"StartPage\" type=\"unsigned int\" value=\"2\""), std::string::npos);
    EXPECT_EQ(config.find("name=\"Logo1\""), std::string::npos);
    EXPECT_EQ(config.find("SpreadCount"), std::string::npos);
}

TEST(TitleCopy, AnUnknownSpreadFailsTheTestAndLogosCanBeKept)
{
    hostrun::TitleCopy copy;
    copy.startSpread = "NoSuchSpread";
    copy.keepLogos = true;
    std::string failures;
    const std::string config = configOf(copy, failures);
    EXPECT_NE(failures.find("no spread \"NoSuchSpread\""), std::string::npos) << failures;
    EXPECT_NE(config.find("name=\"Logo1\""), std::string::npos);
    EXPECT_NE(config.find("name=\"StartSpread\" type=\"unsigned int\" value=\"0\""), std::string::npos);
}

} // namespace
} // namespace title_copy_test
