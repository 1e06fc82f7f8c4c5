/*
 * Checks the sprite name list, the animation set parser, the key frame search and the layer
 * parser, and finally the loading of a whole sprite. Most inputs are built in memory, so that
 * single bytes can be damaged at known offsets. Bad counts and formats must fail and leave the
 * result empty, while some lookups out of range answer with a neutral value instead. The manager
 * is one shared instance, so a test loads the name list it needs before asking for names.
 */
#include "GERender/AnimatedSpriteData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GERender/SFXFeatures.h"
#include "AnimFileWriter.h"
#include "TextureTestSupport.h"

using namespace anim2d;

namespace {

using animfile::animFile;
using animfile::Data;
using animfile::Key;
using animfile::text;
using fixtures::putU16;
using fixtures::putU32;

std::vector<std::string> gNamesAsked;
// Stands in for the sound lookup: the first name asked for gets 101, the next 102, so an id also
// tells the order of the calls.
int soundIdOf(const char* name)
{
    gNamesAsked.push_back(name);
    return 100 + int(gNamesAsked.size());
}

} // namespace

TEST(AnimatedSpriteData, ListNumbersAcceptedLinesWithoutGaps)
{
    const std::string path = std::string(SB_BINARY_DIR) + "/sprite_list_test.txt";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    // Four lines count: Cat 0, Dog 1, Cat 2 and Bird 3. The empty line and the single letter x
    // take no number, and the trailing carriage return and tab are not part of the names. A
    // repeated name keeps its own number, but a lookup by name gives the first one.
    fputs("Cat\r\n\nx\nDog\t\nCat\nBird", f);
    fclose(f);
    AnimatedSpriteDataManager& manager = AnimatedSpriteDataManager::instance();
    ASSERT_EQ(1, manager.LoadSpriteName2ID(path.c_str()));
    EXPECT_EQ(0, manager.getSpriteIDByName("Cat"));
    EXPECT_EQ(1, manager.getSpriteIDByName("Dog"));
    EXPECT_EQ(3, manager.getSpriteIDByName("Bird"));
    EXPECT_EQ(-1, manager.getSpriteIDByName("x"));
    EXPECT_STREQ("Cat", manager.getSpriteNameByID(2));
    EXPECT_EQ(nullptr, manager.getSpriteNameByID(4));
    EXPECT_EQ(0, manager.LoadSpriteName2ID("/no/such/list.txt"));
    // The failed load has emptied the earlier list too.
    EXPECT_EQ(-1, manager.getSpriteIDByName("Cat"));
}

TEST(AnimatedSpriteData, SoundNamesBecomeIdsAndIndicesPastThemMeanNone)
{
    // Changing a copy of the current hooks leaves the other hooks as they were.
    SFXFeatures hooks = SFXFeatures::Get();
    hooks.sndGetSFXID = soundIdOf;
    SFXFeatures::Set(&hooks);
    gNamesAsked.clear();
    // The third value of a key is its sound, counted from 1 in the text: 1 is "step" and 2 would
    // be "jump".
    const Data d = animFile({{0, 0, 1, 0}, {0.5f, 1, 2, 0}, {1, 2, 0, 0}}, {}, "step;jump");
    AnimationSet set;
    ASSERT_EQ(1, set.LoadFromMemory(d.data(), d.size(), "mem"));
    // Puts the default hooks back, so later tests do not reach soundIdOf.
    SFXFeatures::Set(nullptr);
    ASSERT_EQ(1u, set.animations.size());
    const AnimationData& walk = set.animations[0];
    EXPECT_EQ(std::vector<std::string>{"step"}, gNamesAsked);
    EXPECT_EQ(101, walk.keys[0].sound);
    EXPECT_EQ(0, walk.keys[1].sound);  // "jump" has no ";"
    // The writer's default event is 7 | 3 << 8: the code is in the low byte and the parameter in
    // the next.
    EXPECT_EQ(7, walk.keys[0].eventCode);
    EXPECT_EQ(3, walk.keys[0].eventParam);
    EXPECT_STREQ("layer9", set.layerNames[9]);

    // Without any sound text the stored number is kept as it is.
    const Data raw = animFile({{0, 0, 2, 0}}, {}, "");
    ASSERT_EQ(1, set.LoadFromMemory(raw.data(), raw.size(), "mem"));
    EXPECT_EQ(2, set.animations[0].keys[0].sound);
}

TEST(AnimatedSpriteData, BoxesAreOrderedAndOutOfRangeIndicesGiveZero)
{
    // The corners are given the wrong way round, so loading has to swap left with right and top
    // with bottom.
    const Data d = animFile({{0, 0, 0, 0}}, {{10, 20, -10, -20}}, "");
    AnimationSet set;
    ASSERT_EQ(1, set.LoadFromMemory(d.data(), d.size(), "mem"));
    const AnimBoxData& box = set.GetBoxData(0);
    EXPECT_EQ(-10, box.left);
    EXPECT_EQ(-20, box.top);
    EXPECT_EQ(10, box.right);
    EXPECT_EQ(20, box.bottom);
    for (int index : {-1, 1, 1000}) {
        const AnimBoxData& none = set.GetBoxData(index);
        // The OR of the four sides is 0 only if each of them is 0.
        EXPECT_EQ(0, none.left | none.top | none.right | none.bottom) << index;
    }
    EXPECT_EQ(0u, set.GetAnimIndexByName("walk"));
    EXPECT_EQ(255u, set.GetAnimIndexByName("run"));
    EXPECT_EQ(nullptr, set.FindAnimationDataByName("run"));
}

TEST(AnimatedSpriteData, MalformedAnimationFilesFail)
{
    // The file claims a million keys but holds one.
    Data tooManyKeys = animFile({{0, 0, 0, 0}}, {}, "", 1000000);
    Data badMagic = animFile({{0, 0, 0, 0}}, {}, "");
    badMagic[0] = 'X';
    Data tooManyAnimations = animFile({{0, 0, 0, 0}}, {}, "");
    // The animation count starts at offset 5, behind the four magic bytes and a zero byte.
    tooManyAnimations[5] = 101;
    Data tooManyBoxes = animFile({{0, 0, 0, 0}}, {{1, 2, 3, 4}}, "");
    // The sound text is empty, so the file ends with the 16 bytes of its one box; the byte before
    // them is the last of the box count.
    tooManyBoxes[tooManyBoxes.size() - 17] = 0xFF;
    for (const Data* d : {&tooManyKeys, &badMagic, &tooManyAnimations, &tooManyBoxes}) {
        AnimationSet set;
        EXPECT_EQ(0, set.LoadFromMemory(d->data(), d->size(), "mem"));
        EXPECT_TRUE(set.animations.empty());
    }
    // A file that simply ends early keeps the defaults.
    Data cut = animFile({{0, 0, 0, 0}}, {}, "");
    // Nine bytes of header, 32 of set name, 32 of animation header and 32 for its one key: the cut
    // falls just before the layer names.
    cut.resize(9 + 32 + 32 + 32);
    AnimationSet set;
    EXPECT_EQ(1, set.LoadFromMemory(cut.data(), cut.size(), "mem"));
    EXPECT_EQ(0, set.layerNames[0][0]);
}

TEST(AnimatedSpriteData, FindKeyFrameTable)
{
    // With two or more keys, key i covers the times after its own up to and including that of key
    // i + 1. With keys at 0, 1 and 2, time 1 gives key 0, 1.5 gives key 1, and 9 still gives key
    // 1. Times before the first key give key 0, and so does a single key at any time.
    struct Case {
        std::vector<float> times;
        float t;
        int expected;
    } cases[] = {
        {{}, 0.5f, -1},
        {{0}, 5, 0},
        {{0, 1}, 0.9f, 0},
        {{0, 1}, 5, 0},  // the last key only ends the one before it
        {{0, 1, 2}, 1, 0},  // a key's own time still belongs to the key before
        {{0, 1, 2}, 1.5f, 1},
        {{0, 1, 2}, 9, 1},
        {{0, 1, 2, 3, 4}, 2.5f, 2},
        {{0, 1, 2, 3, 4}, -1, 0},
    };
    for (const Case& c : cases) {
        AnimationData data;
        // The count is a field of its own and has to agree with the size of keys.
        data.m_uiKeyNum = uint32_t(c.times.size());
        for (float t : c.times) {
            KeyFrame key;
            key.time = t;
            data.keys.push_back(key);
        }
        // A value that no case expects, so an index left unwritten would show, also when there is
        // no key.
        int index = 99;
        const KeyFrame* key = data.FindKeyFrame(c.t, &index);
        EXPECT_EQ(c.expected, index) << c.times.size() << " keys at " << c.t;
        EXPECT_EQ(c.expected < 0, key == nullptr);
        // An index past the keys gives the empty key.
        EXPECT_EQ(-1, data.GetKeyFrame(unsigned(c.times.size())).sprite);
    }
}

TEST(AnimatedSpriteData, LayerFilesInEachCellFormat)
{
    Data f0;
    text(f0, "LATS", 4);
    putU32(f0, 1);
    putU32(f0, 0);
    putU32(f0, 0);
    putU32(f0, 8);   // narrower than a cell: one column
    putU32(f0, 32);
    putU32(f0, 0);
    putU32(f0, 2);
    // Two cells of three numbers each, with the page first: 3 and 4. In a single column the second
    // cell lands in row 1.
    for (uint32_t v : {3u, 1u, 2u, 4u, 5u, 6u})
        putU32(f0, v);
    LayerHeader header;
    std::vector<SpriteInfo> sprites;
    ASSERT_TRUE(ParseLayerFile(f0.data(), f0.size(), "f0", &header, &sprites));
    ASSERT_EQ(1u, sprites.size());
    ASSERT_EQ(2u, sprites[0].cells.size());
    EXPECT_EQ(3u, Cell::page(sprites[0].cells[0]));
    EXPECT_EQ(0u, Cell::column(sprites[0].cells[1]));
    EXPECT_EQ(1u, Cell::row(sprites[0].cells[1]));
    EXPECT_EQ(4u, Cell::page(sprites[0].cells[1]));
    EXPECT_EQ(0, sprites[0].minRow);
    EXPECT_EQ(1, sprites[0].maxRow);

    Data f2;
    text(f2, "LATS", 4);
    putU32(f2, 1);
    putU32(f2, 2);
    putU32(f2, 0);
    for (uint16_t v : {48, 16, 40, 14, 1})
        putU16(f2, v);
    // One cell of five bytes. The page is six bits wide, so it reads 0x3F and not 0xFF.
    for (unsigned char b : {0xFF, 0x13, 0x02, 0x05, 0x00})
        f2.push_back(b);
    // Parsing into the same vector replaces the sprite of the earlier file.
    ASSERT_TRUE(ParseLayerFile(f2.data(), f2.size(), "f2", &header, &sprites));
    EXPECT_EQ(2u, header.cellFormat);
    EXPECT_EQ(40, sprites[0].realWidth);
    EXPECT_EQ(0x3Fu, Cell::page(sprites[0].cells[0]));
    EXPECT_EQ(3u, Cell::pageColumn(sprites[0].cells[0]));
    EXPECT_EQ(5u, Cell::column(sprites[0].cells[0]));

    // Counts beyond the file and unknown formats leave the layer empty.
    Data cut(f2.begin(), f2.end() - 1);
    Data badFormat = f2;
    // Offset 8 holds the cell format, behind the magic and the sprite count at offset 4.
    badFormat[8] = 3;
    Data manySprites = f2;
    manySprites[4] = 0xFF;
    for (const Data* d : {&cut, &badFormat, &manySprites}) {
        std::vector<SpriteInfo> none;
        EXPECT_FALSE(ParseLayerFile(d->data(), d->size(), "bad", &header, &none));
        EXPECT_TRUE(none.empty());
    }
}

TEST(AnimatedSpriteData, TheSampleSpriteLoadsAndIsShared)
{
    fixtures::glContext();
    strcpy(AnimatedSpriteDataManager::sPath, (std::string(SB_SOURCE_DIR) + "/sample/Data/AnimatedSprites").c_str());
    AnimatedSpriteDataManager& manager = AnimatedSpriteDataManager::instance();
    ASSERT_EQ(1, manager.reLoadSpriteName2ID());
    EXPECT_EQ(0, manager.getSpriteIDByName("Ball"));
    const int handle = manager.add("Ball");
    ASSERT_NE(0, handle);
    // Adding a loaded sprite returns the same handle and takes a second share, so two del calls
    // are needed before the data goes.
    EXPECT_EQ(handle, manager.add("Ball"));
    AnimatedSpriteData* data = manager.getData(handle);
    ASSERT_TRUE(data);
    EXPECT_EQ(2u, data->m_pAnimationSet->count);
    EXPECT_EQ(1u, data->m_Headers[0].cellFormat);
    EXPECT_EQ(2u, data->m_Headers[1].cellFormat);
    ASSERT_TRUE(data->GetSpriteInfo(0, 1));
    EXPECT_EQ(4u, data->GetSpriteInfo(0, 1)->cells.size());
    EXPECT_TRUE(data->GetLayerTexture(0, 0));
    EXPECT_TRUE(data->GetLayerTexture(1, 0));
    EXPECT_EQ(nullptr, data->GetLayerTexture(0, 1));
    EXPECT_EQ(nullptr, data->GetSpriteInfo(9, 0));
    EXPECT_EQ(0, manager.add("NoSuchSprite"));
    manager.del(handle);
    EXPECT_TRUE(manager.getData(handle));
    manager.del(handle);
    EXPECT_EQ(nullptr, manager.getData(handle));
}
