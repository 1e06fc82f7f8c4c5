/*
 * Reads a scene file in XML and turns it into object data records, in two stages.
 * XuiLoadFromTextFile walks the elements and builds a parse tree of Xui::XUIObjectData nodes,
 * using a stack whose top is the node being filled. XuiObjectDataConvert then copies that tree
 * into XUIObjectData records, interning the strings and collecting the key frame values in one
 * pool. XuiLoadObjectDataFromText runs both stages, moves the pool into the root and frees the
 * parse tree. Classes must be registered before a load, since elements and properties are
 * recognised by looking them up in the class registry.
 */
#include "xui/Core/XuiParser.h"

#include <tinyxml.h>

#include <cctype>
#include <cmath>
#include <cstring>

#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"
#include "xui/Class/XuiFigureClass.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Utils/XUIAllocatedArray.h"
#include "xui/Utils/XUIPropValHashHelper.h"
#include "xui/Utils/XUIPropertyData.h"

namespace {

const char* const kError = "[Xui] Error:";

const char* const XUI_ELEM_PROP_TITLE_KEY = "Properties";
const char* const XUI_TIMELINES_KEY = "Timelines";
const char* const XUI_NAMEDFRAMES_KEY = "NamedFrames";
const char* const XUI_NAMEDFRAME_KEY = "NamedFrame";
const char* const XUI_NAMEDFRAME_NAME_KEY = "Name";
const char* const XUI_NAMEDFRAME_TIME_KEY = "Time";
const char* const XUI_NAMEDFRAME_COMMAND_KEY = "Command";
const char* const XUI_NAMEDFRAME_COMMANDPARAMS_KEY = "CommandParams";
const char* const XUI_TIMELINE_KEY = "Timeline";
const char* const XUI_TIMELINE_ID_KEY = "Id";
const char* const XUI_TIMELINE_TIMELINEPROP_KEY = "TimelineProp";
const char* const XUI_TIMELINE_KEYFRAME_KEY = "KeyFrame";
const char* const XUI_KEYFRAME_TIME_KEY = "Time";
const char* const XUI_KEYFRAME_INTERPOLATION_KEY = "Interpolation";
const char* const XUI_KEYFRAME_EASEIN_KEY = "EaseIn";
const char* const XUI_KEYFRAME_EASEOUT_KEY = "EaseOut";
const char* const XUI_KEYFRAME_EASESCALE_KEY = "EaseScale";
const char* const XUI_KEYFRAME_PROP_KEY = "Prop";

// Entries of the name tables the reader relies on.
const char* CanvasClassName() { return Xui::XUI_CLASS_NAME_TABLE[1]; }
// These entries are fetched by position, so the name tables cannot be reordered without changing
// the indices here.
const char* IdPropName() { return Xui::XUI_ELEM_PROP_NAME_TABLE[1]; }
const char* DesignTimeDataPropName() { return Xui::XUI_ELEM_PROP_NAME_TABLE[7]; }
const char* ShowPropName() { return Xui::XUI_ELEM_PROP_NAME_TABLE[26]; }

bool Is(const TiXmlElement* element, const char* name)
{
    return strcmp(element->Value(), name) == 0;
}

// TinyXML's GetText gives null for an element without text. It reads as an empty string here, so
// the value parser and atoi do not get null.
const char* TextOf(const TiXmlElement* element)
{
    const char* text = element->GetText();
    return text ? text : "";
}

// Matches without regard to case and returns the position in the list: "GotoAndPlay" gives 3. The
// order has to agree with the command numbers, as ConvertNamedFrames compares the result with
// XUI_NAMEDFRAME_GOTO. Unknown text gives 0, the same as "play".
int32_t CommandOf(const char* text)
{
    static const char* const kCommands[] = {"play", "stop", "goto", "gotoandplay", "gotoandstop"};
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (int32_t i = 0; i < 5; ++i) {
        if (lower == kCommands[i])
            return i;
    }
    return 0;
}

// The parse node's id: its "Id" string property, "" without one.
std::string ParseNodeId(const Xui::XUIObjectData* node)
{
    for (const Xui::XUIPropertie* prop : node->properties.mList) {
        // The first property with this name decides. If it is not a string or has no text, the
        // node counts as having no id.
        if (prop->pDef && strcmp(prop->pDef->szPropName, IdPropName()) == 0)
            return prop->value.type == XUI_EPT_STRING && prop->value.strVal ? prop->value.strVal : "";
    }
    return std::string();
}

// Appends the recognised properties to the node in file order. Nothing in here fails the load: an
// unknown or invalid property is traced and left out.
void ReadProperties(Xui::XUIObjectData* node, const TiXmlElement* element, _XUICLASS* hClass)
{
    _XUICLASS* figure = XuiFindClass(Xui::XuiFigure::kClassName);
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Value();
        // The definition gives the type that the text is parsed as. The property is appended first
        // so that its value can be parsed in place; after a failure it is still the last in the
        // list, so PopBack removes exactly this one.
        if (const XUIElementPropDef* def = XuiFindClassPropDef(hClass, name)) {
            Xui::XUIPropertie* prop = node->properties.Alloc(def);
            if (XUI_FAILED(XUIElementPropVal_FromString(&prop->value, def->dwPropType, TextOf(child)))) {
                TRACE_ALWAYS("%s Invalid propertie value : %s", kError, name);
                node->properties.PopBack();
            }
            continue;
        }
        if (strcmp(name, DesignTimeDataPropName()) == 0)
            continue;
        TRACE_ALWAYS("%s Unknown Runtime Propertie : %s", kError, name);
        if (figure && hClass && (hClass == figure || XuiClassDerivesFrom(hClass, figure))) {
            XUIElementPropVal value;
            XUIElementPropVal_Construct(&value);
            const XUIElementPropDef* def = nullptr;
            if (Xui::XuiFigure::ParseInternalDataFromXML(&value, &def, child) && def) {
                // The value moves into the list with whatever it owns, so this path must skip the
                // destruct below; otherwise the list would hold a value whose contents are already
                // released.
                node->properties.Alloc(def)->value = value;
                continue;
            }
            XUIElementPropVal_Destruct(&value);
        }
        TRACE_ALWAYS("%s Unknown Propertie : %s", kError, name);
    }
}

// Adds one record for each NamedFrame element. A child without text is traced and skipped, so its
// field keeps the default and the frame is still added.
void ReadNamedFrames(Xui::XUIObjectData* node, const TiXmlElement* element)
{
    for (const TiXmlElement* frame = element->FirstChildElement(XUI_NAMEDFRAME_KEY); frame;
         frame = frame->NextSiblingElement(XUI_NAMEDFRAME_KEY)) {
        Xui::XUINamedframeData data;
        for (const TiXmlElement* child = frame->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const char* text = child->GetText();
            if (!text) {
                TRACE_ALWAYS("%s invalid named frame!", kError);
                continue;
            }
            if (Is(child, XUI_NAMEDFRAME_NAME_KEY))
                data.name = text;
            else if (Is(child, XUI_NAMEDFRAME_TIME_KEY))
                data.time = atoi(text);
            else if (Is(child, XUI_NAMEDFRAME_COMMAND_KEY))
                data.command = CommandOf(text);
            else if (Is(child, XUI_NAMEDFRAME_COMMANDPARAMS_KEY))
                data.params = text;
        }
        node->namedFrames.push_back(data);
    }
}

bool ReadKeyFrame(Xui::XUISubtimelineData* sub, const TiXmlElement* element)
{
    // The subtimeline owns the key frame from the start, so the early returns below need no
    // cleanup for it.
    Xui::XUIKeyframeData* key = new Xui::XUIKeyframeData();
    sub->keyFrames.push_back(key);
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Value();
        if (!name || !*name) {
            TRACE_ALWAYS("%s null Keyframe properties!", kError);
            return false;
        }
        const char* text = TextOf(child);
        if (strcmp(name, XUI_KEYFRAME_TIME_KEY) == 0) {
            key->time = atoi(text);
        } else if (strcmp(name, XUI_KEYFRAME_INTERPOLATION_KEY) == 0) {
            int interpolation = atoi(text);
            if (interpolation == XUI_INTERPOLATE_HOLD || interpolation == XUI_INTERPOLATE_EASE)
                key->interpolation = static_cast<uint8_t>(interpolation);
        } else if (strcmp(name, XUI_KEYFRAME_EASEIN_KEY) == 0) {
            key->easeIn = static_cast<int8_t>(atoi(text));
        } else if (strcmp(name, XUI_KEYFRAME_EASEOUT_KEY) == 0) {
            key->easeOut = static_cast<int8_t>(atoi(text));
        } else if (strcmp(name, XUI_KEYFRAME_EASESCALE_KEY) == 0) {
            key->easeScale = static_cast<int8_t>(atoi(text));
        } else if (strcmp(name, XUI_KEYFRAME_PROP_KEY) == 0) {
            // Prop elements carry no name: their position links them to a track, the first to
            // track 0, the second to track 1. With two tracks read so far, a third Prop has no
            // track and rejects the file.
            size_t track = key->values.size();
            if (track >= sub->tracks.size()) {
                TRACE_ALWAYS("%s Invalid Keyframe propertie!", kError);
                return false;
            }
            XUIElementPropVal value;
            XUIElementPropVal_Construct(&value);
            const XUIElementPropDef* def = sub->tracks[track].pDef;
            if (!def) {
                // An empty value keeps the later values on their tracks.
                TRACE_ALWAYS("%s Unknown Keyframe propertie type not found!", kError);
            } else if (XUI_FAILED(XUIElementPropVal_FromString(&value, def->dwPropType, text))) {
                TRACE_ALWAYS("%s Invalid Keyframe propertie value!", kError);
                return false;
            }
            key->values.push_back(value);
        } else {
            TRACE_ALWAYS("%s Unknown Keyframe propertie!", kError);
        }
    }
    return true;
}

// Every track needs a value at every key frame: the conversion reads one per
// track. Tracks may follow key frames, so the count is known only at the end.
bool KeyFramesCoverTracks(const Xui::XUISubtimelineData* sub)
{
    // ReadKeyFrame bounds the values by the tracks known at that moment. If a key frame with two
    // values is read after two TimelineProp elements and a third such element follows, it holds 2
    // values for 3 tracks and is rejected here.
    for (const Xui::XUIKeyframeData* key : sub->keyFrames) {
        if (key->values.size() < sub->tracks.size()) {
            TRACE_ALWAYS("%s Keyframe at %d has %u values for %u tracks", kError, key->time,
                         static_cast<unsigned>(key->values.size()), static_cast<unsigned>(sub->tracks.size()));
            return false;
        }
    }
    return true;
}

// The order of the elements matters: the Id picks the target, the target's class is needed to
// resolve a TimelineProp, and the values of a key frame need their tracks. Returning false rejects
// the whole file.
bool ReadTimeline(Xui::XUIObjectData* node, const TiXmlElement* element)
{
    // Attached to the node before it is filled, so a failed read is cleaned up with the tree.
    Xui::XUISubtimelineData* sub = new Xui::XUISubtimelineData();
    node->subtimelines.push_back(sub);
    bool haveId = false;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Value();
        if (!name || !*name) {
            TRACE_ALWAYS("%s null SubTimeline properties!", kError);
            return false;
        }
        if (strcmp(name, XUI_TIMELINE_ID_KEY) == 0) {
            const char* text = child->GetText();
            if (!text) {
                TRACE_ALWAYS("%s null SubTimeline id", kError);
                return false;
            }
            sub->id = text;
            sub->target = nullptr;
            // The target is searched among the children read so far, so in the file the child
            // objects must come before the Timelines element that animates them. The first child
            // with a matching id wins.
            for (Xui::XUIObjectData* candidate : node->children) {
                if (ParseNodeId(candidate) == sub->id) {
                    sub->target = candidate;
                    break;
                }
            }
            if (!sub->target) {
                TRACE_ALWAYS("%s this SubTimeline %s is no target!", kError, text);
                // A missing target does not reject the file: the rest of this timeline is skipped
                // and the subtimeline stays in the list.
                return true;
            }
            haveId = true;
        } else if (strcmp(name, XUI_TIMELINE_TIMELINEPROP_KEY) == 0) {
            const char* text = child->GetText();
            if (!text) {
                TRACE_ALWAYS("%s null SubTimeline propertie", kError);
                return false;
            }
            if (!haveId) {
                TRACE_ALWAYS("%s SubTimeline propertie %s comes before the SubTimeline id", kError, text);
                continue;
            }
            XuiTrackDefSource source;
            const XUIElementPropDef* def =
                XuiFindTrackPropDef(XuiFindClass(sub->target->className.c_str()), text, &source);
            // A property not found through the target's class is traced but still gets a track, so
            // that the key frame values keep lining up with their tracks.
            if (source != XUI_TRACKDEF_CLASS)
                TRACE_ALWAYS("%s Unknown SubTimeline Runtime Propertie : %s", kError, text);
            if (source == XUI_TRACKDEF_FALLBACK)
                TRACE_ALWAYS("%s Unknown SubTimeline propertie: %s", kError, text);
            sub->tracks.push_back({def, static_cast<int32_t>(sub->tracks.size() + 1)});
        } else if (strcmp(name, XUI_TIMELINE_KEYFRAME_KEY) == 0) {
            if (!ReadKeyFrame(sub, child))
                return false;
        } else {
            TRACE_ALWAYS("%s Unknown SubTimeline properties!", kError);
        }
    }
    return KeyFramesCoverTracks(sub);
}

bool ReadTimelines(Xui::XUIObjectData* node, const TiXmlElement* element)
{
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (Is(child, XUI_NAMEDFRAMES_KEY)) {
            ReadNamedFrames(node, child);
        } else if (Is(child, XUI_TIMELINE_KEY)) {
            if (!ReadTimeline(node, child))
                return false;
        }
    }
    return true;
}

}  // namespace

namespace Xui {

// Reads the children of an object element: child objects, its properties
// and its timelines.
bool XuiLoadFromTextFile_r(XUIData* data, const TiXmlElement* element, _XUICLASS* hClass)
{
    // The top of the stack has to be the node of this element, and hClass its class.
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Value();
        if (strcmp(name, XUI_ELEM_PROP_TITLE_KEY) == 0) {
            ReadProperties(data->stack.back(), child, hClass);
        } else if (strcmp(name, XUI_TIMELINES_KEY) == 0) {
            if (!ReadTimelines(data->stack.back(), child))
                return false;
        } else if (_XUICLASS* childClass = XuiFindClass(name)) {
            // An element that names no registered class does not get here: it is skipped without a
            // trace, together with everything below it. The new node stays on the stack during the
            // recursion, so that the child's own properties and children attach to it.
            data->AllocPushObject(name);
            bool ok = XuiLoadFromTextFile_r(data, child, childClass);
            // Popped before the result is checked, so the stack is balanced after a failure too.
            data->stack.pop_back();
            if (!ok)
                return false;
        }
    }
    return true;
}

}  // namespace Xui

Xui::XUIPropertiesData::~XUIPropertiesData()
{
    while (!mList.empty())
        PopBack();
}

Xui::XUIPropertie* Xui::XUIPropertiesData::Alloc(const XUIElementPropDef* def)
{
    XUIPropertie* prop = new XUIPropertie();
    prop->pDef = def;
    XUIElementPropVal_Construct(&prop->value);
    mList.push_back(prop);
    return prop;
}

// Needs a non-empty list. The value is destructed by hand before the delete, since it is released
// by its own function and not by a destructor.
void Xui::XUIPropertiesData::PopBack()
{
    XUIElementPropVal_Destruct(&mList.back()->value);
    delete mList.back();
    mList.pop_back();
}

Xui::XUIKeyframeData::~XUIKeyframeData()
{
    for (XUIElementPropVal& value : values)
        XUIElementPropVal_Destruct(&value);
}

Xui::XUISubtimelineData::~XUISubtimelineData()
{
    for (XUIKeyframeData* key : keyFrames)
        delete key;
}

Xui::XUIData::~XUIData()
{
    FreeObjectTree_Recur(root);
}

// Creates a node, attaches it under the top of the stack and makes it the new top. With an empty
// stack the node becomes the root, and an earlier root is freed with its tree. The tree owns the
// node; the stack only borrows it.
Xui::XUIObjectData* Xui::XUIData::AllocPushObject(const char* className)
{
    XUIObjectData* node = new XUIObjectData();
    node->className = className;
    if (stack.empty()) {
        FreeObjectTree_Recur(root);
        root = node;
    } else {
        stack.back()->children.push_back(node);
    }
    stack.push_back(node);
    return node;
}

// Frees the children before the node itself. Null is accepted, which covers an XUIData without a
// root. The properties go with the node, through the destructor of its property list.
void Xui::XUIData::FreeObjectTree_Recur(XUIObjectData* node)
{
    if (!node)
        return;
    for (XUIObjectData* child : node->children)
        FreeObjectTree_Recur(child);
    for (XUISubtimelineData* sub : node->subtimelines)
        delete sub;
    delete node;
}

// Returns a parse tree that the caller must release, or null. When reading stops on an error the
// partial tree is deleted and not handed out.
Xui::XUIData* Xui::XuiLoadFromTextFile(const char* path)
{
    if (!path)
        return nullptr;
    TiXmlDocument document;
    if (!LoadXmlFile(document, path)) {
        TRACE_ALWAYS("%s cannot load the scene file %s: %s", kError, path, document.ErrorDesc());
        return nullptr;
    }
    const TiXmlElement* canvas = document.FirstChildElement();
    if (!canvas || strcmp(canvas->Value(), CanvasClassName()) != 0) {
        TRACE_ALWAYS("%s %s does not begin with %s", kError, path, CanvasClassName());
        return nullptr;
    }
    XUIData* data = new XUIData();
    data->path = path;
    data->AllocPushObject(CanvasClassName());
    if (!XuiLoadFromTextFile_r(data, canvas, XuiFindClass(CanvasClassName()))) {
        TRACE_ALWAYS("%s cannot read the scene file %s", kError, path);
        delete data;
        return nullptr;
    }
    // The canvas node was pushed but not popped. Clearing the stack drops a borrowed pointer and
    // leaves the tree intact.
    data->stack.clear();
    return data;
}

Xui::_XUIFDATA* Xui::XuiLoadFDataFromText(const char* path)
{
    return XuiLoadFromTextFile(path);
}

void Xui::XuiReleaseFDataFrom(_XUIFDATA* data)
{
    delete data;
}

namespace {

// The inner control points of the eased curve from (0, 0) to (1, 1).
void EaseControlPoints(XUIKeyFrame* key, int8_t easeIn, int8_t easeOut, int8_t easeScale)
{
    const double halfPi = 1.5707963267948966;
    // The eases turn the direction of the control points and the scale sets their distance from
    // the ends of the curve. With both eases 0 and a scale of 50 the angles are 45 and 225
    // degrees, which gives about (0.354, 0.354) and (0.646, 0.646), both on the straight line. At
    // the same scale an easeIn of 100 moves the first point to (0.5, 0), and an easeOut of 100
    // moves the second to (0.5, 1).
    double s = easeScale / 100.0;
    double a1 = (easeIn / -200.0 + 0.5) * halfPi;
    double a2 = (3.0 - (easeOut / 200.0 + 0.5)) * halfPi;
    key->fEase1X = static_cast<float>(s * cos(a1));
    key->fEase1Y = static_cast<float>(s * sin(a1));
    key->fEase2X = static_cast<float>(1.0 + s * cos(a2));
    key->fEase2Y = static_cast<float>(1.0 + s * sin(a2));
}

// Stores the key frames in two forms: records that keep the file's values and ease numbers, and
// key frames that hold pool indices and control points. A failure returns at once and leaves sub
// partly filled, to be released with the tree.
XUIRESULT ConvertSubtimeline(Xui::XUISubtimelineData* source, XUISubtimelineData* sub,
                             Xui::XUIPropValHashHelper* pool)
{
    uint32_t tracks = static_cast<uint32_t>(source->tracks.size());
    uint32_t keys = static_cast<uint32_t>(source->keyFrames.size());
    sub->szTargetId = XuiInternDataString(source->id.c_str());
    sub->nTracks = tracks;
    sub->nKeyFrames = keys;

    // "Show" goes first, so that a shown or hidden target is settled before
    // its other tracks are applied.
    std::vector<uint32_t> order(tracks);
    for (uint32_t t = 0; t < tracks; ++t)
        order[t] = t;
    int32_t show = -1;
    // The Show track swaps places with the first one and the others stay. With Show as the third
    // of three tracks, order becomes 2, 1, 0. If Show occurs twice the last one is taken, and at
    // position 0 no swap is needed.
    for (uint32_t t = 0; t < tracks; ++t) {
        const XUIElementPropDef* def = source->tracks[t].pDef;
        if (def && def->szPropName && strcmp(def->szPropName, ShowPropName()) == 0)
            show = static_cast<int32_t>(t);
    }
    if (show >= 1) {
        order[0] = static_cast<uint32_t>(show);
        order[show] = 0;
    }

    sub->pTracks = static_cast<XUITimelinePropPath*>(XuiDataArray_Alloc(sizeof(XUITimelinePropPath), tracks));
    sub->pTrackWords = static_cast<uint32_t*>(XuiDataArray_Alloc(sizeof(uint32_t), tracks));
    if (!sub->pTracks || !sub->pTrackWords)
        return XUI_E_OUTOFMEMORY;
    for (uint32_t t = 0; t < tracks; ++t) {
        XUITimelinePropPath& path = sub->pTracks[t];
        path.nDepth = 1;
        path.pDefs = static_cast<XUIElementPropDef*>(XuiDataArray_Alloc(sizeof(XUIElementPropDef), 1));
        if (!path.pDefs)
            return XUI_E_OUTOFMEMORY;
        // The definition is copied by value, and in the new order: track t here is track order[t]
        // of the source.
        path.pDefs[0] = *source->tracks[order[t]].pDef;
    }
    if (!keys)
        return XUI_S_OK;

    sub->pKeyFrameSources = static_cast<XUIKeyframeData*>(XuiDataArray_Alloc(sizeof(XUIKeyframeData), keys));
    sub->pKeyFrames = XUIKeyFrame_AllocArray(keys, tracks, nullptr);
    if (!sub->pKeyFrameSources || !sub->pKeyFrames)
        return XUI_E_OUTOFMEMORY;
    for (uint32_t k = 0; k < keys; ++k) {
        const Xui::XUIKeyframeData* from = source->keyFrames[k];
        XUIKeyframeData& data = sub->pKeyFrameSources[k];
        data.nTime = from->time;
        // The interpolation sits in bits 1 and 2 and leaves bit 0 clear: a value of 2 is stored as
        // 4.
        data.bFlags = static_cast<uint8_t>((from->interpolation & 3) << 1);
        data.nEaseIn = from->easeIn;
        data.nEaseOut = from->easeOut;
        data.nEaseScale = from->easeScale;
        data.nValues = tracks;
        data.pValues = static_cast<XUIElementPropVal*>(XuiDataArray_Alloc(sizeof(XUIElementPropVal), tracks));
        if (tracks && !data.pValues)
            return XUI_E_OUTOFMEMORY;

        XUIKeyFrame& key = sub->pKeyFrames[k];
        key.nFrame = from->time;
        key.nInterpolation = from->interpolation;
        if (from->interpolation == XUI_INTERPOLATE_EASE)
            EaseControlPoints(&key, from->easeIn, from->easeOut, from->easeScale);
        for (uint32_t t = 0; t < tracks; ++t) {
            // Read through the same order as the tracks, so that value t belongs to track t. This
            // needs a source value for each track, which KeyFramesCoverTracks checks at the end of
            // a timeline.
            const XUIElementPropVal& value = from->values[order[t]];
            if (XUI_FAILED(XUIElementPropVal_CopyConstruct(&data.pValues[t], &value)))
                return XUI_E_OUTOFMEMORY;
            int32_t index = pool->AddElement(value);
            if (index < 0)
                return XUI_E_FAIL;
            key.pPoolIndices[t] = static_cast<uint16_t>(index);
        }
    }
    return XUI_S_OK;
}

XUIRESULT ConvertNamedFrames(Xui::XUIObjectData* source, XUIObjectData* node)
{
    uint32_t count = static_cast<uint32_t>(source->namedFrames.size());
    if (!count)
        return XUI_S_OK;
    node->pNamedFrameSources =
        static_cast<XUINamedframeData*>(XuiDataArray_Alloc(sizeof(XUINamedframeData), count));
    node->pNamedFrames = static_cast<XUINamedFrame*>(XuiDataArray_Alloc(sizeof(XUINamedFrame), count));
    if (!node->pNamedFrameSources || !node->pNamedFrames)
        return XUI_E_OUTOFMEMORY;
    node->nNamedFrames = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const Xui::XUINamedframeData& from = source->namedFrames[i];
        XUINamedframeData& data = node->pNamedFrameSources[i];
        data.szName = XuiInternDataString(from.name.c_str());
        data.nTime = from.time;
        data.nCommand = from.command;
        data.szParams = XuiInternDataString(from.params.c_str());
        XUINamedFrame& frame = node->pNamedFrames[i];
        frame.szName = data.szName;
        frame.nFrame = from.time;
        frame.nCommand = static_cast<uint32_t>(from.command);
        frame.nTargetFrame = -1;
    }
    // Resolves the parameter of the goto commands to a frame time. The search covers all named
    // frames, so a goto may name a later one. With a frame "Loop" at 30, a goto with the parameter
    // "Loop" gets the target 30; an unknown name leaves -1.
    for (uint32_t i = 0; i < count; ++i) {
        if (node->pNamedFrames[i].nCommand < XUI_NAMEDFRAME_GOTO)
            continue;
        for (uint32_t j = 0; j < count; ++j) {
            if (source->namedFrames[j].name == source->namedFrames[i].params) {
                node->pNamedFrames[i].nTargetFrame = source->namedFrames[j].time;
                break;
            }
        }
    }
    return XUI_S_OK;
}

XUIRESULT ConvertProperties(Xui::XUIObjectData* source, XUIObjectData* node, _XUICLASS* hClass)
{
    int32_t count = static_cast<int32_t>(source->properties.mList.size());
    if (!count)
        return XUI_S_OK;
    node->pProperties = XUIAllocatedArray_Allocate(count, sizeof(XUIPropertyData), &XUIPropertyData_Construct);
    if (!node->pProperties)
        return XUI_E_OUTOFMEMORY;
    // Set as soon as the array exists, so the node is marked as its owner even if a later step
    // fails.
    node->dwFlags |= XUI_OBJDATA_OWNS_PROPERTIES;
    for (int32_t i = 0; i < count; ++i) {
        const Xui::XUIPropertie* from = source->properties.mList[i];
        const char* name = from->pDef ? from->pDef->szPropName : "";
        // The definition is looked up again by name. A name that the class does not list gives a
        // null definition, and the property is kept all the same. The trace is limited to names
        // that start with a letter.
        const XUIElementPropDef* def = XuiFindClassPropDef(hClass, name);
        if (!def && isalpha(static_cast<unsigned char>(name[0])))
            XUI_TRACE_ALWAYS_RAW("%s Unknown propertie!", kError);
        XUIPropertyData* record = static_cast<XUIPropertyData*>(node->pProperties->At(i));
        record->pDef = def;
        XUIElementPropVal* value = static_cast<XUIElementPropVal*>(XUI_ALLOC(sizeof(XUIElementPropVal)));
        if (!value)
            return XUI_E_OUTOFMEMORY;
        record->wFlags = XUI_PROPDATA_OWNS_VALUE;
        record->pValue = value;
        if (XUI_FAILED(XUIElementPropVal_CopyConstruct(value, &from->value)))
            return XUI_E_OUTOFMEMORY;
    }
    XUIAllocatedArray::Sort(node->pProperties, &XUIAllocatedArray_SortByPropName);
    return XUI_S_OK;
}

}  // namespace

// Converts a node and its subtree into an already constructed node, with one pool shared across
// the recursion. On failure the node is left partly filled and the caller has to destruct it.
// XUI_E_CLASS_NOT_FOUND is the one failure that a parent tolerates in a child.
XUIRESULT XuiObjectDataConvert(Xui::XUIObjectData* source, XUIObjectData* node, Xui::XUIPropValHashHelper* pool)
{
    _XUICLASS* hClass = XuiFindClass(source->className.c_str());
    if (!hClass) {
        TRACE_ALWAYS("%s The class \"%s\" was not registered.", kError, source->className.c_str());
        return XUI_E_CLASS_NOT_FOUND;
    }
    node->szClassName = XuiInternDataString(hClass->szClassName);

    uint32_t subs = static_cast<uint32_t>(source->subtimelines.size());
    if (subs) {
        node->pSubtimelines = static_cast<XUISubtimelineData*>(XuiDataArray_Alloc(sizeof(XUISubtimelineData), subs));
        if (!node->pSubtimelines)
            return XUI_E_OUTOFMEMORY;
        // The elements are all constructed before the count is set and before the first
        // conversion, so a failure halfway leaves no raw element within the count.
        for (uint32_t i = 0; i < subs; ++i)
            XUISubtimelineData_Construct(&node->pSubtimelines[i]);
        node->nSubtimelines = static_cast<int32_t>(subs);
        for (uint32_t i = 0; i < subs; ++i) {
            XUIRESULT hr = ConvertSubtimeline(source->subtimelines[i], &node->pSubtimelines[i], pool);
            if (XUI_FAILED(hr))
                return hr;
        }
    }
    XUIRESULT hr = ConvertNamedFrames(source, node);
    if (XUI_SUCCEEDED(hr))
        hr = ConvertProperties(source, node, hClass);
    if (XUI_FAILED(hr))
        return hr;

    int32_t children = static_cast<int32_t>(source->children.size());
    if (children) {
        node->pChildren = XUIAllocatedArray_Allocate(children, sizeof(XUIObjectData), &XUIObjectData_ConstructElement);
        if (!node->pChildren)
            return XUI_E_OUTOFMEMORY;
        node->dwFlags |= XUI_OBJDATA_OWNS_CHILDREN;
        for (int32_t i = 0; i < children; ++i) {
            XUIObjectData* child = static_cast<XUIObjectData*>(node->pChildren->At(i));
            child->pParent = node;
            hr = XuiObjectDataConvert(source->children[i], child, pool);
            // An unregistered child class leaves an empty child in the tree.
            if (XUI_FAILED(hr) && hr != XUI_E_CLASS_NOT_FOUND)
                return hr;
        }
        // Reordering the children does not upset the subtimelines, which name their target by id
        // and not by position.
        XUIAllocatedArray::Sort(node->pChildren, &XUIAllocatedArray_SortByObjDataId);
    }
    return XUI_S_OK;
}

XUIRESULT XuiLoadObjectDataFromText(const char* path, XUIObjectData** out)
{
    if (!out)
        return XUI_E_POINTER;
    *out = nullptr;
    Xui::XUIData* data = Xui::XuiLoadFromTextFile(path);
    if (!data)
        return XUI_E_FAIL;
    // Collects the key frame values of the whole tree, so the indices stored in the key frames are
    // valid only against the pool of this root.
    Xui::XUIPropValHashHelper pool;
    XUIObjectData* root = static_cast<XUIObjectData*>(XUI_ALLOC(sizeof(XUIObjectData)));
    if (!root) {
        delete data;
        return XUI_E_OUTOFMEMORY;
    }
    XUIObjectData_Construct(root);
    XUIRESULT hr = XuiObjectDataConvert(data->root, root, &pool);
    if (XUI_SUCCEEDED(hr) && !pool.mValues.empty()) {
        uint32_t count = static_cast<uint32_t>(pool.mValues.size());
        root->pPool = static_cast<XUIElementPropVal*>(XuiDataArray_Alloc(sizeof(XUIElementPropVal), count));
        if (root->pPool) {
            // The values move: the pool must not release them.
            memcpy(root->pPool, pool.mValues.data(), sizeof(XUIElementPropVal) * count);
            pool.mValues.clear();
            root->nPoolValues = static_cast<int32_t>(count);
        } else {
            hr = XUI_E_OUTOFMEMORY;
        }
    }
    // The parse tree can go after success and failure alike, as the converted records hold
    // interned strings and copied values, not pointers into it.
    delete data;
    if (XUI_FAILED(hr)) {
        TRACE_ALWAYS("%s cannot convert the scene file %s", kError, path);
        // The root was constructed before the conversion, so it is destructed before its memory
        // goes back. *out stays null.
        XUIObjectData_Destruct(root);
        XuiFree(root);
        return hr;
    }
    *out = root;
    return XUI_S_OK;
}
