#include "GEBase/File.h"

#include "GEBase/trace.h"
#include "Selk/AtomicFile.h"
#include "Selk/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

char File::sRootPath[255] = "";
bool File::sFileNameCheck = true;

namespace {
std::mutex _fileEvnMutex;

const int kLineBufferSize = 256;
// fgets keeps one byte for the NUL; the last byte of the buffer stays spare.
const int kLineReadSize = kLineBufferSize - 1;

// Whole-file buffers hold one content file (an image, a scene, a book's
// XML); nothing the title ships comes near this.
const size_t kMaxWholeFile = 256u << 20;

// A missing file (no reason given) is a normal answer: callers try other
// names, or report it in their own line, as they do for a folder. A pipe, a
// device or a file too large is worth a line of its own saying so, once
// while it is asked for again and again (a failed image is, every frame).
void traceRefused(const char* path, const char* why)
{
    static std::mutex lock;
    static std::string lastRefused;
    struct stat info;
    if (!why || (stat(path, &info) == 0 && S_ISDIR(info.st_mode)))
        return;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (lastRefused == path)
            return;
        lastRefused = path;
    }
    TRACE_ALWAYS("%s cannot be read: %s", path, why);
}
} // namespace

File::File() : mStream(nullptr), mWritten(false) {}

File::File(const char* path, const char* mode) : mStream(nullptr), mWritten(false) { open(path, mode); }

File::~File() { close(); }

bool File::open(const char* path, const char* mode)
{
    if (mStream)
        close();
    if (!path || !mode)
        return false;
    if (strchr(mode, 'w')) {
        mWritten = true;
        mStream = fopenAtomic(path, mode);
    } else {
        mWritten = false;
        std::string normalised(path);
        if (!checkFilePath(normalised, kCheckAll))
            return false;
        const char* why = nullptr;
        mStream = FopenRegularFile(normalised.c_str(), mode, &why);
        if (!mStream)
            traceRefused(normalised.c_str(), why);
    }
    return mStream != nullptr;
}

int File::close()
{
    if (!mStream)
        return 0;
    FILE* stream = mStream;
    mStream = nullptr;
    if (mWritten) {
        mWritten = false;
        if (fcloseAtomic(stream) != 0) {
            TRACE_ALWAYS("cannot commit a written file");
            return EOF;
        }
        return 1;
    }
    return fclose(stream);
}

void File::abort()
{
    if (!mStream)
        return;
    if (mWritten)
        fabortAtomic(mStream);
    else
        fclose(mStream);
    mStream = nullptr;
    mWritten = false;
}

// Without an open stream every call answers as stdio does at a failure:
// nothing read or written, an error, the end of the file.
size_t File::read(void* buffer, unsigned size, unsigned count)
{
    return mStream ? fread(buffer, size, count, mStream) : 0;
}
size_t File::write(const void* data, unsigned size, unsigned count)
{
    return mStream ? fwrite(data, size, count, mStream) : 0;
}
int File::seek(long offset, int whence) { return mStream ? fseek(mStream, offset, whence) : -1; }
long File::tell() { return mStream ? ftell(mStream) : -1; }
int File::eof() { return mStream ? feof(mStream) : 1; }
int File::error() { return mStream ? ferror(mStream) : 1; }
char* File::gets(char* buffer, int size) { return mStream ? fgets(buffer, size, mStream) : nullptr; }

template <class T>
T File::readValue()
{
    T value;
    if (!mStream || fread(&value, sizeof value, 1, mStream) != 1)
        return 0;
    return value;
}

int File::readInt() { return readValue<int>(); }
unsigned File::readUInt() { return readValue<unsigned>(); }
short File::readShort() { return readValue<short>(); }
unsigned short File::readUShort() { return readValue<unsigned short>(); }
char File::readChar() { return readValue<char>(); }
unsigned char File::readUChar() { return readValue<unsigned char>(); }
float File::readFloat() { return readValue<float>(); }
double File::readDouble() { return readValue<double>(); }

size_t File::write(const std::string& text)
{
    uint32_t length = static_cast<uint32_t>(text.size() + 1);
    size_t written = write(&length, sizeof length, 1);
    return written + write(text.c_str(), 1, length);
}

std::string File::readStdString()
{
    uint32_t length = readUInt();
    if (length == 0)
        return std::string();
    // The stored length is trusted only as far as the file reaches, so a
    // damaged length cannot ask for a huge buffer.
    long position = tell();
    long size = getFileSize();
    if (position < 0 || size < position || length > static_cast<unsigned long>(size - position)) {
        TRACE_ALWAYS("string length %u runs past the end of the file", length);
        return std::string();
    }
    std::string bytes(length, '\0');
    size_t got = fread(&bytes[0], 1, length, mStream);
    bytes.resize(got);
    return std::string(bytes.c_str());
}

char* File::getNextLine()
{
    if (!mStream || feof(mStream))
        return nullptr;
    char* line = new char[kLineBufferSize];
    for (;;) {
        line[0] = '\0';
        if (!fgets(line, kLineReadSize, mStream) || line[0] != '/')
            return line;
        if (feof(mStream)) {
            delete[] line;
            return nullptr;
        }
    }
}

const std::string& File::getString(char* buffer, int size)
{
    static std::string text;
    if (gets(buffer, size))
        text = buffer;
    else
        text.clear();
    return text;
}

long File::getFileSize()
{
    if (!mStream)
        return 0;
    long position = ftell(mStream);
    fseek(mStream, 0, SEEK_END);
    long size = ftell(mStream);
    fseek(mStream, position, SEEK_SET);
    return size;
}

bool File::readFile2Buf(FBuffer* buffer)
{
    if (!mStream || !buffer)
        return false;
    long position = ftell(mStream);
    long size = getFileSize();
    if (size <= 0 || position < 0)
        return false;
    unsigned length = position < size ? static_cast<unsigned>(size - position) : 0;
    char* text = new char[length + 1];
    size_t got = length ? fread(text, 1, length, mStream) : 0;
    text[got] = '\0';
    buffer->text = text;
    buffer->length = static_cast<unsigned>(got);
    return true;
}

bool File::readWholeFile(const char* path, std::string* bytes)
{
    if (!path || !bytes)
        return false;
    std::string normalised(path);
    if (!checkFilePath(normalised, kCheckAll))
        return false;
    const char* why = nullptr;
    if (ReadRegularFile(normalised.c_str(), bytes, kMaxWholeFile, &why))
        return true;
    traceRefused(normalised.c_str(), why);
    return false;
}

void File::releaseFileBuf(FBuffer* buffer)
{
    if (!buffer)
        return;
    delete[] buffer->text;
    buffer->text = nullptr;
    buffer->length = 0;
}

bool File::checkFilePath(std::string& path, unsigned flags)
{
    if ((flags & kCheckNoBackslash) && path.find('\\') != std::string::npos)
        return false;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    for (;;) {
        size_t p = path.find("../");
        if (p == std::string::npos || p <= 2)
            break;
        size_t slash = path.rfind('/', p - 2);
        if (slash == std::string::npos)
            break;
        path.erase(slash, p - slash + 2);
    }
    // Relative names are resolved in the title's folder, the working folder
    // while the title runs; content may not reach above it (other titles,
    // the players' folders). The title's own folders outside it are named
    // by absolute paths.
    if (path[0] != '/' && climbsAboveStart(path)) {
        TRACE_ALWAYS("%s climbs out of the title folder: refused", path.c_str());
        return false;
    }
    return true;
}

bool File::isFileExist(const char* path)
{
    return getFileStat(path, nullptr, nullptr, nullptr);
}

bool File::getFileStat(const char* path, unsigned* accessTime, unsigned* modifyTime, unsigned* changeTime)
{
    if (!path)
        return false;
    std::string normalised(path);
    if (!checkFilePath(normalised, kCheckAll))
        return false;
    struct stat info;
    if (stat(normalised.c_str(), &info) != 0)
        return false;
    if (accessTime)
        *accessTime = static_cast<unsigned>(info.st_atime);
    if (modifyTime)
        *modifyTime = static_cast<unsigned>(info.st_mtime);
    if (changeTime)
        *changeTime = static_cast<unsigned>(info.st_ctime);
    return true;
}

bool File::climbsAboveStart(const std::string& path)
{
    int depth = 0;
    for (size_t start = 0; start < path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const size_t length = end - start;
        if (length == 2 && path.compare(start, 2, "..") == 0) {
            if (--depth < 0)
                return true;
        } else if (length > 0 && !(length == 1 && path[start] == '.')) {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

bool File::climbsOutOfFolder(const std::string& name)
{
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string File::siblingWithExtension(const std::string& path, const char* extension)
{
    size_t nameStart = path.find_last_of("/\\");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = path.rfind('.');
    std::string result = dot != std::string::npos && dot >= nameStart ? path.substr(0, dot) : path;
    result += '.';
    result += extension;
    return result;
}

void File::setRootPath(const char* path)
{
    if (!path)
        path = "";
    if (strlen(path) >= sizeof sRootPath) {
        TRACE_ALWAYS("root path too long, cut to %u characters: %s",
                     static_cast<unsigned>(sizeof sRootPath - 1), path);
    }
    snprintf(sRootPath, sizeof sRootPath, "%s", path);
}

const char* File::getRootPath() { return sRootPath; }

void File::enableFileNameCheck(bool enable)
{
    std::lock_guard<std::mutex> guard(_fileEvnMutex);
    sFileNameCheck = enable;
}

bool File::isFileNameCheckEnabled()
{
    std::lock_guard<std::mutex> guard(_fileEvnMutex);
    return sFileNameCheck;
}
