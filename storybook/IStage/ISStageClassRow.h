// The table of the stage's UI classes that the stage module registers: each
// row is the registered name and base, the class's message procedure, create
// and destroy functions, property table and class handle. The table itself
// is filled in ISStageClasses.cpp, which includes every class; this header
// only declares it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiProperty.h"

namespace IStage {

struct StageClassRow {
    const char* name;
    const char* base;
    PFN_OBJECT_PROC proc;
    PFN_CREATEINST create;
    PFN_DESTROYINST destroy;
    // Null for a class without properties.
    PFN_GETPROPDEF props;
    // Never null: a class not built yet keeps its handle in the table.
    _XUICLASS** handle;
};

// The row of a stage class T.
template <class T>
StageClassRow StageClassRowOf()
{
    return StageClassRow{T::kClassName, T::kBaseClassName, &T::_ObjectProc, &T::CreateInstance,
                         &T::DestroyInstance, &T::_GetPropDef, &T::s_hClass};
}

// The 71 rows in registration order; a base comes before the classes that
// derive from it. The activity kinds' popup classes come last.
StageClassRow* StageClassRows(size_t* count);

}  // namespace IStage
