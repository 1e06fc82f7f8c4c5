#include "Sequence/SeqScriptApi.h"

void _RegisterVudizuAPI() {}
