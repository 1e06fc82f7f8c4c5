/*
 * Runs a picture book as one manually managed engine object: it reads the book's settings and
 * structure, owns the resulting spreads, and drives a state machine that presents them. startUp
 * names the book, loads it, then opens sound, script and text databases; shutDown closes those and
 * deletes the engine last. A book is taken from a cache beside its structure file if possible,
 * otherwise from the XML, and both routes fill mSpreads before the reading path is built on it.
 * Page and spread queries are bounds-checked lookups into mSpreads. The text methods share the
 * file-level database handles, so they depend on startUp.
 */
#include "Tomora/QzEngine.h"

#include "DataBase/ICRWordBase.h"
#include "DataBase/PathingNode.h"
#include "DataBase/SlidingSisiBase.h"
#include "DataBase/StoryTextBase.h"
#include "GEBase/File.h"
#include "GEBase/LiveObjects.h"
#include "GEBase/Rflext.h"
#include "GEBase/XmlFile.h"
#include "GEBase/Singleton.h"
#include "GEBase/trace.h"
#include "GEBase/xpl/xplext_file.h"
#include "GESound/GESoundAPI.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISCore.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISSound.h"
#include "IStage/ISStageContext.h"
#include "IStage/IStageModule.h"
#include "Platform/Quorvel/VideoPlayer.h"
#include "Sequence/Sequence.h"
#include "Tomora/BookData.h"
#include "Tomora/InteractingState.h"
#include "Tomora/MiniGamingState.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/ActivityState.h"
#include "Tomora/PageStates.h"
#include "Tomora/PageResource.h"
#include "Tomora/SequencePackage.h"
#include "Tomora/SpreadResource.h"
#include "Tomora/TomoraEnums.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Class/XuiVisualClass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tinyxml.h>

namespace Tomora {

namespace {

// The holder the engine's singleton keeps; it points to the engine.
struct _Engine {
    // Owned through this pointer: shutDown deletes the engine first and the holder after it.
    QzEngine* engine = nullptr;
};
// With the manual tag, instance_ is filled and cleared by hand: instance() stores the holder and
// shutDown deletes it.
typedef Singleton<_Engine, Tag_Singleton_Manual> EngineHolder;

// The UI skin files, the loading scene, the story-text and word files, their
// open databases and the book script: set by startUp and setBookName, kept
// until shutDown.
std::string _DefaultSkinFile;
std::string _DefaultSkinFile2;
std::string _LoadingScenePath;
std::string _LoadingSceneFile;
std::string _LoadingSceneSkinFile;
// Holds the bare configured name at first; startUp then replaces it with the full path, which
// shutDown and saveStoryText write to.
std::string _StoryTextMddFileName;
std::string _StoryTextManualFileName;
// Filled only for a book with sliding phonemes whose configured format passes icrFileName.
std::string _ICRFileName;
// Story texts, found by keys made of spread, page and level.
unsigned int* _StoryTextBase = nullptr;
// Glossary texts, found by the word itself or by the word with a suffix.
unsigned int* _StoryTextManualBase = nullptr;
xplext_source_t* _BookScriptSource = nullptr;

// Data files name activity types and mini-game ids through these records.
const bool gEnumsRegistered = ENUM_Tomora_EActivityType::_InitEnumInfo() != nullptr &&
                              ENUM_Tomora_EMiniGameID::_InitEnumInfo() != nullptr;

// The skin whose visuals tell whether mini-games start through the in-book
// transition scene.
const char* const kGameTransitionSkin = "skin2";

// Takes the path by value, so the caller's string is unchanged: "UI\Bear\a" comes back as
// "UI/Bear/a". skinPathOf relies on this, since it looks for '/' alone.
std::string withSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// "Data/<book>/Languages/<name>_<language>.xml"
std::string storyTextPath(const std::string& book, const std::string& name, const std::string& language)
{
    return "Data/" + book + "/Languages/" + name + "_" + language + ".xml";
}

// The word file's name: the configured format holds exactly one "%s", which
// takes the book name; any other format is refused.
bool icrFileName(const std::string& format, const std::string& book, std::string& out)
{
    // Three tests leave one accepted shape: a "%s" exists, no '%' follows it, and the first '%' is
    // the one that begins it. "Data/%s.icr" with the book "Bear" has at = 5 and gives
    // "Data/Bear.icr"; "%s_%s" fails the second test and "%d_%s" the last. On refusal out is left
    // untouched.
    const size_t at = format.find("%s");
    if (at == std::string::npos || format.find('%', at + 2) != std::string::npos ||
        format.find('%') != at) {
        TRACE_ALWAYS("Root.ICRDatabase \"%s\" must hold exactly one %%s; no word file is loaded", format.c_str());
        return false;
    }
    // The name is spliced in instead of going through a printf-style call, so a '%' inside the
    // book name is copied like any other character.
    out = format.substr(0, at) + book + format.substr(at + 2);
    return true;
}

// The spread's UI scene: the book folder and the "Path" of the spread file's
// first "eRT_Xui" reference that has one; empty when the file does not parse.
std::string spreadScenePath(const std::string& spreadFile, const std::string& bookFolder)
{
    TiXmlDocument document;
    if (!LoadXmlFile(document, spreadFile.c_str()))
        return std::string();
    const TiXmlElement* spread = document.FirstChildElement("Spread");
    const TiXmlElement* references = spread ? spread->FirstChildElement("References") : nullptr;
    if (!references)
        return std::string();
    for (const TiXmlElement* reference = references->FirstChildElement("Reference"); reference;
         reference = reference->NextSiblingElement("Reference")) {
        // Attribute gives null for a missing attribute, so both are tested before strcmp and the
        // concatenation use them. A scene reference without a path is passed over and the search
        // goes on.
        const char* type = reference->Attribute("ResourceType");
        const char* path = reference->Attribute("Path");
        if (type && path && std::strcmp(type, "eRT_Xui") == 0)
            return withSlashes(bookFolder + path);
    }
    return std::string();
}

// "Skin_" before the scene's file name, in the scene's folder.
std::string skinPathOf(const std::string& scenePath)
{
    // For "UI/page1" the slash is at 2; cutting at slash + 1 keeps it with the folder, which gives
    // "UI/Skin_page1".
    const size_t slash = scenePath.find_last_of('/');
    if (slash == std::string::npos)
        return "Skin_" + scenePath;
    return scenePath.substr(0, slash + 1) + "Skin_" + scenePath.substr(slash + 1);
}

bool hasSkinVisual(const char* name)
{
    return XUI_SUCCEEDED(XuiVisualFind(name, kGameTransitionSkin, nullptr, nullptr));
}

} // namespace

// Creates the engine on first use. The holder is stored only after onInit has returned, so code
// reached from onInit must not call instance(): it would still find no engine and build a second
// one. The first call has to finish before other threads make theirs, as nothing here locks.
QzEngine& QzEngine::instance()
{
    if (EngineHolder::instance_ == EngineHolder::notCreated()) {
        _Engine* holder = new _Engine();
        holder->engine = new QzEngine();
        holder->engine->onInit();
        EngineHolder::instance_ = holder;
    }
    return *EngineHolder::instance().engine;
}

// The order of the steps matters. setBookName comes before loadBook because the phoneme settings
// are looked up by mBookName, and the word file comes after loadBook because that call decides
// mSISIType.
void QzEngine::startUp()
{
    QzEngine& engine = instance();

    std::string book;
    std::string language = "US";
    std::string icrFormat;
    ZuziDorConfig::GetParam(book, "Root.StartBook");
    ZuziDorConfig::GetParam(language, "Root.Language");
    ZuziDorConfig::GetParam(icrFormat, "Root.ICRDatabase");

    std::string structurePath;
    std::string bookScript;
    ZuziDorConfig::GetBookParam(structurePath, "BookStructPath", book);
    ZuziDorConfig::GetBookParam(_StoryTextMddFileName, "StoryTextMdd", book);
    ZuziDorConfig::GetBookParam(_StoryTextManualFileName, "StoryTextManual", book);
    ZuziDorConfig::GetBookParam(bookScript, "BookScript", book);

    engine.setBookName(book);
    engine.loadBook(structurePath);

    GESound::sndInit();
    ISSnd_InitSequencer();

    if (!bookScript.empty())
        _BookScriptSource = xplext_load_source(("Data/" + book + "/Scripts/" + bookScript).c_str());

    // The type is tested first, so a book with another phoneme setting neither has its format
    // checked nor causes a log entry about it.
    if (engine.mSISIType == 1 && icrFileName(icrFormat, book, _ICRFileName))
        loadIcrDatabase(_ICRFileName.c_str());

    // From here on the two variables hold full paths: the name "Story" for book "Bear" in "US"
    // becomes "Data/Bear/Languages/Story_US.xml". This must run once per configured name, since a
    // second pass would wrap the finished path again.
    _StoryTextMddFileName = storyTextPath(book, _StoryTextMddFileName, language);
    _StoryTextManualFileName = storyTextPath(book, _StoryTextManualFileName, language);
    _StoryTextBase = openStoryText(_StoryTextMddFileName.c_str());
    _StoryTextManualBase = openStoryText(_StoryTextManualFileName.c_str());

    engine.initLeveling();
}

// Handles are set to null once closed and the engine is deleted only if it exists, so those parts
// are skipped when start-up never reached them.
void QzEngine::shutDown()
{
    ISSnd_StopAll();
    ISSnd_DestroySequencer();
    GESound::sndUnInit();

    if (_StoryTextBase) {
        // Edits are written only when the database is marked dirty, and before the close, because
        // the handle cannot be used afterwards.
        if (getStoryTextDirty(_StoryTextBase))
            ::saveStoryText(_StoryTextBase, _StoryTextMddFileName.c_str());
        closeStoryText(_StoryTextBase, nullptr);
        _StoryTextBase = nullptr;
    }
    // The glossary texts are never written.
    if (_StoryTextManualBase) {
        closeStoryText(_StoryTextManualBase, nullptr);
        _StoryTextManualBase = nullptr;
    }
    xplext_unload_source(_BookScriptSource);
    _BookScriptSource = nullptr;

    if (EngineHolder::exists()) {
        _Engine* holder = EngineHolder::instance_;
        // onDestroy runs while the engine is still whole; the destructor then frees the spreads,
        // the reading path and the dictionary.
        holder->engine->onDestroy();
        delete holder->engine;
        delete holder;
        EngineHolder::instance_ = nullptr;
    }
}

// Registers one object for each state the engine can switch to. Other methods fetch a state by its
// id and static_cast it to the concrete class, so each class must keep the id under which it is
// fetched.
QzEngine::QzEngine() : mMusicAndAmbient(new MusicAndAmbient())
{
    (void)gEnumsRegistered;
    addState(new DummyState());
    addState(new IntroState());
    addState(new ReadStoryState());
    addState(new InteractingState());
    addState(new OutroState());
    addState(new LoadingState());
    addState(new ActivityState());
    addState(new MiniGamingState());
    // This is also the id getCurrentStateId reports when there is no current state.
    setDefaultState(ESS_Dummy);
}

// Each release method leaves a null pointer or an empty list behind, so a book that was already
// unloaded is not freed twice.
QzEngine::~QzEngine()
{
    delete mMusicAndAmbient;
    delete mMoviePlayer;
    releaseVisualDictionary();
    releaseSlidingDatabase();
    releaseSpreads();
    releaseReadingPath();
}

// Moves the film, the dictionary sequence and the fade along in turn. Each is tested on its own,
// so one can run while the others are idle.
void QzEngine::onUpdate(const int& ms)
{
    // A touch ends a playing film. A film that ran out by itself leaves a player that is no longer
    // playing, and the second branch hands it to the same stop call.
    if (isMoviePlaying()) {
        if (Singleton<InputManager, Tag_Singleton_Auto>::instance().getTouchScreen().isPointerHit())
            stopMoviePlaying();
    } else if (mMoviePlayer) {
        stopMoviePlaying();
    }
    // A package can exist without a current sequence, hence the two tests.
    if (mVDSequencePackage && mVDSequencePackage->getSequence())
        mVDSequencePackage->getSequence()->TickSequence(static_cast<float>(ms));
    if (isFadeEffectRunning())
        tickFadeEffect(static_cast<float>(ms));
}

// A playing film takes the place of the state's picture. The fade is drawn last so that it covers
// whichever of the two was shown.
void QzEngine::onRender()
{
    if (isMoviePlaying())
        renderMovie();
    else
        SpreadStateMachine::onRender();
    if (isFadeEffectRunning())
        renderFadeFffect();
}

// Hands an interruption to the current state. The answer is true in every case, so it does not
// tell whether anything was interrupted.
bool QzEngine::interrupt()
{
    // In every other state input does not touch the engine.
    switch (getCurrentStateId()) {
    case ESS_Interacting:
        static_cast<InteractingState*>(getState(ESS_Interacting))->interrupt();
        break;
    // The reading state is interrupted before the switch, while it is still the current one. The
    // other cases change no state here.
    case ESS_ReadStory:
        static_cast<ReadStoryState*>(getState(ESS_ReadStory))->interrupt();
        switchTo(ESS_Interacting);
        break;
    case ESS_Intro:
        if (mIntroInterruptible)
            static_cast<IntroState*>(getState(ESS_Intro))->interrupt();
        break;
    default:
        break;
    }
    return true;
}

// Giving ESS_Dummy for a missing state lets the switch statements on this id send that case to
// their default branch.
ESpreadState QzEngine::getCurrentStateId() const
{
    const State* current = getCurrentState();
    return current ? current->getId() : ESS_Dummy;
}

// Reads the settings that belong to a book but loads no spreads; loadBook has to follow. Repeating
// the current name returns at once, so its settings are not read again.
void QzEngine::setBookName(const std::string& name)
{
    if (name == mBookName)
        return;
    mBookName = name;
    ISCore_LoadGlobalConfigs();

    std::string skin;
    std::string basePath;
    ZuziDorConfig::GetParam(skin, "Root.XuiDefaultSkin");
    // The skin file changes only if a base path is found; otherwise the former value stays.
    if (ZuziDorConfig::GetParam(basePath, "Root.UIBasePath"))
        _DefaultSkinFile = withSlashes(basePath + skin);
    ZuziDorConfig::GetBookParam(_DefaultSkinFile2, "HUDSkin_2", name);

    // These variables outlive a book, so they are emptied first: a setting the new book lacks must
    // not keep the previous book's value.
    _LoadingScenePath.clear();
    _LoadingSceneFile.clear();
    _LoadingSceneSkinFile.clear();
    ZuziDorConfig::GetBookParam(_LoadingScenePath, "LoadingScene.XuiBasePath", name);
    ZuziDorConfig::GetBookParam(_LoadingSceneFile, "LoadingScene.XuiFile", name);
    ZuziDorConfig::GetBookParam(_LoadingSceneSkinFile, "LoadingScene.XuiSkin", name);
    _LoadingScenePath = withSlashes(_LoadingScenePath);
    _LoadingSceneFile = withSlashes(_LoadingSceneFile);
    _LoadingSceneSkinFile = withSlashes(_LoadingSceneSkinFile);
    // Judged before the parts are joined. With the base "UI/" and no file name, the joined string
    // would be "UI/", which is not empty and would hide the gap.
    const bool loadingSceneValid =
        !_LoadingScenePath.empty() && !_LoadingSceneFile.empty() && !_LoadingSceneSkinFile.empty();
    // No separator is added, so the configured base path must itself end in a slash.
    _LoadingSceneFile = _LoadingScenePath + _LoadingSceneFile;
    _LoadingSceneSkinFile = _LoadingScenePath + _LoadingSceneSkinFile;
    if (!loadingSceneValid)
        TRACE_ALWAYS("Loading scene is invalid!");

    // Both visuals are required; with only one of them the flag is left as it is.
    if (hasSkinVisual("GameTime") && hasSkinVisual("GameEndTime"))
        mInBookGameTransition = true;
}

// Needs setBookName first. A missing file, one that does not parse or one without a "Book" element
// returns false before any spread is released: the spreads loaded earlier stay, although the base
// path and the phoneme settings have already been replaced.
bool QzEngine::loadBook(const std::string& bookPath)
{
    // The cache's record classes exist only while the book loads.
    BookDataClasses bookClasses;
    // The base keeps its closing slash because paths from the book file are appended directly:
    // "Data/Bear/book.xml" gives "Data/Bear/", and a bare "book.xml" gives an empty base. Only '/'
    // is looked for, so the path must come with forward slashes.
    const size_t slash = bookPath.find_last_of('/');
    setBookBasePath(slash == std::string::npos ? std::string() : bookPath.substr(0, slash + 1));
    // Every record of a book is a reflected object.
    if (!bookClasses.registered()) {
        TRACE_ALWAYS("QzEngine: the book %s cannot be loaded before reflection has started", bookPath.c_str());
        return false;
    }
    loadSisiSettings();

    // The XML file has to exist even when the cache is going to supply the book.
    if (!File::getFileStat(bookPath.c_str(), nullptr, nullptr, nullptr)) {
        TRACE_ALWAYS("QzEngine: BookConfig not found! There is no book file %s", bookPath.c_str());
        return false;
    }
    // A usable cache ends the load here without the XML being parsed or the two being compared, so
    // an edit to the XML shows only once the cache is renewed or removed.
    if (loadBookCache(File::siblingWithExtension(bookPath, "jebin")))
        return true;

    TiXmlDocument document;
    if (!LoadXmlFile(document, bookPath.c_str())) {
        TRACE_ALWAYS("QzEngine: the book file %s %s", bookPath.c_str(), XmlFileError(document).c_str());
        return false;
    }
    TiXmlElement* book = document.FirstChildElement("Book");
    if (!book) {
        TRACE_ALWAYS("QzEngine: the book file %s has no \"Book\" element", bookPath.c_str());
        return false;
    }

    releaseSpreads();
    for (const TiXmlElement* element = book->FirstChildElement("Spread"); element;
         element = element->NextSiblingElement()) {
        SpreadResource* spread = new SpreadResource();
        if (const char* index = element->Attribute("Index"))
            spread->spreadIndex = tStrToIntClamped(index);
        else
            TRACE_ALWAYS("[QzEngine::loadBook] The spread element %s has no Index; its spread index is -1",
                         element->Attribute("Name") ? element->Attribute("Name") : element->Value());
        if (const char* name = element->Attribute("Name"))
            spread->spreadName = name;
        if (const char* path = element->Attribute("Path"))
            spread->resourcePath = withSlashes(mBookBasePath + path);
        // Opens the spread's own file to find its scene. A spread without one gets no skin path
        // either, since that is derived from the scene path.
        spread->XuiPath = spreadScenePath(spread->resourcePath, mBookBasePath);
        if (!spread->XuiPath.empty())
            spread->XuiSkinPath = skinPathOf(spread->XuiPath);
        spread->preCache();
        // The list owns the record from here on; releaseSpreads deletes it.
        mSpreads.push_back(spread);
    }

    // Lookups go by position in the list, not by spreadIndex, so the list is put in index order;
    // spreads with equal indexes keep their file order. Indexes 0, 2 and 3 end up at positions 0,
    // 1 and 2, and the loop below then reports the last two. A mismatch is only logged and loading
    // continues.
    std::stable_sort(mSpreads.begin(), mSpreads.end(),
                     [](const SpreadResource* a, const SpreadResource* b) { return a->spreadIndex < b->spreadIndex; });
    for (size_t i = 0; i < mSpreads.size(); ++i)
        if (mSpreads[i]->spreadIndex != static_cast<int>(i))
            TRACE_ALWAYS("[QzEngine::loadBook] The index of vector is mis-match to spread index,\t\t\t\t\t\t  spread "
                         "name %s.",
                         mSpreads[i]->spreadName.c_str());

    // Handled after the sort because createReadingPath passes mSpreads on, and would otherwise
    // pass a partial or unordered list.
    const TiXmlElement* references = book->FirstChildElement("References");
    const TiXmlElement* first = references ? references->FirstChildElement("Reference") : nullptr;
    for (const TiXmlElement* reference = first; reference; reference = reference->NextSiblingElement()) {
        const char* type = reference->Attribute("ResourceType");
        if (!type)
            continue;
        const char* path = reference->Attribute("Path");
        const std::string fullPath = mBookBasePath + (path ? path : "");
        // A second reference of the same type replaces the first, as both create methods release
        // what they held. Other types are ignored.
        if (std::strcmp(type, "eRT_FlowChart") == 0)
            createReadingPath(fullPath);
        else if (std::strcmp(type, "eRT_VisualDictionary") == 0)
            createVisualDictionary(fullPath);
    }
    return true;
}

void QzEngine::loadSisiSettings()
{
    // Each book says for itself how its words sound: one without a known
    // setting starts from the engine's first value, never from the setting
    // and the database of the book loaded before it.
    releaseSlidingDatabase();
    // Stays -1 when the setting is neither of the two known names. The value 1 leads to the
    // sliding database below and to the word file in startUp.
    mSISIType = -1;
    std::string type;
    ZuziDorConfig::GetBookParam(type, "SISIType", mBookName);
    if (type == "SlidingSISI")
        mSISIType = 1;
    else if (type == "GlobalSISI")
        mSISIType = 0;
    if (mSISIType != 1)
        return;
    std::string database;
    ZuziDorConfig::GetBookParam(database, "SlidingDatabase", mBookName);
    // Without a database the type remains 1 but the pointer stays null, and getSlidingWord then
    // answers false for every word.
    if (database.empty()) {
        TRACE_ALWAYS("QzEngine: the book %s has sliding phonemes but no \"SlidingDatabase\"; its words have none",
                     mBookName.c_str());
        return;
    }
    mSlidingDatabase = new SlidingSisiBase();
    mSlidingDatabase->load(withSlashes(database));
}

// True only when the cache really held a book. Each false result leaves the spreads untouched, so
// loadBook can go on to the XML.
bool QzEngine::loadBookCache(const std::string& cachePath)
{
    // Most books have no cache; only one that exists is worth a report.
    if (!File::getFileStat(cachePath.c_str(), nullptr, nullptr, nullptr))
        return false;
    rflext::ISerializer* reader =
        rflext::createSerializer(rflext::ISerializer::fmt_datatree, rflext::ISerializer::usage_read);
    if (!reader)
        return false;
    if (!reader->fromFile(cachePath)) {
        rflext::destroySerializer(reader);
        TRACE_ALWAYS("QzEngine: the book cache %s cannot be read; the book is read from its XML", cachePath.c_str());
        return false;
    }
    // Two objects are read in sequence; the first is only stepped over, as the book is in the
    // second. They start as null so that the test below can tell when nothing was read.
    rflx::RflxObject* header = nullptr;
    rflx::RflxObject* second = nullptr;
    reader->setCursor(0);
    *reader >> header;
    *reader >> second;
    rflext::destroySerializer(reader);

    BookDataHolder* holder = nullptr;
    size_t offset = 0;
    // The file's content decides what kind of object comes back, so its class is checked before
    // the cast.
    if (second && rflx::isInstanceOfEx(second, *BookDataHolder::_class(), &offset))
        holder = static_cast<BookDataHolder*>(second);
    if (holder) {
        // The spreads now belong to mSpreads. The holder's own list is emptied so that destroying
        // the holder below cannot reach them.
        takeCachedSpreads(holder->mSpreadList);
        holder->mSpreadList.clear();
        // Cached paths are used as they stand, whereas those from the XML get the base path put in
        // front. The spreads must already be in place, since the reading path is built on them.
        if (!holder->mFlowCharPath.empty())
            createReadingPath(holder->mFlowCharPath);
        if (!holder->mVdPackagePath.empty())
            createVisualDictionary(holder->mVdPackagePath);
        // takeCachedSpreads has dropped the null spreads and pages, so these loops can follow each
        // pointer without a test.
        for (SpreadResource* spread : mSpreads) {
            for (PageResource* page : spread->pageList) {
                page->attachActivityCurriculum();
                if (page->bCheatPage)
                    markCheatPage(page);
            }
        }
    } else {
        TRACE_ALWAYS("QzEngine: the book cache %s holds no book; the book is read from its XML", cachePath.c_str());
    }
    // Both objects are destroyed whether or not a book was found. holder points into the second,
    // so after this it may be compared with null but not followed.
    rflx::destroyObject(header);
    rflx::destroyObject(second);
    return holder != nullptr;
}

// Replaces the engine's spreads with those given and becomes their owner, keeping the cache's
// order without a sort. The caller must empty its own list afterwards, as loadBookCache does.
void QzEngine::takeCachedSpreads(std::vector<SpreadResource*>& spreads)
{
    releaseSpreads();
    // A damaged cache may list nothing where a record should be, or ids no
    // part of the engine knows.
    for (SpreadResource* spread : spreads) {
        if (!spread) {
            TRACE_ALWAYS("QzEngine: the book cache lists an empty spread; it is left out");
            continue;
        }
        std::vector<PageResource*>& pages = spread->pageList;
        const size_t listed = pages.size();
        // The null entries are squeezed out in one pass; comparing sizes then shows whether there
        // were any. Four listed pages with one null leave three and cause one report.
        pages.erase(std::remove(pages.begin(), pages.end(), nullptr), pages.end());
        if (pages.size() != listed)
            TRACE_ALWAYS("QzEngine: the book cache lists empty pages in spread %s; they are left out",
                         spread->spreadName.c_str());
        for (PageResource* page : pages) {
            // MGID_INVALID is accepted, as it means the page has no game, while MGID_MAX is the
            // first value beyond the known ids.
            if (page->miniGameID < MGID_INVALID || page->miniGameID >= MGID_MAX) {
                TRACE_ALWAYS("QzEngine: page %s of the book cache names mini-game %d; the page has none",
                             page->pageName.c_str(), static_cast<int>(page->miniGameID));
                page->miniGameID = MGID_INVALID;
            }
        }
        mSpreads.push_back(spread);
    }
}

// Any earlier path is released first. mSpreads must be complete at this point because BridgeTo is
// given the list, and the path and its parameters are created and released as a pair.
void QzEngine::createReadingPath(const std::string& flowChartPath)
{
    releaseReadingPath();
    mBranchPath = new BranchPath();
    mBranchPath->init(flowChartPath);
    mBranchPath->BridgeTo(mSpreads);
    mBranchParams = new BranchParams();
}

// Releases the previous package first, so calling this twice leaves just the later one.
void QzEngine::createVisualDictionary(const std::string& packagePath)
{
    releaseVisualDictionary();
    mVDSequencePackage = new SequencePackage();
    mVDSequencePackage->create(packagePath.c_str());
}

// The current and cheat pointers refer to the records deleted here, so they are cleared in the
// same step; page queries then answer 0, false or null.
void QzEngine::releaseSpreads()
{
    for (SpreadResource* spread : mSpreads)
        delete spread;
    mSpreads.clear();
    mCurSpread = nullptr;
    mCurPage = nullptr;
    mCheatPage = nullptr;
    mCheatPageEnabled = false;
}

void QzEngine::releaseReadingPath()
{
    if (mBranchPath) {
        mBranchPath->destroy();
        delete mBranchPath;
        mBranchPath = nullptr;
    }
    delete mBranchParams;
    mBranchParams = nullptr;
    mNextPageCandidates.clear();
    // The stored node ids belong to the path that has just been dropped, so they are reset to the
    // invalid id.
    for (int& node : mMiniGamePathNodes)
        node = _PATHING_INVALID_NODE_ID;
}

void QzEngine::releaseVisualDictionary()
{
    if (mVDSequencePackage) {
        mVDSequencePackage->destory();
        delete mVDSequencePackage;
        mVDSequencePackage = nullptr;
    }
}

void QzEngine::releaseSlidingDatabase()
{
    if (mSlidingDatabase) {
        mSlidingDatabase->close();
        delete mSlidingDatabase;
        mSlidingDatabase = nullptr;
    }
}

// Frees what belongs to the book but keeps the engine object and the text databases, which are
// closed in shutDown.
void QzEngine::unloadBook()
{
    stopMoviePlaying();
    releaseVisualDictionary();
    // loadSisiSettings creates a database only for type 1, so this test leaves none behind.
    if (mSISIType == 1)
        releaseSlidingDatabase();
    releaseSpreads();
    releaseReadingPath();
    onDestroy();
}

void QzEngine::setBookBasePath(const std::string& path) { mBookBasePath = path; }

// An unknown spread gives the same empty string as a spread without a scene.
std::string QzEngine::getXuiPath(int spread) const
{
    const SpreadResource* record = getSpreadResource(spread);
    return record ? record->XuiPath : std::string();
}

std::string QzEngine::getXuiSkinPath(int spread) const
{
    const SpreadResource* record = getSpreadResource(spread);
    return record ? record->XuiSkinPath : std::string();
}

std::string QzEngine::getDefaultSkinFile() const { return _DefaultSkinFile; }
std::string QzEngine::getLoadingScenePath() const { return _LoadingScenePath; }
std::string QzEngine::getLoadingSceneFile() const { return _LoadingSceneFile; }
std::string QzEngine::getLoadingSceneSkinFile() const { return _LoadingSceneSkinFile; }

// The number is a position from 0 to size - 1, and -1 does not mean the current spread here. The
// record stays owned by the engine and is gone after releaseSpreads.
SpreadResource* QzEngine::getSpreadResource(int spread) const
{
    if (spread < 0 || spread >= static_cast<int>(mSpreads.size()))
        return nullptr;
    return mSpreads[spread];
}

// Null if either number is out of range; the spread is checked first because its page list sets
// the limit for the page.
PageResource* QzEngine::getPageResource(int spread, int page) const
{
    SpreadResource* record = getSpreadResource(spread);
    if (!record || page < 0 || page >= static_cast<int>(record->pageList.size()))
        return nullptr;
    return record->pageList[page];
}

PageResource* QzEngine::getPageByIndex(int spread, int page) const { return getPageResource(spread, page); }

// Counts the pages of the current spread, and gives 0 until both a spread and a page are current.
int QzEngine::pageNum() const
{
    if (!mCurSpread || !mCurPage)
        return 0;
    return static_cast<int>(mCurSpread->pageList.size());
}

int QzEngine::pageNum(int spread) const
{
    const SpreadResource* record = getSpreadResource(spread);
    return record ? static_cast<int>(record->pageList.size()) : 0;
}

// Page indexes count from 0: with three pages, index 1 has a successor because 2 < 3, while index
// 2 has none.
bool QzEngine::hasNextPage() const
{
    return mCurSpread && mCurPage && mCurPageIndex + 1 < static_cast<int>(mCurSpread->pageList.size());
}

// Agrees with getNextSpreadIndex, which goes round from the last spread to the first.
bool QzEngine::hasNextSpread() const { return true; }

// With five spreads, index 3 gives 4 and index 4 gives 0. An empty list also gives 0, so the
// result still has to pass getSpreadResource.
int QzEngine::getNextSpreadIndex() const
{
    const int next = mCurSpreadIndex + 1;
    return next < static_cast<int>(mSpreads.size()) ? next : 0;
}

// Unlike the step forward, this one does not go round: 3 gives 2, while 0 and -1 both give 0.
int QzEngine::getPrevSpreadIndex() const { return mCurSpreadIndex < 1 ? 0 : mCurSpreadIndex - 1; }

bool QzEngine::hasActivity() const { return mCurPage && mCurPage->activityCurriculum; }

bool QzEngine::isPageLaunchFromHUD() const { return mCurPage && mCurPage->bLaunchFromHUD; }

// No spread has the position -1, so getSpreadResource answers null for it. It should not be passed
// to validCheck, which reads -1 as the current spread.
int QzEngine::rewardSpreadId() const { return -1; }

int QzEngine::glossarySpreadId() const { return -1; }

// Here -1 stands for the current spread or page. Other negative numbers go to the lookup and fail
// there.
bool QzEngine::validCheck(int spread, int page)
{
    if (spread == -1)
        spread = mCurSpreadIndex;
    if (page == -1)
        page = mCurPageIndex;
    return getPageResource(spread, page) != nullptr;
}

// The type is used directly as an array index, so it is limited to ESPT_Intro up to ESPT_Count -
// 1. pageNum() is 0 when no spread is current, so the page test covers that case too.
Sequence* QzEngine::getSequencePkg(ESequencePackageType type)
{
    if (!mCurPage || type < ESPT_Intro || type >= ESPT_Count)
        return nullptr;
    if (mCurPageIndex < 0 || mCurPageIndex >= pageNum())
        return nullptr;
    return mCurPage->sequencePkgs[type];
}

// Mini-games have a scene of their own, while the listed book states share the book's. In the
// remaining states, such as ESS_Dummy, the result is null and callers must expect it.
_XUIOBJ* QzEngine::curISScene() const
{
    switch (getCurrentStateId()) {
    case ESS_Intro:
    case ESS_ReadStory:
    case ESS_Interacting:
    case ESS_Outro:
    case ESS_Activity:
        return ISCore_CurrentScene(IStage::NavID_Book);
    case ESS_MiniGame:
        return ISCore_CurrentScene(IStage::NavID_MiniGame);
    default:
        return nullptr;
    }
}

EActivityType QzEngine::getCurrentActivityState()
{
    auto* activity = static_cast<ActivityState*>(getState(ESS_Activity));
    return activity ? activity->getCurrentActivityState() : EACTS_GENARAL;
}

// The first page marked stays the cheat page; later calls only refresh the enabled flag. As the
// cache loader goes through spreads and pages in order, the earliest flagged page is the one kept.
void QzEngine::markCheatPage(PageResource* page)
{
    if (!page)
        return;
    if (!mCheatPage)
        mCheatPage = page;
    mCheatPageEnabled = ISCore_IsCheatEnableInDevice() != 0;
}

// The table must follow the order of the enum, because the command minus EHCMD_PrevPage is its
// index: the third command picks mSigReadStory at index 2. Values outside the range emit nothing,
// and what the handlers return is not used.
bool QzEngine::processHUDCommand(EHUDCommand command)
{
    // The request of each command, in command order from 1.
    sigc::signal<bool>* const requests[] = {&mSigGotoPrevPage,     &mSigGotoNextPage,     &mSigReadStory,
                                            &mSigLaunchActivity,   &mSigActivityTerminate, &mSigActivityReplay,
                                            &mSigActivitySkip};
    if (command >= EHCMD_PrevPage && command <= EHCMD_SkipActivity)
        requests[command - EHCMD_PrevPage]->emit();
    // Skipping an activity lies just beyond this range: its signal has been emitted above, but it
    // then runs step(0) and gives false, as an unknown command does.
    if (command >= EHCMD_PrevPage && command <= EHCMD_ReplayActivity)
        return true;
    step(0);
    return false;
}

bool QzEngine::internal_ReadStory()
{
    switchTo(ESS_ReadStory);
    return true;
}

// Accepts -1 or ELI_Invalid for the current page, spread or level. The result is null, with a log
// entry, when neither the exact key nor the wildcard matches.
StoryText* QzEngine::getStoryText(int page, ELevelId level, int spread)
{
    if (page == -1)
        page = mCurPageIndex;
    if (level == ELI_Invalid)
        level = mReadLevel;
    if (spread == -1)
        spread = mCurSpreadIndex;
    // Keys count pages from 1 but take the spread number as it is. The offset shifts the level: a
    // level value of 1 with an offset of 3 asks for level 4.
    const int shownPage = page + 1;
    const int keyLevel = static_cast<int>(level) + mBookLevelOffset;
    // Three ints of at most 11 characters each plus the fixed text fit well within 64. For spread
    // 2, page index 0 and key level 1, the letter 'X' gives "2_1_1_Story" and the letter 'A' gives
    // "2_1_A1_Story".
    char key[64];
    if (mStoryKeyLetter == 'X' || mStoryKeyLetter == 'x')
        std::snprintf(key, sizeof(key), "%d_%d_%d_Story", spread, shownPage, keyLevel);
    else
        std::snprintf(key, sizeof(key), "%d_%d_%c%d_Story", spread, shownPage, mStoryKeyLetter, keyLevel);
    StoryText* text = ::getStoryText(_StoryTextBase, key);
    if (!text) {
        // Tried only after the exact key fails. In the same example the pattern is "2_1_*1_*",
        // which leaves the letter and the ending open but still fixes spread, page and level.
        std::snprintf(key, sizeof(key), "%d_%d_*%d_*", spread, shownPage, keyLevel);
        text = ::getStoryTextWithWildcard(_StoryTextBase, key);
    }
    if (!text) {
        TraceCategoryGuard guard(4);
        trace(__FILE__, __LINE__, false, false, false, "Story text is empty!");
    }
    return text;
}

_XUIOBJ* QzEngine::getStoryTextPresenter(int page, ELevelId level)
{
    if (page == -1)
        page = mCurPageIndex;
    if (level == ELI_Invalid)
        level = mReadLevel;
    if (!mCurSpread || page < 0 || page >= static_cast<int>(mCurSpread->pageList.size()))
        return nullptr;
    // The level becomes an array index, with ELI_Level1 at 0, so it must be within range. The test
    // comes after the default is filled in and therefore covers mReadLevel as well.
    if (level < ELI_Level1 || level > ELI_Level3)
        return nullptr;
    // The page's scene may have been closed (by a script) since the control
    // was bound: a presenter that no longer lives is none.
    _XUIOBJ* presenter = mCurSpread->pageList[page]->storyTextPresenters[level - ELI_Level1];
    return LiveObjects::Generation(presenter) ? presenter : nullptr;
}

// If no text is found, nothing changes and the caller is not told; only getStoryText's log entry
// shows it. The size and position setters below follow the same rule.
void QzEngine::setStoryTextContent(int page, ELevelId level, int spread, const char* text)
{
    if (StoryText* story = getStoryText(page, level, spread))
        ::setStoryTextContent(story, text);
}

void QzEngine::setStoryTextSize(int page, ELevelId level, int spread, const tMath::tVector<float, 2>& size)
{
    if (StoryText* story = getStoryText(page, level, spread))
        ::setStoryTextSize(story, size);
}

void QzEngine::setStoryTextPosition(int page, ELevelId level, int spread, const tMath::tVector<float, 2>& position)
{
    if (StoryText* story = getStoryText(page, level, spread))
        ::setStoryTextPosition(story, position);
}

// The leading :: is needed here and in its neighbours, because inside the class the method hides
// the free function of the same name.
void QzEngine::setStoryTextDirty(bool dirty) { ::setStoryTextDirty(_StoryTextBase, dirty); }

bool QzEngine::getStoryTextIsDirty() const { return ::getStoryTextDirty(_StoryTextBase); }

void QzEngine::setStoryTextLeading(int leading) { ::setStoryTextLeading(_StoryTextBase, leading); }

int QzEngine::getStoryTextLeading() const { return ::getStoryTextLeading(_StoryTextBase); }

// Saves at once without asking for the dirty flag, unlike shutDown.
void QzEngine::saveStoryText() const
{
    if (_StoryTextBase)
        ::saveStoryText(_StoryTextBase, _StoryTextMddFileName.c_str());
    if (_StoryTextManualBase)
        ::saveStoryText(_StoryTextManualBase, nullptr);
}

StoryText* QzEngine::getTextData(const std::string& key) { return ::getStoryText(_StoryTextBase, key); }

// The handle is only lent: shutDown closes it, so callers must neither close it nor keep it
// longer.
unsigned int* QzEngine::getTextDatabase() { return _StoryTextBase; }

std::string QzEngine::getStoryTextExtendPath() const
{
    std::string format;
    std::string language;
    ZuziDorConfig::GetParam(format, "Root.StoryTextExtend");
    ZuziDorConfig::GetParam(language, "Root.Language");
    // The format takes the book name, then the language; anything else in it
    // would read arguments that are not there.
    const size_t first = format.find('%');
    // Searching from first + 2 steps over the "%s" just found. If that lies past the end, find
    // gives npos, so a lone '%' at the end is refused.
    const size_t second = first == std::string::npos ? first : format.find('%', first + 2);
    // The npos tests must stand before the compares, since compare throws for a position beyond
    // the end of the string.
    if (first == std::string::npos || format.compare(first, 2, "%s") != 0 || second == std::string::npos ||
        format.compare(second, 2, "%s") != 0 || format.find('%', second + 2) != std::string::npos) {
        TRACE_ALWAYS("Root.StoryTextExtend \"%s\" must hold exactly two %%s; there is no extended story text",
                     format.c_str());
        return std::string();
    }
    // For "Data/%s/Ext_%s.xml", first is 5 and second is 12, so the middle piece starts at 7, has
    // 12 - 5 - 2 = 5 characters and is "/Ext_". With "Bear" and "US" the result is
    // "Data/Bear/Ext_US.xml".
    return format.substr(0, first) + ISCore_GetBookName() + format.substr(first + 2, second - first - 2) + language +
           format.substr(second + 2);
}

bool QzEngine::isVisualDictionary(const std::string& word) { return ::isVisualDictionary(word); }

const std::vector<std::string>& QzEngine::getVisualDictionaryList() { return ::getVisualDictionaryList(); }

const char* QzEngine::getVDSequence(const std::string& word)
{
    return getStoryTextKey(_StoryTextManualBase, word.c_str());
}

// Uses the bare word as the key, while the two methods below add a suffix: for "bear" the three
// keys are "bear", "bear_Word" and "bear_Desc".
StoryText* QzEngine::getVdWord(const std::string& word) { return ::getStoryText(_StoryTextManualBase, word); }

StoryText* QzEngine::getGlobalWordText(const std::string& word)
{
    return ::getStoryText(_StoryTextManualBase, word + "_Word");
}

StoryText* QzEngine::getVDDescription(const std::string& word)
{
    return ::getStoryText(_StoryTextManualBase, word + "_Desc");
}

// Does nothing for a null name or a book without a dictionary, so callers need not check for one.
void QzEngine::playVdSequence(const char* name)
{
    if (mVDSequencePackage && name)
        mVDSequencePackage->playSequence(name);
}

void QzEngine::stopVdSequence()
{
    if (mVDSequencePackage)
        mVDSequencePackage->stopSequence();
}

// The pointer is tested first, so a book without a sliding database gives false and leaves out
// unset; out should be read only after true.
bool QzEngine::getSlidingWord(const std::string& word, const SlidingWord*& out)
{
    return mSlidingDatabase && mSlidingDatabase->getSlidingWord(word, out);
}

void QzEngine::saveIcrDatabase() { ::saveIcrDatabase(); }

// The two parts are joined as they come, with no separator put between them.
std::string QzEngine::getCurrentKidVoiceFullPath() const
{
    return ISCore_GetAudioPathByPlatform() + ISCore_GetAudioNameBySpread();
}

} // namespace Tomora
