// Fuzz target: any bytes as a story text file, opened as the book engine
// opens it, every text looked up, and the database saved over its file and
// opened again; the bytes also go through the tokenizer and the text
// constructor as each of its four parts.
// Sample seeds: Data/Sample/Languages/*.xml
#include "DataBase/StoryTextBase.h"
#include "FuzzFiles.h"
#include "GEBase/trace.h"

#include <string>

namespace {

const std::string& storyTextFile()
{
    static const std::string path = [] {
        setTraceLevel(0);
        return fuzzFolder("fuzzstorytext") + "/StoryText_US.xml";
    }();
    return path;
}

void lookUpEveryText(unsigned int* handle)
{
    StoryText* first = getStoryTextWithWildcard(handle, "*");
    if (!first)
        return;
    const char* key = getStoryTextKey(handle, first->text.c_str());
    if (!key || !getStoryText(handle, key))
        abort();
    getStoryTextWithWildcard(handle, "?_*1_*");
    setStoryTextPosition(first, tMath::tVector<float, 2>(1e30f, -7.5f));
    setStoryTextSize(first, tMath::tVector<float, 2>(-1e30f, 3.0f));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = storyTextFile();
    writeBytes(path, data, size);
    unsigned int* handle = openStoryText(path.c_str());
    lookUpEveryText(handle);
    setStoryTextDirty(handle, true);
    saveStoryText(handle, path.c_str());
    closeStoryText(handle, nullptr);

    handle = openStoryText(path.c_str());
    lookUpEveryText(handle);
    closeStoryText(handle, nullptr);

    const std::string text(reinterpret_cast<const char*>(data), size);
    StoryText tokens;
    initStoryText(text, tokens);
    StoryText item(text.c_str(), text.c_str(), text.c_str(), text.c_str());
    return 0;
}
