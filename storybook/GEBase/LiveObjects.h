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

}  // namespace LiveObjects
