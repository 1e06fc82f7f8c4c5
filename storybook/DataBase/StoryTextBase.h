// The story text databases of a book: every page text at every reading level
// and the glossary texts, each read from one XML file and looked up by id. A
// database is held through an opaque handle from openStoryText to
// closeStoryText. The tokenizer that splits a text into narrated words and
// separators serves the databases and the stage's text controls alike.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"

// One token of a story text: a narrated word or a run of separators.
struct Word {
    enum : uint8_t {
        kICanRead = 0x01,          // the word is in the I-can-read word base
        kDragged = 0x02,           // set by the text controls for dragged words
        kVisualDictionary = 0x04,  // a glossary word
        kLineReturn = 0x08,        // a line return follows the token
        kNotNarrated = 0x10,       // a separator run, or the marker word "--"
        kPlaceholder = 0x20,       // set by the text controls for placeholders
    };

    std::string text;
    // Seconds from the start of the narration.
    float time = 0.0f;
    uint8_t flags = 0;
    std::string extra;
    // The word's "VPW" property, blanks removed.
    std::string vpw;
};

class StoryText {
public:
    StoryText() {}
    // A text built from the four element texts of a file item; any of the
    // last three may be null.
    StoryText(const char* text, const char* highlightInfo, const char* properties, const char* textProp);

    std::vector<Word> words;
    // The whole text, line feeds and carriage returns removed.
    std::string text;
    // The narrated words among words.
    int32_t wordCount = 0;
    // The layout rectangle; -1 is unset.
    float x = -1.0f;
    float y = -1.0f;
    float width = -1.0f;
    float height = -1.0f;
};

// A new database handle with the file's texts; a file that cannot be read is
// traced and gives an empty database. The caller closes it.
unsigned int* openStoryText(const char* path);
// Frees the database; nothing is saved here (the path is not used).
void closeStoryText(unsigned int* handle, const char* path);
// Writes the database's texts and layouts back into the document it was read
// from and that document to path, in one atomic write (an interrupted or
// failed write leaves the old file), and clears the dirty mark after a
// write; nothing for a null path or a database that read no document.
void saveStoryText(unsigned int* handle, const char* path);

// The text stored under id, compared ignoring case; null when none.
StoryText* getStoryText(unsigned int* handle, const std::string& id);
// The first text in id order whose id matches the wildcard pattern.
StoryText* getStoryTextWithWildcard(unsigned int* handle, const std::string& pattern);
// The id of the first text in id order whose whole text is text; null when
// none. The database owns the string.
const char* getStoryTextKey(unsigned int* handle, const char* text);

// Splits source into narrated words and separator tokens, replacing out
// (its layout rectangle becomes unset).
void initStoryText(const std::string& source, StoryText& out);

void setStoryTextPosition(StoryText* text, const tMath::tVector<float, 2>& position);
void setStoryTextSize(StoryText* text, const tMath::tVector<float, 2>& size);
// Texts are changed only by reading them again: no effect.
void setStoryTextContent(StoryText* text, const char* content);

// Dirty marks a database whose layout was edited; false for a null handle.
void setStoryTextDirty(unsigned int* handle, bool dirty);
bool getStoryTextDirty(unsigned int* handle);
// The line spacing of the book's texts ("LineSpace" of the file).
int getStoryTextLeading(unsigned int* handle);
void setStoryTextLeading(unsigned int* handle, int leading);

// The characters that separate the words of a story text.
const char* getStoryTextFilter();
// The glossary words that any text read so far marks, in order of first
// appearance; the list lives as long as the process.
const std::vector<std::string>& getVisualDictionaryList();
bool isVisualDictionary(const std::string& word);
