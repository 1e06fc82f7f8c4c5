// A node graph loaded from a sequence file of its own, independent of any
// page: the book's visual-dictionary sequences, played by header name.
#pragma once

class Sequence;

namespace Tomora {

class SequencePackage {
public:
    SequencePackage() = default;
    SequencePackage(const SequencePackage&) = delete;
    SequencePackage& operator=(const SequencePackage&) = delete;
    ~SequencePackage();

    // Loads the file's graph in place of the one held; false (package
    // unchanged) for a null path or a file that does not parse.
    bool create(const char* path);
    // False when there is no graph or it has no header of that name.
    bool playSequence(const char* eventName);
    void stopSequence();
    // Destroys the graph; true in every case.
    bool destory();

    Sequence* getSequence() const { return mSequence; }

private:
    Sequence* mSequence = nullptr;
};

} // namespace Tomora
