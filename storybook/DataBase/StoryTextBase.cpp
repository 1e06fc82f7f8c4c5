/*
 * Reads a book's story texts from XML, cuts each into words and separators, and writes edited
 * texts back. openStoryText builds a database behind an opaque handle, with one StoryText for each
 * id; the constructor splits the text, then lays narration times, word properties and the
 * rectangle over it. The lookups hand out pointers into that database, which hold until
 * closeStoryText. The list of visual dictionary words is shared by all databases and outlives
 * them. I-can-read words must be loaded before the texts, because words are marked while the text
 * is cut.
 */
#include "DataBase/StoryTextBase.h"

#include "DataBase/ICRWordBase.h"
#include "GEBase/BinaryAccess.h"
#include "GEBase/Math/MatchWildcard.h"
#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tinyxml.h>

namespace {

// Apostrophe, hyphen and "&" are not separators: "don't" is one word, and "--" between blanks
// comes out as a word of its own.
const char _storyTextFilter[] = ",.?@#$%!;| \"()<>:{}[]+*";
const char _storyTextReturnFilter = '|';

std::vector<std::string> _VDDatabase;

// Ids are unique regardless of case: compared character by character in
// lower case, a prefix first.
struct compare_case_insensitive {
    // Makes "Page1" and "PAGE1" one id, and sorts "page" before "Page1" because the shorter of two
    // that agree so far comes first.
    bool operator()(const std::string& a, const std::string& b) const
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const int ca = std::tolower(static_cast<unsigned char>(a[i]));
            const int cb = std::tolower(static_cast<unsigned char>(b[i]));
            if (ca != cb)
                return ca < cb;
        }
        return a.size() < b.size();
    }
};

struct StoryTextDatabase {
    // A map never moves its elements, so the StoryText pointers handed out stay valid until the
    // database is deleted.
    std::map<std::string, StoryText, compare_case_insensitive> entries;
    // Changed by setStoryTextDirty and cleared by a completed save; the save does not look at it
    // beforehand.
    bool dirty = false;
    int lineSpace = 0;
    // The file the texts came from, kept so that a save rewrites it; false
    // when nothing could be read.
    TiXmlDocument document;
    bool hasDocument = false;
};

// The handle is the database's own address under another type, so it must come from openStoryText
// and not have been closed yet.
StoryTextDatabase* databaseOf(unsigned int* handle) { return reinterpret_cast<StoryTextDatabase*>(handle); }

// strchr also finds the terminating zero, so without the first test a zero byte would count as a
// separator.
bool isSeparator(char c) { return c != '\0' && std::strchr(_storyTextFilter, c) != nullptr; }

std::string withoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

// A number read from a file as a float, held to the float range.
float toFloat(double value)
{
    // Converting a double outside the float range is undefined, so 1e39 becomes the largest float.
    // NaN passes both tests and stays NaN.
    if (value > 3.402823466e38)
        return 3.402823466e38f;
    if (value < -3.402823466e38)
        return -3.402823466e38f;
    return static_cast<float>(value);
}

void removeAll(std::string& text, char c) { text.erase(std::remove(text.begin(), text.end(), c), text.end()); }

// The value written for one side of the rectangle: the float truncated, held
// to the int range (a file may hold any number).
int truncated(float value)
{
    // NaN is the one value that differs from itself; converting it to int would be undefined.
    if (!(value == value))
        return 0;
    // As a float this limit rounds up to 2147483648, the first value an int cannot hold; the next
    // float below it fits.
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

void applyProperties(Word& word, const std::string& list)
{
    std::vector<std::string> items;
    tSplitA(list.c_str(), ",", items);
    for (const std::string& item : items) {
        // Both parts may stand anywhere in the item, in exactly this case, so "VD:True" and "VD :
        // True" both count.
        if (item.find("VD") != std::string::npos && item.find("True") != std::string::npos) {
            word.flags |= Word::kVisualDictionary;
            // Each word is listed once, so reading the same texts again, as readsBackTheSame does,
            // adds nothing.
            if (std::find(_VDDatabase.begin(), _VDDatabase.end(), word.text) == _VDDatabase.end())
                _VDDatabase.push_back(word.text);
        } else if (item.find("VPW") != std::string::npos) {
            std::vector<std::string> parts;
            tSplitA(item.c_str(), ":", parts);
            // An item without a value leaves the word without one.
            if (parts.size() >= 2)
                word.vpw = withoutBlanks(parts[1]);
        }
    }
}

// "X:10,Y:20,Width:300,Height:40" with blanks anywhere; anything but four
// key:value items leaves the rectangle unset.
void applyTextProp(StoryText& text, const char* textProp)
{
    std::vector<std::string> items;
    // Blanks go first, so the "X : 10" that saveStoryText writes reads like "X:10".
    tSplitA(withoutBlanks(textProp).c_str(), ",", items);
    if (items.size() != 4)
        return;
    for (const std::string& item : items) {
        std::vector<std::string> parts;
        tSplitA(item.c_str(), ":", parts);
        // An item that does not split into exactly two parts is skipped alone; the others still
        // set their sides.
        if (parts.size() != 2)
            continue;
        const float value = toFloat(std::atof(parts[1].c_str()));
        if (parts[0] == "X")
            text.x = value;
        else if (parts[0] == "Y")
            text.y = value;
        else if (parts[0] == "Width")
            text.width = value;
        else if (parts[0] == "Height")
            text.height = value;
    }
}

const char* childText(const TiXmlElement* element) { return element ? element->GetText() : nullptr; }

// An item without an ID element, an ID text or a Text element is reported and skipped, and reading
// goes on. An empty Text element is valid and gives an empty story text.
void buildItems(StoryTextDatabase& database, const TiXmlElement* root, const char* path)
{
    for (const TiXmlElement* item = root->FirstChildElement("StoryText"); item;
         item = item->NextSiblingElement("StoryText")) {
        const TiXmlElement* id = item->FirstChildElement("ID");
        const TiXmlElement* text = item->FirstChildElement("Text");
        const char* key = childText(id);
        if (!id || !text || !key) {
            TRACE_ALWAYS("Invalid story text item found! [%s], [%s]", path, !id ? "unknown" : key ? key : "unknown id");
            continue;
        }
        const char* body = childText(text);
        // A repeated id replaces the earlier content, while the map keeps the spelling of the
        // first key.
        StoryText& entry = database.entries[key];
        entry = StoryText(body ? body : "", childText(item->FirstChildElement("HightlightInfo")),
                          childText(item->FirstChildElement("Properties")),
                          childText(item->FirstChildElement("TextProp")));
    }
}

// A declaration value the library writes between double quotes without
// escaping: one that could hold a quote or markup is not written as read.
bool plainDeclarationValue(const char* value)
{
    // Accepts "1.0" and "UTF-8", and also the empty string.
    for (const char* c = value; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c)) && !std::strchr("._-", *c))
            return false;
    }
    return true;
}

// Replaces a declaration the library would write as malformed XML (a value
// holding a quote, "<" or "&") by one of the plain values it kept: version
// "1.0" for an unwritable version, no encoding or standalone for unwritable
// ones.
void writableDeclaration(TiXmlDocument& document)
{
    for (TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling()) {
        TiXmlDeclaration* declaration = node->ToDeclaration();
        if (!declaration)
            continue;
        const char* version = declaration->Version();
        const char* encoding = declaration->Encoding();
        const char* standalone = declaration->Standalone();
        if (plainDeclarationValue(version) && plainDeclarationValue(encoding) && plainDeclarationValue(standalone))
            return;
        TRACE_ALWAYS("story text declaration holds values that cannot be written; written as plain values");
        TiXmlDeclaration plain(plainDeclarationValue(version) && *version ? version : "1.0",
                               plainDeclarationValue(encoding) ? encoding : "",
                               plainDeclarationValue(standalone) ? standalone : "");
        // ReplaceChild puts a copy of plain into the tree and deletes node, so the loop cannot
        // continue from it.
        document.ReplaceChild(node, plain);
        return;
    }
}

// True when the printed document reads, as openStoryText reads a file, to
// the same ids with the same texts as the database.
bool readsBackTheSame(const StoryTextDatabase& database, const char* printed, size_t size, const char* path)
{
    StoryTextDatabase again;
    // The setting is global to the library: it must match the one in openStoryText for the
    // comparison to mean anything, and is put back before any return.
    TiXmlBase::SetCondenseWhiteSpace(false);
    again.document.SetValue(path);
    const bool parsed = ParseXmlText(again.document, printed, size, kXmlBytesKeptUnlessUtf8);
    const TiXmlElement* root = parsed ? again.document.RootElement() : nullptr;
    if (root)
        buildItems(again, root, path);
    TiXmlBase::SetCondenseWhiteSpace(true);
    if (!root || again.entries.size() != database.entries.size())
        return false;
    // Both maps have the same size and ordering, so one walk side by side compares them. Here the
    // ids must agree in case too.
    auto other = again.entries.begin();
    for (const auto& entry : database.entries) {
        if (entry.first != other->first || entry.second.text != other->second.text)
            return false;
        ++other;
    }
    return true;
}

}  // namespace

// Order matters: initStoryText creates the words, their count and an unset rectangle, and the
// lists are then laid over them. All four arguments may be null.
StoryText::StoryText(const char* source, const char* highlightInfo, const char* properties, const char* textProp)
{
    text = source ? source : "";
    removeAll(text, '\n');
    removeAll(text, '\r');
    // Source and target share the same string here; that works because initStoryText reads it to
    // the end before it changes the target.
    initStoryText(text, *this);

    // Without highlight info each narrated word gets the time "0", which needs the wordCount just
    // set.
    std::vector<std::string> times;
    if (highlightInfo)
        tSplitA(highlightInfo, ";", times);
    else
        times.assign(static_cast<size_t>(wordCount), "0");
    std::vector<std::string> propertyLists;
    if (properties && *properties)
        tSplitA(properties, ";", propertyLists);

    // Counts narrated words alone, so that separators and "--" use up no list entry: "Cat -- dog."
    // with "0.5;1.2" gives "Cat" 0.5 and "dog" 1.2. Words beyond the end of a list keep their
    // defaults.
    size_t n = 0;
    for (Word& word : words) {
        if (word.flags & Word::kNotNarrated)
            continue;
        if (n < times.size()) {
            char* end = nullptr;
            const char* start = times[n].c_str();
            word.time = toFloat(std::strtod(start, &end));
            // Leftover characters are only reported; the number before them is kept, so "1.5x"
            // gives 1.5.
            if (end && *end)
                TRACE_ALWAYS("Float convertion failed.\n");
        }
        if (n < propertyLists.size())
            applyProperties(word, propertyLists[n]);
        ++n;
    }
    if (textProp)
        applyTextProp(*this, textProp);
}

// Cuts the text into words and runs of separators, in order, so that "Hi, Tom|" gives "Hi", ", "
// and "Tom", the last with the line-return flag, and a wordCount of 2. Separators are kept as
// entries that are not narrated.
void initStoryText(const std::string& source, StoryText& out)
{
    std::vector<Word> words;
    int count = 0;
    std::string pending;
    // A word is built the same way whether a separator or the end of the
    // text ends it: the last word of a text without final punctuation is no
    // exception ("&" shows as a blank, "--" is not narrated).
    auto takeWord = [&](bool lineReturn) {
        Word word;
        word.text = pending;
        std::replace(word.text.begin(), word.text.end(), '&', ' ');
        if (lineReturn)
            word.flags |= Word::kLineReturn;
        if (word.text == "--")
            word.flags |= Word::kNotNarrated;
        else
            ++count;
        // Looked up after "&" became a blank, so the name in the word base must hold the blank.
        // The flag is not renewed if the word base changes later.
        if (findIcrWord(word.text))
            word.flags |= Word::kICanRead;
        words.push_back(word);
        pending.clear();
    };
    size_t i = 0;
    while (i < source.size()) {
        const char c = source[i];
        if (!isSeparator(c)) {
            pending += c;
            ++i;
            continue;
        }
        if (!pending.empty())
            takeWord(c == _storyTextReturnFilter);
        Word separator;
        separator.flags = Word::kNotNarrated;
        // A run ends just after "|", so that one entry carries at most one line return. In "Hi.|"
        // the "." carries it; in "Hi|" the word already does, and the separator left without text
        // is dropped.
        while (i < source.size() && isSeparator(source[i])) {
            if (source[i] == _storyTextReturnFilter) {
                separator.flags |= Word::kLineReturn;
                ++i;
                break;
            }
            separator.text += source[i];
            ++i;
        }
        if (!separator.text.empty())
            words.push_back(separator);
    }
    if (!pending.empty())
        takeWord(false);
    // The target is changed only from here on, since source may be its own text.
    out.words.swap(words);
    out.text = source;
    out.wordCount = count;
    // -1 marks a rectangle that is not set.
    out.x = out.y = out.width = out.height = -1.0f;
}

// Returns a handle even when loading fails: the database is then empty, lookups find nothing and
// saveStoryText writes nothing. The caller frees it with closeStoryText.
unsigned int* openStoryText(const char* path)
{
    StoryTextDatabase* database = new StoryTextDatabase();
    // Story texts keep their blanks as written.
    TiXmlBase::SetCondenseWhiteSpace(false);
    // Bytes that are not UTF-8 are kept as they stand, so that what is saved
    // reads back the same (the save checks that with the same reading).
    database->hasDocument = LoadXmlFile(database->document, path, kXmlBytesKeptUnlessUtf8);
    const TiXmlElement* root = database->hasDocument ? database->document.RootElement() : nullptr;
    if (!root) {
        database->hasDocument = false;
        TRACE_ALWAYS("Load story text data base failed.\n");
    } else {
        root->QueryIntAttribute("LineSpace", &database->lineSpace);
        buildItems(*database, root, path);
    }
    _VDDatabase.shrink_to_fit();
    // The setting is global, so other XML reading gets its condensed blanks back.
    TiXmlBase::SetCondenseWhiteSpace(true);
    return reinterpret_cast<unsigned int*>(database);
}

// Ends the life of every StoryText and key pointer taken from this handle; the visual dictionary
// list stays as it is.
void closeStoryText(unsigned int* handle, const char*) { delete databaseOf(handle); }

// Writes the line space, texts and rectangles into the kept document, then prints, checks and
// stores it. Times and properties are not rewritten, so changes to them in memory do not reach the
// file; items without an id text stay as they were read.
void saveStoryText(unsigned int* handle, const char* path)
{
    StoryTextDatabase* database = databaseOf(handle);
    if (!database || !path || !database->hasDocument)
        return;
    TiXmlElement* root = database->document.RootElement();
    if (!root)
        return;
    root->SetAttribute("LineSpace", database->lineSpace);
    for (TiXmlElement* item = root->FirstChildElement("StoryText"); item;
         item = item->NextSiblingElement("StoryText")) {
        TiXmlElement* id = item->FirstChildElement("ID");
        const char* key = childText(id);
        if (!key)
            continue;
        auto found = database->entries.find(key);
        if (found == database->entries.end())
            continue;
        const StoryText& entry = found->second;
        // All old TextProp and Text children go, so an item that had several ends up with one of
        // each.
        while (TiXmlElement* old = item->FirstChildElement("TextProp"))
            item->RemoveChild(old);
        while (TiXmlElement* old = item->FirstChildElement("Text"))
            item->RemoveChild(old);

        TiXmlElement text("Text");
        text.LinkEndChild(new TiXmlText(entry.text.c_str()));
        // InsertAfterChild stores a copy and returns it, so the local element may go out of scope,
        // and the copy is the anchor that gives the order ID, Text, TextProp.
        TiXmlNode* placed = item->InsertAfterChild(id, text);
        char layout[256];
        // An unset rectangle is written as four times -1 and reads back as unset; 12.7 is written
        // as 12. Four numbers of at most 11 characters fit the buffer easily.
        std::snprintf(layout, sizeof layout, "X : %d, Y : %d, Width : %d, Height : %d", truncated(entry.x),
                      truncated(entry.y), truncated(entry.width), truncated(entry.height));
        TiXmlElement textProp("TextProp");
        textProp.LinkEndChild(new TiXmlText(layout));
        if (placed)
            item->InsertAfterChild(placed, textProp);
    }

    // Must come before printing, or the check below would read the unwritable declaration.
    writableDeclaration(database->document);
    // The whole document goes out in one atomic write: a save that fails
    // part way leaves the old file, and so does one that would not read
    // back to the same texts.
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    database->document.Accept(&printer);
    if (!readsBackTheSame(*database, printer.CStr(), printer.Size(), path)) {
        TRACE_ALWAYS("Save story text data base refused: %s would not read back to the same texts; the file is kept",
                     path);
        return;
    }
    const std::vector<uint8_t> bytes(printer.CStr(), printer.CStr() + printer.Size());
    if (!BinaryAccess::SaveDiskFile::Save(path, bytes, static_cast<unsigned>(bytes.size()))) {
        TRACE_ALWAYS("Save story text data base failed: %s", path);
        return;
    }
    // Reached only once the file is stored; a refused or failed save leaves the flag alone.
    database->dirty = false;
}

// The id is matched regardless of case. The database keeps ownership of the result; null means an
// unknown id or a null handle.
StoryText* getStoryText(unsigned int* handle, const std::string& id)
{
    StoryTextDatabase* database = databaseOf(handle);
    if (!database)
        return nullptr;
    auto found = database->entries.find(id);
    return found == database->entries.end() ? nullptr : &found->second;
}

StoryText* getStoryTextWithWildcard(unsigned int* handle, const std::string& pattern)
{
    StoryTextDatabase* database = databaseOf(handle);
    if (!database)
        return nullptr;
    // Ids are tried in their sorted order, so a pattern that fits several gives the first of them.
    for (auto& entry : database->entries)
        if (MatchWildcard(entry.first.c_str(), pattern.c_str()))
            return &entry.second;
    return nullptr;
}

// The text must equal the stored one exactly, case included, and the stored one has lost its line
// feeds and carriage returns. When several ids share a text, the first in sorted order is
// returned.
const char* getStoryTextKey(unsigned int* handle, const char* text)
{
    StoryTextDatabase* database = databaseOf(handle);
    if (!database || !text)
        return nullptr;
    for (const auto& entry : database->entries)
        if (entry.second.text == text)
            return entry.first.c_str();
    return nullptr;
}

// Leaves the dirty flag alone; a caller that wants the change noted calls setStoryTextDirty too.
void setStoryTextPosition(StoryText* text, const tMath::tVector<float, 2>& position)
{
    if (!text)
        return;
    text->x = position.x;
    text->y = position.y;
}

void setStoryTextSize(StoryText* text, const tMath::tVector<float, 2>& size)
{
    if (!text)
        return;
    text->width = size.x;
    text->height = size.y;
}

void setStoryTextContent(StoryText*, const char*) {}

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

// 0 stands for a null handle as well as for a file without a LineSpace.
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

const char* getStoryTextFilter() { return _storyTextFilter; }

// The reference is to the shared list itself, which grows as further files are opened.
const std::vector<std::string>& getVisualDictionaryList() { return _VDDatabase; }

bool isVisualDictionary(const std::string& word)
{
    // Case counts here, unlike for ids: "Cat" in the list does not answer for "cat".
    return std::find(_VDDatabase.begin(), _VDDatabase.end(), word) != _VDDatabase.end();
}
