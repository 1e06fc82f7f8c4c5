#include "DataBase/SlidingSisiBase.h"

#include "DataBase/DataBaseFiles.h"
#include "GEBase/BinaryAccess.h"
#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "GESound/GESoundAPI.h"

#include <cstring>
#include <tinyxml.h>

const rflx::PropDef* SlidingSisiBase::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[1];
    static const bool built = [] {
        defs[0] = RFLX_PROP(SlidingSisiBase, mSlidingWords, 0, "mSlidingWords", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 1;
    return defs;
}

namespace {

typedef BinaryAccess::DataWriter<BinaryAccess::SaveDiskFile, 4, 512> CacheWriter;
typedef BinaryAccess::DataReader<BinaryAccess::LoadDiskFile, 4> CacheBytes;

// The first max characters, letters A-Z lower-cased: how words are stored and
// looked up.
std::string wordKey(const std::string& name, size_t max)
{
    std::string key = name.substr(0, max);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

unsigned char lowByte(int value) { return static_cast<unsigned char>(value & 0xFF); }

// A word's or letter's "Volume": only the percent's low 8 bits are converted,
// and the volume keeps 8 bits.
unsigned char unitVolume(const char* text)
{
    return lowByte(static_cast<int>(GESound::sndConvertToLocalVolumeRange(lowByte(tStrToIntClamped(text)))));
}

// The entries of an audio sequence keep the whole converted percent.
void readAudioSeq(const TiXmlElement* parent, std::vector<_audioSeqPkg>& seq)
{
    for (const TiXmlElement* entry = parent->FirstChildElement("AudioSeq"); entry;
         entry = entry->NextSiblingElement("AudioSeq")) {
        _audioSeqPkg pkg;
        if (const char* volume = entry->Attribute("Volume"))
            pkg.volume = static_cast<int>(GESound::sndConvertToLocalVolumeRange(tStrToIntClamped(volume)));
        if (const char* file = entry->Attribute("FilePath"))
            pkg.filePath = file;
        seq.push_back(pkg);
    }
}

bool isTrue(const char* text) { return text && strcmp(text, "true") == 0; }

SlidingPhoneme* readLetter(const TiXmlElement* element)
{
    SlidingPhoneme* unit = new SlidingPhoneme();
    if (const char* spell = element->Attribute("Spell"))
        unit->name = spell;
    if (const char* file = element->Attribute("FilePath"))
        unit->fileName = file;
    if (const char* volume = element->Attribute("Volume"))
        unit->volume = unitVolume(volume);
    if (const char* index = element->Attribute("Index"))
        unit->index = lowByte(tStrToIntClamped(index));
    unit->bSlidingSilence = isTrue(element->Attribute("SilentLetter"));
    for (const TiXmlElement* attached = element->FirstChildElement("Attached");
         attached && unit->numOfAttached < SlidingPhoneme::kMaxAttached;
         attached = attached->NextSiblingElement("Attached")) {
        if (const char* index = attached->Attribute("Index"))
            unit->attached[unit->numOfAttached++] = lowByte(tStrToIntClamped(index));
    }
    readAudioSeq(element, unit->audioSeq);
    return unit;
}

SlidingWord* readWord(const TiXmlElement* element)
{
    SlidingWord* word = new SlidingWord();
    if (const char* spell = element->Attribute("Spell"))
        word->name = wordKey(spell, SlidingSisiBase::kMaxWordName);
    word->wordAudio.name = word->name;
    if (const char* volume = element->Attribute("Volume"))
        word->wordAudio.volume = unitVolume(volume);
    if (const char* file = element->Attribute("FilePath"))
        word->wordAudio.fileName = file;
    word->bSightWord = isTrue(element->Attribute("SightWord"));
    readAudioSeq(element, word->audioSeq);
    for (const TiXmlElement* letter = element->FirstChildElement("Letter"); letter;
         letter = letter->NextSiblingElement("Letter"))
        word->letterList.push_back(readLetter(letter));
    word->countOfLetters = static_cast<int>(word->letterList.size());
    return word;
}

// The cache's reads: once a field does not fit in the data, the cache is
// damaged and every later read keeps its target as it is, so that reading
// stops at the damage however large the counts before it.
class CacheReader {
public:
    explicit CacheReader(CacheBytes& bytes) : mBytes(bytes) {}

    bool damaged() const { return mDamaged; }
    void setDamaged() { mDamaged = true; }

    template <class T>
    bool read(T& value)
    {
        if (!mDamaged && !mBytes.Read(value))
            mDamaged = true;
        return !mDamaged;
    }
    // A byte stands in the first byte of its 4-byte slot.
    bool readByte(unsigned char& value) { return read(value); }
    bool readFlag(bool& value)
    {
        unsigned char byte = 0;
        if (read(byte))
            value = byte != 0;
        return !mDamaged;
    }
    // A count below 0 counts nothing.
    int32_t readCount()
    {
        int32_t count = 0;
        read(count);
        return count < 0 ? 0 : count;
    }

private:
    CacheBytes& mBytes;
    bool mDamaged = false;
};

// The fields of a letter-unit record after its name.
void readLetterFields(CacheReader& in, SlidingPhoneme& unit, std::vector<_audioSeqPkg>& seq)
{
    in.read(unit.fileName);
    in.readByte(unit.volume);
    in.readByte(unit.index);
    in.readFlag(unit.bSlidingSilence);
    unsigned char count = 0;
    in.readByte(count);
    // More than four attachments never fit the unit: the cache is damaged.
    if (count > SlidingPhoneme::kMaxAttached)
        in.setDamaged();
    for (unsigned i = 0; i < count && in.readByte(unit.attached[i]); ++i)
        unit.numOfAttached = static_cast<unsigned char>(i + 1);
    int32_t entries = in.readCount();
    for (int32_t i = 0; i < entries; ++i) {
        _audioSeqPkg entry;
        if (!in.read(entry.volume))
            break;
        in.read(entry.filePath);
        seq.push_back(entry);
    }
}

void writeLetterRecord(CacheWriter& out, const SlidingPhoneme& unit, const std::vector<_audioSeqPkg>& seq)
{
    unsigned char count = std::min<unsigned char>(unit.numOfAttached, SlidingPhoneme::kMaxAttached);
    out << unit.name << unit.fileName << unit.volume << unit.index
        << static_cast<unsigned char>(unit.bSlidingSilence ? 1 : 0) << count;
    for (unsigned i = 0; i < count; ++i)
        out << unit.attached[i];
    out << static_cast<int32_t>(seq.size());
    for (const _audioSeqPkg& entry : seq)
        out << static_cast<int32_t>(entry.volume) << entry.filePath;
}

} // namespace

SlidingSisiBase::~SlidingSisiBase() { close(); }

std::string SlidingSisiBase::cachePath(const std::string& path) { return File::siblingWithExtension(path, "sldb"); }

void SlidingSisiBase::close()
{
    for (auto& entry : mSlidingWords)
        delete entry.second;
    mSlidingWords.clear();
}

void SlidingSisiBase::storeWord(SlidingWord* word)
{
    SlidingWord*& slot = mSlidingWords[word->name];
    delete slot;
    slot = word;
}

bool SlidingSisiBase::getSlidingWord(const std::string& name, const SlidingWord*& word) const
{
    auto found = mSlidingWords.find(wordKey(name, kMaxLookupName));
    if (found == mSlidingWords.end())
        return false;
    word = found->second;
    return true;
}

bool SlidingSisiBase::load(const std::string& path)
{
    // A usable cache wins; the XML is then neither read nor compared with it.
    if (loadFromBin(path))
        return true;
    return loadFromXml(path);
}

bool SlidingSisiBase::loadFromXml(const std::string& path)
{
    if (!File::getFileStat(path.c_str(), nullptr, &mModifyTime, &mChangeTime)) {
        TRACE_ALWAYS("Sliding Sisi file not found! %s", path.c_str());
        return false;
    }
    TiXmlDocument document;
    if (!loadXmlDocument(document, path)) {
        TRACE_ALWAYS("Sliding Sisi file %s cannot be read: %s", path.c_str(), document.ErrorDesc());
        return false;
    }
    const TiXmlElement* root = document.FirstChildElement("Root");
    if (!root) {
        TRACE_ALWAYS("Sliding Sisi file %s has no Root element", path.c_str());
        return false;
    }
    for (const TiXmlElement* element = root->FirstChildElement("WordSpell"); element;
         element = element->NextSiblingElement("WordSpell"))
        storeWord(readWord(element));
    return true;
}

bool SlidingSisiBase::loadFromBin(const std::string& path)
{
    close();
    std::string cache = cachePath(path);
    // A missing cache is the usual case and no fault: the XML is read.
    if (!File::isFileExist(cache.c_str()))
        return false;
    CacheBytes bytes;
    if (!bytes.Load(cache))
        return false;

    CacheReader in(bytes);
    // A cache too short for its version is no cache of this version, even
    // when the database read one before.
    mVersion = 0;
    in.read(mVersion);
    if (mVersion != kCacheVersion) {
        TRACE_ALWAYS("Sliding Sisi Bin: invalid file version! %s", cache.c_str());
        return false;
    }
    in.read(mModifyTime);
    in.read(mChangeTime);
    in.read(mHeaderText);
    int32_t words = in.readCount();
    // A record is kept once its first field was read; the fields the damage
    // cut off keep their defaults.
    for (int32_t w = 0; w < words; ++w) {
        std::string name;
        if (!in.read(name))
            break;
        SlidingWord* word = new SlidingWord();
        word->name = name;
        in.read(word->countOfLetters);
        int32_t letters = in.readCount();
        for (int32_t l = 0; l < letters; ++l) {
            std::string letterName;
            if (!in.read(letterName))
                break;
            SlidingPhoneme* unit = new SlidingPhoneme();
            unit->name = letterName;
            word->letterList.push_back(unit);
            readLetterFields(in, *unit, unit->audioSeq);
        }
        in.read(word->wordAudio.name);
        readLetterFields(in, word->wordAudio, word->audioSeq);
        int32_t sight = 0;
        in.read(sight);
        word->bSightWord = sight != 0;
        storeWord(word);
    }
    if (in.damaged())
        TRACE_ALWAYS("Sliding Sisi Bin: %s is damaged; the words before the damage are kept", cache.c_str());
    return true;
}

bool SlidingSisiBase::saveToBin(const std::string& path) const
{
    // Only reflection can leave a null word or letter; neither has a record.
    int32_t words = 0;
    for (const auto& entry : mSlidingWords)
        words += entry.second ? 1 : 0;
    CacheWriter out;
    out << kCacheVersion << mModifyTime << mChangeTime << mHeaderText << words;
    const SlidingPhoneme noLetter;
    for (const auto& entry : mSlidingWords) {
        if (!entry.second)
            continue;
        const SlidingWord& word = *entry.second;
        out << word.name << static_cast<int32_t>(word.countOfLetters) << static_cast<int32_t>(word.letterList.size());
        for (const SlidingPhoneme* letter : word.letterList)
            writeLetterRecord(out, letter ? *letter : noLetter, letter ? letter->audioSeq : noLetter.audioSeq);
        writeLetterRecord(out, word.wordAudio, word.audioSeq);
        out << static_cast<int32_t>(word.bSightWord ? 1 : 0);
    }
    // Written whole through an atomic write: an interrupted save leaves the
    // old cache, never a cut one.
    return out.Save(cachePath(path));
}

RFLX_AUTO_REGISTER(SlidingSisiBase, SlidingSisiBase, rflx::RflxObject, "SlidingSisiBase", "RflxObject")
