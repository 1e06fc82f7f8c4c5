// Property positions: look-up of a class's properties by name, declaration
// index and dotted path (with element indexes and pointer hops), the owning
// position handle and the walks over all properties of an object.
#include "GEBase/Rflx.h"

#include <algorithm>
#include <cstdlib>

#include "GEBase/trace.h"

namespace rflx {

namespace {

// Paths are at most 255 characters.
const size_t kMaxPath = 256;

// Copies path into buffer, without blanks when stripBlanks is set, and
// splits it at "." into its non-empty pieces. False (traced) when the path is
// too long.
bool splitPath(const char* path, char (&buffer)[kMaxPath], bool stripBlanks, std::vector<char*>& pieces) {
    // Measured before blanks are dropped, so a path of 256 characters is refused even if stripping
    // would shorten it. 255 characters and the terminator just fill the buffer.
    size_t length = std::strlen(path);
    if (length >= kMaxPath) {
        TRACE_ALWAYS("property path of %zu characters is too long (at most %zu): %.40s...", length,
                     kMaxPath - 1, path);
        return false;
    }
    size_t used = 0;
    for (const char* p = path; *p; ++p)
        if (!stripBlanks || !_isSpace(*p))
            buffer[used++] = *p;
    buffer[used] = 0;
    pieces.clear();
    char* piece = buffer;
    for (;;) {
        // Splits in place: each dot becomes a terminator and the pieces point into buffer, which
        // must therefore outlive them. "a..b" gives "a" and "b".
        char* dot = std::strchr(piece, '.');
        if (dot)
            *dot = 0;
        if (piece[0])
            pieces.push_back(piece);
        if (!dot)
            break;
        piece = dot + 1;
    }
    // A path of dots alone, or of blanks when they are stripped, ends here. Callers can rely on
    // pieces[0] after a true result.
    if (pieces.empty()) {
        TRACE_ALWAYS("property path \"%s\" names no property", path);
        return false;
    }
    return true;
}

// The class a member's type describes its properties with, or null (traced).
_Class* memberClass(const PropDef* def, const char* path) {
    _Class* klass = nullptr;
    unsigned count = 0;
    const PropDef* defs = def->getPropDefs ? def->getPropDefs(&klass, &count, nullptr) : nullptr;
    // The path goes on with the class _registeredClass returns, not with the one getPropDefs
    // wrote. The definitions and their count are used only to test that there is something to look
    // up.
    klass = _internal::_registeredClass(klass);
    if (!klass || !defs || count == 0) {
        TRACE_ALWAYS("property path \"%s\": member %s has no properties", path, def->name);
        return nullptr;
    }
    return klass;
}

} // namespace

const PropDef* getClassPropDef(_Class* klass, unsigned* count) {
    assert(klass);
    if (count)
        *count = klass->propCount;
    return klass->propDefs.get();
}

const PropDef* getClassPropertyDefById(_Class* klass, unsigned id) {
    assert(klass);
    // An id is an index into this class's own propDefs, so each def->id must equal its place in
    // that array. Being unsigned, a -1 from getClassPropertyId becomes the largest value and gives
    // null.
    return id < klass->propCount ? &klass->propDefs[id] : nullptr;
}

const PropDef* getClassPropertyDefByPosition(const PropPos* pos) {
    if (!pos || !pos->klass)
        return nullptr;
    return getClassPropertyDefById(pos->klass, pos->index);
}

// Names and paths come from files and scripts: an empty one finds nothing.
const PropDef* getClassProperty(_Class* klass, const char* name) {
    if (!klass || !name || !name[0])
        return nullptr;
    // The binary search needs sortedPropDefs in strcmp order of the names. lower_bound stops at
    // the first name not below the key, so equality is tested after it: "b" among "a" and "c"
    // lands on "c". Bases are not searched.
    const std::vector<const PropDef*>& sorted = klass->sortedPropDefs;
    auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                               [](const PropDef* def, const char* key) { return std::strcmp(def->name, key) < 0; });
    return it != sorted.end() && std::strcmp((*it)->name, name) == 0 ? *it : nullptr;
}

int getClassPropertyId(_Class* klass, const char* name) {
    const PropDef* def = getClassProperty(klass, name);
    // Ids start anew in each class, so the number means something only together with klass. An
    // inherited property gives -1 here.
    return def ? static_cast<int>(def->id) : -1;
}

const PropPos* _getClassPropertyPosition(_Class* klass, const char* name, _Class* view, size_t* offset,
                                         bool searchBases) {
    // One result shared by all calls, the recursive ones included. The returned pointer holds good
    // until the next look-up; callers that need it longer copy the value.
    static PropPos out;
    out = PropPos{};
    // With a view, classes derived from it are passed over, which makes a base property reachable
    // behind a derived one of the same name. Without a view the most derived match wins.
    if (!view || view == klass) {
        if (const PropDef* def = getClassProperty(klass, name)) {
            out.klass = klass;
            out.index = def->id;
            return &out;
        }
        // Past the view class its bases are searched as without a view, so
        // that a view shows what an object of that class shows.
        view = nullptr;
    }
    if (!searchBases)
        return nullptr;
    assert(klass);
    if (!klass->base)
        return nullptr;
    // Kept so that a failed search hands the caller's offset back unchanged.
    size_t saved = *offset;
    *offset += klass->baseOffset;
    if (_getClassPropertyPosition(klass->base, name, view, offset, true)) {
        // By the time the recursion unwinds *offset holds the whole sum, so each level stores the
        // same value. For a property two bases up, with baseOffsets of 8 and 16, that is 24.
        out.offset = *offset;
        return &out;
    }
    *offset = saved;
    return nullptr;
}

const PropPos* getClassPropertyPosition(_Class* klass, const char* name, _Class* view, bool searchBases) {
    size_t offset = 0;
    return _getClassPropertyPosition(klass, name, view, &offset, searchBases);
}

const PropPos* getObjectPropertyPosition(const RflxObject* object, const char* name, _Class* view,
                                         bool searchBases) {
    assert(object);
    return getClassPropertyPosition(object->getClass(), name, view, searchBases);
}

const PropDef* getObjectPropertyDef(const RflxObject* object, const char* name, PropPos* out, _Class* view,
                                    bool searchBases) {
    const PropPos* pos = getObjectPropertyPosition(object, name, view, searchBases);
    if (!pos)
        return nullptr;
    // Gives the caller a copy that survives later look-ups. When the name is not found, out is
    // left as it was.
    if (out)
        *out = *pos;
    return getClassPropertyDefByPosition(pos);
}

const PropDef* getClassPropertyEx(_Class* klass, const char* fullPath) {
    if (!klass || !fullPath || !fullPath[0])
        return nullptr;
    char path[kMaxPath];
    std::vector<char*> pieces;
    // Blanks are kept and brackets are not parsed, so each piece must equal a property name:
    // "items[2]" is not found where "items" is.
    if (!splitPath(fullPath, path, false, pieces))
        return nullptr;
    _Class* current = klass;
    for (size_t i = 0;; ++i) {
        const PropPos* pos = getClassPropertyPosition(current, pieces[i]);
        if (!pos)
            return nullptr;
        const PropDef* def = getClassPropertyDefByPosition(pos);
        if (i + 1 == pieces.size())
            return def;
        // Follows declared types, as there is no object to ask. A property that only a derived
        // class of a pointer's target has is not found here, though getClassPropertyPositionEx can
        // reach it.
        current = memberClass(def, fullPath);
        if (!current)
            return nullptr;
    }
}

const PropPosEx* getClassPropertyPositionEx(_Class* klass, const void* object, const char* fullPath) {
    if (!object || !fullPath || !fullPath[0])
        return nullptr;
    // Static like the result of getClassPropertyPosition but separate from it, so the look-ups by
    // name in the loop leave it alone. The next call of this function overwrites it.
    static PropPosEx ret;
    ret = PropPosEx{};
    char path[kMaxPath];
    std::vector<char*> pieces;
    if (!splitPath(fullPath, path, true, pieces))
        return nullptr;

    _Class* current = klass;
    // holder and current move together: holder is the start of an object of class current. Offsets
    // found in current are wrong for any other address.
    char* holder = static_cast<char*>(const_cast<void*>(object));
    for (size_t i = 0;; ++i) {
        char* piece = pieces[i];
        int index = 0;
        // "items[2]" becomes the name "items" and index 2; without brackets the index is 0. If the
        // "]" is missing the bracket stays in the name, which then has to match as it stands.
        if (char* open = std::strchr(piece, '[')) {
            if (std::strchr(open + 1, ']')) {
                index = std::atoi(open + 1);
                *open = 0;
            }
        }
        if (!piece[0]) {
            TRACE_ALWAYS("property path \"%s\": element index without a property name", fullPath);
            return nullptr;
        }
        const PropPos* pos = getClassPropertyPosition(current, piece);
        if (!pos)
            return nullptr;
        const PropDef* def = getClassPropertyDefByPosition(pos);
        ret.klass = pos->klass;
        ret.index = pos->index;
        ret.offset = pos->offset;
        ret.object = holder;
        // Stays 0 for kinds other than the containers below, so an index written after a scalar is
        // ignored.
        ret.elementIndex = 0;
        char* part = holder + pos->offset;

        if (def->kind == vt_farray) {
            unsigned arraySize = 0;
            void* args[] = {&arraySize};
            // The size is asked for without a part, so op must answer po_size from the definition
            // alone. If there is no op, arraySize stays 0 and every index is refused.
            if (def->op)
                def->op(def, nullptr, po_size, args);
            // An array of 4 elements takes indexes 0 to 3.
            if (index < 0 || index >= static_cast<int>(arraySize)) {
                TRACE_ALWAYS("property path \"%s\": index %d outside the array %s of %u elements", fullPath,
                             index, def->name, arraySize);
                ret = PropPosEx{};
                return nullptr;
            }
            ret.elementIndex = static_cast<unsigned>(index);
        } else if (def->kind >= vt_vector && def->kind <= vt_map) {
            // The kinds from vt_vector to vt_map must stay adjacent in their enum for this branch
            // to catch them. Only a negative index is refused; the container's current size is not
            // asked for.
            if (index < 0) {
                TRACE_ALWAYS("property path \"%s\": negative index %d into %s", fullPath, index, def->name);
                ret = PropPosEx{};
                return nullptr;
            }
            ret.elementIndex = static_cast<unsigned>(index);
        }
        if (i + 1 == pieces.size())
            return &ret;

        _Class* next = memberClass(def, fullPath);
        // Yields the address of the member or, for a container, of the chosen element. A null next
        // was already traced by memberClass, so only the failure of get_ref is traced below.
        void* member = next && def->get_ref ? def->get_ref(def, ret.elementIndex, part) : nullptr;
        if (!member) {
            if (next)
                TRACE_ALWAYS("property path \"%s\": member %s cannot be reached", fullPath, def->name);
            ret = PropPosEx{};
            return nullptr;
        }
        // A member held by value is itself the next holder, and its declared class is the exact
        // one.
        if (!(def->traits & _internal::kTraitPointerBits)) {
            current = next;
            holder = static_cast<char*>(member);
            continue;
        }
        // For a pointer member get_ref gives the place where the pointer is stored, so one more
        // load leads to the target.
        char* target = *static_cast<char**>(member);
        if (!target) {
            TRACE_ALWAYS("property path \"%s\": %s is a null pointer", fullPath, def->name);
            ret = PropPosEx{};
            return nullptr;
        }
        if (def->traits & _internal::kTraitRflxObject) {
            // The pointer addresses a `next` object; its own class may be a
            // derived one, found through its RflxObject part.
            RflxObject* rflxObject = reinterpret_cast<RflxObject*>(target + next->accumOffset);
            // Class and address must both be those of the whole object, since offsets looked up in
            // getClass() count from its start and not from target. This lets a path name
            // properties that only the derived class declares.
            current = rflxObject->getClass();
            holder = _internal::_objectStart(rflxObject);
        } else if (def->traits & _internal::kTraitReflected) {
            current = next;
            holder = target;
        } else {
            TRACE_ALWAYS("property path \"%s\": %s points to a type without properties", fullPath, def->name);
            ret = PropPosEx{};
            return nullptr;
        }
    }
}

PropHandle::PropHandle(const PropPos* pos) {
    if (pos) {
        // Copies just the PropPos part. With object null the handle names a property but no
        // object, and _operateObjectPropertyEx answers such a position with ec_invalid_position.
        mPos = new PropPosEx{};
        static_cast<PropPos&>(*mPos) = *pos;
        mPos->object = nullptr;
    }
}

PropHandle::PropHandle(const PropPosEx* pos) {
    if (pos)
        mPos = new PropPosEx(*pos);
}

// Copies the position and not the pointer, because each handle deletes its own mPos. The object it
// refers to is shared and not owned.
PropHandle::PropHandle(const PropHandle& other) : PropHandle(other.mPos) {}

PropHandle& PropHandle::operator=(const PropHandle& other) {
    if (this == &other)
        return *this;
    // Assigning an empty handle empties this one. Otherwise storage already held is overwritten in
    // place, and a new position is allocated only when there is none.
    if (!other.mPos) {
        clear();
    } else if (mPos) {
        *mPos = *other.mPos;
    } else {
        mPos = new PropPosEx(*other.mPos);
    }
    return *this;
}

PropHandle::~PropHandle() {
    clear();
}

void PropHandle::clear() {
    delete mPos;
    // Null marks the handle as empty for the assignment above and makes a second clear harmless.
    mPos = nullptr;
}

// Walks.

ErrorCode _forObjectEachProperty(void* part, const _Class* record, PropVisitor fn, void* user) {
    if (!fn || !record || !part)
        return ec_failed;
    char* address = static_cast<char*>(part);
    // Visits a class's own properties in index order, then those of its base. fn gets the part of
    // the class that declares the property, the address its get and set expect. A name declared in
    // both a class and its base is visited twice.
    for (const _Class* klass = record; klass; klass = klass->base) {
        for (unsigned i = 0; i < klass->propCount; ++i)
            fn(&klass->propDefs[i], address, user);
        address += klass->baseOffset;
    }
    return ec_ok;
}

ErrorCode forBaseEachProperty(_Class* klass, void* part, PropVisitor fn, void* user) {
    return _forObjectEachProperty(part, klass, fn, user);
}

ErrorCode forObjectEachProperty(RflxObject* object, PropVisitor fn, void* user) {
    assert(object);
    if (!fn)
        return ec_failed;
    return forBaseEachProperty(object->getClass(), _internal::_objectStart(object), fn, user);
}

ErrorCode forBaseEachPropertyEx(_Class* klass, void* part, ClassFilter filter, PropVisitor fn, void* user) {
    if (!fn || !klass || !part)
        return ec_failed;
    // Without a filter every class is visited, as in the plain walk.
    if (!filter || !filter(klass))
        for (unsigned i = 0; i < klass->propCount; ++i)
            fn(&klass->propDefs[i], part, user);
    if (!klass->base)
        return ec_ok;
    // The filter is asked about klass alone, and a true answer leaves out only klass's own
    // properties; the bases are walked in full. cast2Base moves part to the base's part, where
    // that walk has to start.
    return _forObjectEachProperty(cast2Base(klass, part), klass->base, fn, user);
}

ErrorCode forObjectEachPropertyEx(RflxObject* object, ClassFilter filter, PropVisitor fn, void* user) {
    assert(object);
    if (!fn)
        return ec_failed;
    return forBaseEachPropertyEx(object->getClass(), _internal::_objectStart(object), filter, fn, user);
}

} // namespace rflx
