// The meta information of an installed title: product id, part number and
// package version, read from the file "meta.inf" in the title's folder.
#pragma once
#include <string>

namespace PKM {

class CMetaInfo {
public:
    // Reads "<titlePath>meta.inf": lines "ProductId=<number>",
    // "PartNumber=<text>" and "PackageVersion=<text>".
    explicit CMetaInfo(const std::string& titlePath);

    // True when the file was read and holds all three values.
    bool IsValid() const { return mValid; }
    unsigned long GetProductId() const { return mProductId; }
    std::string GetPartNumber() const { return mPartNumber; }
    std::string GetPackageVersion() const { return mPackageVersion; }

private:
    bool mValid = false;
    unsigned long mProductId = 0;
    std::string mPartNumber;
    std::string mPackageVersion;
};

} // namespace PKM
