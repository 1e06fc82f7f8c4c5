// Sound-cue packages: the three layouts of the cue files and the read-only
// "cub" cache beside them.
#include "IStage/ISSequencer.h"

#include "GEBase/BinaryAccess.h"
#include "GEBase/File.h"
#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"

#include <tinyxml.h>

#include <cstring>

namespace IStage {

namespace {

// LoadFromBin accepts exactly this number and refuses a cache with a different one, after which
// Load reads the cue file instead. It has to change whenever the order or the types of the cached
// fields do.
const int kCacheVersion = 3;
const char kCacheExtension[] = "cub";

// Each layout traces its first too long wait once per process.
bool sWaitCapTracedA = false;
// The A flag serves Load1, B serves Load2 and C serves LoadSisiData, so a trace from one layout
// does not silence the others.
bool sWaitCapTracedB = false;
bool sWaitCapTracedC = false;

// A missing attribute reads as 0; the number is brought into int range.
int IntAttribute(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? tStrToIntClamped(text) : 0;
}

// Attribute gives null for a missing attribute, and a std::string must not be built from null, so
// the missing text reads as empty.
std::string TextAttribute(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? std::string(text) : std::string();
}

// Cues hold bare file names, played from the package's audio folder.
std::string BareFileName(const TiXmlElement* element)
{
    std::string path = TextAttribute(element, "FilePath");
    // Backslashes are turned first so that one search for the last slash covers both kinds of
    // path: "fx\door/open.wav" gives "open.wav". A path that ends in a slash gives empty text,
    // which the loaders treat as having no sound.
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Limits the wait from above only: 7000 becomes 5000, 5000 stays, and zero or a negative number
// comes back unchanged. Load1 and LoadSisiData filter those out before the call.
int CappedWait(int ms, bool& traced, const std::string& cuesPath, bool withQuota)
{
    if (ms <= ISSequencer::kMaxWaitMs)
        return ms;
    if (!traced) {
        // The flag is the caller's, passed by reference, so later long waits of the same layout
        // are capped without a trace, in other cue files too.
        traced = true;
        if (withQuota)
            TRACE_ALWAYS("Sequence Delay Time Too Long in File %s! Please Check! Current quota is %d.\n",
                         cuesPath.c_str(), static_cast<int>(ISSequencer::kMaxWaitMs));
        else
            TRACE_ALWAYS("Sequence Delay Time Too Long in File %s! Please Check!", cuesPath.c_str());
    }
    return ISSequencer::kMaxWaitMs;
}

// The caller owns the node until it is pushed into a cue's node list; from then on the cue's
// destructor deletes it.
ISSequencer::SeqNode* NewNode(uint32_t type, int value)
{
    ISSequencer::SeqNode* node = new ISSequencer::SeqNode();
    node->type = type;
    node->value = value;
    return node;
}

ISSequencer::SeqNode* NewSoundNode(uint32_t type, const std::string& file, int volume)
{
    ISSequencer::SeqNode* node = NewNode(type, volume);
    node->file = ISSequencer::FileName(file, true);
    return node;
}

// The cue starts with id 0 and no nodes. It belongs to the caller until it is stored in a
// package's name map, which ClearCues and Unload later empty by deleting the cues.
ISSequencer::SoundCue* NewCue(const std::string& name, const std::string& sequenceName)
{
    ISSequencer::SoundCue* cue = new ISSequencer::SoundCue();
    cue->name = ISSequencer::CueName(name, true);
    cue->sequenceName = ISSequencer::CueName(sequenceName, true);
    return cue;
}

}  // namespace

// Without this the map would compare the addresses of the names, and a caller's own copy of a name
// would not find its cue. Neither pointer may be null.
bool ISSequencer::NameEqual::operator()(const char* a, const char* b) const { return strcmp(a, b) == 0; }

// A SeqNodeInstance holds a bare pointer to its node, so one that points into this list is left
// dangling here; no slot may still be walking the cue.
ISSequencer::SoundCue::~SoundCue()
{
    for (SeqNode* node : nodes)
        delete node;
}

ISSequencer::MapNameToCue::MapNameToCue() : version(0), packageIndex(-1), modifyTime(0), changeTime(0)
{
    // Room for 100 cues is taken up front, so a package up to that size fills both maps without
    // rehashing.
    nameToCue.reserve(100);
    idToName.reserve(100);
}

ISSequencer::MapNameToCue::~MapNameToCue() { ClearCues(); }

void ISSequencer::MapNameToCue::ClearCues()
{
    // The keys are the cues' own interned text, so once the cues are deleted nothing may be looked
    // up in this map until it has been cleared.
    for (auto& entry : nameToCue)
        delete entry.second;
    nameToCue.clear();
    idToName.clear();
}

void ISSequencer::MapNameToCue::AddCue(SoundCue* cue, int& nextId)
{
    // The first cue of a name wins. The trace has to come before the delete because it prints the
    // name held by the refused cue.
    if (nameToCue.count(cue->name.c_str())) {
        TraceCategoryGuard guard(4);
        trace(__FILE__, __LINE__, false, false, false, "Redundant Sequence name : %s", cue->name.c_str());
        delete cue;
        return;
    }
    // The id is taken only for an accepted cue, so ids run without gaps: cues A, A, B starting
    // from 1 give A the id 1 and B the id 2.
    cue->id = nextId++;
    nameToCue[cue->name.c_str()] = cue;
    idToName[cue->id] = cue->name;
}

const ISSequencer::SoundCue* ISSequencer::MapNameToCue::FindCue(const char* name) const
{
    auto found = nameToCue.find(name);
    return found == nameToCue.end() ? nullptr : found->second;
}

const char* ISSequencer::MapNameToCue::FindName(int id) const
{
    // The pointer leads into the name stored in this map, so the caller should not hold on to it
    // across ClearCues or a new load.
    auto found = idToName.find(id);
    return found == idToName.end() ? nullptr : found->second.c_str();
}

bool ISSequencer::MapNameToCue::LoadFromBin(const std::string& cuesPath)
{
    ClearCues();
    const std::string cachePath = File::siblingWithExtension(cuesPath, kCacheExtension);
    // Most packages have no cache: that is no reason for a trace.
    if (!File::isFileExist(cachePath.c_str()))
        return false;
    BinaryAccess::DataReader<BinaryAccess::LoadDiskFile, 4> in;
    if (!in.Load(cachePath))
        return false;

    int fileVersion = 0;
    if (!in.Read(fileVersion) || fileVersion != kCacheVersion) {
        TRACE_ALWAYS("SoundCues: invalid file version!");
        return false;
    }
    version = fileVersion;
    in.Read(packageIndex);
    in.Read(modifyTime);
    in.Read(changeTime);
    in.Read(cuesFilePath);
    in.Read(audioFolder);
    int cueCount = 0;
    in.Read(cueCount);

    // The counts come from the file: every record is read only while data
    // remains, so a damaged count neither loops on nor allocates beyond the
    // file; a cut file keeps the cues read so far.
    bool ended = false;
    for (int i = 0; i < cueCount && !ended; ++i) {
        std::string name, sequenceName;
        if (!in.Read(name)) {
            ended = true;
            break;
        }
        // The sequence name is still empty at this point. The cue is built from its name alone so
        // that a duplicate can be detected before more of the record is read; the real sequence
        // name is set below.
        SoundCue* cue = NewCue(name, sequenceName);
        // Unlike AddCue, which drops the second cue and goes on, a duplicate here refuses the
        // whole cache. The cues already stored stay in the map until Load clears them.
        if (nameToCue.count(cue->name.c_str())) {
            delete cue;
            TRACE_ALWAYS("Sound Sequencer load bin file failed!");
            return false;
        }
        // The map takes the cue before its nodes are read, so a cue that is cut off halfway is
        // still owned and gets deleted with the others.
        nameToCue[cue->name.c_str()] = cue;
        int nodeCount = 0;
        // The reads stop at the first failure, and a set flag keeps the node loop below from
        // starting.
        ended = !in.Read(sequenceName) || !in.Read(cue->id) || !in.Read(nodeCount);
        cue->sequenceName = CueName(sequenceName, true);
        idToName[cue->id] = cue->name;
        for (int n = 0; n < nodeCount && !ended; ++n) {
            uint32_t type = 0;
            if (!in.Read(type)) {
                ended = true;
                break;
            }
            SeqNode* node = NewNode(type, 0);
            // The node joins the cue before its fields are read, so an early end cannot leak it;
            // fields that were not reached keep their defaults.
            cue->nodes.push_back(node);
            std::string file;
            // The type decides which fields follow, so the order of the reads must match the cache
            // exactly. An empty or unknown type has nothing after the type itself, and the next
            // node starts right there.
            switch (type) {
            case eNT_Sound:
                ended = !in.Read(node->value) || !in.Read(file);
                break;
            case eNT_Wait:
            case eNT_Signal:
                ended = !in.Read(node->value);
                break;
            case eNT_Highlight:
                ended = !in.Read(node->highlight) || !in.Read(node->subId) || !in.Read(node->value) ||
                        !in.Read(file);
                break;
            default:
                break;
            }
            node->file = FileName(file, true);
        }
    }
    if (ended)
        TRACE_ALWAYS("SoundCues: %s ends before its last cue; %u cues read.", cachePath.c_str(),
                     static_cast<unsigned>(nameToCue.size()));
    // A cut cache also counts as loaded, so Load does not turn to the cue file for the rest of its
    // cues.
    return true;
}

// Tries the cache first and parses the cue file only when the cache is refused. With a cache, the
// package index, audio folder and times are the ones stored in it, and the index and audioFolder
// arguments go unused. The result does not tell whether cues are there: a cue file that is not
// found gives 0, one that cannot be parsed gives 1, and in both cases packageIndex stays -1.
int ISSequencer::Load(const std::string& audioFolder, const std::string& cuesPath, int index, MapNameToCue& package)
{
    if (package.LoadFromBin(cuesPath))
        return 0;
    // Nothing of a refused cache (its index, its cues, its ids) may pass for
    // a loaded package when the cue file cannot be read either.
    package.ClearCues();
    package.packageIndex = -1;

    unsigned modifyTime = 0, changeTime = 0;
    if (!File::getFileStat(cuesPath.c_str(), nullptr, &modifyTime, &changeTime)) {
        TRACE_ALWAYS("SoundCues: file %s not found!", cuesPath.c_str());
        return 0;
    }
    // The document owns the whole element tree, so it must live until the layout loader has
    // returned; the loaders copy what they keep.
    TiXmlDocument document;
    TiXmlElement* root = nullptr;
    if (LoadXmlFile(document, cuesPath.c_str()))
        root = document.RootElement();
    if (!root) {
        TRACE_ALWAYS("Load SoundCues %s config failed.\n", cuesPath.c_str());
        return 1;
    }
    Unload(package);

    // The mere presence of the attribute on the root picks the layout, whatever its value, and
    // Old_Fmt wins when both are there.
    if (root->Attribute("Old_Fmt"))
        Load2(root, cuesPath, index, package);
    else if (root->Attribute("SiSiData"))
        LoadSisiData(root, cuesPath, index, package);
    else
        Load1(root, cuesPath, index, package);

    package.packageIndex = index;
    package.audioFolder = audioFolder;
    package.cuesFilePath = cuesPath;
    package.modifyTime = modifyTime;
    package.changeTime = changeTime;
    return 0;
}

// One SoundNode element can become three nodes, in the order signal, wait, sound. Signal 2,
// WaitTime 7000 and FilePath "a/b.wav" give a signal 2, a wait of 5000 and the sound "b.wav".
// Without a file name an empty node closes the group instead.
void ISSequencer::Load1(TiXmlElement* root, const std::string& cuesPath, int, MapNameToCue& package)
{
    int nextId = 1;
    for (TiXmlElement* cueXml = root->FirstChildElement("SoundCue"); cueXml;
         cueXml = cueXml->NextSiblingElement("SoundCue")) {
        SoundCue* cue = NewCue(TextAttribute(cueXml, "SoundCueName"), TextAttribute(cueXml, "SequenceName"));
        for (TiXmlElement* nodeXml = cueXml->FirstChildElement("SoundNode"); nodeXml;
             nodeXml = nodeXml->NextSiblingElement("SoundNode")) {
            int signal = IntAttribute(nodeXml, "Signal");
            if (signal != 0)
                cue->nodes.push_back(NewNode(eNT_Signal, signal));
            int wait = IntAttribute(nodeXml, "WaitTime");
            if (wait > 0)
                cue->nodes.push_back(NewNode(eNT_Wait, CappedWait(wait, sWaitCapTracedA, cuesPath, true)));
            std::string file = BareFileName(nodeXml);
            if (!file.empty())
                cue->nodes.push_back(NewSoundNode(eNT_Sound, file, IntAttribute(nodeXml, "Volume")));
            else
                cue->nodes.push_back(NewNode(eNT_Empty, 0));
        }
        package.AddCue(cue, nextId);
    }
}

// Here each SeqNode element gives at most one node, chosen by its Type; an element with another
// type is skipped. The cue's name doubles as its sequence name.
void ISSequencer::Load2(TiXmlElement* root, const std::string& cuesPath, int, MapNameToCue& package)
{
    int nextId = 1;
    for (TiXmlElement* cueXml = root->FirstChildElement("Sequence"); cueXml;
         cueXml = cueXml->NextSiblingElement("Sequence")) {
        std::string name = TextAttribute(cueXml, "Name");
        SoundCue* cue = NewCue(name, name);
        for (TiXmlElement* nodeXml = cueXml->FirstChildElement("SeqNode"); nodeXml;
             nodeXml = nodeXml->NextSiblingElement("SeqNode")) {
            std::string type = TextAttribute(nodeXml, "Type");
            if (type == "Audio") {
                std::string file = BareFileName(nodeXml);
                if (!file.empty())
                    cue->nodes.push_back(NewSoundNode(eNT_Sound, file, IntAttribute(nodeXml, "Volume")));
                else
                    cue->nodes.push_back(NewNode(eNT_Empty, 0));
            } else if (type == "Wait") {
                int wait = CappedWait(IntAttribute(nodeXml, "Wait"), sWaitCapTracedB, cuesPath, false);
                cue->nodes.push_back(NewNode(eNT_Wait, wait));
            } else if (type == "Signal") {
                cue->nodes.push_back(NewNode(eNT_Signal, IntAttribute(nodeXml, "Signal")));
            }
        }
        package.AddCue(cue, nextId);
    }
}

void ISSequencer::LoadSisiData(TiXmlElement* root, const std::string& cuesPath, int, MapNameToCue& package)
{
    int nextId = 1;
    for (TiXmlElement* cueXml = root->FirstChildElement("Sequence"); cueXml;
         cueXml = cueXml->NextSiblingElement("Sequence")) {
        // A sequence without a Text attribute is left out before a cue is made, so it uses up no
        // id.
        if (!cueXml->Attribute("Text"))
            continue;
        std::string name = TextAttribute(cueXml, "Name");
        SoundCue* cue = NewCue(name, name);
        for (TiXmlElement* nodeXml = cueXml->FirstChildElement("Sound"); nodeXml;
             nodeXml = nodeXml->NextSiblingElement("Sound")) {
            int wait = IntAttribute(nodeXml, "WaitTime");
            if (wait > 0)
                cue->nodes.push_back(NewNode(eNT_Wait, CappedWait(wait, sWaitCapTracedC, cuesPath, false)));
            std::string file = BareFileName(nodeXml);
            // The wait pushed above stays even when the element names no file, so an element can
            // serve as a pure pause.
            if (file.empty())
                continue;
            SeqNode* node = NewSoundNode(eNT_Highlight, file, IntAttribute(nodeXml, "Volume"));
            node->highlight = TextAttribute(nodeXml, "Highlight");
            node->subId = TextAttribute(nodeXml, "SubId");
            cue->nodes.push_back(node);
        }
        package.AddCue(cue, nextId);
    }
}

// The id map is left alone, so FindName still answers for the old ids while FindCue finds nothing.
// Load empties both maps with ClearCues before it comes here.
void ISSequencer::Unload(MapNameToCue& package)
{
    // Cue ids and times stay: the next load overwrites them.
    for (auto& entry : package.nameToCue)
        delete entry.second;
    package.nameToCue.clear();
    package.audioFolder.clear();
    package.packageIndex = -1;
}

}  // namespace IStage
