// Makes the curriculum of a page's activity from the activity type name of
// the spread file ("eAT_EOB", "eAT_DragAndDrop", ...).
#pragma once

class CurriculaBase;

class CurriculaFactory {
public:
    // A new curriculum of that type whose file is path, owned by the caller;
    // null for a null argument or a name that is no activity type.
    static CurriculaBase* Create(const char* typeName, const char* path);
};
