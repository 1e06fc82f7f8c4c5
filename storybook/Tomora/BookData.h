// The two records that carry a whole book through the binary book cache: a
// header, then a holder with the book's reference paths and its spreads. Both
// classes are known to reflection only while a book loads.
#pragma once
#include "GEBase/RflxBind.h"

#include <string>
#include <vector>

namespace Tomora {
class SpreadResource;
}

class BookDataHeader : public rflx::RttiBind<BookDataHeader, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(BookDataHeader)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    unsigned int mCreateTime = 0;
    unsigned int mLastModifyTime = 0;
    std::string mSourceFile;
};

class BookDataHolder : public rflx::RttiBind<BookDataHolder, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(BookDataHolder)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    BookDataHolder() = default;
    // Deletes every spread still listed.
    ~BookDataHolder();
    BookDataHolder(const BookDataHolder&) = delete;
    BookDataHolder& operator=(const BookDataHolder&) = delete;

    // Full paths of the visual-dictionary sequence file and the reading-path
    // flowchart.
    std::string mVdPackagePath;
    std::string mFlowCharPath;
    std::vector<Tomora::SpreadResource*> mSpreadList;
};

// Registers "BookDataHeader" and "BookDataHolder" for as long as it lives.
class BookDataClasses {
public:
    BookDataClasses();
    ~BookDataClasses();
    BookDataClasses(const BookDataClasses&) = delete;
    BookDataClasses& operator=(const BookDataClasses&) = delete;

    // Both classes are registered; false when reflection has not started.
    bool registered() const { return mRegistered; }

private:
    bool mRegistered = false;
};
