// The words that the pages of the sample's two books name in their graphs
// (a word that answers a touch, a word sounded out) stand in the page's
// story text at every reading level: at a level whose text lacks one, the
// touch is not registered and the sounding out fails, and the page answers
// the child at some levels only.
#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#ifdef SB_SAMPLE_DIR

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace sample_text_words_test {
namespace {

namespace fs = std::filesystem;

// The story texts of a book by their key ("<spread>_<page>_L<level>_Story").
std::map<std::string, std::string> storyTexts(const fs::path& book)
{
    const std::string xml = hostrun::readText((book / "Languages" / "StoryText_US.xml").string());
    const std::regex entry("<ID>([^<]*)</ID>\\s*<Text>([^<]*)</Text>");
    std::map<std::string, std::string> texts;
    for (std::sregex_iterator it(xml.begin(), xml.end(), entry), end; it != end; ++it)
        texts[(*it)[1]] = (*it)[2];
    return texts;
}

// The words of a text in lower case: "|" breaks a line, "&amp;" joins two
// words, punctuation is no part of a word.
std::set<std::string> wordsOf(const std::string& text)
{
    std::set<std::string> words;
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (text.compare(i, 5, "&amp;") == 0)
            i += 4;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') {
            word += char(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    return words;
}

struct NamedWord {
    std::string spread, page, node, word;
    int pageId;
};

// The words that the page graphs of a book's spreads name, with the key
// index of their spread and page.
std::vector<std::pair<std::string, NamedWord>> namedWords(const fs::path& book)
{
    const std::string bookXml = hostrun::readText((book / "Book.xml").string());
    const std::regex spread("<Spread Index=\"([0-9]+)\" Name=\"([^\"]*)\" Path=\"([^\"]*)\"");
    const std::regex page("<Page Index=\"([0-9]+)\" Name=\"([^\"]*)\"[^>]*?(/?)>");
    const std::regex node("<Node Type=\"(SeqEvent_PTA|SeqAct_PlaySisi)\"[\\s\\S]*?</Node>");
    const std::regex word("Name=\"(?:WordId|Word)\" Value=\"([^\"]*)\"");
    std::vector<std::pair<std::string, NamedWord>> named;
    for (std::sregex_iterator s(bookXml.begin(), bookXml.end(), spread), end; s != end; ++s) {
        std::string path = (*s)[3];
        for (char& c : path)
            c = c == '\\' ? '/' : c;
        const std::string xml = hostrun::readText((book / path).string());
        EXPECT_FALSE(xml.empty()) << book / path;
        std::vector<std::smatch> pages;
        for (std::sregex_iterator p(xml.begin(), xml.end(), page); p != end; ++p)
            pages.push_back(*p);
        for (size_t i = 0; i < pages.size(); ++i) {
            const size_t from = size_t(pages[i].position(0));
            const size_t to = i + 1 < pages.size() ? size_t(pages[i + 1].position(0)) : xml.size();
            const std::string body = xml.substr(from, to - from);
            for (std::sregex_iterator n(body.begin(), body.end(), node); n != end; ++n) {
                const std::string text = (*n)[0];
                std::smatch value;
                if (!std::regex_search(text, value, word))
                    continue;
                const int pageId = std::stoi(pages[i][1]) + 1;
                named.push_back({(*s)[1], {(*s)[2], pages[i][2], (*n)[1], value[1], pageId}});
            }
        }
    }
    return named;
}

TEST(SampleTextWords, EveryWordAPageNamesStandsInItsTextAtEveryLevel)
{
    int checked = 0;
    for (const char* name : {"Sample", "Games"}) {
        const fs::path book = fs::path(SB_SAMPLE_DIR) / "Data" / name;
        const std::map<std::string, std::string> texts = storyTexts(book);
        ASSERT_FALSE(texts.empty()) << book;
        for (const auto& [index, named] : namedWords(book)) {
            for (int level = 1; level <= 3; ++level) {
                const std::string key =
                    index + "_" + std::to_string(named.pageId) + "_L" + std::to_string(level) + "_Story";
                const auto text = texts.find(key);
                const std::string where = std::string(name) + " " + named.spread + "/" + named.page + " level " +
                                          std::to_string(level) + ": " + named.node + " \"" + named.word + "\"";
                ASSERT_NE(text, texts.end()) << where << ", no text " << key;
                const std::set<std::string> words = wordsOf(text->second);
                std::string lower;
                for (char c : named.word)
                    lower += char(std::tolower(static_cast<unsigned char>(c)));
                EXPECT_TRUE(words.count(lower)) << where << " is not in \"" << text->second << "\"";
                ++checked;
            }
        }
    }
    // Page1's "apple" and "sun" at three levels at least: the scan found them.
    EXPECT_GE(checked, 6);
}

} // namespace
} // namespace sample_text_words_test

#endif // SB_SAMPLE_DIR
