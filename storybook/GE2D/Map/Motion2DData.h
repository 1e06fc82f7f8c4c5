// One motion track, loaded once from its XML file and shared by every
// instance that plays it: the movement through its key frames, the move mode
// the owners read, and an optional GL line strip that shows the path.
#pragma once

#include <string>

#include "GE2D/Map/RealTimeCurveMovement.h"
#include "GEBase/Manager.h"

class Motion2DData : public TManagedItem<std::string> {
public:
    explicit Motion2DData(const char* name);
    ~Motion2DData() override;
    Motion2DData(const Motion2DData&) = delete;
    Motion2DData& operator=(const Motion2DData&) = delete;

    // Reads the track file of that name from the track folder; true when the
    // movement could be prepared.
    bool load(const char* name);
    // Builds the debug path once; origin is not used.
    void createRenderData(tMath::tVector<float, 2> origin);

    int mMoveMode;
    RealTimeCurveMovement mMovement;
    unsigned mVertexBuffer;
    int mVertexCount;
};
