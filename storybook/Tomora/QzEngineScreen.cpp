// The engine's white full-screen fade, its movie playback and the binding of
// a loaded spread scene's story texts and end-of-book answer buttons.
#include "Tomora/QzEngine.h"

#include "BaseFramework/AppGameManager.h"
#include "DataBase/StoryTextBase.h"
#include "IStage/ISButton.h"
#include "IStage/ISCore.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISObjectCast.h"
#include "IStage/IStageModule.h"
#include "Platform/Quorvel/VideoPlayer.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/PageResource.h"
#include "Tomora/SpreadResource.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiRender_GL.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace Tomora {

namespace {

// The screen stays covered this long between covering and uncovering.
const float kFadeHoldMs = 100.0f;

// Word times of a story text none of whose words is narrated: one every 75 ms.
const int kFallbackWordStepMs = 75;

// The end-of-book answer buttons are those whose id begins so.
const char kEobButtonPrefix[] = "EOB_Question";

// A stored layout value other than the unset -1.
bool isSet(float value) { return std::fabs(value - -1.0f) > FLT_EPSILON; }

// The narration times in milliseconds of the words that take a highlight; a
// text none of whose words takes one gets a time every 75 ms for each word.
std::vector<int> highlightTimesOf(const StoryText& story)
{
    std::vector<int> times;
    for (const Word& word : story.words) {
        if (!(word.flags & Word::kNotNarrated))
            times.push_back(static_cast<int>(word.time * 1000.0f));
    }
    if (times.empty()) {
        for (size_t i = 0; i < story.words.size(); ++i)
            times.push_back(static_cast<int>(i + 1) * kFallbackWordStepMs);
    }
    return times;
}

// Makes the story-text control the presenter of its page and level in the
// spread, and fills it with that page's text, layout and word times; a
// control of another level or page, or without a text, keeps its own.
void bindStoryText(QzEngine& engine, SpreadResource* spread, _XUIOBJ* element, IStage::ISMediaText& text)
{
    const int level = text.m_nLevel;
    const int page = text.m_nPage - 1;
    if (!spread || level < 1 || level > 3 || page < 0 || page >= static_cast<int>(spread->pageList.size()))
        return;
    spread->pageList[page]->storyTextPresenters[level - 1] = XuiGetOuter(element);
    StoryText* story = engine.getStoryText(page, static_cast<ELevelId>(level), engine.getCurSpreadIndex());
    if (!story)
        return;
    if (isSet(story->width) && isSet(story->height))
        XuiElementSetBounds(element, story->width, story->height);
    if (isSet(story->x) && isSet(story->y)) {
        const XUIVector position{story->x, story->y, 0.0f};
        XuiElementSetPosition(element, &position);
    }
    text.m_nLeading = engine.getStoryTextLeading();
    text.ReflushContent(*story);
    text.ReflushHighlight(highlightTimesOf(*story));
}

} // namespace

bool QzEngine::beginFadeEffect(float duration, FadeEffectCallback* callback)
{
    if (mFadeStage != 0)
        return false;
    mFadeStage = 1;
    mFadeAlpha = 0.0f;
    mFadeHoldTime = 0.0f;
    mFadeCallback = callback;
    mFadeRate = static_cast<float>(0.5 / static_cast<double>(duration));
    if (callback)
        callback->notify(FadeEffectCallback::EFS_Begin);
    return true;
}

void QzEngine::tickFadeEffect(float ms)
{
    switch (mFadeStage) {
    case 1:
        if (mFadeAlpha >= 1.0f) {
            mFadeAlpha = 1.0f;
            mFadeStage = 2;
            if (mFadeCallback)
                mFadeCallback->notify(FadeEffectCallback::EFS_Full);
        } else {
            mFadeAlpha = std::min(mFadeAlpha + ms * mFadeRate, 1.0f);
        }
        break;
    case 2:
        if (mFadeHoldTime >= kFadeHoldMs)
            mFadeStage = 3;
        else
            mFadeHoldTime += ms;
        break;
    case 3:
        if (mFadeAlpha <= 0.0f) {
            mFadeStage = 0;
            if (mFadeCallback)
                mFadeCallback->notify(FadeEffectCallback::EFS_Finished);
        } else {
            mFadeAlpha = std::max(mFadeAlpha - ms * mFadeRate, 0.0f);
        }
        break;
    default:
        break;
    }
}

void QzEngine::renderFadeFffect()
{
    if (mFadeStage == 0)
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const uint32_t alpha = static_cast<uint32_t>(mFadeAlpha * 255.0f);
    Xui::XuiDrawQuad(0.0f, 0.0f, static_cast<float>(GScreenWidth), static_cast<float>(GScreenHeight),
                     (alpha << 24) | 0xFFFFFFu);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

bool QzEngine::playMovie(const std::string& file)
{
    if (isMoviePlaying())
        return false;
    // A finished movie's player goes before the next one is made.
    if (mMoviePlayer)
        stopMoviePlaying();
    mMoviePlayer = new VideoPlayer();
    mMoviePlayer->SetVideoPath(mBookBasePath);
    mMoviePlayer->OpenVideoPlayer();
    if (mMoviePlayer->PlayVideo(file) != EVEC_OK) {
        // A player that could not play is closed at once, so it never
        // counts as playing.
        mMoviePlayer->CloseVideoPlayer();
        delete mMoviePlayer;
        mMoviePlayer = nullptr;
        return false;
    }
    mMusicAndAmbient->pauseMusic();
    mMusicAndAmbient->pauseAmbient();
    return true;
}

bool QzEngine::isMoviePlaying() { return mMoviePlayer && !mMoviePlayer->IsFinished(); }

void QzEngine::stopMoviePlaying()
{
    if (mMoviePlayer) {
        if (!mMoviePlayer->IsFinished())
            mMoviePlayer->StopVideo();
        mMoviePlayer->CloseVideoPlayer();
        delete mMoviePlayer;
        mMoviePlayer = nullptr;
    }
    mMusicAndAmbient->resumeAmbient();
    mMusicAndAmbient->resumeMusic();
}

void QzEngine::renderMovie() {}

bool QzEngine::internal_CacheStageObjects()
{
    SpreadResource* spread = mCurSpread;
    // Handles of an earlier scene of the spread are gone with it.
    if (spread) {
        for (PageResource* page : spread->pageList)
            std::fill(std::begin(page->storyTextPresenters), std::end(page->storyTextPresenters), nullptr);
    }
    std::vector<_XUIOBJ*> buttons;
    Xui::XuiElement_ForEach(
        ISCore_CurrentScene(IStage::NavID_Book),
        [this, spread, &buttons](_XUIOBJ* element) {
            if (IStage::ISMediaText* text = IStage::ISObjectCast<IStage::ISMediaText>(element)) {
                bindStoryText(*this, spread, element, *text);
                return;
            }
            if (XuiIsInstanceOf(element, IStage::ISButton::s_hClass)) {
                const char* id = Xui::XuiObjectId(element);
                if (id && std::strncmp(id, kEobButtonPrefix, sizeof(kEobButtonPrefix) - 1) == 0)
                    buttons.push_back(element);
            }
        },
        true);

    std::stable_sort(buttons.begin(), buttons.end(), [](_XUIOBJ* a, _XUIOBJ* b) {
        return std::strcmp(Xui::XuiObjectId(a), Xui::XuiObjectId(b)) < 0;
    });
    if (spread) {
        // The first three are the answers, hidden until the quiz shows them;
        // slots of an earlier scene are emptied.
        const size_t slots = sizeof(spread->eobAnswers) / sizeof(spread->eobAnswers[0]);
        const size_t count = std::min(buttons.size(), slots);
        for (size_t i = 0; i < slots; ++i)
            spread->eobAnswers[i] = i < count ? XuiGetOuter(buttons[i]) : nullptr;
        for (size_t i = 0; i < count; ++i)
            XuiElementSetShow(buttons[i], 0);
        spread->eobAnswerCount = static_cast<int>(count);
    }
    return true;
}

} // namespace Tomora
