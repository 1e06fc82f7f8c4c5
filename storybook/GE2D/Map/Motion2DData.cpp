/*
 * Turns a track's XML file into a prepared movement and, on request, into a vertex buffer that
 * draws its path. Loading feeds the key frames to the movement one by one and prepares it at the
 * end; the debug path is then sampled from that movement, so it needs a loaded track. The buffer
 * belongs to the track and is deleted with it.
 */
#include "GE2D/Map/Motion2DData.h"

#include <GLES/gl.h>
#include <tinyxml.h>

#include <algorithm>
#include <vector>

#include "GE2D/Map/Motion2DDataManager.h"
#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"

namespace {

// A missing attribute and one that is not a number both give the fallback.
int intAttribute(const TiXmlElement* element, const char* name, int fallback)
{
    int value = fallback;
    return element->QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : fallback;
}

float floatAttribute(const TiXmlElement* element, const char* name)
{
    double value = 0;
    return element->QueryDoubleAttribute(name, &value) == TIXML_SUCCESS ? float(value) : 0.0f;
}

// Pixels of path per vertex of a spline's debug line strip, and the most
// vertices it has (a track's length can be any float).
const float kDebugStep = 4.0f;
const int kMaxDebugVertices = 4096;

}  // namespace

Motion2DData::Motion2DData(const char* name) : mMoveMode(0), mMovement(0), mVertexBuffer(0), mVertexCount(0)
{
    if (name)
        mKey = name;
}

Motion2DData::~Motion2DData()
{
    if (mVertexBuffer) {
        GLuint buffer = mVertexBuffer;
        glDeleteBuffers(1, &buffer);
    }
}

bool Motion2DData::load(const char* name)
{
    std::string path;
    if (!name || !Motion2DDataManager::trackFilePath((std::string(name) + ".xml").c_str(), path))
        return false;
    TiXmlDocument document;
    if (!LoadXmlFile(document, path.c_str())) {
        trace(__FILE__, __LINE__, false, false, false, "Motion track %s: %s", path.c_str(),
              XmlFileError(document).c_str());
        return false;
    }
    const TiXmlElement* motion = document.FirstChildElement("AnimatedMotion");
    if (!motion) {
        trace(__FILE__, __LINE__, false, false, false, "Motion track %s: no AnimatedMotion", path.c_str());
        return false;
    }
    const int curveType = intAttribute(motion, "curveType", 0);
    const int speed = intAttribute(motion, "speed", -1);
    mMoveMode = intAttribute(motion, "moveMode", 0);

    // Key points of an earlier load would otherwise stay in front of the new ones.
    mMovement.clear();
    bool anyEvent = false;
    TrackNode node;
    for (const TiXmlElement* frame = motion->FirstChildElement("KeyFrame"); frame;
         frame = frame->NextSiblingElement()) {
        node.animID = intAttribute(frame, "id", 0);
        node.pos = tMath::tVector<float, 2>(floatAttribute(frame, "x"), floatAttribute(frame, "y"));
        node.time = floatAttribute(frame, "time");
        const char* event = frame->Attribute("event");
        anyEvent = anyEvent || event;
        node.event = RealTimeCurveMovement::getEventFormString(event);
        // A spline's windows reach the first and the last key point only
        // when those are repeated.
        if (curveType != 0 && mMovement.mKeyPoints.empty())
            mMovement.add_node(node);
        mMovement.add_node(node);
    }
    // node still holds the last frame read, so this repeats the last key point: frames A, B, C
    // become A, A, B, C, C.
    if (curveType != 0 && !mMovement.mKeyPoints.empty())
        mMovement.add_node(node);
    // With no event attribute in the whole track, the first event becomes -1, which
    // MotionInstance::update takes as nothing to report.
    if (!anyEvent && !mMovement.mEvents.empty())
        mMovement.mEvents[0] = eMotionEvent(-1);
    // A negative type is refused before the cast, which would turn it into a huge unsigned number.
    if (curveType < 0 || !mMovement.init(unsigned(curveType), float(speed))) {
        trace(__FILE__, __LINE__, false, false, false, "Motion track %s: curve type %d with %d key points refused",
              path.c_str(), curveType, int(mMovement.mKeyPoints.size()));
        return false;
    }
    return true;
}

void Motion2DData::createRenderData(tMath::tVector<float, 2>)
{
    const RealTimeCurveMovement& movement = mMovement;
    if (mVertexBuffer || movement.mKeyPoints.empty())
        return;
    std::vector<float> vertices;
    if (movement.mKind == RealTimeCurveMovement::kPolyline) {
        for (const auto& p : movement.mKeyPoints) {
            vertices.push_back(p.x);
            vertices.push_back(p.y);
        }
    } else {
        const float samples = movement.mTotalLength / kDebugStep;
        // The limit is tested on the float, because a length too large for an int must not be
        // cast. A length of 100 gives 25 samples and 26 vertices; a length of 3 gives 1, raised to
        // the 2 a line needs.
        const int count = samples < kMaxDebugVertices - 1 ? std::max(int(samples) + 1, 2) : kMaxDebugVertices;
        const float step = movement.mTotalTime / float(count);
        for (int j = 0; j < count; ++j) {
            // The last vertex uses the full time, so rounding in the step cannot leave the strip
            // short of the track's end.
            const float t = j == count - 1 ? movement.mTotalTime : float(j) * step;
            const auto p = movement.get_local_pos_value(t, nullptr, nullptr);
            vertices.push_back(p.x);
            vertices.push_back(p.y);
        }
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // mVertexBuffer stays 0 here, so a later call tries again.
    if (!buffer)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    // With a buffer still bound, later vertex pointers into client memory would be read as offsets
    // into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    mVertexBuffer = buffer;
    mVertexCount = int(vertices.size() / 2);
}
