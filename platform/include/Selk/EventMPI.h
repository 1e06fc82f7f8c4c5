// Device events: buttons, touch, power, accelerometer and the microphone
// trigger. Listeners subscribe to event groups through the service objects;
// the platform calls Notify with each message. Off the device the host
// delivers the messages on its main thread, before the frame they belong to.
#pragma once
#include <cstdint>
#include <vector>

namespace Quorvel {
namespace Selk {

typedef uint32_t tEventType;
typedef int tErrType;
enum { kNoErr = 0, kListenerNotRegistered = -1 };

// An event type is its group in the high 16 bits and its number in the low 16.
// A group constant (number 0) subscribes to every event of the group.
enum : tEventType {
    kAllButtonEvents = 0x00010000,
    kButtonStateChanged = kAllButtonEvents | 1,
    kAllTouchEvents = 0x00020000,
    kTouchStateChanged = kAllTouchEvents | 1,
    kAllPowerEvents = 0x00030000,
    kPowerStateChanged = kAllPowerEvents | 1,
    kAllAccelerometerEvents = 0x00040000,
    kAccelerometerDataChanged = kAllAccelerometerEvents | 1,
    kOrientationChanged = kAllAccelerometerEvents | 2,
    kAllAudioEvents = 0x00050000,
    kAudioTriggeredEvent = kAllAudioEvents | 1,
    kAudioCompletedEvent = kAllAudioEvents | 2,
};

// Button bits of the device.
enum : uint32_t {
    kButtonUp = 0x1, kButtonDown = 0x2, kButtonRight = 0x4, kButtonLeft = 0x8,
    kButtonA = 0x10, kButtonB = 0x20, kButtonLeftShoulder = 0x40,
    kButtonRightShoulder = 0x80, kButtonMenu = 0x100, kButtonHint = 0x200,
    kButtonPause = 0x400, kButtonBrightness = 0x800,
};

// Power states; 3 is low battery.
enum { kPowerNormal = 1, kPowerLow = 3, kPowerShutdown = 5 };

class IEventMessage {
public:
    explicit IEventMessage(tEventType type) : mType(type) {}
    virtual ~IEventMessage() {}
    tEventType GetEventType() const { return mType; }

private:
    tEventType mType;
};

struct tButtonData { uint32_t buttonState; uint32_t buttonTransition; uint32_t time; };
struct tTouchData { uint16_t touchState; int16_t x; int16_t y; uint32_t time; };
struct tAccelerometerData { int32_t accelX; int32_t accelY; int32_t accelZ; uint32_t time; uint32_t timeUs; };

class CButtonMessage : public IEventMessage {
public:
    explicit CButtonMessage(const tButtonData& data) : IEventMessage(kButtonStateChanged), mData(data) {}
    tButtonData GetButtonState() const { return mData; }
private:
    tButtonData mData;
};

class CTouchMessage : public IEventMessage {
public:
    explicit CTouchMessage(const tTouchData& data) : IEventMessage(kTouchStateChanged), mData(data) {}
    tTouchData GetTouchState() const { return mData; }
private:
    tTouchData mData;
};

class CPowerMessage : public IEventMessage {
public:
    explicit CPowerMessage(int state) : IEventMessage(kPowerStateChanged), mState(state) {}
    int GetPowerState() const { return mState; }
private:
    int mState;
};

class CAccelerometerMessage : public IEventMessage {
public:
    explicit CAccelerometerMessage(int orientation)
        : IEventMessage(kOrientationChanged), mOrientation(orientation), mData() {}
    explicit CAccelerometerMessage(const tAccelerometerData& data)
        : IEventMessage(kAccelerometerDataChanged), mOrientation(0), mData(data) {}
    int GetOrientation() const { return mOrientation; }
    tAccelerometerData GetAccelerometerData() const { return mData; }
private:
    int mOrientation;
    tAccelerometerData mData;
};

class IEventListener {
public:
    IEventListener(const tEventType* types, uint32_t count) : mTypes(types, types + count) {}
    virtual ~IEventListener() {}
    virtual bool Notify(const IEventMessage& message) = 0;
    // True when the listener subscribed to this type or to its group.
    bool Handles(tEventType type) const;

private:
    std::vector<tEventType> mTypes;
};

// Every service registers into the one dispatcher of the device.
class CEventMPI {
public:
    // The second value is the device's delivery thread choice; off the
    // device every listener is called on the posting thread.
    tErrType RegisterEventListener(IEventListener* listener, int threading = 0);
    tErrType UnregisterEventListener(IEventListener* listener);
    // Delivers a message to every registered listener that handles its type.
    void PostEvent(const IEventMessage& message);
};

class CButtonMPI : public CEventMPI {
public:
    tButtonData GetButtonState() const;
};

class CPowerMPI : public CEventMPI {
public:
    int GetPowerState() const;
};

class CAccelerometerMPI : public CEventMPI {
public:
    bool IsAccelerometerPresent() const { return true; }
    void SetAccelerometerRate(uint32_t rate) { mRate = rate; }
    uint32_t GetAccelerometerRate() const { return mRate; }
    // 0 off, 1 data samples, 3 orientation events. Switching to samples
    // delivers the device's current reading at once, as the device starts
    // streaming it; until then listeners hold no reading of their own.
    void SetAccelerometerMode(int mode);
    int GetAccelerometerMode() const { return mMode; }
    tAccelerometerData GetAccelerometerData() const;
    int GetOrientation() const;

private:
    uint32_t mRate = 0;
    int mMode = 0;
};

} // namespace Selk
} // namespace Quorvel
