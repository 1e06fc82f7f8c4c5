// The XML depth limit every reader relies on: whatever the bytes, in each
// reading and with blanks condensed or kept, the text is parsed on a thread
// with a small stack (an overflow crashes the run) and no tree deeper than
// the limit comes back, loaded or not. Nor is a tree ever deeper than the
// depth counted for the text (XmlDepthBound), at any depth: a text that the
// count follows wrongly shows up a few levels deep, long before the limit.
// Sample seeds: Data/config.xml Data/Sample/FlowChart.xml Data/Sample/Book.xml Data/Sample/Languages/StoryText_US.xml
#include "FuzzSupport.h"

#include "GEBase/XmlFile.h"

#include <pthread.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

const int kMaxDepth = 256;
// Far more than a parse of kMaxDepth levels takes, sanitizers included, and
// far less than an unchecked nesting of a few thousand levels takes.
const size_t kStackBytes = 256 * 1024;

struct Input {
    const uint8_t* data;
    size_t size;
};

int TreeDepth(const TiXmlNode* root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const std::pair<const TiXmlNode*, int> at = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, at.second);
        for (const TiXmlNode* child = at.first->FirstChild(); child; child = child->NextSibling())
            pending.push_back({child, at.second + (child->ToElement() ? 1 : 0)});
    }
    return deepest;
}

void* ParseAll(void* argument)
{
    const Input* input = static_cast<const Input*>(argument);
    for (bool condensed : {true, false}) {
        TiXmlBase::SetCondenseWhiteSpace(condensed);
        for (XmlByteReading reading : {kXmlAsDeclared, kXmlBytesKeptUnlessUtf8}) {
            TiXmlDocument document;
            ParseXmlText(document, reinterpret_cast<const char*>(input->data), input->size, reading);
            const int depth = TreeDepth(&document);
            const int bound = XmlDepthBound(reinterpret_cast<const char*>(input->data), input->size, reading);
            if (depth > kMaxDepth || depth > bound) {
                fprintf(stderr, "XML tree %d deep returned, %d counted (reading %d, condensed %d)\n", depth, bound,
                        static_cast<int>(reading), condensed ? 1 : 0);
                abort();
            }
        }
    }
    TiXmlBase::SetCondenseWhiteSpace(true);
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    Input input{data, size};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, ParseAll, &input) != 0)
        abort();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return 0;
}
