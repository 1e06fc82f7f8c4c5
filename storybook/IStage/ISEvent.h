// The script event queue: stage objects, the book engine and the scenes push
// ISEvent records that the page scripts poll, act on and pop. Records that
// nobody took within about one frame go stale and are swept. The same record
// serves as a handle of something the stage started, whose end the scripts
// ask for with IsEventDone.
#pragma once

struct _XUIOBJ;

enum ISEventType {
    Event_None = 0,
    Event_AnimEnd = 1,
    Event_TextAnimEnd = 2,
    Event_SndEnd = 3,
    Event_SeqEnd = 4,
    Event_TextTouch = 5,
    Event_AnimTouch = 6,
    Event_NotifyPress = 7,
    Event_NotifyPressRelease = 8,
    Event_DragDrop = 9,
    Event_ShakeDevice = 10,
    Event_TiltDevice = 11,
    Event_GotoNextPage = 12,
    Event_GotoPrevPage = 13,
    Event_MoveEnd = 14,
    Event_PhysicsCollision = 15,
    Event_PhysicsMousePress = 16,
    Event_PhysicsMouseRelease = 17,
    Event_PageChanged = 18,
    Event_SpreadChanged = 19,
};

// A plain value record. Every construction, copy and assignment stamps the
// record with the current frame count and clock time, so a copy of a stale
// record is fresh.
class ISEvent {
public:
    ISEvent();
    ISEvent(const ISEvent& other);
    ISEvent& operator=(const ISEvent& other);

    int getType() const { return mType; }
    int getNumber() const { return mNumber; }
    // The sender and the receiver while their objects live; null once they
    // are destroyed (a record outlives the objects it names).
    _XUIOBJ* getSender() const;
    _XUIOBJ* getReceiver() const;
    unsigned getFrame() const { return mFrame; }
    float getTime() const { return mTime; }
    // Stale: made in an earlier frame and at least one frame time ago.
    bool sweepAble() const;

    // The event constants and the script methods "getType", "getSender",
    // "getReceiver" and "getNumber" (handles wrapped) on the script class
    // "ISEvent" of the current script state.
    static void registerExtra();

    int mType = Event_None;
    // Instance id, sound handle, sequence instance, highlight or move id.
    int mNumber = -1;
    _XUIOBJ* mSender = nullptr;
    _XUIOBJ* mReceiver = nullptr;

private:
    // A handle with the live-table generation it had when the record was
    // copied; a record that was never copied looks its handle up when read.
    struct Named {
        _XUIOBJ* handle = nullptr;
        unsigned generation = 0;
    };
    static Named Track(_XUIOBJ* handle, const Named& known);
    static _XUIOBJ* Live(_XUIOBJ* handle, const Named& known);

    void stamp();
    void track(const ISEvent& other);

    Named mSenderSeen;
    Named mReceiverSeen;

    unsigned mFrame = 0;
    float mTime = 0.0f;
};

// Appends a stamped copy; with more than 100 records pending the queue is
// emptied first (traced). The stored record, valid until the queue changes.
ISEvent* ISEQueue_Push(const ISEvent* event);
// 1 when no record is pending, stale ones included.
int ISEQueue_Empty();
// The oldest fresh record after dropping the stale ones before it; null when
// the queue runs empty. Valid until the queue changes.
ISEvent* ISEQueue_GetTop();
// Drops the stale records at the front, then the oldest fresh one.
void ISEQueue_Pop();
// Removes the stale records in front of the first fresh one; those behind it
// stay.
void ISEQueue_Sweep();
void ISEQueue_Clear();

// Whether the work a handle stands for has ended: an animation or spread
// timeline (1), a text highlight (2), a sound (3), a sound-cue sequence (4), a
// drag move (14). Any other record counts as done.
bool IsEventDone(const ISEvent* event);
