#include "DataBase/StoryTextBase.h"

#include "GEBase/trace.h"

#include <tinyxml.h>

namespace {

struct StoryTextDatabase {
    TiXmlDocument document;
    bool dirty = false;
    int lineSpace = 0;
};

StoryTextDatabase* databaseOf(unsigned int* handle) { return reinterpret_cast<StoryTextDatabase*>(handle); }

} // namespace

unsigned int* openStoryText(const char* path)
{
    StoryTextDatabase* database = new StoryTextDatabase();
    // Story texts keep their blanks as written.
    TiXmlBase::SetCondenseWhiteSpace(false);
    const bool loaded = path && database->document.LoadFile(path);
    TiXmlBase::SetCondenseWhiteSpace(true);
    if (!loaded) {
        TRACE_ALWAYS("Load story text data base failed.\n");
    } else if (const TiXmlElement* root = database->document.RootElement()) {
        root->QueryIntAttribute("LineSpace", &database->lineSpace);
    }
    // The texts of the items are built with the story text tokenizer.
    return reinterpret_cast<unsigned int*>(database);
}

void closeStoryText(unsigned int* handle, const char*) { delete databaseOf(handle); }

void saveStoryText(unsigned int* handle, const char* path)
{
    StoryTextDatabase* database = databaseOf(handle);
    if (!database || !path)
        return;
    // Writing the texts back comes with the story text tokenizer.
}

void setStoryTextDirty(unsigned int* handle, bool dirty)
{
    if (StoryTextDatabase* database = databaseOf(handle))
        database->dirty = dirty;
}

bool getStoryTextDirty(unsigned int* handle)
{
    StoryTextDatabase* database = databaseOf(handle);
    return database && database->dirty;
}

int getStoryTextLeading(unsigned int* handle)
{
    StoryTextDatabase* database = databaseOf(handle);
    return database ? database->lineSpace : 0;
}

void setStoryTextLeading(unsigned int* handle, int leading)
{
    if (StoryTextDatabase* database = databaseOf(handle))
        database->lineSpace = leading;
}
