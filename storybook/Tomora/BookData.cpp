/*
 * Supplies the reflection side of the two book cache records: their property tables, the ownership
 * of the spreads, and the scope object that makes both classes known. BookDataClasses registers
 * them when built and withdraws them when destroyed, so the records must be created and destroyed
 * inside its lifetime.
 */
#include "Tomora/BookData.h"

#include "GEBase/trace.h"
#include "Tomora/BookRecordHandler.h"
#include "Tomora/SpreadResource.h"

namespace {

template <class T>
bool registerDuringLoad(const char* name)
{
    // The class is registered now, not queued: reflection must have started.
    if (!rflx::findClass("RflxObject"))
        return false;
    const rflx::ErrorCode result = rflx::_internal::_autoRegisterClass<T, rflx::RflxObject>(name, "RflxObject");
    // A class that is already registered counts as success.
    return result == rflx::ec_ok || result == rflx::ec_already_registered;
}

template <class T>
void unregisterAfterLoad(const char* name)
{
    const rflx::ErrorCode result = rflx::unregisterClass(name);
    // Not found is accepted because a failed first registration leaves the second class
    // unregistered, yet the destructor withdraws both.
    if (result != rflx::ec_ok && result != rflx::ec_not_found) {
        TRACE_ALWAYS("%s stays registered (error %d): an object of it is still alive", name, result);
        return;
    }
    // No object can be bound to the record that is gone.
    *T::_class() = nullptr;
}

} // namespace

const rflx::PropDef* BookDataHeader::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[3];
    // The static initializer runs once, on the first call, so the table is filled before any
    // caller sees it and its address stays valid.
    static const bool built = [] {
        defs[0] = RFLX_PROP(BookDataHeader, mCreateTime, 0, "mCreateTime", nullptr);
        defs[1] = RFLX_PROP(BookDataHeader, mLastModifyTime, 1, "mLastModifyTime", nullptr);
        defs[2] = RFLX_PROP(BookDataHeader, mSourceFile, 2, "mSourceFile", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 3;
    return defs;
}

const rflx::PropDef* BookDataHolder::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[3];
    static const bool built = [] {
        defs[0] = RFLX_PROP(BookDataHolder, mVdPackagePath, 0, "mVdPackagePath", nullptr);
        defs[1] = RFLX_PROP(BookDataHolder, mFlowCharPath, 1, "mFlowCharPath", nullptr);
        defs[2] = RFLX_PROP(BookDataHolder, mSpreadList, 2, "mSpreadList", nullptr);
        // The list holds pointers to owned spreads, so its elements go through the handler that
        // creates and deletes records but refuses to copy them.
        defs[2].customHandler = defs[2].elementCustomHandler = Tomora::BookRecordHandler<Tomora::SpreadResource>::get();
        return true;
    }();
    (void)built;
    if (count)
        *count = 3;
    return defs;
}

BookDataHolder::~BookDataHolder()
{
    // Code that takes over a spread must remove it from the list first, or it is freed here as
    // well.
    for (Tomora::SpreadResource* spread : mSpreadList)
        delete spread;
}

BookDataClasses::BookDataClasses()
{
    mRegistered = registerDuringLoad<BookDataHeader>("BookDataHeader") &&
                  registerDuringLoad<BookDataHolder>("BookDataHolder");
}

BookDataClasses::~BookDataClasses()
{
    unregisterAfterLoad<BookDataHolder>("BookDataHolder");
    unregisterAfterLoad<BookDataHeader>("BookDataHeader");
}
