// Property access and property messages: skip, veto, the message switch and
// its guard, writes from text, paths and defaults.
#include <gtest/gtest.h>

#include "GEBase/RflxDefault.h"
#include "GEBase/RflxMessage.h"
#include "RflextTestClasses.h"

namespace rflext_test {
namespace {

using namespace rflx;

// Two levels with message handlers, registered at run time.
class Watched : public RttiBind<Watched, RflxObject> {
public:
    // The constructor value of base is 0 and its table default is 11, so a test can tell whether
    // the defaults were applied.
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Watched)
    static const PropDef* _getPropDefs(unsigned* count) {
        static PropDef defs[2];
        static const bool built = [] {
            defs[0] = RFLX_PROP(Watched, base, 0, "base", makeDefaultValue(11));
            defs[1] = RFLX_PROP(Watched, label, 1, "label", makeDefaultValue(std::string("base label")));
            return true;
        }();
        (void)built;
        if (count)
            *count = 2;
        return defs;
    }
    int base = 0;
    std::string label;
};

// Placed first among the bases of WatchedChild, it moves the Watched part away from the start of
// the object. A handler call that forgot the base offset would then show up as a wrong part
// pointer.
struct Pad {
    virtual ~Pad() {}
    double pad = 0;
};

class WatchedChild : public Pad, public RttiBind<WatchedChild, Watched> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(WatchedChild)
    static const PropDef* _getPropDefs(unsigned* count) {
        static PropDef defs[3];
        static const bool built = [] {
            defs[0] = RFLX_PROP(WatchedChild, own, 0, "own", makeDefaultValue(22));
            // Has no default on purpose: applying the defaults must leave its value alone.
            defs[1] = RFLX_PROP(WatchedChild, plain, 1, "plain", nullptr);
            defs[2] = RFLX_PROP(WatchedChild, color, 2, "color", makeDefaultValue(Blue));
            return true;
        }();
        (void)built;
        if (count)
            *count = 3;
        return defs;
    }
    int own = 0;
    int plain = 5;
    Color color = Red;
};

// What the handlers saw and what they answer.
struct PropertyLog {
    std::vector<std::string> seen;   // "<class>:<type>:<property>"
    // Grows in step with seen, so parts[i] is the address passed with the message in seen[i].
    std::vector<void*> parts;
    uint32_t writeFlags = 0;         // set on msg_pre_write of "own" or "base"
    uint32_t readFlags = 0;
    bool handleOnChild = true;
};
// Handlers are plain functions without a context argument, so they share this global. It is reset
// before each test and again between the steps of some tests.
PropertyLog gLog;

// Notes a message as, for example, child:4:own, together with the part it was sent for.
ErrorCode recordProperty(const char* who, Message* msg, void* part) {
    const PropDef* def = static_cast<const MsgPropertyValueChanged*>(msg->data)->def;
    gLog.seen.push_back(std::string(who) + ":" + std::to_string(msg->type) + ":" + def->name);
    gLog.parts.push_back(part);
    return ec_ok;
}

// Records first, so even a message it stops is in the log. The flags go back to the sender inside
// the message data, and handled keeps the message from going on to the base handler.
ErrorCode childHandler(Message* msg, void* part) {
    recordProperty("child", msg, part);
    if (!gLog.handleOnChild)
        return ec_ok;
    if (msg->type == msg_pre_write && gLog.writeFlags) {
        static_cast<MsgPropertyWrite*>(msg->data)->flags = gLog.writeFlags;
        msg->handled = true;
    }
    if (msg->type == msg_pre_read && gLog.readFlags) {
        static_cast<MsgPropertyRead*>(msg->data)->flags = gLog.readFlags;
        msg->handled = true;
    }
    return ec_ok;
}

ErrorCode baseHandler(Message* msg, void* part) {
    return recordProperty("base", msg, part);
}

// Registers T with B as its base. The base name must name the same class as B, because the offset
// is computed from the C++ types while the registry finds the base by name. That base has to be
// registered already.
template <class T, class B>
void registerWatched(const char* name, const char* base, ErrorCode (*handler)(Message*, void*)) {
    ClassInfo info = {};
    info.className = name;
    info.baseClassName = base;
    // The flag is taken from the type itself: WatchedChild is polymorphic through Pad.
    info.flags = std::is_polymorphic<T>::value ? uint32_t(cf_polymorphic) : 0u;
    info.baseOffset = _internal::_baseOffset<T, B>();
    info.messageHandler = handler;
    info.createInstance = &T::_createInstance;
    info.destroyInstance = &T::_destroyInstance;
    info.propDefs = T::_getPropDefs(&info.propCount);
    ASSERT_EQ(ec_ok, registerClass(&info, T::_class()));
}

class RflextProperty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ec_ok, initialize());
        // Registration lasts for the whole process, so only the first test does it. Watched goes
        // first because WatchedChild names it as its base.
        if (!*Watched::_class()) {
            registerWatched<Watched, RflxObject>("RflextWatched", "RflxObject", baseHandler);
            registerWatched<WatchedChild, Watched>("RflextWatchedChild", "RflextWatched", childHandler);
        }
        gLog = PropertyLog();
        // Switches messages on again whatever state an earlier test left behind.
        messageEnable(true);
        o = new WatchedChild;
    }
    void TearDown() override { delete o; }

    // Wraps an int in the typed value that the property setters take.
    static ValueData number(int n) {
        ValueData v;
        v.assignBase(n);
        return v;
    }

    WatchedChild* o = nullptr;
};

TEST_F(RflextProperty, WriteSendsMessagesToTheDeclaringClassAndItsBases) {
    ValueData three = number(3);
    // The lookup starts at the object's class and goes on to its bases, so base is found although
    // WatchedChild does not declare it.
    EXPECT_EQ(ec_ok, setObjectPropertyByName(o, &three, "base"));
    EXPECT_EQ(3, o->base);
    // "base" is declared by Watched: its messages never reach the child.
    std::vector<std::string> expected = {"base:4:base", "base:1:base", "base:5:base"};
    EXPECT_EQ(expected, gLog.seen);
    // The handler gets the Watched part, whose address differs from that of the whole object
    // because of Pad.
    EXPECT_EQ(static_cast<Watched*>(o), gLog.parts[0]);

    gLog = PropertyLog();
    ValueData four = number(4);
    EXPECT_EQ(ec_ok, setObjectPropertyByName(o, &four, "own"));
    EXPECT_EQ(4, o->own);
    // Three message types, each delivered to the child first and then to the base, make six
    // entries. Type 4 is msg_pre_write, the one the handler can stop.
    expected = {"child:4:own", "base:4:own", "child:1:own", "base:1:own", "child:5:own", "base:5:own"};
    EXPECT_EQ(expected, gLog.seen);
    // The base handler gets the base's part.
    EXPECT_EQ(static_cast<WatchedChild*>(o), gLog.parts[0]);
    EXPECT_EQ(static_cast<Watched*>(o), gLog.parts[1]);
}

TEST_F(RflextProperty, SkipAndVetoStopTheWrite) {
    struct Case {
        uint32_t flags;
        ErrorCode result;
    };
    // With both flags set skip wins: the write is dropped but reported as ec_ok.
    const Case cases[] = {{mf_skip, ec_ok}, {mf_veto, ec_failed}, {mf_skip | mf_veto, ec_ok}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        gLog = PropertyLog();
        gLog.writeFlags = c.flags;
        ValueData nine = number(9);
        // Starts from 1, so a 9 that slipped through would be noticed.
        o->own = 1;
        EXPECT_EQ(c.result, setObjectPropertyByName(o, &nine, "own"));
        EXPECT_EQ(1, o->own);
        // Handled on the child: the base and the later messages see nothing.
        EXPECT_EQ(std::vector<std::string>{"child:4:own"}, gLog.seen);
    }

    gLog = PropertyLog();
    gLog.readFlags = mf_veto;
    ValueData out;
    EXPECT_EQ(ec_failed, getObjectPropertyByName(o, &out, "own"));
    // A vetoed read leaves the output value as it was, here still nil.
    EXPECT_EQ(vdt_nil, out.type);
    gLog.readFlags = 0;
    EXPECT_EQ(ec_ok, getObjectPropertyByName(o, &out, "own"));
    EXPECT_EQ(1, out._int);
}

TEST_F(RflextProperty, GuardsSwitchMessagesOffAndNest) {
    gLog.writeFlags = mf_veto;
    ValueData six = number(6);
    {
        // While messages are off the handler is not asked, so its veto has no effect and 6 is
        // written.
        MessageEnableGuard off(false);
        EXPECT_FALSE(isMessageEnabled());
        EXPECT_EQ(ec_ok, setObjectPropertyByName(o, &six, "own"));
        EXPECT_EQ(6, o->own);
        {
            MessageEnableGuard on(true);
            EXPECT_TRUE(isMessageEnabled());
            // The inner guard turns messages on again, so the veto applies and plain keeps its 5.
            // Leaving a guard's scope restores the state from before it: off after the inner one,
            // on after the outer one.
            EXPECT_EQ(ec_failed, setObjectPropertyByName(o, &six, "plain"));
        }
        EXPECT_FALSE(isMessageEnabled());
    }
    EXPECT_TRUE(isMessageEnabled());
    EXPECT_EQ(5, o->plain);
}

TEST_F(RflextProperty, WritesFromText) {
    EXPECT_EQ(ec_ok, setObjectPropertyByNameFromString(o, "own", "42"));
    EXPECT_EQ(42, o->own);
    // Enum text consists of the registered enum name and constant name, not of the C++ identifier
    // Green.
    EXPECT_EQ(ec_ok, setObjectPropertyByNameFromString(o, "color", "RflextColor::RflextGreen"));
    EXPECT_EQ(Green, o->color);
    EXPECT_EQ(ec_ok, setObjectPropertyByNameFromString(o, "label", "two words"));
    EXPECT_EQ("two words", o->label);

    // Text that is no value of the type: -1, nothing written, no message.
    gLog = PropertyLog();
    EXPECT_EQ(ec_failed, setObjectPropertyByNameFromString(o, "own", "forty"));
    EXPECT_EQ(ec_failed, setObjectPropertyByNameFromString(o, "color", "NoSuchEnum::Purple"));
    EXPECT_EQ(42, o->own);
    EXPECT_EQ(Green, o->color);
    EXPECT_TRUE(gLog.seen.empty());
    EXPECT_EQ(ec_property_not_found, setObjectPropertyByNameFromString(o, "missing", "1"));
}

TEST_F(RflextProperty, ReferencesPathsAndOperations) {
    void* ref = nullptr;
    EXPECT_EQ(ec_ok, getObjectPropertyRefByName(o, &ref, "base"));
    // The reference points at the member inside the object, not at a copy.
    EXPECT_EQ(&o->base, ref);
    EXPECT_EQ(ec_property_not_found, getObjectPropertyRefByName(o, &ref, "nothing"));
    // A view of the child class without bases does not see the base's property.
    ValueData out;
    EXPECT_EQ(ec_property_not_found, getObjectPropertyByName(o, &out, "base", 0, nullptr, false));

    Misc misc;
    misc.numbers = {4, 5, 6};
    ValueData seven = number(7);
    // The index in the path picks one element, so 4, 5, 6 becomes 4, 7, 6.
    EXPECT_EQ(ec_ok, setObjectPropertyByNameEx(&misc, &seven, "numbers[1]"));
    EXPECT_EQ(5 + 2, misc.numbers[1]);
    EXPECT_EQ(ec_ok, getObjectPropertyByNameEx(&misc, &out, "numbers", 2));
    EXPECT_EQ(6, out._int);
    EXPECT_EQ(ec_property_not_found, getObjectPropertyByNameEx(&misc, &out, "missing.path"));

    unsigned size = 0;
    EXPECT_EQ(ec_ok, operateObjectPropertyByName(&misc, "numbers", po_size, &size));
    EXPECT_EQ(3u, size);
    EXPECT_EQ(ec_ok, operateObjectPropertyByName(&misc, "numbers", po_resize, 5u));
    EXPECT_EQ(5u, misc.numbers.size());
    // Position 4 exists only since the resize to five elements.
    EXPECT_EQ(ec_ok, operateObjectPropertyByNameEx(&misc, "numbers", po_set, 4u, &seven));
    EXPECT_EQ(7, misc.numbers[4]);
    EXPECT_EQ(ec_invalid_position, operateObjectPropertyEx(static_cast<const PropPosEx*>(nullptr), po_clear));
}

TEST_F(RflextProperty, DefaultsWithAndWithoutBases) {
    // None of these starting values equals its table default, so every change below comes from the
    // call under test.
    o->own = 0;
    o->base = 0;
    o->plain = 5;
    // A null class means the object's own class, and false leaves the bases out. So own and color
    // change while base stays 0.
    EXPECT_EQ(ec_ok, setObjectPropertiesDefault(o, nullptr, false));
    EXPECT_EQ(22, o->own);
    EXPECT_EQ(Blue, o->color);
    EXPECT_EQ(5, o->plain);   // no default
    EXPECT_EQ(0, o->base);
    EXPECT_TRUE(gLog.seen.empty());

    EXPECT_EQ(ec_ok, setObjectPropertiesDefault(o, nullptr, true));
    EXPECT_EQ(11, o->base);
    EXPECT_EQ("base label", o->label);

    // Starting from the base class touches only the base part.
    o->own = 0;
    o->base = 0;
    EXPECT_EQ(ec_ok, setObjectPropertiesDefault(o, *Watched::_class(), false));
    EXPECT_EQ(11, o->base);
    EXPECT_EQ(0, o->own);
    // Page is not among the classes of this object, so there is no part to start from.
    EXPECT_EQ(ec_failed, setObjectPropertiesDefault(o, *Page::_class(), true));
}

} // namespace
} // namespace rflext_test
