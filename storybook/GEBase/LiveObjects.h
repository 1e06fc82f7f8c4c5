// The table of native objects that scripts and queued messages may name by
// address. An object is entered when it is made and removed before it is
// freed; each entry gets a generation never given before, so that a name kept
// past its object's end answers "not alive" even once the address is reused.
#pragma once

#include <cstdint>

namespace LiveObjects {

// Enters the object and returns its new generation (never 0).
uint32_t Add(const void* object);
// Removes the object; nothing for one that is not entered.
void Remove(const void* object);
// The generation the object was entered under, or 0 when it is not alive.
uint32_t Generation(const void* object);
// True when the object is alive under that generation (one look-up).
bool IsAlive(const void* object, uint32_t generation);

// An object kept across frames by something that does not own it: its
// address with the generation it had when kept. get() answers null once the
// object has ended, even when a new object took its address since.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* object) : mObject(object), mGeneration(Generation(object))
    {
        if (!mGeneration)
            mObject = nullptr;
    }

    T* get() const { return mObject && IsAlive(mObject, mGeneration) ? mObject : nullptr; }
    // An object was kept and has ended since.
    bool ended() const { return mObject && !IsAlive(mObject, mGeneration); }

private:
    T* mObject = nullptr;
    uint32_t mGeneration = 0;
};

}  // namespace LiveObjects
