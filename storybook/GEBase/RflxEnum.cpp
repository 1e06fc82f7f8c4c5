// The enum registry: enumerations registered by name with their items, so
// that values can be shown and parsed as "Enum::item" or a bare item name.
#include "GEBase/Rflx.h"

namespace rflx {

namespace {

// Keeps one EnumInfo per enum name in a context's enums map and resolves names and numbers against
// it. _addEnumInfo creates an entry the first time a name is seen, and the find functions search
// the given context, or the current one when it is null. Lookups inside an EnumInfo scan the items
// in order, so the first match wins.
const char kScope[] = "::";
const size_t kScopeLength = sizeof(kScope) - 1;

// The text after the first "::", or the whole text.
const char* afterScope(const char* text) {
    const char* scope = std::strstr(text, kScope);
    return scope ? scope + kScopeLength : text;
}

} // namespace

EnumInfo::EnumInfo(const char* enumName, const EnumValue* enumItems, unsigned itemCount)
    : name(enumName), items(nullptr), count(itemCount), ownerContext(&_internal::_getContext()) {
    assert(count != 0 && "Enum item count must not be 0!");
    assert(ownerContext);
    // Copied bytewise, so EnumValue must stay trivially copyable.
    items = new EnumValue[count];
    std::memcpy(items, enumItems, sizeof(EnumValue) * count);
}

EnumInfo::~EnumInfo() {
    delete[] items;
}

const EnumValue* EnumInfo::findItem(const char* itemName) const {
    // The scope is dropped without being compared to this enum's name.
    itemName = afterScope(itemName);
    for (unsigned i = 0; i < count; ++i)
        if (std::strcmp(items[i].name, itemName) == 0)
            return &items[i];
    return nullptr;
}

// Matches the whole text, so callers strip any scope first; the outputs are written only on a
// match.
bool EnumInfo::getValue(const char* itemName, long* value, unsigned* index) const {
    for (unsigned i = 0; i < count; ++i) {
        if (std::strcmp(items[i].name, itemName) == 0) {
            if (value)
                *value = items[i].value;
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

unsigned EnumInfo::getValueIndex(long value) const {
    for (unsigned i = 0; i < count; ++i)
        if (items[i].value == value)
            return i;
    // Never below count, so findItemByValue turns it into null.
    return 0xFFFFFFFFu;
}

const EnumValue* EnumInfo::findItemByValue(long value) const {
    unsigned index = getValueIndex(value);
    return index < count ? &items[index] : nullptr;
}

const EnumValue* EnumInfo::getItemByIndex(unsigned index) const {
    return index < count ? &items[index] : nullptr;
}

namespace _internal {

const EnumInfo* _addEnumInfo(const char* name, const EnumValue* items, unsigned count) {
    assert(name && items);
    std::map<std::string, EnumInfo*>& enums = _getContext().enums;
    auto it = enums.find(name);
    // A repeated name keeps the first registration and ignores the new items.
    if (it != enums.end()) {
        assert(count == it->second->getCount() && "Enum definition miss match!");
        return it->second;
    }
    EnumInfo* info = new EnumInfo(name, items, count);
    enums.emplace(name, info);
    return info;
}

} // namespace _internal

EnumInfo* findEnumInfo(const char* name, _Context* context) {
    if (!name || !name[0])
        return nullptr;
    if (!context)
        context = &_internal::_getContext();
    auto it = context->enums.find(name);
    return it == context->enums.end() ? nullptr : it->second;
}

EnumInfo* findEnumInfoByItemName(const char* text, long* value, _Context* context) {
    if (!text || !text[0])
        return nullptr;
    if (!context)
        context = &_internal::_getContext();
    const char* scope = std::strstr(text, kScope);
    const char* item = scope ? scope + kScopeLength : text;

    // "Color::Red" splits into enum "Color" and item "Red". A text that starts with "::" names no
    // enum and goes to the search below.
    if (scope && scope > text) {
        // "Enum::item": only that enum is asked.
        EnumInfo* info = findEnumInfo(std::string(text, scope).c_str(), context);
        if (!info)
            return nullptr;
        const EnumValue* found = info->findItem(item);
        if (found && value)
            *value = found->value;
        // Returned even when the item is unknown; value then stays untouched.
        return info;
    }

    // Strips a second scope: "::A::B" left "A::B" above and becomes "B" here.
    item = afterScope(item);
    // The map is ordered by enum name, so an item name shared by several enums resolves to the
    // first enum in that order.
    for (auto& entry : context->enums)
        if (entry.second->getValue(item, value, nullptr))
            return entry.second;
    return nullptr;
}

} // namespace rflx
