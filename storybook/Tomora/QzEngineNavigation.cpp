// Page navigation of the book engine: the current spread and page, the
// marked destination, the walks along the reading path and its branches.
#include "Tomora/QzEngine.h"

#include "DataBase/PathingNode.h"
#include "GEBase/trace.h"
#include "IStage/ISBranchPopup.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISSndSequencer.h"
#include "Tomora/MusicAndAmbient.h"
#include "Tomora/PageResource.h"
#include "Tomora/ScriptEvents.h"
#include "Tomora/SpreadResource.h"
#include "xui/Core/XuiMessage.h"

namespace Tomora {

namespace {

// The script events of page turns.
enum {
    // The first two are pushed in place of a page turn, when a script has taken that turn over;
    // the last two are pushed once the engine has made its own change.
    kEventGotoNextPage = 12,
    kEventGotoPrevPage = 13,
    kEventPageChanged = 18,
    kEventSpreadChanged = 19,
};

// The result points into the given string, so that string must outlive the use of the pointer and
// must not change meanwhile.
const char* orNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

} // namespace

// The bound is the page total of all spreads plus one: spreads of 2, 4 and 2 pages give 9, so a
// walk may pass over each of the 8 pages once before it counts as a loop.
int QzEngine::walkBound() const
{
    // A walk moves from page to page; more steps than pages means it loops.
    int pages = 0;
    for (const SpreadResource* spread : mSpreads)
        pages += static_cast<int>(spread->pageList.size());
    return pages + 1;
}

// Makes a spread and one of its pages current. An unknown spread is refused before anything
// changes. The page is clamped instead of refused: in a spread of 5 pages, 9 becomes 4 and -1
// becomes 0. A spread without pages still loads, with page index -1 and no current page.
bool QzEngine::internal_LoadSpreadData(int spread, int page)
{
    SpreadResource* record = getSpreadResource(spread);
    if (!record)
        return false;
    if (mCurSpread) {
        mCurSpread->unCache();
        mCurSpread = nullptr;
    }
    if (mCurPage) {
        // The page being left loses its HUD mark here, because the pointer to it is dropped next.
        mCurPage->bLaunchFromHUD = false;
        mCurPage = nullptr;
    }
    record->cache();
    const int count = static_cast<int>(record->pageList.size());
    if (page >= count)
        page = count - 1;
    // A page before the first is the first.
    if (page < 0)
        page = 0;
    mCurSpreadIndex = spread;
    mCurSpread = record;
    if (count > 0) {
        mCurPageIndex = page;
        mCurPage = record->pageList[page];
        mCurPage->bLaunchFromHUD = mPageLoadFromHUD;
    } else {
        mCurPageIndex = -1;
    }
    // The HUD mark serves one page only. It is cleared even when the spread had no page to take
    // it, so it can't stick to a later one.
    mPageLoadFromHUD = false;
    mPageCount = count;
    mSpreadCount = spreadNum();
    markStepNode(spread, mCurPageIndex);
    return true;
}

// Turns to a page of the spread that is already loaded. Unlike internal_LoadSpreadData it refuses
// a page out of range, and then changes nothing and notifies nobody. Turning to the page that is
// already current runs the full sequence again.
bool QzEngine::internal_ChangePage(int page)
{
    if (page < 0 || page >= pageNum())
        return false;
    mCurPage->bLaunchFromHUD = false;
    mCurPageIndex = page;
    mCurPage = mCurSpread->pageList[page];
    mCurPage->bLaunchFromHUD = mPageLoadFromHUD;
    mPageLoadFromHUD = false;
    // Listeners are told only after index, page pointer and HUD mark agree, so they read the new
    // page from the engine.
    mSigPageChanged.emit();
    if (_XUIOBJ* scene = ISCore_GetSpread()) {
        int index = page;
        XUIMessage message;
        XuiMessage(&message, XM_IS_STAGE_PAGE_CHANGED);
        message.cbData = sizeof(index);
        // The message carries the address of a local copy, so a receiver must not keep the pointer
        // after the broadcast.
        message.pvData = &index;
        XuiBroadcastMessage(scene, &message);
    }
    refreshReadMode(static_cast<EReadMode>(-1));
    markStepNode(mCurSpreadIndex, page);
    pushScriptEvent(kEventPageChanged);
    return true;
}

bool QzEngine::setPage(int pageIndex)
{
    if (!internal_ChangePage(pageIndex))
        return false;
    // Tested after the page change, which has already refreshed the read mode, and applied before
    // the intro state is entered.
    if (mReadToMeWish || mReadMode == ERM_ReadToMe)
        setReadMode(ERM_ReadToMe, false);
    switchTo(ESS_Intro);
    return true;
}

// Moves within the current spread only. On its last page the first test fails and nothing is
// changed, so the caller learns that the spread is used up.
bool QzEngine::internal_StepIntoNextPage() { return hasNextPage() && setPage(mCurPageIndex + 1); }

// Only hands the target to the loading state; the current spread and page are not replaced in this
// method.
void QzEngine::launchSpread(int spread, int page, EReadMode)
{
    LoadingStateParam param;
    param.spreadIndex = spread;
    param.pageIndex = page;
    switchToWithData(ESS_Loading, param);
    refreshReadMode(static_cast<EReadMode>(-1));
}

// Stores the target unchecked, because launchDestinationPage looks the page up before using it. A
// pair of -1 means that nothing is marked.
void QzEngine::markDestinationPage(int spread, int page, EReadMode mode)
{
    mDestSpread = spread;
    mDestPage = page;
    mDestReadMode = mode;
}

// Must be called before the page becomes current: internal_LoadSpreadData or internal_ChangePage
// hands the value to that page and resets it.
void QzEngine::markPageLoadFromHUD(bool fromHUD) { mPageLoadFromHUD = fromHUD; }

// Starts the marked page as a game, as a page of the current spread or through loading, and
// reports the resulting state if asked. A missing page leaves sound, state and the mark as they
// were.
void QzEngine::launchDestinationPage(ESpreadState* out)
{
    const PageResource* page = getPageResource(mDestSpread, mDestPage);
    if (!page) {
        TRACE_ALWAYS("QzEngine: the destination page %d of spread %d is not in the book; nothing is launched",
                     mDestPage, mDestSpread);
        if (out)
            *out = getCurrentStateId();
        return;
    }
    ISSnd_StopAllSpeechSequencer();
    mMusicAndAmbient->stop();

    // The stage emptied the book layer for the game: after it even a page of
    // the current spread comes back through the loading state.
    const bool afterGame = getCurrentStateId() == ESS_MiniGame;
    ESpreadState state = ESS_Intro;
    bool launched = false;
    if (page->miniGameID != MGID_INVALID) {
        // A game straight after a game: the engine leaves the finished game's
        // state first, else the stage refuses the new one as already running.
        if (afterGame)
            forgetCurrentState();
        launched = launchMiniGame(page->miniGameID, mPageLoadFromHUD, true);
        // A game queued behind the transition scene counts as launched too, so this state can be
        // reported before the game itself has started.
        if (launched)
            state = ESS_MiniGame;
        else
            TRACE_ALWAYS("QzEngine: the mini-game %d of page %s did not start; the page opens as a page",
                         static_cast<int>(page->miniGameID), page->pageName.c_str());
    }
    // The flag afterGame was taken before the finished game's state was forgotten, so a refused
    // second game still brings its page back through loading.
    if (!launched)
        state = openPage(mDestSpread, mDestPage, static_cast<EReadMode>(mDestReadMode), afterGame);
    if (out)
        *out = state;
    // Cleared last, since the launch above reads the marked spread, page and mode.
    markDestinationPage(-1, -1, static_cast<EReadMode>(-1));
}

ESpreadState QzEngine::openPage(int spread, int page, EReadMode mode, bool afterGame)
{
    // The spread pointer is tested as well as the index, because a page can be turned in place
    // only while its spread is loaded.
    if (!afterGame && mCurSpread && spread == mCurSpreadIndex) {
        internal_ChangePage(page);
        switchTo(ESS_Intro);
        return ESS_Intro;
    }
    launchSpread(spread, page, mode);
    return ESS_Loading;
}

// Looks for the next page to show and marks it, or offers a branch. If page A leads to B, which a
// filter rejects, and B leads to C, the first query yields B, the second yields C, and C is
// marked. The result is false only when a script takes the turn over; it is true even if no page
// was found.
bool QzEngine::internal_GotoNextPage()
{
    if (hasScriptDelegateTag(ESTN_Delegate_Next_Page)) {
        pushScriptEvent(kEventGotoNextPage);
        return false;
    }
    // A new walk replaces any destination marked before it, so a walk that
    // ends in a branch box leaves none.
    markDestinationPage(-1, -1, static_cast<EReadMode>(-1));
    mNextPageCandidates.clear();
    typedef bool (QzEngine::*Filter)(int, int);
    std::vector<Filter> filters{&QzEngine::condition_SkipCheatPage};
    // A mere wish for reading aloud already filters the pages, but only the mode itself stops the
    // walk at the path's end.
    if (mReadMode == ERM_ReadToMe || mReadToMeWish)
        filters.push_back(&QzEngine::condition_RtmPage);
    // Reading to the child, the book is read once: the walk does not go
    // round from the path's end to its start.
    const bool reading = mReadMode == ERM_ReadToMe;
    bool bookEnded = false;

    // Walk on past pages that fail a filter while the path does not branch.
    const int bound = walkBound();
    // The invalid id makes the first query start from the current page; later queries start from
    // the page passed over.
    int nodeId = _PATHING_INVALID_NODE_ID;
    BranchPath::_NodeInfo passed;
    const PageResource* passedPage = nullptr;
    for (int steps = 0;; ++steps) {
        mNextPageCandidates.clear();
        bool atPathEnd = false;
        queryNextPageNodes(mNextPageCandidates, nodeId, &atPathEnd);
        if (reading && atPathEnd) {
            // The last page passed over is the book's end and is shown,
            // unless it starts a game or an activity; else the reading ends
            // on this page.
            mNextPageCandidates.clear();
            // Without a page passed over, the current page is itself the last one, and the reading
            // ends here.
            if (passedPage && passedPage->miniGameID == MGID_INVALID && !passedPage->activityCurriculum)
                mNextPageCandidates.push_back(passed);
            else
                bookEnded = true;
            break;
        }
        if (mNextPageCandidates.empty())
            break;
        const BranchPath::_NodeInfo& first = mNextPageCandidates.front();
        const PageResource* page = getPageResource(first.spreadIndex, first.pageIndex);
        bool passes = page != nullptr;
        for (Filter filter : filters)
            passes = passes && (this->*filter)(first.spreadIndex, first.pageIndex);
        // Only the first candidate is tested. At a branch the walk stops whatever the result,
        // leaving the choice to the reader. A page without a node also stops it, since there is
        // nowhere to walk on from.
        if (passes || mNextPageCandidates.size() != 1 || !page ||
            page->bridgeIdOfPathing == _PATHING_INVALID_NODE_ID)
            break;
        if (steps + 1 >= bound) {
            TRACE_ALWAYS("QzEngine: the reading path after page %s loops; the walk stops at page %s",
                         mCurPage ? mCurPage->pageName.c_str() : "", first.pageName.c_str());
            break;
        }
        // Copied by value, because the reference points into the list that the next round clears.
        passed = first;
        passedPage = page;
        nodeId = page->bridgeIdOfPathing;
    }

    const int count = static_cast<int>(mNextPageCandidates.size());
    // Tested before the count: the candidate list is empty here and would otherwise be reported as
    // an unsupported branch.
    if (bookEnded) {
        endReadToMe();
    } else if (count == 1) {
        markDestinationPage(mNextPageCandidates[0].spreadIndex, mNextPageCandidates[0].pageIndex,
                            static_cast<EReadMode>(-1));
        switchTo(ESS_Outro);
    } else if (count >= 2 && count <= BranchParams::kMaxBranches && mBranchParams) {
        BranchParams& params = *mBranchParams;
        params = BranchParams();
        // The parameters keep pointers into the candidates' strings, so mNextPageCandidates must
        // stay unchanged as long as those pointers are used. A candidate's slot is also the choice
        // number that launchBranchByReservedParams expects.
        for (const BranchPath::_NodeInfo& candidate : mNextPageCandidates) {
            const int slot = params.branchCount;
            params.thumbnails[slot] = orNull(candidate.thumbnail);
            params.texts[slot] = orNull(candidate.text);
            params.tipSequences[slot] = orNull(candidate.tipSequence);
            // One intro serves the whole box: the first candidate that has one supplies it.
            if (!params.introSequence)
                params.introSequence = orNull(candidate.introSequence);
            params.destinations[slot].spreadIndex = candidate.spreadIndex;
            params.destinations[slot].pageIndex = candidate.pageIndex;
            ++params.branchCount;
        }
        ISSpreadBranchSelectionParams box;
        box.caption = "Branch";
        box.text = "Branch";
        box.visualCount = params.branchCount;
        box.imageNames = params.thumbnails;
        box.texts = params.texts;
        box.choiceCount = params.branchCount;
        ISUI_MessageBox_Branch(&box);
    } else {
        // Reached with no candidate, with more than the box can hold, or without branch
        // parameters. No destination is marked and the state stays as it is.
        TRACE_ALWAYS("Number of branch [%d] we don't support!\n", count);
    }
    return true;
}

// Leaves for a destination marked beforehand, without walking the path. The mark is kept, as the
// outro state is entered before anything is launched.
bool QzEngine::internal_GotoNextPage_Dest()
{
    if (!getPageResource(mDestSpread, mDestPage))
        return false;
    switchTo(ESS_Outro);
    pushScriptEvent(kEventSpreadChanged);
    return true;
}

// Walks back to the nearest page that may be shown and launches it at once, where the forward walk
// only marks its page and enters the outro state. If C lies before D but fails the condition, and
// B before C meets it, the walk from D ends at B.
bool QzEngine::internal_GotoPrevPage()
{
    if (hasScriptDelegateTag(ESTN_Delegate_Prev_Page)) {
        pushScriptEvent(kEventGotoPrevPage);
        return false;
    }
    BranchPath::_NodeInfo found;
    int nodeId = mCurPage ? mCurPage->bridgeIdOfPathing : _PATHING_INVALID_NODE_ID;
    const int bound = walkBound();
    for (int steps = 0;; ++steps) {
        BranchPath::_NodeInfo before;
        const PageResource* page = nullptr;
        if (mBranchPath && mBranchPath->getPreNodeInfo(nodeId, before))
            page = getPageResource(before.spreadIndex, before.pageIndex);
        // The start of the path, or a node of no page: back to the first page.
        if (!page || page->bridgeIdOfPathing == _PATHING_INVALID_NODE_ID) {
            getFirstPageNode(found);
            break;
        }
        found = before;
        if (condition_SkipPreTurning(before.spreadIndex, before.pageIndex))
            break;
        if (steps + 1 >= bound) {
            TRACE_ALWAYS("QzEngine: the reading path before page %s loops; the walk goes to the first page",
                         mCurPage ? mCurPage->pageName.c_str() : "");
            // Emptied first, so that a page from the loop is not taken as the target if the path
            // has no first node.
            found = BranchPath::_NodeInfo();
            getFirstPageNode(found);
            break;
        }
        nodeId = page->bridgeIdOfPathing;
    }
    if (found.spreadIndex != -1 && found.pageIndex != -1) {
        markDestinationPage(found.spreadIndex, found.pageIndex, static_cast<EReadMode>(-1));
        launchDestinationPage(nullptr);
    }
    return true;
}

// Lists the nodes that follow the given node, or the current page if the id is invalid. With none
// following, the path's first node is given, so the book goes round. Only atPathEnd tells that
// case from an ordinary next page; it stays false when the node isn't found, though the first node
// is given then too.
void QzEngine::queryNextPageNodes(std::vector<BranchPath::_NodeInfo>& out, int nodeId, bool* atPathEnd) const
{
    out.clear();
    if (atPathEnd)
        *atPathEnd = false;
    if (!mBranchPath)
        return;
    if (nodeId == _PATHING_INVALID_NODE_ID)
        nodeId = mCurPage ? mCurPage->bridgeIdOfPathing : _PATHING_INVALID_NODE_ID;
    std::vector<BranchPath::_NodeInfo> next;
    if (!mBranchPath->getNextNodeInfo(nodeId, next)) {
        TRACE_ALWAYS("Mismatch! Can't find specified spread(%s) and page(%s) in pathing!\n",
                     mCurSpread ? mCurSpread->spreadName.c_str() : "", mCurPage ? mCurPage->pageName.c_str() : "");
        next.clear();
    } else if (next.empty() && atPathEnd) {
        *atPathEnd = true;
    }
    if (next.empty()) {
        BranchPath::_NodeInfo first;
        if (mBranchPath->getFirstNodeInfo(first))
            out.push_back(first);
        return;
    }
    out.swap(next);
}

bool QzEngine::queryPageNode(BranchPath::_NodeInfo& out, int nodeId) const
{
    return mBranchPath && mBranchPath->getNodeInfo(nodeId, out);
}

bool QzEngine::getFirstPageNode(BranchPath::_NodeInfo& out) const
{
    return mBranchPath && mBranchPath->getFirstNodeInfo(out);
}

bool QzEngine::isNextPageBranching() const
{
    return mBranchPath && mCurPage && mBranchPath->isNextNodeBranching(mCurPage->bridgeIdOfPathing);
}

// Needs the current spread to be set already, as its name goes into the trace. A page without a
// node is traced but leaves the path's step where it was.
void QzEngine::markStepNode(int spread, int page)
{
    const PageResource* record = getPageResource(spread, page);
    // One line a page made current, "spread/page", which the host counts.
    if (record && mCurSpread)
        TRACE_ALWAYS("QzEngine: page %s/%s", mCurSpread->spreadName.c_str(), record->pageName.c_str());
    if (mBranchPath && record && record->bridgeIdOfPathing != _PATHING_INVALID_NODE_ID)
        mBranchPath->markCurrentStepNode(record->bridgeIdOfPathing);
}

void QzEngine::launchBranchByReservedParams(int choice)
{
    // With two branches, choices 0 and 1 are accepted, while -1 and 2 are ignored without a change
    // of state.
    if (!mBranchParams || choice < 0 || choice >= mBranchParams->branchCount)
        return;
    const BranchParams::Destination& destination = mBranchParams->destinations[choice];
    if (destination.spreadIndex == -1 || destination.pageIndex == -1)
        return;
    markDestinationPage(destination.spreadIndex, destination.pageIndex, static_cast<EReadMode>(-1));
    switchTo(ESS_Outro);
}

// True means that the page may be shown. An unknown page passes here because the walk rejects it
// by its own test.
bool QzEngine::condition_SkipCheatPage(int spread, int page)
{
    const PageResource* record = getPageResource(spread, page);
    return !record || !record->bCheatPage || mCheatPageEnabled;
}

// The first page passes even if reading aloud isn't allowed on it, so a walk can always come to
// rest at the start of the path.
bool QzEngine::condition_RtmPage(int spread, int page)
{
    BranchPath::_NodeInfo first;
    if (getFirstPageNode(first) && first.spreadIndex == spread && first.pageIndex == page)
        return true;
    return isReadToMeAllowable(spread, page);
}

bool QzEngine::condition_SkipPreTurning(int spread, int page) { return condition_RtmPage(spread, page); }

} // namespace Tomora
