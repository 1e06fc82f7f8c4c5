/*
 * Carves one heap buffer per pool into equal slots, each a header followed by a payload, so header
 * and payload are found from each other by a fixed offset. The simple pool reuses blocks in the
 * order they came back; the list pool reuses the latest freed block first and keeps the handed-out
 * ones linked by age. Object new and delete go to whichever pool the shared current-pool pointer
 * names at that moment. No locking is done here.
 */
#include "GEBase/MemoryPool.h"

#include "GEBase/GFHeap.h"
#include "GEBase/trace.h"

#include <algorithm>
#include <cstring>

FXMemoryPool::FXMemoryPool(unsigned blockSize, unsigned blockNum)
    : mMaxBlockNum(blockNum), mBlockSize(blockSize), mUsedNum(0), mBuffer(nullptr), mPayloadSize(0)
{
    // Only the sizes are set here; the derived constructor allocates mBuffer afterwards, so the
    // check stops a zero size or count before any allocation.
    FATAL_CHECK(mBlockSize && mMaxBlockNum);
}

FXMemoryPool::~FXMemoryPool()
{
    if (mBuffer) {
        gf_free(mBuffer);
        mBuffer = nullptr;
    }
}

namespace {
size_t simplePayloadSize(unsigned blockSize)
{
    // A free payload holds the link to the next free one.
    return std::max<size_t>(blockSize, sizeof(void*));
}

char*& nextFree(char* payload) { return *reinterpret_cast<char**>(payload); }
} // namespace

// One slot more than asked for is made, since one must stay behind as the sentinel. With 16-byte
// alignment, a block size of 20 gives a payload of 32 and a slot of 48 bytes.
FXMemoryPool_Simple::FXMemoryPool_Simple(unsigned blockSize, unsigned blockNum)
    : FXMemoryPool(static_cast<unsigned>(kHeaderSize + alignUp(simplePayloadSize(blockSize))), blockNum + 1),
      mFreeHead(nullptr), mFreeTail(nullptr)
{
    mPayloadSize = static_cast<unsigned>(mBlockSize - kHeaderSize);
    mBuffer = static_cast<char*>(gf_calloc(mMaxBlockNum, mBlockSize));
    FATAL_CHECK(mBuffer);
    for (unsigned i = 0; i < mMaxBlockNum; ++i) {
        char* payload = mBuffer + size_t(i) * mBlockSize + kHeaderSize;
        nextFree(payload) = i + 1 < mMaxBlockNum ? payload + mBlockSize : nullptr;
    }
    mFreeHead = mBuffer + kHeaderSize;
    mFreeTail = mBuffer + size_t(mMaxBlockNum - 1) * mBlockSize + kHeaderSize;
}

void* FXMemoryPool_Simple::Malloc()
{
    // Only the sentinel is left. Keeping it back means mFreeTail is never null, so Free can append
    // without an empty-list case.
    if (mFreeHead == mFreeTail)
        return nullptr;
    char* payload = mFreeHead;
    // The link must be read before the block goes out, because the caller's data overwrites it.
    mFreeHead = nextFree(payload);
    ++mUsedNum;
    uint32_t marker = kUsedMarker;
    memcpy(payload - kHeaderSize, &marker, sizeof marker);
    return payload;
}

void FXMemoryPool_Simple::Free(void* block)
{
    if (!block)
        return;
    char* p = static_cast<char*>(block);
    char* last = mBuffer + size_t(mMaxBlockNum) * mBlockSize - 1;
    if (p < mBuffer || p > last) {
        TRACE_ALWAYS("Invalid pointer address %p, MemoryPool bound %p - %p.\n", block,
                     static_cast<void*>(mBuffer), static_cast<void*>(last));
        return;
    }
    // Inside the buffer but not where a payload starts: reading its header
    // would read another slot, or before the buffer.
    if (size_t(p - mBuffer) % mBlockSize != kHeaderSize) {
        // The range test above comes first, so the subtraction here is known to lie within the
        // buffer.
        TRACE_ALWAYS("Invalid pointer address %p, not a block of MemoryPool %p.", block,
                     static_cast<void*>(mBuffer));
        return;
    }
    uint32_t marker;
    memcpy(&marker, p - kHeaderSize, sizeof marker);
    if (marker != kUsedMarker) {
        TRACE_ALWAYS("Free memory which is already in pool.\n");
        return;
    }
    // Clearing the marker is what makes a second Free of the same block stop at the test above.
    memset(p - kHeaderSize, 0, sizeof marker);
    --mUsedNum;
    nextFree(p) = nullptr;
    // The old sentinel becomes available and the freed block takes its place. In a pool of one
    // block, slots A and B, Malloc gives A; after A is freed the next Malloc gives B.
    nextFree(mFreeTail) = p;
    mFreeTail = p;
}

FXMemoryPool_List::FXMemoryPool_List(unsigned blockSize, unsigned blockNum)
    : FXMemoryPool(blockSize, blockNum), mUsedTail(nullptr), mFreeHead(nullptr)
{
    // mBlockSize stays as requested in this pool, so the distance between nodes is header plus
    // rounded payload and must be computed the same way in isHandedOut.
    mPayloadSize = static_cast<unsigned>(alignUp(blockSize));
    size_t nodeSize = kNodeHeaderSize + mPayloadSize;
    mBuffer = static_cast<char*>(gf_calloc(mMaxBlockNum, nodeSize));
    FATAL_CHECK(mBuffer);
    for (unsigned i = 0; i < mMaxBlockNum; ++i) {
        Node* node = reinterpret_cast<Node*>(mBuffer + i * nodeSize);
        node->prev = nullptr;
        node->used = false;
        node->next = i + 1 < mMaxBlockNum ? reinterpret_cast<Node*>(mBuffer + (i + 1) * nodeSize) : nullptr;
    }
    mFreeHead = reinterpret_cast<Node*>(mBuffer);
}

void* FXMemoryPool_List::Malloc()
{
    // The free list holds exactly the nodes not handed out.
    if (!mFreeHead)
        return nullptr;
    Node* node = mFreeHead;
    ++mUsedNum;
    mFreeHead = node->next;
    // The node joins the newest end of the handed-out list, and next changes its meaning from next
    // free to next newer.
    if (mUsedTail)
        mUsedTail->next = node;
    node->prev = mUsedTail;
    node->next = nullptr;
    node->used = true;
    mUsedTail = node;
    return payloadOf(node);
}

void FXMemoryPool_List::Free(void* block)
{
    if (!block || !isHandedOut(block))
        return;
    Node* node = nodeOf(block);
    node->used = false;
    if (node == mUsedTail) {
        // The new tail keeps a stale next link. It is not read while that node is the tail, and
        // Malloc rewrites it when a newer node follows.
        mUsedTail = node->prev;
    } else {
        if (node->prev)
            node->prev->next = node->next;
        if (node->next)
            node->next->prev = node->prev;
    }
    // Only next is reused for the free list; prev stays for getOlder.
    node->next = mFreeHead;
    mFreeHead = node;
    --mUsedNum;
}

bool FXMemoryPool_List::isHandedOut(void* block) const
{
    char* p = static_cast<char*>(block);
    size_t nodeSize = kNodeHeaderSize + mPayloadSize;
    char* first = mBuffer + kNodeHeaderSize;
    char* last = mBuffer + size_t(mMaxBlockNum) * nodeSize - 1;
    // Payloads start one stride apart: with a 32-byte header and 32-byte payload they lie at
    // offsets 32, 96, 160 and so on. The flag below may be read only after this test passes.
    if (p < first || p > last || size_t(p - first) % nodeSize != 0) {
        TRACE_ALWAYS("Invalid pointer address %p, MemoryPool bound %p - %p.\n", block,
                     static_cast<void*>(mBuffer), static_cast<void*>(last));
        return false;
    }
    if (!nodeOf(block)->used) {
        TRACE_ALWAYS("Free memory which is already in pool.\n");
        return false;
    }
    return true;
}

void* FXMemoryPool_List::getNewest() const { return mUsedTail ? payloadOf(mUsedTail) : nullptr; }

// The block must be a non-null payload of a list pool, as nothing is checked. After a Free the
// answer holds until Malloc hands the block out again and rewrites prev.
void* FXMemoryPool_List::getOlder(void* block)
{
    Node* prev = nodeOf(block)->prev;
    return prev ? payloadOf(prev) : nullptr;
}

FXMemoryPool* FXMPObject::sCurrentPool = nullptr;

void* FXMPObject::operator new(size_t size) noexcept
{
    if (!sCurrentPool) {
        TRACE_ALWAYS("no current pool for an object of %u bytes", static_cast<unsigned>(size));
        return nullptr;
    }
    // Compared with the rounded payload, so an object somewhat larger than the requested block
    // size may still fit.
    if (size > sCurrentPool->getPayloadSize()) {
        TRACE_ALWAYS("an object of %u bytes does not fit the pool's %u-byte blocks", static_cast<unsigned>(size),
                     sCurrentPool->getPayloadSize());
        return nullptr;
    }
    return sCurrentPool->Malloc();
}

void FXMPObject::operator delete(void* p)
{
    // The pool that supplied the object must be current again here. Either pool above traces a
    // foreign pointer and leaves the block in use; with no current pool nothing is given back.
    if (p && sCurrentPool)
        sCurrentPool->Free(p);
}
