// Event queues: listeners that keep the touch or button records that arrive
// until their owner reads them, once a frame. Each record is 16 bytes, its
// state in the first 16 bits, as the device's queues hand them out.
#pragma once
#include "Selk/EventMPI.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace Quorvel {
namespace Selk {

struct tTouchEventRecord {
    uint16_t touchState; // 1 down, 0 up, 2 drag
    int16_t x;
    int16_t y;
    uint16_t reserved;
    uint32_t time;
    uint32_t reserved2;
};
static_assert(sizeof(tTouchEventRecord) == 16, "touch records are 16 bytes");

struct tButtonEventRecord {
    uint32_t buttonState; // the button bits held, in the low 16 bits
    uint32_t buttonTransition;
    uint32_t time;
    uint32_t reserved;
};
static_assert(sizeof(tButtonEventRecord) == 16, "button records are 16 bytes");

template <class Record>
class CEventQueue : public IEventListener {
public:
    // The records that arrived since the last read, oldest first; the queue
    // is empty afterwards.
    std::vector<Record> GetQueue()
    {
        std::lock_guard<std::mutex> guard(mLock);
        std::vector<Record> records;
        records.swap(mRecords);
        return records;
    }

protected:
    CEventQueue(const tEventType* types, uint32_t count) : IEventListener(types, count) {}
    void push(const Record& record)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mRecords.push_back(record);
    }

private:
    std::mutex mLock;
    std::vector<Record> mRecords;
};

class CTouchEventQueue : public CEventQueue<tTouchEventRecord> {
public:
    CTouchEventQueue();
    bool Notify(const IEventMessage& message) override;
};

class CButtonEventQueue : public CEventQueue<tButtonEventRecord> {
public:
    CButtonEventQueue();
    bool Notify(const IEventMessage& message) override;
};

} // namespace Selk
} // namespace Quorvel
