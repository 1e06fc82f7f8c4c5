#include "DataBase/ICRWordBase.h"

// The word base is read with the story texts' word lookups; until then no
// word file is loaded.
int loadIcrDatabase(const char*) { return 0; }

int saveIcrDatabase() { return 1; }
