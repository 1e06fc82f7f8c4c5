// The script events the book engine and its page states hand to the page
// scripts through the stage's event queue.
#pragma once

namespace Tomora {

// Appends an event of that type (no number, sender or receiver).
void pushScriptEvent(int type);
// Empties the stage's event queue.
void clearScriptEvents();

} // namespace Tomora
