// One process-wide instance of a class, in two forms: created on first use and
// destroyed at process exit (Tag_Singleton_Auto), or created on first use and
// released by its owner (Tag_Singleton_Manual).
#pragma once
#include "GEBase/trace.h"

struct Tag_Singleton_Auto {};
struct Tag_Singleton_Manual {};

template <class T, class Tag = Tag_Singleton_Auto>
class Singleton;

template <class T>
class Singleton<T, Tag_Singleton_Auto> {
public:
    static T& instance()
    {
        static T object;
        return object;
    }
};

// instance_ holds 0x0BADBEEF until the instance is created and null once its
// owner has released it; a released instance is never created again.
template <class T>
class Singleton<T, Tag_Singleton_Manual> {
public:
    static T& instance()
    {
        if (instance_ == notCreated())
            instance_ = new T;
        FATAL_CHECK(instance_);
        return *instance_;
    }

    // Whether the instance exists: created and not yet released.
    static bool exists() { return instance_ && instance_ != notCreated(); }

    // Deletes the instance when it exists and marks it released; an instance
    // never asked for is not created just to be deleted.
    static void release()
    {
        if (exists())
            delete instance_;
        instance_ = nullptr;
    }

    static T* notCreated() { return reinterpret_cast<T*>(0x0BADBEEF); }

    static T* instance_;
};

template <class T>
T* Singleton<T, Tag_Singleton_Manual>::instance_ = reinterpret_cast<T*>(0x0BADBEEF);
