/*
 * Saves a byte buffer to disk and loads a whole file back, as the default policies of DataWriter
 * and DataReader. A save takes effect only at the close, and a load checks the size against its
 * cap before it allocates. Failures are traced and returned as false.
 */
#include "GEBase/BinaryAccess.h"

#include "GEBase/File.h"
#include "GEBase/trace.h"

namespace BinaryAccess {

bool SaveDiskFile::Save(const std::string& path, const std::vector<uint8_t>& data, unsigned size)
{
    File file;
    if (!file.open(path.c_str(), "wb")) {
        TRACE_ALWAYS("cannot open %s for writing", path.c_str());
        return false;
    }
    // size can be less than the buffer, which DataWriter grows in steps of 512: after 20 bytes the
    // other 492 are filler and stay out of the file.
    size_t written = size ? file.write(data.data(), 1, size) : 0;
    bool ok = written == size && !file.error();
    // The atomic close commits; a failed write never replaces the old file.
    if (!ok) {
        file.abort();
        TRACE_ALWAYS("cannot write %s", path.c_str());
        return false;
    }
    if (file.close() != 1) {
        TRACE_ALWAYS("cannot save %s", path.c_str());
        return false;
    }
    return true;
}

bool LoadDiskFile::Load(const std::string& path, std::vector<uint8_t>& data, unsigned& position)
{
    return LoadUpTo(path, data, position, File::kMaxWholeFile);
}

bool LoadDiskFile::LoadUpTo(const std::string& path, std::vector<uint8_t>& data, unsigned& position, size_t maxBytes)
{
    File file;
    if (!file.open(path.c_str(), "rb")) {
        TRACE_ALWAYS("cannot open %s", path.c_str());
        return false;
    }
    long size = file.getFileSize();
    if (size < 0) {
        TRACE_ALWAYS("cannot size %s", path.c_str());
        return false;
    }
    if (static_cast<unsigned long>(size) > maxBytes) {
        TRACE_ALWAYS("%s holds %ld bytes, more than the %lu it may: not read", path.c_str(), size,
                     static_cast<unsigned long>(maxBytes));
        return false;
    }
    data.assign(static_cast<size_t>(size), 0);
    position = 0;
    // An empty file skips the read and counts as loaded, with data empty.
    size_t got = size ? file.read(data.data(), 1, static_cast<unsigned>(size)) : 0;
    if (got != static_cast<size_t>(size) || file.error()) {
        TRACE_ALWAYS("short read of %s", path.c_str());
        return false;
    }
    return true;
}

} // namespace BinaryAccess
