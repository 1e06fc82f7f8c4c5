/*
 * Turns a sprite folder into memory: animations and boxes from the ".anim" file, cell lists from
 * the ".tal" files, and one texture per page those cells use. AnimatedSpriteDataManager::add
 * starts a load by name, and AnimatedSpriteData::Load then runs the steps in a fixed order. The
 * animation set comes first because it holds the layer names, then each layer's cells, then the
 * pages, whose number is taken from the cells. Both parsers check a count against the bytes left
 * before they allocate or loop, so the reads after it need no checks of their own. Lookups answer
 * a bad index with null or a shared empty record.
 */
#include "GERender/AnimatedSpriteData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "GEBase/BinaryAccess.h"
#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "GERender/GLTextureManager.h"
#include "GERender/SFXFeatures.h"

#define ANIM_TRACE(...) trace(__FILE__, __LINE__, false, false, false, __VA_ARGS__)

namespace anim2d {

// Root of the list file and of the sprite folders. The manager's constructor reads the list from
// here, so another root must be set before that, or be followed by reLoadSpriteName2ID.
char AnimatedSpriteDataManager::sPath[256] = "Data/AnimatedSprites";

namespace {

const char kAnimMagic[4] = {'M', 'I', 'N', 'A'};
const char kLayerMagic[4] = {'L', 'A', 'T', 'S'};
// These sizes must equal what the loops below consume, as they are the sole bounds check for those
// reads. An animation header is four words and a 16-byte name, 4 * 4 + 16 = 32; a key is four
// words, four 16-bit boxes and two words, 16 + 8 + 8 = 32.
const size_t kAnimationHeaderBytes = 32;
const size_t kKeyBytes = 32;
const size_t kBoxBytes = 16;
const size_t kLayerNamesBytes = kLayerCount * 16;
const size_t kPackedCellBytes = 5;
const size_t kWordCellBytes = 12;

// A little-endian cursor over a file's bytes; reads past the end fail.
struct Reader {
    const unsigned char* data;
    size_t size;
    size_t pos;

    // Unsigned subtraction, right only while pos does not pass size; an unchecked read beyond the
    // end would make the result huge and has() true.
    size_t left() const { return size - pos; }
    bool has(size_t n) const { return left() >= n; }
    // Callers check has() first.
    uint32_t u32()
    {
        const unsigned char* p = data + pos;
        pos += 4;
        // Assembled byte by byte, so neither the host's byte order nor the alignment of data
        // matters: 10 27 00 00 (hex) gives 0x2710, or 10000.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint16_t u16()
    {
        const unsigned char* p = data + pos;
        pos += 2;
        return uint16_t(p[0] | p[1] << 8);
    }
    uint8_t u8() { return data[pos++]; }
    float f32()
    {
        const uint32_t bits = u32();
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
    void bytes(void* out, size_t n)
    {
        memcpy(out, data + pos, n);
        pos += n;
    }
};

bool readFile(const char* path, std::vector<uint8_t>& bytes)
{
    unsigned position = 0;
    return BinaryAccess::LoadDiskFile::Load(path, bytes, position);
}

// Sound names: each ends with ";", text after the last ";" is ignored.
std::vector<std::string> soundNames(const unsigned char* text, size_t size)
{
    std::vector<std::string> names;
    std::string name;
    for (size_t i = 0; i < size; ++i) {
        // Empty names are kept so that later ones hold their position: "a;;b;" gives three names,
        // with "b" third.
        if (text[i] == ';') {
            names.push_back(name);
            name.clear();
        } else {
            name.push_back(char(text[i]));
        }
    }
    return names;
}

// The files store signed 16-bit values in 32-bit words. The upper half is dropped, so 0x0000FFFF
// and 0xFFFFFFFF both give -1.
int16_t lowSigned(uint32_t word) { return int16_t(uint16_t(word & 0xFFFF)); }

}  // namespace

// Bounds of the occupied cells in frame cell units. Columns and rows have seven bits, so the first
// cell always replaces the starting minimum of 255. Without cells the minimum stays above the
// maximum, which marks an empty rectangle.
void SpriteInfo::computeCellRect()
{
    minColumn = minRow = 255;
    maxColumn = maxRow = 0;
    for (uint32_t cell : cells) {
        minColumn = std::min<uint8_t>(minColumn, uint8_t(Cell::column(cell)));
        minRow = std::min<uint8_t>(minRow, uint8_t(Cell::row(cell)));
        maxColumn = std::max<uint8_t>(maxColumn, uint8_t(Cell::column(cell)));
        maxRow = std::max<uint8_t>(maxRow, uint8_t(Cell::row(cell)));
    }
}

const KeyFrame* AnimationData::FindKeyFrame(float t, int* index) const
{
    if (m_uiKeyNum == 0 || keys.empty()) {
        if (index)
            *index = -1;
        return nullptr;
    }
    // Binary search, so key times must ascend. It ends when lo and hi are at most one apart and
    // yields the lower one. With times 0, 1, 2, 3 and t = 2.5, mid goes 1, 2 and stays at 2. A
    // time equal to a key's own still selects the key before it: t = 2 gives key 1.
    unsigned lo = 0, hi = m_uiKeyNum - 1, mid = hi / 2;
    while (lo != mid) {
        if (t > keys[mid].time)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    if (index)
        *index = int(mid);
    return &keys[mid];
}

const KeyFrame& AnimationData::GetKeyFrame(unsigned index) const
{
    static const KeyFrame kEmpty;
    if (index >= keys.size())
        return kEmpty;
    return keys[index];
}

// Pointers and references into animations or boxes that the lookups returned earlier are invalid
// after this.
void AnimationSet::Clear()
{
    animations.clear();
    boxes.clear();
    count = 0;
}

int AnimationSet::Load(const char* path)
{
    std::vector<uint8_t> bytes;
    if (!path || !readFile(path, bytes)) {
        ANIM_TRACE("anim %s: cannot read the file", path ? path : "(null)");
        return 0;
    }
    // The byte buffer lives only for this call; the parser copies out what it keeps.
    return LoadFromMemory(bytes.data(), bytes.size(), path);
}

// Sections follow one another without offsets: magic, one skipped byte, animation count, set name,
// animations with their keys, layer names, boxes, sound names. A file that stops between sections
// counts as loaded, while a count larger than the remaining bytes clears the set and fails.
int AnimationSet::LoadFromMemory(const unsigned char* data, size_t size, const char* path)
{
    Clear();
    Reader in{data, size, 0};
    if (!in.has(9) || memcmp(data, kAnimMagic, 4) != 0) {
        ANIM_TRACE("anim %s: not an animation file", path);
        return 0;
    }
    in.pos = 5;
    const uint32_t animationCount = in.u32();
    // Besides bounding the resize below, the limit keeps 255 free as the "not found" index of
    // GetAnimIndexByName.
    if (animationCount > kMaxAnimations) {
        ANIM_TRACE("anim %s: %u animations, at most %u", path, animationCount, kMaxAnimations);
        return 0;
    }
    // A file that ends early keeps the defaults of what it does not hold,
    // but no count may promise more records than the file has.
    if (!in.has(32))
        return 1;
    // A name that fills its fixed field has no terminating zero, here and in the animation and
    // layer names, so readers must bound their access.
    in.bytes(name, 32);
    // Sized before any record is read: if the file ends early, the remaining animations exist
    // without keys and with length 1.
    animations.resize(animationCount);
    count = animationCount;
    for (uint32_t a = 0; a < animationCount; ++a) {
        AnimationData& animation = animations[a];
        if (!in.has(kAnimationHeaderBytes))
            return 1;
        animation.m_uiKeyNum = in.u32();
        animation.playMode = in.u32();
        animation.length = in.f32();
        if (animation.length == 0.0f)
            animation.length = 1.0f;
        animation.unused = in.f32();
        in.bytes(animation.name, 16);
        // Dividing the bytes left avoids a product that could wrap: 134217729 keys * 32 is 32 in a
        // 32-bit size_t and would pass.
        if (animation.m_uiKeyNum > in.left() / kKeyBytes) {
            ANIM_TRACE("anim %s: animation %u has %u keys, the file holds %zu", path, a, animation.m_uiKeyNum,
                       in.left() / kKeyBytes);
            Clear();
            return 0;
        }
        animation.keys.resize(animation.m_uiKeyNum);
        for (KeyFrame& key : animation.keys) {
            key.sprite = lowSigned(in.u32());
            key.offsetX = lowSigned(in.u32());
            key.offsetY = lowSigned(in.u32());
            key.time = in.f32();
            for (int16_t& box : key.boxes)
                box = int16_t(in.u16());
            // Code in the lowest byte, parameter in the next, the rest ignored: 0x05F2 gives code
            // 242 and parameter 5.
            const uint32_t event = in.u32();
            key.eventCode = uint8_t(event & 0xFF);
            key.eventParam = uint8_t((event >> 8) & 0xFF);
            // For now a 1-based position in the sound name list. That list is the last section, so
            // the change to a sound id has to wait for it.
            key.sound = lowSigned(in.u32());
        }
    }
    if (!in.has(kLayerNamesBytes))
        return 1;
    in.bytes(layerNames, kLayerNamesBytes);
    if (!in.has(4))
        return 1;
    const uint32_t boxCount = in.u32();
    if (boxCount > in.left() / kBoxBytes) {
        ANIM_TRACE("anim %s: %u boxes, the file holds %zu", path, boxCount, in.left() / kBoxBytes);
        Clear();
        return 0;
    }
    boxes.resize(boxCount);
    for (AnimBoxData& box : boxes) {
        // Declarators are evaluated left to right, which fixes the read order; the same reads as
        // function arguments would have no set order. Corners may be stored either way round: (20,
        // 5) and (4, 9) become left 4, top 5, right 20, bottom 9.
        const int16_t x1 = lowSigned(in.u32()), y1 = lowSigned(in.u32());
        const int16_t x2 = lowSigned(in.u32()), y2 = lowSigned(in.u32());
        box.left = std::min(x1, x2);
        box.top = std::min(y1, y2);
        box.right = std::max(x1, x2);
        box.bottom = std::max(y1, y2);
    }
    if (!in.left())
        return 1;
    const std::vector<std::string> names = soundNames(data + in.pos, in.left());
    for (AnimationData& animation : animations) {
        for (KeyFrame& key : animation.keys) {
            // With three names, 3 selects names[2], while 4 and negative values become 0, no
            // sound.
            if (key.sound <= 0 || size_t(key.sound) > names.size()) {
                // An index past the name list names no sound.
                key.sound = 0;
                continue;
            }
            key.sound = int16_t(SFXFeatures::Get().sndGetSFXID(names[size_t(key.sound) - 1].c_str()));
        }
    }
    return 1;
}

// Returns the first match, or 255. The length test matters for stored names of 16 characters:
// strncmp stops there, so a longer wanted name with the same first 16 would otherwise match.
unsigned AnimationSet::GetAnimIndexByName(const char* wanted) const
{
    if (!wanted)
        return 255;
    for (size_t i = 0; i < animations.size(); ++i)
        if (strncmp(animations[i].name, wanted, 16) == 0 && strlen(wanted) <= 16)
            return unsigned(i);
    return 255;
}

const AnimationData* AnimationSet::FindAnimationDataByName(const char* wanted) const
{
    const unsigned index = GetAnimIndexByName(wanted);
    return index == 255 ? nullptr : &animations[index];
}

// A key's default box index of -1 ends here as the empty box, so callers can pass key.boxes values
// unchecked.
const AnimBoxData& AnimationSet::GetBoxData(int index) const
{
    static const AnimBoxData kEmpty;
    if (index < 0 || size_t(index) >= boxes.size())
        return kEmpty;
    return boxes[size_t(index)];
}

// The 255 of a failed name lookup is out of range here and gives null.
const KeyFrame* AnimationSet::GetKeyframe(unsigned animation, float time) const
{
    if (animation >= animations.size())
        return nullptr;
    return animations[animation].FindKeyFrame(time, nullptr);
}

namespace {

// One sprite of a layer file in its cell format; false when the file ends
// inside it.
bool readSprite(Reader& in, uint32_t format, SpriteInfo& sprite)
{
    uint32_t cellCount;
    // Format 0 uses whole words and gives no frame position for its cells; formats 1 and 2 pack
    // each cell into five bytes, position included.
    if (format == 0) {
        if (!in.has(16))
            return false;
        sprite.width = uint16_t(in.u32());
        sprite.height = uint16_t(in.u32());
        // Unused word, read to move the cursor on to the cell count.
        in.u32();
        cellCount = uint16_t(in.u32());
        if (cellCount > in.left() / kWordCellBytes)
            return false;
        // Frames narrower than one cell still have one column.
        const unsigned columns = std::max(1u, unsigned(sprite.width) / kCellSize);
        // The position follows from the cell's order, row by row: at width 48 there are 3 columns,
        // so cell 7 lands in column 1, row 2.
        for (uint32_t n = 0; n < cellCount; ++n) {
            const unsigned page = in.u32(), pageColumn = in.u32(), pageRow = in.u32();
            sprite.cells.push_back(Cell::make(page, pageColumn, pageRow, n % columns, n / columns));
        }
    } else {
        // Three 16-bit fields, or five in format 2, which adds the real size.
        if (!in.has(format == 2 ? 10 : 6))
            return false;
        sprite.width = in.u16();
        sprite.height = in.u16();
        if (format == 2) {
            sprite.realWidth = in.u16();
            sprite.realHeight = in.u16();
        }
        cellCount = in.u16();
        if (cellCount > in.left() / kPackedCellBytes)
            return false;
        // Format 2 keeps six bits of the page byte and format 1 three: 0x4A is page 10 in the
        // first and page 2 in the second.
        const unsigned pageMask = format == 2 ? 0x3F : 0x7;
        for (uint32_t n = 0; n < cellCount; ++n) {
            const unsigned page = in.u8() & pageMask, pageColumn = in.u8() & 0xF, pageRow = in.u8() & 0xF;
            const unsigned column = in.u8() & 0x7F, row = in.u8() & 0x7F;
            sprite.cells.push_back(Cell::make(page, pageColumn, pageRow, column, row));
        }
    }
    sprite.cellCount = uint16_t(cellCount);
    sprite.computeCellRect();
    return true;
}

}  // namespace

// Works on local copies and assigns the outputs only after the last sprite is read, so a failure
// leaves the caller's header and sprites as they were. Bytes after the last sprite are ignored.
bool ParseLayerFile(const unsigned char* data, size_t size, const char* path, LayerHeader* header,
                    std::vector<SpriteInfo>* sprites)
{
    Reader in{data, size, 0};
    if (!in.has(16) || memcmp(data, kLayerMagic, 4) != 0) {
        ANIM_TRACE("tal %s: not a layer file", path);
        return false;
    }
    LayerHeader h;
    h.magic = in.u32();
    h.spriteCount = in.u32();
    h.cellFormat = in.u32();
    h.reserved = in.u32();
    // Every sprite takes at least six bytes.
    if (h.cellFormat > 2 || h.spriteCount > in.left() / 6) {
        ANIM_TRACE("tal %s: format %u with %u sprites does not match the file", path, h.cellFormat, h.spriteCount);
        return false;
    }
    std::vector<SpriteInfo> list(h.spriteCount);
    for (SpriteInfo& sprite : list) {
        if (!readSprite(in, h.cellFormat, sprite)) {
            ANIM_TRACE("tal %s: the file ends inside its sprites", path);
            return false;
        }
    }
    *header = h;
    *sprites = std::move(list);
    return true;
}

AnimatedSpriteData::AnimatedSpriteData() : m_pAnimationSet(new AnimationSet) {}

// Pages go back to the texture manager, while the animation set is owned here and deleted. Slots
// of pages that did not load are null.
AnimatedSpriteData::~AnimatedSpriteData()
{
    for (std::vector<GLTexture*>& pages : m_Pages)
        for (GLTexture* page : pages)
            if (page)
                gxGetTextureManager()->ReleaseTexture(page);
    delete m_pAnimationSet;
}

// Replaces the set even if the file then fails to load. Pointers to the old set, such as the one
// an AnimationController was created with, are dead afterwards. The name serves as both folder and
// file: "cat" reads "cat/cat.anim" under the root.
int AnimatedSpriteData::loadAnimationSet(const char* name)
{
    char path[768];
    snprintf(path, sizeof path, "%s/%s/%s.anim", AnimatedSpriteDataManager::sPath, name, name);
    AnimationSet* set = new AnimationSet;
    delete m_pAnimationSet;
    m_pAnimationSet = set;
    return set->Load(path);
}

// layer is used as an array index unchecked and must be in 0 to kLayerCount - 1.
bool AnimatedSpriteData::loadLayer(int layer, const char* path)
{
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes))
        return false;
    return ParseLayerFile(bytes.data(), bytes.size(), path, &m_Headers[layer], &m_Sprites[layer]);
}

// Needs the layer's sprites in place, since the highest page in their cells sets the count: cells
// on pages 0 and 4 request five textures, 0 to 4. Old page pointers are overwritten, not released,
// so call it once per layer.
void AnimatedSpriteData::loadPages(int layer, const char* pagePrefix)
{
    unsigned pages = 0;
    for (const SpriteInfo& sprite : m_Sprites[layer])
        for (uint32_t cell : sprite.cells)
            pages = std::max(pages, Cell::page(cell) + 1);
    m_Pages[layer].assign(pages, nullptr);
    for (unsigned p = 0; p < pages; ++p) {
        char path[800];
        snprintf(path, sizeof path, "%s_page%u", pagePrefix, p);
        // A page that fails keeps its null slot, so the later pages stay at the index their cells
        // use.
        m_Pages[layer][p] = gxGetTextureManager()->LoadTextureNoExpand(path, nullptr, nullptr, false);
        if (!m_Pages[layer][p])
            ANIM_TRACE("sprite page %s does not load", path);
    }
}

int AnimatedSpriteData::Load(const char* name)
{
    if (!name || !loadAnimationSet(name))
        return 0;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        // One byte more than the stored field, so a 16-character name is still terminated.
        char layerName[17] = {};
        memcpy(layerName, m_pAnimationSet->layerNames[layer], 16);
        // Layer 0 is tried even with an empty name; for the others an empty name means the layer
        // is not used.
        if (layer > 0 && !layerName[0])
            continue;
        char prefix[768];
        snprintf(prefix, sizeof prefix, "%s/%s/%s_%s", AnimatedSpriteDataManager::sPath, name, name, layerName);
        const std::string path = std::string(prefix) + ".tal";
        if (!loadLayer(layer, path.c_str())) {
            // ParseLayerFile leaves its outputs alone on failure, so contents from an earlier load
            // are dropped here.
            m_Headers[layer] = LayerHeader();
            m_Sprites[layer].clear();
            continue;
        }
        loadPages(layer, prefix);
    }
    return 1;
}

GLTexture* AnimatedSpriteData::GetLayerTexture(int layer, int page) const
{
    // The negative tests must come before the size_t cast, which would turn -1 into a huge index.
    if (layer < 0 || layer >= kLayerCount || page < 0 || size_t(page) >= m_Pages[layer].size())
        return nullptr;
    return m_Pages[layer][size_t(page)];
}

// A key without a sprite has index -1 and gets null. The pointer holds until the layer is loaded
// again.
const SpriteInfo* AnimatedSpriteData::GetSpriteInfo(int layer, int sprite) const
{
    if (layer < 0 || layer >= kLayerCount || sprite < 0 || size_t(sprite) >= m_Sprites[layer].size())
        return nullptr;
    return &m_Sprites[layer][size_t(sprite)];
}

AnimatedSpriteDataManager::AnimatedSpriteDataManager() { reLoadSpriteName2ID(); }

AnimatedSpriteDataManager::~AnimatedSpriteDataManager() {}

// A name already loaded gains a reference and returns its existing handle; 0 means failure. Data
// that fails to load was not inserted yet, so it is deleted here.
int AnimatedSpriteDataManager::add(const std::string& name)
{
    if (const int handle = addRef(name))
        return handle;
    AnimatedSpriteData* data = new AnimatedSpriteData;
    if (!data->Load(name.c_str())) {
        delete data;
        return 0;
    }
    return insertItem(name, data);
}

// Ids are the positions of the accepted lines, from 0. Both maps are emptied first, so a file that
// does not open leaves no names.
int AnimatedSpriteDataManager::LoadSpriteName2ID(const char* path)
{
    m_IdToName.clear();
    m_NameToId.clear();
    File file;
    if (!path || !file.open(path, "r"))
        return 0;
    char line[260];
    int id = 0;
    while (file.gets(line, sizeof line)) {
        size_t length = strlen(line);
        // The length includes a line ending still attached: "A\\n" is skipped as too short and
        // uses up no id.
        if (length <= 2)
            continue;
        // Two rounds are enough for "\\r\\n"; further trailing characters stay part of the name.
        for (int strip = 0; strip < 2 && length; ++strip) {
            const char last = line[length - 1];
            if (last != '\r' && last != '\t' && last != '\n')
                break;
            line[--length] = '\0';
        }
        m_IdToName[id] = line;
        // emplace keeps the first id of a repeated name. For cat, dog, cat, the name "cat" gives
        // 0, while ids 0 and 2 both give "cat".
        m_NameToId.emplace(line, id);
        ++id;
    }
    return 1;
}

int AnimatedSpriteDataManager::reLoadSpriteName2ID()
{
    char path[300];
    snprintf(path, sizeof path, "%s/AnimatedSpritesList.txt", sPath);
    return LoadSpriteName2ID(path);
}

// Returns -1 for a null or unknown name, because 0 is a valid id.
int AnimatedSpriteDataManager::getSpriteIDByName(const char* name) const
{
    auto it = name ? m_NameToId.find(name) : m_NameToId.end();
    return it == m_NameToId.end() ? -1 : it->second;
}

// The text belongs to the map and is lost when the list is read again.
const char* AnimatedSpriteDataManager::getSpriteNameByID(int id) const
{
    auto it = m_IdToName.find(id);
    return it == m_IdToName.end() ? nullptr : it->second.c_str();
}

// Takes a handle from add, not an id from the list file. The downcast relies on add inserting
// AnimatedSpriteData objects.
AnimatedSpriteData* AnimatedSpriteDataManager::getData(int handle) const
{
    return static_cast<AnimatedSpriteData*>(getItem(handle));
}

bool AnimatedSpriteDataManager::addRefByHandle(int handle)
{
    Item* item = getItem(handle);
    if (!item)
        return false;
    ++item->mRefCount;
    return true;
}

}  // namespace anim2d
