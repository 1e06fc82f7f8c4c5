// Classes queued while the program loads, registered by initialize() from
// main, and taken down by unInitialize() in the last test.
#include "GEBase/Rflx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace rflx;

// Built on the first call, so the log is usable however early a hook runs. Init and uninit lines
// share it in call order.
std::vector<std::string>& hookLog() {
    static std::vector<std::string> log;
    return log;
}

template <int N>
struct Queued : RflxObject {
    // Returns the address of the handle slot, not the handle. The slot is null at first, holds a
    // marker while the class is queued and the class record after the start, so callers
    // dereference it again whenever they need the current value.
    static _Class** _class() {
        static _Class* c = nullptr;
        return &c;
    }
    static const char* name;
    static void init() { hookLog().push_back(std::string("init ") + name); }
    static void uninit() { hookLog().push_back(std::string("uninit ") + name); }
    // The slot must hold a real record by now, not null or the queued marker. The destructor reads
    // the slot again, so it may be cleared only after the last instance is gone.
    Queued() {
        _internal::_initObjectRtti(this, *_class());
        _internal::_addClassInstanceCount(*_class());
    }
    ~Queued() { _internal::_releaseClassInstanceCount(*_class()); }
};

typedef Queued<0> QLeaf;
typedef Queued<1> QMid;
typedef Queued<2> QTop;
typedef Queued<3> QSibling;
typedef Queued<4> QLost;
// String literals make these constant initializers, so the names are set before gQueued below
// registers the classes during dynamic initialization.
template <> const char* QLeaf::name = "RflxQLeaf";
template <> const char* QMid::name = "RflxQMid";
template <> const char* QTop::name = "RflxQTop";
template <> const char* QSibling::name = "RflxQSibling";
template <> const char* QLost::name = "RflxQLost";

template <class T>
ClassInfo infoOf(const char* base) {
    // The braces zero the struct first, so fields not set below go in as null or zero.
    ClassInfo info = {};
    info.className = T::name;
    info.baseClassName = base;
    info.initHook = T::init;
    info.uninitHook = T::uninit;
    return info;
}

template <class T>
ErrorCode queue(const char* base) {
    ClassInfo info = infoOf<T>(base);
    return registerClass(&info, T::_class());
}

// Queued in this order: each derived class before its base.
const ErrorCode gQueued[] = {
    queue<QLeaf>("RflxQMid"),    queue<QMid>("RflxQTop"),          queue<QTop>("RflxObject"),
    queue<QSibling>("RflxQTop"), queue<QLost>("RflxQNeverThere"),
};

// What main saw before and while it started the registry.
struct BeforeStart {
    // queuedOk, found and state start at values the tests do not expect, so the tests fail if main
    // skips lookBeforeStart().
    bool queuedOk = false;
    std::vector<_Class*> handles;
    size_t queueSize = 0;
    ErrorCode second = -1;
    size_t queueSizeAfterSecond = 0;
    bool found = true;
    int state = -1;
    ErrorCode started = -1;
    std::string output;
} gBefore;

// Has to run before any test: initialize() ends the queued stage, so what the tests need to know
// about it is stored in gBefore.
void lookBeforeStart() {
    gBefore.queuedOk = true;
    for (ErrorCode result : gQueued)
        gBefore.queuedOk = gBefore.queuedOk && result == ec_ok;
    gBefore.handles = {*QLeaf::_class(), *QMid::_class(), *QTop::_class(), *QSibling::_class(),
                       *QLost::_class()};
    gBefore.queueSize = _internal::_getContext().queue.size();
    ClassInfo again = infoOf<QTop>("RflxObject");
    gBefore.second = registerClass(&again, QTop::_class());
    gBefore.queueSizeAfterSecond = _internal::_getContext().queue.size();
    gBefore.found = findClass("RflxQTop") != nullptr;
    gBefore.state = _internal::_getContext().state;

    // initialize() reports the class it cannot place on stdout; the text is kept for
    // MissingBaseEndsThePasses.
    testing::internal::CaptureStdout();
    gBefore.started = initialize();
    gBefore.output = testing::internal::GetCapturedStdout();
}

// Marker found in a slot while its class is queued. It is not the address of a record and must not
// be dereferenced.
_Class* const kQueuedHandle = reinterpret_cast<_Class*>(uintptr_t(1));

TEST(RflxQueue, QueuedBeforeStart) {
    EXPECT_TRUE(gBefore.queuedOk);
    EXPECT_EQ(std::vector<_Class*>(5, kQueuedHandle), gBefore.handles);
    EXPECT_EQ(0, gBefore.state);
    EXPECT_FALSE(gBefore.found);
    // A second registration while queued does nothing.
    EXPECT_EQ(ec_ok, gBefore.second);
    EXPECT_EQ(gBefore.queueSize, gBefore.queueSizeAfterSecond);
}

// Each pass walks the queue in order. QLeaf and QMid stand before their bases and have to wait,
// while QSibling stands after QTop and finds it registered in the same pass. The whole log is
// compared, so no hook may log earlier.
TEST(RflxQueue, BasesRegisterBeforeTheirChildren) {
    EXPECT_EQ(ec_ok, gBefore.started);
    // Pass 1 registers QTop and QSibling, pass 2 QMid, pass 3 QLeaf.
    const std::vector<std::string> expected = {"init RflxQTop", "init RflxQSibling", "init RflxQMid",
                                               "init RflxQLeaf"};
    EXPECT_EQ(expected, hookLog());
    const std::vector<std::pair<_Class*, const char*>> registered = {
        {*QLeaf::_class(), "RflxQLeaf"}, {*QMid::_class(), "RflxQMid"}, {*QTop::_class(), "RflxQTop"},
        {*QSibling::_class(), "RflxQSibling"}, {*RflxDynamicObject::_class(), "RflxDynamicObject"}};
    for (const auto& entry : registered) {
        EXPECT_EQ(findClass(entry.second), entry.first) << entry.second;
        ASSERT_NE(nullptr, entry.first) << entry.second;
        EXPECT_TRUE(entry.first->bootstrapped) << entry.second;
    }
    EXPECT_EQ(findClass("RflxQMid"), getBaseClass(findClass("RflxQLeaf")));
    EXPECT_EQ(2, _internal::_getContext().state);
    EXPECT_TRUE(_internal::_getContext().initialized);
}

TEST(RflxQueue, MissingBaseEndsThePasses) {
    // QLost keeps its marker and its queue entry. A pass that registers nothing has to end the
    // loop, or initialize() would not return.
    EXPECT_EQ(kQueuedHandle, *QLost::_class());
    EXPECT_EQ(nullptr, findClass("RflxQLost"));
    ASSERT_EQ(1u, _internal::_getContext().queue.size());
    EXPECT_STREQ("RflxQLost", _internal::_getContext().queue[0].className);
    EXPECT_NE(std::string::npos, gBefore.output.find("RflxQLost")) << gBefore.output;
    EXPECT_NE(std::string::npos, gBefore.output.find("RflxQNeverThere")) << gBefore.output;
}

TEST(RflxQueue, SecondStartChangesNothing) {
    size_t classes = _internal::_getContext().classes.size();
    size_t hooks = hookLog().size();
    EXPECT_EQ(ec_ok, initialize());
    EXPECT_EQ(classes, _internal::_getContext().classes.size());
    EXPECT_EQ(hooks, hookLog().size());
    EXPECT_EQ(1u, _internal::_getContext().queue.size());
}

TEST(RflxQueue, AfterStartUp) {
    ClassInfo again = infoOf<QTop>("RflxObject");
    // A fresh handle instead of QTop's own slot: a refused registration shows as null and the live
    // slot is left alone.
    _Class* handle = nullptr;
    EXPECT_EQ(ec_already_registered, registerClass(&again, &handle));
    EXPECT_EQ(nullptr, handle);
    EXPECT_EQ(ec_bootstrap_class, unregisterClass("RflxQLeaf"));
    EXPECT_EQ(ec_bootstrap_class, unregisterRootClass("RflxQLeaf"));
    EXPECT_NE(nullptr, findClass("RflxQLeaf"));
}

// Runs last: it takes the registry down.
TEST(RflxQueueShutdown, OrphanedRecordLivesUntilItsLastInstance) {
    // This instance keeps the class in use through unInitialize(). Both record pointers are
    // fetched first, as the registry is empty afterwards.
    QLeaf* leaf = new QLeaf;
    _Class* leafClass = *QLeaf::_class();
    _Class* objectClass = *RflxObject::_class();
    EXPECT_EQ(1u, getClassInstanceCount(leafClass));
    hookLog().clear();

    EXPECT_EQ(ec_ok, unInitialize());
    EXPECT_FALSE(_internal::_getContext().initialized);
    EXPECT_EQ(2, _internal::_getContext().state);
    EXPECT_TRUE(_internal::_getContext().classes.empty());
    EXPECT_EQ(nullptr, findClass("RflxQLeaf"));
    EXPECT_EQ(1u, _internal::_getContext().queue.size());

    // Each class is taken down before its base.
    auto at = [](const char* name) {
        const std::vector<std::string>& log = hookLog();
        // A name that was not logged yields log.size(), 4 here, and so compares as later than the
        // logged ones.
        return std::find(log.begin(), log.end(), std::string("uninit ") + name) - log.begin();
    };
    EXPECT_EQ(4, static_cast<int>(hookLog().size()));
    EXPECT_LT(at("RflxQLeaf"), at("RflxQMid"));
    EXPECT_LT(at("RflxQMid"), at("RflxQTop"));
    EXPECT_LT(at("RflxQSibling"), at("RflxQTop"));

    ASSERT_TRUE(leafClass->orphaned);
    EXPECT_EQ(nullptr, leafClass->base);
    EXPECT_TRUE(leafClass->parents.empty());
    EXPECT_EQ(1u, leafClass->instanceCount);
    EXPECT_TRUE(objectClass->orphaned);

    // The last instance frees both records; the sanitizer build reports a
    // leak if it does not, once nothing points at them any more.
    delete leaf;
    *QLeaf::_class() = nullptr;
    *RflxObject::_class() = nullptr;
}

} // namespace

// The queued stage can be seen only before initialize(), hence a main of its own. Test suites run
// in the order of their definition unless shuffled, which keeps the shutdown test last.
int main(int argc, char** argv) {
    lookBeforeStart();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
