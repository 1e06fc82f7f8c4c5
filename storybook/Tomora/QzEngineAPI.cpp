#include "Tomora/QzEngineAPI.h"

// The engine's script functions come with the page scripts' page turning.
void _RegisterQzEngineAPI() {}
