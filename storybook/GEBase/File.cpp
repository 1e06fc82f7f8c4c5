#include "GEBase/File.h"

#include "GEBase/trace.h"
#include "Selk/AtomicFile.h"
#include "Selk/Folders.h"
#include "Selk/RegularFile.h"
#include "Selk/SystemData.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

char File::sRootPath[255] = "";
bool File::sFileNameCheck = true;

namespace {
std::mutex _fileEvnMutex;

const int kLineBufferSize = 256;
// fgets keeps one byte for the NUL; the last byte of the buffer stays spare.
const int kLineReadSize = kLineBufferSize - 1;

// The title's folder as it was set and as it really is (links followed);
// both empty while no title runs. Beside them, the two folded once for the
// checks of absolute names (empty for a relative folder), and the player's
// folder as last asked for with its folded form. Guarded by _fileEvnMutex.
std::string _titleFolder;
std::string _realTitleFolder;
std::string _foldedTitleFolder;
std::string _foldedRealTitleFolder;
std::string _playerFolder;
std::string _foldedPlayerFolder;

// A refusal is traced once while the same name is asked for again and again
// (a failed image is, every frame).
bool firstRefusal(const std::string& path)
{
    static std::mutex lock;
    static std::string lastRefused;
    std::lock_guard<std::mutex> guard(lock);
    if (lastRefused == path)
        return false;
    lastRefused = path;
    return true;
}

// A missing file (no reason given) is a normal answer: callers try other
// names, or report it in their own line, as they do for a folder. A pipe, a
// device or a file too large is worth a line of its own saying so.
void traceRefused(const char* path, const char* why, const char* use = "read")
{
    struct stat info;
    if (!why || (stat(path, &info) == 0 && S_ISDIR(info.st_mode)))
        return;
    if (firstRefusal(path))
        TRACE_ALWAYS("%s cannot be %s: %s", path, use, why);
}

// An absolute path with its ".", ".." and empty parts folded as the kernel
// walks them without links: ".." at the top stays at the top.
std::string foldedAbsolute(std::string_view path)
{
    std::string folded;
    folded.reserve(path.size());
    for (size_t start = 1; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const size_t length = end - start;
        if (length == 2 && path[start] == '.' && path[start + 1] == '.') {
            const size_t slash = folded.rfind('/');
            folded.erase(slash == std::string::npos ? 0 : slash);
        } else if (length > 0 && !(length == 1 && path[start] == '.')) {
            folded += '/';
            folded.append(path, start, length);
        }
        start = end + 1;
    }
    return folded.empty() ? "/" : folded;
}

// A folder as the checks compare with it: folded, or empty (holding
// nothing) when it is empty or relative.
std::string foldedFolder(const std::string& folder)
{
    return folder.empty() || folder[0] != '/' ? std::string() : foldedAbsolute(folder);
}

// The current player's own folder (progress file, global level file,
// recordings, logs): the one folder outside the title the title writes to.
std::string playerFolder()
{
    const Quorvel::Selk::CSystemData& system = Quorvel::Selk::CSystemData::Instance();
    return system.GetPlayerPath(system.GetCurrentPlayerID());
}

void titleFolders(std::string* folder, std::string* real)
{
    std::lock_guard<std::mutex> guard(_fileEvnMutex);
    *folder = _titleFolder;
    *real = _realTitleFolder;
}

// While a title runs, an absolute name read must lie in the title's folder
// or in the player's folder, judged by its text: files the title's copies
// link to elsewhere are still read through their links. The title's folders
// were folded when they were set; the player's is folded again only when
// the player changes.
bool mayReadAbsolute(std::string_view path)
{
    std::string folded;
    {
        std::lock_guard<std::mutex> guard(_fileEvnMutex);
        if (_titleFolder.empty())
            return true;
        folded = foldedAbsolute(path);
        if (LiesIn(folded, _foldedTitleFolder) || LiesIn(folded, _foldedRealTitleFolder))
            return true;
    }
    const std::string player = playerFolder();
    std::lock_guard<std::mutex> guard(_fileEvnMutex);
    if (player != _playerFolder) {
        _playerFolder = player;
        _foldedPlayerFolder = foldedFolder(player);
    }
    return LiesIn(folded, _foldedPlayerFolder);
}

// While a title runs, a file is written only where it really lands in the
// title's folder or the player's folder, links followed: a folder link or
// an absolute name cannot take a write elsewhere, nor can a player's folder
// that is a link. A file lands in its folder (RealFolderOf): an atomic
// write renames over a link at its name, a write in place follows no link
// there and takes no file with other names (OpenRegularFile), and a rename
// or a removal takes the name itself.
bool mayWrite(const std::string& path)
{
    std::string folder, real;
    titleFolders(&folder, &real);
    if (folder.empty())
        return true;
    if (path.empty() || path.back() == '/')
        return false;
    const std::string lands = RealFolderOf(path);
    return !lands.empty() && (LiesIn(lands, foldedFolder(real)) ||
                              LandsInPlayerFolder(path, Quorvel::Selk::CSystemData::Instance().GetCurrentPlayerID()));
}

// checkFilePath's last check, on a name already turned and folded: while a
// title runs, an absolute name outside its folders is refused.
bool mayReadName(std::string_view path)
{
    if (path.empty() || path[0] != '/' || mayReadAbsolute(path))
        return true;
    const std::string name(path);
    if (firstRefusal(name))
        TRACE_ALWAYS("%s lies outside the title folder: refused", name.c_str());
    return false;
}

// A name given as a C string that checkFilePath would leave as it is: no
// NUL inside (it ends at the first), no backslash to turn, no ".." to fold
// or to climb with.
bool isPlainName(const char* path) { return !strchr(path, '\\') && !strstr(path, ".."); }

// checkFilePath for a name given as a C string: name is path itself when
// nothing in it needs changing (no copy; the usual content name), else the
// checked copy kept in storage.
bool checkName(const char* path, std::string& storage, const char*& name)
{
    if (isPlainName(path)) {
        name = path;
        return mayReadName(path);
    }
    storage = path;
    name = storage.c_str();
    return File::checkFilePath(storage, File::kCheckAll);
}
} // namespace

File::File() : mStream(nullptr), mWritten(false) {}

File::File(const char* path, const char* mode) : mStream(nullptr), mWritten(false) { open(path, mode); }

File::~File() { close(); }

bool File::mayChange(const char* path) { return path && mayWrite(path); }

bool File::open(const char* path, const char* mode)
{
    if (mStream)
        close();
    if (!path || !mode)
        return false;
    const bool replaces = strchr(mode, 'w') != nullptr;
    const bool writes = replaces || strchr(mode, 'a') || strchr(mode, '+');
    if (writes && !mayWrite(path)) {
        if (firstRefusal(path))
            TRACE_ALWAYS("%s lies outside the title and player folders: writing refused", path);
        return false;
    }
    if (replaces) {
        mWritten = true;
        mStream = fopenAtomic(path, mode);
    } else {
        mWritten = false;
        std::string storage;
        const char* name = nullptr;
        if (!checkName(path, storage, name))
            return false;
        const char* why = nullptr;
        mStream = FopenRegularFile(name, mode, &why);
        if (!mStream)
            traceRefused(name, why, writes ? "written" : "read");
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
    if (static_cast<unsigned long>(size) > kMaxWholeFile) {
        TRACE_ALWAYS("a file of %ld bytes is more than the %lu a whole-file buffer may hold", size,
                     static_cast<unsigned long>(kMaxWholeFile));
        return false;
    }
    unsigned length = position < size ? static_cast<unsigned>(size - position) : 0;
    char* text = new char[length + 1];
    size_t got = length ? fread(text, 1, length, mStream) : 0;
    text[got] = '\0';
    buffer->text = text;
    buffer->length = static_cast<unsigned>(got);
    return true;
}

bool File::readWholeFile(const char* path, std::string* bytes) { return readWholeFile(path, bytes, kMaxWholeFile); }

bool File::readWholeFile(const char* path, std::string* bytes, size_t maxBytes)
{
    if (!path || !bytes)
        return false;
    std::string storage;
    const char* name = nullptr;
    if (!checkName(path, storage, name))
        return false;
    const char* why = nullptr;
    if (ReadRegularFile(name, bytes, maxBytes, &why))
        return true;
    traceRefused(name, why);
    return false;
}

int File::openForReading(const char* path)
{
    if (!path)
        return -1;
    std::string storage;
    const char* name = nullptr;
    if (!checkName(path, storage, name))
        return -1;
    const char* why = nullptr;
    const int fd = OpenRegularFile(name, O_RDONLY, nullptr, &why);
    if (fd < 0)
        traceRefused(name, why);
    return fd;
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
    // open() takes a name only up to its first NUL: what follows would be
    // judged here but never opened.
    if (path.find('\0') != std::string::npos) {
        TRACE_ALWAYS("%s: a file name holding a NUL is refused", path.c_str());
        return false;
    }
    if ((flags & kCheckNoBackslash) && path.find('\\') != std::string::npos)
        return false;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // Without a ".." there is nothing to fold and no way to climb.
    if (path.find("..") == std::string::npos)
        return mayReadName(path);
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
    // the players' folders). An absolute name must lie in the title's folder
    // or the player's own.
    if (path[0] != '/' && climbsAboveStart(path)) {
        TRACE_ALWAYS("%s climbs out of the title folder: refused", path.c_str());
        return false;
    }
    return mayReadName(path);
}

bool File::isFileExist(const char* path)
{
    return getFileStat(path, nullptr, nullptr, nullptr);
}

bool File::getFileStat(const char* path, unsigned* accessTime, unsigned* modifyTime, unsigned* changeTime)
{
    if (!path)
        return false;
    std::string storage;
    const char* name = nullptr;
    if (!checkName(path, storage, name))
        return false;
    struct stat info;
    if (stat(name, &info) != 0)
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
    // The checks keep the whole name, however long.
    std::string real = RealFolder(path);
    std::lock_guard<std::mutex> guard(_fileEvnMutex);
    _titleFolder = path;
    _realTitleFolder = real;
    _foldedTitleFolder = foldedFolder(_titleFolder);
    _foldedRealTitleFolder = foldedFolder(_realTitleFolder);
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
