/*
 * Defines SimpleManager's destructor out of line; Manager's destructor then frees the items.
 */
#include "GEBase/Manager.h"

SimpleManager::~SimpleManager() {}
