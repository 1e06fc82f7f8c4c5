#include "GERender/GLTextureManager.h"

#include "GERender/ImageDataCache.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

using fixtures::Bytes;

namespace {

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class GLTextureManagerTest : public fixtures::FileTest {
protected:
    GLTextureManagerTest() : FileTest("GLTextureManager") {}

    void SetUp() override
    {
        FileTest::SetUp();
        ASSERT_TRUE(fixtures::glContext().IsValid());
        sys::startGlobalTimer();
        // Far from any earlier eviction, so that no burst carries over.
        fixtures::advanceMs(5000);
        mManager = gxGetTextureManager();
        mManager->Clear();
        mManager->m_iLoadingMode = 0;
        mSavedBudget = GLTextureManager::s_MaxVRamSize;
        Imgc_SetEnable(false);
    }

    void TearDown() override
    {
        mManager->Clear();
        GLTextureManager::s_MaxVRamSize = mSavedBudget;
        Imgc_SetEnable(true);
        Imgc_Clear();
    }

    // A top-left 32-bit TGA whose every pixel is (A, R, G, B) = (alpha, shade, 0, 0).
    std::string image(const std::string& name, unsigned width, unsigned height, unsigned char shade = 100,
                      unsigned char alpha = 255)
    {
        Bytes pixels;
        for (unsigned i = 0; i < width * height; ++i)
            pixels.insert(pixels.end(), {0, 0, shade, alpha});  // B, G, R, A
        return write(name, fixtures::tgaFile(width, height, 32, 0x28, pixels, false));
    }

    // A width x height RGBA PNG, all one colour.
    static Bytes pngImage(unsigned width, unsigned height)
    {
        return fixtures::pngFile(width, height, PNG_COLOR_TYPE_RGBA, 8, Bytes(size_t(width) * height * 4, 200));
    }

    // A texture of path queued for loading, its queue sorted: the next
    // LoadOneAsynTexture loads it.
    GLTexture* queued(const std::string& path)
    {
        mManager->m_iLoadingMode = 1;
        GLTexture* texture = mManager->LoadTexture(path.c_str(), nullptr, nullptr, false);
        mManager->m_iLoadingMode = 0;
        int count = 0;
        mManager->PreAsynLoading(&count);
        return texture;
    }

    // Frames pass: what was drawn before them is no longer on screen.
    static void nextFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            sys::addFrameCount();
            fixtures::advanceMs(16);
        }
    }

    GLTextureManager* mManager = nullptr;
    int mSavedBudget = 0;
};

TEST_F(GLTextureManagerTest, SharesByKeyAndDeletesAtTheLastRelease)
{
    const std::string path = image("a.tga", 4, 4);
    const unsigned before = GLTextureManager::s_uiTotalTextualSizeInMem;
    unsigned id = 0, again = 0;
    GLTexture* texture = mManager->LoadTexture(path.c_str(), nullptr, &id, false);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture, mManager->LoadTexture(path.c_str(), nullptr, &again, false));
    EXPECT_EQ(id, again);
    EXPECT_EQ(2, texture->m_iRefCount);
    EXPECT_EQ(path, texture->m_sName);
    EXPECT_EQ(before + 64, GLTextureManager::s_uiTotalTextualSizeInMem);

    GLTexture* aliasA = mManager->LoadTexture(path.c_str(), "A", nullptr, false);
    GLTexture* aliasB = mManager->LoadTexture(path.c_str(), "B", nullptr, false);
    EXPECT_NE(aliasA, aliasB);
    EXPECT_NE(texture, aliasA);
    EXPECT_EQ(aliasA, mManager->FindTextureByName("A"));
    mManager->ReleaseTextureByName("A");
    mManager->ReleaseTextureByID(aliasB->m_uiID);
    EXPECT_EQ(nullptr, mManager->FindTextureByName("A"));

    mManager->ReleaseTexture(texture);
    EXPECT_EQ(texture, mManager->FindTextureByID(id));
    mManager->ReleaseTexture(texture);
    EXPECT_EQ(nullptr, mManager->FindTextureByID(id));
    EXPECT_EQ(nullptr, mManager->FindTextureByName(path));
    EXPECT_TRUE(mManager->m_NameTable.empty());
    EXPECT_EQ(before, GLTextureManager::s_uiTotalTextualSizeInMem);
}

// A scene that opens asks for the same images many times: a texture held is
// shared without its file being looked at again (here it is gone), and one
// no longer held is read anew, its missing file then refused.
TEST_F(GLTextureManagerTest, ATextureHeldIsSharedWithoutLookingAtItsFileAgain)
{
    const std::string path = image("held.tga", 4, 4);
    unsigned id = 0, again = 0;
    GLTexture* texture = mManager->LoadTexture(path.c_str(), nullptr, &id, false);
    ASSERT_NE(nullptr, texture);
    ASSERT_EQ(0, unlink(path.c_str()));
    EXPECT_EQ(texture, mManager->LoadTexture(path.c_str(), nullptr, &again, false));
    EXPECT_EQ(id, again);
    EXPECT_EQ(2, texture->m_iRefCount);

    mManager->ReleaseTexture(texture);
    mManager->ReleaseTexture(texture);
    ASSERT_EQ(nullptr, mManager->FindTextureByName(path));
    unsigned none = 77;
    EXPECT_EQ(nullptr, mManager->LoadTexture(path.c_str(), nullptr, &none, false));
    EXPECT_EQ(77u, none);
}

TEST_F(GLTextureManagerTest, MissingFilesAndUnknownTexturesChangeNothing)
{
    unsigned id = 77;
    EXPECT_EQ(nullptr, mManager->LoadTexture((mDir + "/missing.tga").c_str(), nullptr, &id, false));
    EXPECT_EQ(77u, id);
    // A file that exists but does not decode.
    const std::string bad = write("bad.tga", Bytes(40, 1));
    EXPECT_EQ(nullptr, mManager->LoadTexture(bad.c_str(), nullptr, &id, false));
    EXPECT_EQ(0u, id);

    GLTexture* kept = mManager->LoadTexture(image("a.tga", 2, 2).c_str(), "shared", nullptr, false);
    GLTexture stray(false, 10);
    stray.m_sName = "shared";
    mManager->ReleaseTexture(&stray);
    mManager->ReleaseTexture(nullptr);
    mManager->ReleaseTextureByName("nothing");
    mManager->ReleaseTextureByID(123456);
    EXPECT_EQ(kept, mManager->FindTextureByName("shared"));
    EXPECT_EQ(1, kept->m_iRefCount);
}

TEST_F(GLTextureManagerTest, NoExpandTriesTheKnownExtensionsInOrder)
{
    image("x.bmp.tga", 1, 1);  // not an extension of "x"
    const std::string tga = image("x.tga", 2, 2);
    image("x.png", 3, 3);  // not a real PNG: the TGA comes first anyway
    GLTexture* texture = mManager->LoadTextureNoExpand((mDir + "/x").c_str(), nullptr, nullptr, false);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(tga, texture->m_sPath);
    EXPECT_EQ(texture, mManager->LoadTextureNoExpand(tga.c_str(), nullptr, nullptr, false));
    // Capitals are no extension: x.TGA.udi and so on are tried and missing.
    image("y.TGA", 2, 2);
    EXPECT_EQ(nullptr, mManager->LoadTextureNoExpand((mDir + "/y.TGA").c_str(), nullptr, nullptr, false));
}

TEST_F(GLTextureManagerTest, BudgetEvictsTheLeastRecentlyUsedAndGetIdReloads)
{
    const unsigned size = 64 * 64 * 4;
    GLTextureManager::s_MaxVRamSize = static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem + 2 * size + 1000);
    GLTexture* first = mManager->LoadTexture(image("1.tga", 64, 64, 11).c_str(), nullptr, nullptr, false);
    GLTexture* second = mManager->LoadTexture(image("2.tga", 64, 64, 22).c_str(), "second", nullptr, false);
    nextFrames(2);
    first->GetID();
    fixtures::advanceMs(100);
    GLTexture* third = mManager->LoadTexture(image("3.tga", 64, 64, 33).c_str(), nullptr, nullptr, false);
    ASSERT_NE(nullptr, third);
    EXPECT_TRUE(first->IsResident());
    EXPECT_FALSE(second->IsResident());
    EXPECT_EQ(0u, second->m_uiTexName);
    EXPECT_TRUE(third->IsResident());

    nextFrames(2);
    third->GetID();
    const unsigned name = second->GetID();  // reloads, evicting the first
    EXPECT_NE(0u, name);
    EXPECT_TRUE(second->IsResident());
    EXPECT_FALSE(first->IsResident());
    EXPECT_EQ("second", second->m_sName);
    EXPECT_EQ(22, fixtures::drawAndRead(name, 1, 1)[0]);
}

TEST_F(GLTextureManagerTest, EvictionPrefersTheClosestSizeOverTheLongestIdle)
{
    GLTexture* big = mManager->LoadTexture(image("big.tga", 512, 512).c_str(), nullptr, nullptr, false);
    fixtures::advanceMs(500);
    GLTexture* close = mManager->LoadTexture(image("close.tga", 256, 256).c_str(), nullptr, nullptr, false);
    nextFrames(2);  // both last drawn in one frame
    GLTextureManager::s_MaxVRamSize = static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem + 100000);
    // 200,000 bytes of pixel data: never a candidate itself.
    const Bytes pixels(250 * 200 * 4, 9);
    GLTexture* request =
        mManager->LoadTextureFromTextureData(pixels.data(), 250, 200, 32, "request", 0, 0, false);
    ASSERT_NE(nullptr, request);
    EXPECT_FALSE(close->IsResident());
    EXPECT_TRUE(big->IsResident());

    // A request larger than every candidate frees up to four times its size.
    GLTextureManager::s_MaxVRamSize = static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem + 1000);
    mManager->FreeUnused(true, 0);
    EXPECT_FALSE(big->IsResident());
    EXPECT_TRUE(request->IsResident());  // no path: never evicted
}

TEST_F(GLTextureManagerTest, QueueLoadsOnePerFrameInGroupOrder)
{
    const std::string a = image("a.tga", 4, 4), b = image("b.tga", 4, 4), c = image("c.tga", 4, 4);
    const std::string large = image("large.tga", 513, 16);
    mManager->m_iLoadingMode = 1;
    mManager->m_iLoadGroup = 1;
    mManager->m_uiLoadOrder = 5;
    GLTexture* late = mManager->LoadTexture(a.c_str(), nullptr, nullptr, false);
    mManager->m_iLoadGroup = 0;
    mManager->m_uiLoadOrder = 0;
    GLTexture* early = mManager->LoadTexture(b.c_str(), nullptr, nullptr, false);
    GLTexture* discarded = mManager->LoadTexture(c.c_str(), nullptr, nullptr, false);
    GLTexture* tooLarge = mManager->LoadTexture(large.c_str(), nullptr, nullptr, false);
    mManager->m_iLoadingMode = 0;
    ASSERT_NE(nullptr, late);
    EXPECT_EQ(2, late->m_iRefCount);
    EXPECT_FALSE(early->IsResident());

    int count = 0, done = -1, total = -1;
    mManager->PreAsynLoading(&count);
    EXPECT_EQ(3, count);
    mManager->GetLoadingStatus(&done, &total);
    EXPECT_EQ(0, done);
    EXPECT_EQ(4, total);

    discarded->MarkDiscard();
    std::vector<GLTexture*> loaded;
    while (GLTexture* texture = mManager->LoadOneAsynTexture()) {
        loaded.push_back(texture);
        sys::addFrameCount();
        mManager->GetLoadingStatus(&done, nullptr);
        EXPECT_EQ(texture == early ? 1 : texture == tooLarge ? 3 : 4, done);
    }
    EXPECT_EQ((std::vector<GLTexture*>{early, tooLarge, late}), loaded);
    EXPECT_TRUE(early->IsResident());
    EXPECT_TRUE(late->IsResident());
    EXPECT_FALSE(discarded->IsResident());
    EXPECT_FALSE(tooLarge->IsResident());  // queued loads refuse more than 512 pixels

    mManager->ClearAsynLoadingCache();
    EXPECT_EQ(1, late->m_iRefCount);
    mManager->GetLoadingStatus(&done, &total);
    EXPECT_EQ(0, total);
    EXPECT_NE(0u, tooLarge->GetID());  // loading at once has no size limit
}

// Counts the opens of one file in a folder, whatever opens it, through the
// kernel's file events. Closes are watched too: the kernel folds an event
// into the same one just before it, and an open always follows a close.
class OpenCounter {
public:
    OpenCounter(const std::string& folder, std::string name) : mName(std::move(name))
    {
        mFd = inotify_init1(IN_NONBLOCK);
        EXPECT_GE(mFd, 0);
        EXPECT_GE(inotify_add_watch(mFd, folder.c_str(), IN_OPEN | IN_CLOSE), 0);
    }
    ~OpenCounter() { close(mFd); }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    // The opens since the last call.
    int take()
    {
        int opens = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(mFd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opens += (event->mask & IN_OPEN) && event->len && mName == event->name;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return opens;
    }

private:
    std::string mName;
    int mFd = -1;
};

// A file that cannot be decoded is read once: a texture that keeps asking
// for it (each draw of a queued texture, each load of the same path) neither
// reads it again nor reports it again, until the file changes; then it is
// tried again, and a mended file shows.
TEST_F(GLTextureManagerTest, ABrokenFileIsNotReadAgainUntilItChanges)
{
    Bytes broken = pngImage(4, 4);
    broken.resize(broken.size() - 20);  // the image data cut short
    const std::string path = write("broken.png", broken);
    OpenCounter opens(mDir, "broken.png");
    GLTexture* texture = queued(path);
    ASSERT_NE(nullptr, texture);
    testing::internal::CaptureStdout();
    EXPECT_EQ(texture, mManager->LoadOneAsynTexture());
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("not a readable PNG"));
    EXPECT_FALSE(texture->IsResident());
    EXPECT_EQ(1, opens.take());

    testing::internal::CaptureStdout();
    for (int use = 0; use < 3; ++use)
        EXPECT_EQ(0u, texture->GetID()) << use;
    EXPECT_EQ(nullptr, mManager->LoadTexture(path.c_str(), "other", nullptr, false));
    EXPECT_EQ(std::string::npos, testing::internal::GetCapturedStdout().find("not a readable PNG"));
    EXPECT_EQ(0, opens.take());

    // Broken again, as long as before: only the file's times and inode tell.
    ASSERT_EQ(0, rename(write("other.png", broken).c_str(), path.c_str()));
    testing::internal::CaptureStdout();
    EXPECT_EQ(0u, texture->GetID());
    EXPECT_EQ(0u, texture->GetID());
    EXPECT_EQ(1u, occurrences(testing::internal::GetCapturedStdout(), "not a readable PNG"));
    EXPECT_EQ(1, opens.take());

    write("broken.png", pngImage(4, 4));
    opens.take();  // the write's own
    EXPECT_NE(0u, texture->GetID());
    EXPECT_TRUE(texture->IsResident());
    EXPECT_EQ(1, opens.take());
    mManager->ClearAsynLoadingCache();
}

// An image that decodes but needs more than the whole texture memory can
// never load: it is refused once with a line naming it, read no more while
// the file stays the same, and evicts nothing on the way (the textures it
// would push out would only load again at their next draw).
TEST_F(GLTextureManagerTest, AnImageLargerThanTheTextureMemoryIsReadOnceAndEvictsNothing)
{
    GLTexture* small[2] = {mManager->LoadTexture(image("s0.tga", 16, 16).c_str(), nullptr, nullptr, false),
                           mManager->LoadTexture(image("s1.tga", 16, 16).c_str(), nullptr, nullptr, false)};
    ASSERT_TRUE(small[0] && small[1]);
    GLTextureManager::s_MaxVRamSize = static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem + 8 * 16 * 16 * 4);
    const std::string path = write("huge.png", pngImage(64, 64));
    ASSERT_GT(64u * 64 * 4, static_cast<unsigned>(GLTextureManager::s_MaxVRamSize));
    OpenCounter opens(mDir, "huge.png");
    const std::string refusal = "texture " + path + " needs 0.02 MB, more than the whole texture memory";

    GLTexture* texture = queued(path);
    ASSERT_NE(nullptr, texture);
    testing::internal::CaptureStdout();
    EXPECT_EQ(texture, mManager->LoadOneAsynTexture());
    for (int draw = 0; draw < 5; ++draw) {
        fixtures::advanceMs(16);
        for (GLTexture* other : small)
            EXPECT_NE(0u, other->GetID());
        EXPECT_EQ(0u, texture->GetID()) << draw;
    }
    EXPECT_EQ(nullptr, mManager->LoadTexture(path.c_str(), "again", nullptr, false));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, occurrences(said, refusal)) << said;
    EXPECT_EQ(0u, occurrences(said, "Release Texture")) << said;
    EXPECT_EQ(1, opens.take());
    for (GLTexture* other : small)
        EXPECT_TRUE(other->IsResident());

    // Changed, it is read again.
    write("huge.png", pngImage(64, 64));
    opens.take();  // the write's own
    EXPECT_EQ(0u, texture->GetID());
    EXPECT_EQ(1, opens.take());

    mManager->ClearAsynLoadingCache();
}

// A picture that fits the budget but not the room the other textures leave
// (a texture made in memory, never evicted, and one from a file, evicted in
// vain) is refused with one line naming it and tried again only once texture
// memory has been freed: its draws meanwhile read nothing and weigh nothing
// for eviction. Memory freed but still too little: one more try. Enough: it
// loads at its next draw and shows.
TEST_F(GLTextureManagerTest, APictureWithoutRoomWaitsUntilTextureMemoryIsFreed)
{
    const unsigned picture = 64 * 64 * 4, small = 16 * 16 * 4;
    GLTextureManager::s_MaxVRamSize =
        static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem + picture + small + 100);
    const Bytes pixels(64 * 64 * 4, 7);
    GLTexture* inMemory = mManager->LoadTextureFromTextureData(pixels.data(), 64, 64, 32, "in memory", 0, 0, false);
    GLTexture* other = mManager->LoadTexture(image("other.tga", 16, 16).c_str(), nullptr, nullptr, false);
    ASSERT_TRUE(inMemory && other);
    nextFrames(2);
    const std::string path = image("page.tga", 64, 64, 77);
    OpenCounter opens(mDir, "page.tga");
    const std::string refusal = "texture " + path + " has no room in texture memory";

    testing::internal::CaptureStdout();
    GLTexture* texture = queued(path);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture, mManager->LoadOneAsynTexture());
    for (int draw = 0; draw < 5; ++draw) {
        fixtures::advanceMs(16);
        EXPECT_EQ(0u, texture->GetID()) << draw;
    }
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, opens.take());
    EXPECT_EQ(1u, occurrences(said, refusal)) << said;
    EXPECT_EQ(0u, occurrences(said, "failed")) << said;
    EXPECT_EQ(1u, occurrences(said, "Out of VRAM")) << said;
    EXPECT_FALSE(other->IsResident()) << "evicted by the one try";

    // Freed, but not enough: one try, then it waits again.
    EXPECT_NE(0u, other->GetID());
    mManager->ReleaseTexture(other);
    testing::internal::CaptureStdout();
    for (int draw = 0; draw < 3; ++draw)
        EXPECT_EQ(0u, texture->GetID()) << draw;
    said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, opens.take());
    EXPECT_EQ(0u, occurrences(said, refusal)) << said;
    EXPECT_EQ(1u, occurrences(said, "Out of VRAM")) << said;

    mManager->ReleaseTexture(inMemory);
    const unsigned name = texture->GetID();
    EXPECT_NE(0u, name);
    EXPECT_EQ(1, opens.take());
    EXPECT_EQ(77, fixtures::drawAndRead(name, 1, 1)[0]);
    mManager->ClearAsynLoadingCache();
}

// A page of pictures that need more than the texture memory, drawn frame
// after frame in different ways: a texture drawn in this frame or the one
// before is never evicted for another, so once the page has settled no
// picture is read, uploaded or evicted any more, and the pictures that did
// not fit are refused with one line each. Evicting one another, they were
// read, decoded and uploaded again every frame.
TEST_F(GLTextureManagerTest, PicturesOnScreenAreNotEvictedForEachOther)
{
    struct Case {
        const char* road;
        int pictures;
        int room;  // pictures the budget holds
        bool (*drawn)(int picture, int frame);
        bool reversedInOddFrames;
    };
    const Case cases[] = {
        {"one page", 8, 5, [](int, int) { return true; }, false},
        {"a picture every other frame", 6, 5, [](int picture, int frame) { return picture != 0 || frame % 2 == 0; },
         false},
        {"two pages drawn in turn", 8, 5, [](int picture, int frame) { return picture % 2 == frame % 2; }, false},
        {"in reverse order every other frame", 8, 5, [](int, int) { return true; }, true},
    };
    const unsigned side = 32, bytes = side * side * 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        mManager->Clear();
        GLTextureManager::s_MaxVRamSize =
            static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem + unsigned(c.room) * bytes);
        std::vector<GLTexture*> page;
        for (int i = 0; i < c.pictures; ++i)
            page.push_back(queued(image(std::string("p") + std::to_string(i) + ".tga", side, side, uint8_t(i))));
        testing::internal::CaptureStdout();
        while (mManager->LoadOneAsynTexture()) {
        }
        std::string settling;
        for (int frame = 0; frame < 40; ++frame) {
            if (frame == 8) {
                settling = testing::internal::GetCapturedStdout();
                testing::internal::CaptureStdout();
            }
            nextFrames(1);
            const bool reverse = c.reversedInOddFrames && frame % 2;
            for (int k = 0; k < c.pictures; ++k) {
                const int i = reverse ? c.pictures - 1 - k : k;
                if (c.drawn(i, frame))
                    page[size_t(i)]->GetID();
            }
        }
        const std::string later = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0u, occurrences(later, "Load Texture")) << later;
        EXPECT_EQ(0u, occurrences(later, "Release Texture")) << later;
        EXPECT_EQ(0u, occurrences(later, "Out of VRAM")) << later;
        int resident = 0;
        for (GLTexture* texture : page)
            resident += texture->IsResident();
        EXPECT_LE(resident, c.room);
        EXPECT_GE(resident, c.room - 1);
        for (int i = 0; i < c.pictures; ++i)
            EXPECT_LE(occurrences(settling + later, "p" + std::to_string(i) + ".tga has no room"), 1u) << i;
        mManager->ClearAsynLoadingCache();
    }
}

// Pictures refused for want of room come back once memory is freed by
// anything but their page's own loads: another page's pictures load once the
// first page is no longer drawn, the first page's come back when it is
// turned to again and the other page's pictures are released, and all of
// them once a texture made in memory (as a font's atlas is) goes too.
TEST_F(GLTextureManagerTest, RefusedPicturesComeBackOnceMemoryIsFreed)
{
    const unsigned side = 32, bytes = side * side * 4;
    GLTextureManager::s_MaxVRamSize = static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem + 6 * bytes);
    const Bytes pixels(size_t(bytes) * 2, 5);
    GLTexture* atlas = mManager->LoadTextureFromTextureData(pixels.data(), side * 2, side, 32, "atlas", 0, 0, false);
    ASSERT_NE(nullptr, atlas);
    auto loadPage = [&](const std::string& name, int count) {
        std::vector<GLTexture*> page;
        for (int i = 0; i < count; ++i)
            page.push_back(queued(image(name + std::to_string(i) + ".tga", side, side, uint8_t(10 * i + 1))));
        while (mManager->LoadOneAsynTexture()) {
        }
        return page;
    };
    // Frames of drawing the page; how many of its pictures show.
    auto show = [&](const std::vector<GLTexture*>& page, int frames) {
        int shown = 0;
        for (int frame = 0; frame < frames; ++frame) {
            nextFrames(1);
            shown = 0;
            for (GLTexture* texture : page)
                shown += texture->GetID() != 0;
        }
        return shown;
    };
    testing::internal::CaptureStdout();
    const std::vector<GLTexture*> first = loadPage("a", 6);
    EXPECT_EQ(4, show(first, 4));

    const std::vector<GLTexture*> second = loadPage("b", 3);
    EXPECT_EQ(3, show(second, 3));

    for (GLTexture* texture : second)
        mManager->ReleaseTexture(texture);
    mManager->ClearAsynLoadingCache();
    EXPECT_EQ(4, show(first, 3));
    mManager->ReleaseTexture(atlas);
    EXPECT_EQ(6, show(first, 2));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(51, fixtures::drawAndRead(first[5]->GetID(), 1, 1)[0]);
    for (const char* name : {"a4", "a5", "b0"})
        EXPECT_EQ(1u, occurrences(said, std::string(name) + ".tga has no room")) << said;
    for (GLTexture* texture : first)
        mManager->ReleaseTexture(texture);
}

// A picture loaded at once (a box opened over a full page) that finds no
// room beside the pictures on screen is kept unloaded, with one line, not
// refused for good: it shows once the page's pictures are released.
TEST_F(GLTextureManagerTest, APictureLoadedAtOnceWithoutRoomShowsOnceThereIsRoom)
{
    const unsigned side = 32, bytes = side * side * 4;
    GLTextureManager::s_MaxVRamSize = static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem + 2 * bytes);
    GLTexture* page[2] = {mManager->LoadTexture(image("page0.tga", side, side).c_str(), nullptr, nullptr, false),
                          mManager->LoadTexture(image("page1.tga", side, side).c_str(), nullptr, nullptr, false)};
    ASSERT_TRUE(page[0] && page[1]);
    const std::string path = image("thumbnail.tga", side, side, 99);
    testing::internal::CaptureStdout();
    GLTexture* thumbnail = mManager->LoadTexture(path.c_str(), nullptr, nullptr, false);
    for (int frame = 0; frame < 3; ++frame) {
        nextFrames(1);
        for (GLTexture* texture : page)
            EXPECT_NE(0u, texture->GetID());
        EXPECT_EQ(0u, thumbnail ? thumbnail->GetID() : 0u) << frame;
    }
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, thumbnail) << said;
    EXPECT_EQ(1u, occurrences(said, "thumbnail.tga has no room")) << said;
    EXPECT_EQ(0u, occurrences(said, "failed")) << said;

    mManager->ReleaseTexture(page[0]);
    nextFrames(1);
    const unsigned name = thumbnail->GetID();
    ASSERT_NE(0u, name);
    EXPECT_EQ(99, fixtures::drawAndRead(name, 1, 1)[0]);
}

TEST_F(GLTextureManagerTest, AlphaMaskAnswersAtTheCornersAfterAReload)
{
    Bytes pixels;
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x)
            pixels.insert(pixels.end(), {0, 0, 0, static_cast<unsigned char>(x == y ? 255 : 0)});
    const std::string path = write("mask.tga", fixtures::tgaFile(4, 4, 32, 0x28, pixels, false));
    GLTexture* texture = mManager->LoadTexture(path.c_str(), nullptr, nullptr, true);
    ASSERT_NE(nullptr, texture);
    texture->FreeIfUnused(true, 0);
    EXPECT_FALSE(texture->IsResident());
    EXPECT_EQ(1, texture->GetAlphaMaskValue(0, 0));
    EXPECT_TRUE(texture->IsResident());
    EXPECT_EQ(0, texture->GetAlphaMaskValue(3, 0));
    EXPECT_EQ(0, texture->GetAlphaMaskValue(0, 3));
    EXPECT_EQ(1, texture->GetAlphaMaskValue(3, 3));
}

TEST_F(GLTextureManagerTest, ReleasedTextureIsRebuiltFromTheImageCache)
{
    Imgc_SetEnable(true);
    Imgc_Clear();
    const std::string path = image("cached.tga", 2, 2, 40);
    GLTexture* texture = mManager->LoadTexture(path.c_str(), nullptr, nullptr, true);
    ASSERT_NE(nullptr, texture);
    mManager->ReleaseTexture(texture);
    // The file changes; the cache still holds what was uploaded.
    image("cached.tga", 2, 2, 200);
    texture = mManager->LoadTexture(path.c_str(), nullptr, nullptr, true);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(40, fixtures::drawAndRead(texture->GetID(), 2, 2)[0]);
    EXPECT_EQ(1, texture->GetAlphaMaskValue(1, 1));
    mManager->ReleaseTexture(texture);
    Imgc_Clear();
    texture = mManager->LoadTexture(path.c_str(), nullptr, nullptr, true);
    EXPECT_EQ(200, fixtures::drawAndRead(texture->GetID(), 2, 2)[0]);
}

// PNG pixels go to the GPU as decoded; the image data cache keeps the decoded
// buffer itself, and a texture rebuilt from it shows what the file showed.
TEST_F(GLTextureManagerTest, DecodedPngTexturesAreRebuiltFromTheImageCache)
{
    struct Case {
        int colourType;
        unsigned channels;
    };
    const Case cases[] = {
        {PNG_COLOR_TYPE_RGB_ALPHA, 4}, {PNG_COLOR_TYPE_RGB, 3}, {PNG_COLOR_TYPE_GRAY_ALPHA, 2}, {PNG_COLOR_TYPE_GRAY, 1}};
    auto png = [this](const Case& c, unsigned char shade) {
        Bytes pixels;
        for (unsigned i = 0; i < 3 * 2; ++i)
            for (unsigned k = 0; k < c.channels; ++k)
                pixels.push_back(k + 1 == c.channels && c.channels % 2 == 0 ? 255 : static_cast<unsigned char>(shade + i));
        return write("cached.png", fixtures::pngFile(3, 2, c.colourType, 8, pixels));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colourType);
        Imgc_SetEnable(true);
        Imgc_Clear();
        const std::string path = png(c, 40);
        GLTexture* texture = mManager->LoadTexture(path.c_str(), nullptr, nullptr, false);
        ASSERT_NE(nullptr, texture);
        const Bytes first = fixtures::drawAndRead(texture->GetID(), 3, 2);
        EXPECT_EQ(45, first[5 * 4]);
        mManager->ReleaseTexture(texture);
        png(c, 200);
        texture = mManager->LoadTexture(path.c_str(), nullptr, nullptr, false);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(first, fixtures::drawAndRead(texture->GetID(), 3, 2));
        mManager->ReleaseTexture(texture);
        Imgc_Clear();
        texture = mManager->LoadTexture(path.c_str(), nullptr, nullptr, false);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(205, fixtures::drawAndRead(texture->GetID(), 3, 2)[5 * 4]);
        mManager->ReleaseTexture(texture);
    }
    Imgc_Clear();
}

// Eviction-needing requests less than a second apart come in a burst; from
// the fourth on, a few more candidates than needed are evicted.
TEST_F(GLTextureManagerTest, BurstsOfRequestsEvictMore)
{
    std::vector<GLTexture*> textures;
    for (int i = 0; i < 9; ++i)
        textures.push_back(
            mManager->LoadTexture(image("t" + std::to_string(i) + ".tga", 4, 4).c_str(), nullptr, nullptr, false));
    auto resident = [&] {
        int n = 0;
        for (GLTexture* texture : textures)
            n += texture->IsResident();
        return n;
    };
    auto fullRequire = [&] {
        GLTextureManager::s_MaxVRamSize = static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem);
        sys::addFrameCount();
        sys::addFrameCount();
        fixtures::advanceMs(300);
        return mManager->Require(64);
    };
    // The very first eviction in a process counts as following one; after it,
    // a pause of more than a second starts a fresh burst.
    fullRequire();
    fixtures::advanceMs(2000);
    const int evictedEach[] = {1, 1, 1, 2};
    for (int expected : evictedEach) {
        const int before = resident();
        EXPECT_EQ(1, fullRequire());
        EXPECT_EQ(before - expected, resident());
    }
    // A request that fits ends the burst.
    GLTextureManager::s_MaxVRamSize = static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem + 64);
    EXPECT_EQ(1, mManager->Require(64));
    const int before = resident();
    EXPECT_EQ(1, fullRequire());
    EXPECT_EQ(before - 1, resident());
    // Nothing left to evict: the request fails.
    for (GLTexture* texture : textures)
        texture->FreeIfUnused(true, 0);
    GLTextureManager::s_MaxVRamSize = static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem);
    EXPECT_EQ(0, mManager->Require(64));
}

TEST_F(GLTextureManagerTest, MemoryImagesDecodeAsUdiThenTga)
{
    const Bytes udi = fixtures::udiFile({2, 1, 7, 8, 0}, {10, 20}, true);
    GLTexture* luminance = mManager->LoadTextureFromMemory(udi.data(), udi.size(), "udi", true);
    ASSERT_NE(nullptr, luminance);
    EXPECT_EQ(7u, luminance->GetFormat());
    EXPECT_TRUE(luminance->m_sPath.empty());
    EXPECT_EQ((Bytes{10, 10, 10, 255, 20, 20, 20, 255}), fixtures::drawAndRead(luminance->GetID(), 2, 1));
    EXPECT_EQ(luminance, mManager->LoadTextureFromMemory(udi.data(), udi.size(), "udi", true));
    EXPECT_EQ(2, luminance->m_iRefCount);

    const Bytes tga = fixtures::tgaFile(1, 1, 24, 0x20, {3, 2, 1}, false);
    GLTexture* rgb = mManager->LoadTextureFromMemory(tga.data(), tga.size(), "tga", false);
    ASSERT_NE(nullptr, rgb);
    EXPECT_EQ((Bytes{1, 2, 3, 255}), fixtures::drawAndRead(rgb->GetID(), 1, 1));

    const Bytes garbage(64, 0x5A);
    EXPECT_EQ(nullptr, mManager->LoadTextureFromMemory(garbage.data(), garbage.size(), "garbage", false));
    EXPECT_EQ(nullptr, mManager->FindTextureByName("garbage"));
}

TEST_F(GLTextureManagerTest, PixelDataTexturesAreSharedByNameAndNeverEvicted)
{
    const Bytes pixels = {1, 2, 3, 4, 5, 6};
    unsigned id = 99;
    EXPECT_EQ(nullptr, mManager->LoadTexture(const_cast<unsigned char*>(pixels.data()), 2, 1, 24, nullptr, &id, false));
    EXPECT_EQ(0u, id);
    GLTexture* texture =
        mManager->LoadTexture(const_cast<unsigned char*>(pixels.data()), 2, 1, 24, "pixels", &id, false);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture->m_uiID, id);
    EXPECT_EQ(texture, mManager->LoadTexture(nullptr, 0, 0, 0, "pixels", nullptr, false));
    mManager->FreeUnused(true, 0);
    EXPECT_TRUE(texture->IsResident());

    const unsigned first = GLTextureManager::GenUiqueTempId();
    EXPECT_EQ(first + 1, GLTextureManager::GenUiqueTempId());
}

} // namespace
