// The module's file object over a C stream: files opened for reading get a
// normalised path, files opened for writing go through the platform's atomic
// write; typed reads of native values, strings, lines and whole-file buffers.
// While a title runs (its folder set with setRootPath), names are read only
// inside the title's folder or the current player's folder, and files are
// written only where they really land in one of the two.
#pragma once
#include <cstdio>
#include <string>

class File {
public:
    // A whole-file buffer: text is new[]-allocated, one byte longer than the
    // data and ending in a NUL.
    struct FBuffer {
        char* text = nullptr;
        unsigned length = 0;
    };

    File();
    File(const char* path, const char* mode);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Fails, with a trace, for a name checkFilePath refuses (reads) or one
    // that would write outside the title's and the player's folders.
    bool open(const char* path, const char* mode);
    // Whether a file may be written, renamed or removed at path: while a
    // title runs, only where it really lands in the title's folder or the
    // current player's. Every change to the player's files is judged here
    // before it is made; the caller traces a refusal.
    static bool mayChange(const char* path);
    // 0 when nothing was open, 1 after an atomic close (EOF when the written
    // file could not be committed), else fclose's result.
    int close();
    // Closes without committing a written file: the old file stays whole.
    void abort();
    bool isOpened() const { return mStream != nullptr; }

    size_t read(void* buffer, unsigned size, unsigned count);
    size_t write(const void* data, unsigned size, unsigned count);
    int seek(long offset, int whence);
    long tell();
    int eof();
    int error();
    char* gets(char* buffer, int size);

    // Native little-endian values; 0 when the value cannot be read.
    int readInt();
    unsigned readUInt();
    short readShort();
    unsigned short readUShort();
    char readChar();
    unsigned char readUChar();
    float readFloat();
    double readDouble();

    // A u32 of length + 1, then the text and its NUL; returns the items written.
    size_t write(const std::string& text);
    std::string readStdString();
    // The next line that does not begin with '/', in a new[] buffer of 256
    // bytes the caller deletes; null when nothing is open or at the end.
    char* getNextLine();
    // fgets into buffer; the line is also returned in one process-wide string.
    const std::string& getString(char* buffer, int size);

    // Whole-file buffers hold one content file (an image, a scene, a book's
    // XML); nothing the title ships comes near this.
    static constexpr size_t kMaxWholeFile = size_t(256) << 20;

    long getFileSize();
    // The rest of the stream, at most kMaxWholeFile.
    bool readFile2Buf(FBuffer* buffer);
    static void releaseFileBuf(FBuffer* buffer);
    // The whole of a regular file (path as open() takes it), no more bytes
    // than it had when opened; false, with a trace for anything but a missing
    // file, when the file could not be opened or read, is not a regular file,
    // or holds more than maxBytes (kMaxWholeFile unless the reader says less).
    static bool readWholeFile(const char* path, std::string* bytes);
    static bool readWholeFile(const char* path, std::string* bytes, size_t maxBytes);
    // A descriptor of a regular file (path as open() takes it) for reads in
    // place, with pread, for as long as the caller keeps it (the caller closes
    // it, and asks it with fstat what it needs to know of the file). -1,
    // traced as readWholeFile traces, when the file could not be opened or is
    // not a regular file.
    static int openForReading(const char* path);

    enum : unsigned {
        kCheckNoBackslash = 0x2,
        kCheckAll = 0xFFFFFFFFu,
    };
    // Refuses a name holding a NUL, backslashes (with kCheckNoBackslash), a
    // relative path that climbs above its start and, while a title runs, an
    // absolute path outside the title's and the player's folders (each with
    // a trace); folds "dir/../".
    static bool checkFilePath(std::string& path, unsigned flags);
    static bool isFileExist(const char* path);
    static bool getFileStat(const char* path, unsigned* accessTime, unsigned* modifyTime, unsigned* changeTime);
    // The name of a file kept beside path (a cache): the last component's
    // extension, from its last '.', becomes extension; a component without
    // one gets "." + extension. A '.' in a folder name never counts.
    static std::string siblingWithExtension(const std::string& path, const char* extension);
    // True when a "/"-separated relative name has a ".." part, which would
    // climb out of the folder it is meant to stay in.
    static bool climbsOutOfFolder(const std::string& name);
    // True when a relative path's ".." parts take it above the folder it
    // starts in at some point: "a/../../x" does, "a/../x" does not.
    static bool climbsAboveStart(const std::string& path);
    // The running title's folder, as the title sets it when it starts (its
    // working folder) and clears it at the end; "" while no title runs.
    static void setRootPath(const char* path);
    static const char* getRootPath();
    static void enableFileNameCheck(bool enable);
    static bool isFileNameCheckEnabled();

    static char sRootPath[255];
    static bool sFileNameCheck;

private:
    template <class T>
    T readValue();

    FILE* mStream;
    bool mWritten;
};
