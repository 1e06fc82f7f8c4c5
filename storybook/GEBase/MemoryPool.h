// Pools of fixed-size blocks taken in one heap block at construction: a
// free-list pool (FXMemoryPool_Simple), a pool whose handed-out blocks form a
// list walked newest first (FXMemoryPool_List, FXMPList<T>), and the base of
// objects that live in a pool (FXMPObject).
#pragma once
#include "GEBase/trace.h"

#include <cstddef>
#include <cstdint>

class FXMemoryPool {
public:
    FXMemoryPool(unsigned blockSize, unsigned blockNum);
    virtual ~FXMemoryPool();
    FXMemoryPool(const FXMemoryPool&) = delete;
    FXMemoryPool& operator=(const FXMemoryPool&) = delete;

    // A block, or null when none is free.
    virtual void* Malloc() = 0;
    // Gives a block back; null is ignored.
    virtual void Free(void* block) = 0;

    unsigned getMaxBlockNum() const { return mMaxBlockNum; }
    // Bytes per slot, the pool's own header included.
    unsigned getBlockSize() const { return mBlockSize; }
    // Bytes a caller may use in one block.
    unsigned getPayloadSize() const { return mPayloadSize; }

protected:
    // Payloads are aligned for any type; headers and links take pointer-sized
    // room, so the layout follows the pointer width of the build.
    static constexpr size_t alignUp(size_t n) { return (n + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1); }

    unsigned mMaxBlockNum;
    unsigned mBlockSize;
    unsigned mUsedNum;
    char* mBuffer;
    unsigned mPayloadSize;
};

// Slots of header + payload, linked through their payloads in address order;
// the last free slot is a sentinel that is never handed out, and given-back
// blocks join the end of the free list.
class FXMemoryPool_Simple : public FXMemoryPool {
public:
    FXMemoryPool_Simple(unsigned blockSize, unsigned blockNum);

    void* Malloc() override;
    // A pointer that is not a block of this pool, or a block that is not
    // handed out, is traced and changes nothing.
    void Free(void* block) override;

    unsigned getInUseNum() const { return mUsedNum; }

    static const uint32_t kUsedMarker = 0x414C4C43; // "CLLA" in memory order
    // The header holds the 4-byte marker; it takes a whole alignment unit so
    // that the payload after it is aligned. A constant, not a value set when
    // the module loads: pools are built by other files' load-time
    // constructors, which may run before this file's.
    static constexpr size_t kHeaderSize = alignUp(sizeof(uint32_t));

private:
    char* mFreeHead;
    char* mFreeTail;
};

// Nodes of two links and a payload. Handed-out nodes form a list reached from
// its newest node through the previous links; a freed node keeps its
// previous link, so a walk from newest to oldest may free as it goes.
class FXMemoryPool_List : public FXMemoryPool {
public:
    FXMemoryPool_List(unsigned blockSize, unsigned blockNum);

    void* Malloc() override;
    // A pointer that is not a block of this pool, or a block that is not
    // handed out, is traced and changes nothing.
    void Free(void* block) override;

    unsigned getUsedNum() const { return mUsedNum; }
    // The payload handed out last, null when none is out.
    void* getNewest() const;
    // The payload handed out before block (also after block was freed).
    static void* getOlder(void* block);

protected:
    struct Node {
        Node* prev;
        Node* next;
        bool used;
    };
    static constexpr size_t kNodeHeaderSize = alignUp(sizeof(Node));
    static Node* nodeOf(void* block) { return reinterpret_cast<Node*>(static_cast<char*>(block) - kNodeHeaderSize); }
    static void* payloadOf(Node* node) { return reinterpret_cast<char*>(node) + kNodeHeaderSize; }

    bool isHandedOut(void* block) const;

    Node* mUsedTail;
    Node* mFreeHead;
};

// The list pool for blocks of one type. It hands out raw storage: callers
// construct in it, and the pool's destruction runs no destructor of T.
template <class T>
class FXMPList : public FXMemoryPool_List {
public:
    explicit FXMPList(unsigned blockNum) : FXMemoryPool_List(sizeof(T), blockNum) { FATAL_CHECK(mMaxBlockNum); }

    T* newest() const { return static_cast<T*>(getNewest()); }
    static T* older(T* item) { return static_cast<T*>(getOlder(item)); }
};

// Objects allocated from the pool that sCurrentPool names; set it before each
// new or delete of such an object.
class FXMPObject {
public:
    virtual ~FXMPObject() {}
    // Null when there is no pool or it is full (the new-expression then
    // constructs nothing).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    static FXMemoryPool* sCurrentPool;
};
