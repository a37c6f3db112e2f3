// The owning handle of RefCounted objects: copies count, the last release deletes through the virtual
// destructor.
#pragma once

#include "space/objects/level_interfaces.h"
#include "space/objects/level_object_util.h"

template <class T>
class SmartPtr {
public:
    SmartPtr() = default;
    explicit SmartPtr(T* object) : mObject(object) { Acquire(); }
    SmartPtr(const SmartPtr& other) : mObject(other.mObject) { Acquire(); }
    SmartPtr& operator=(const SmartPtr& other)
    {
        if (other.mObject != mObject) {
            T* previous = mObject;
            mObject = other.mObject;
            Acquire();
            Release(previous);
        }
        return *this;
    }
    ~SmartPtr() { Release(mObject); }

    // Lets go of the object now (deleting it when this was the last handle).
    void Reset()
    {
        T* previous = mObject;
        mObject = nullptr;
        Release(previous);
    }
    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    void Acquire()
    {
        if (mObject)
            ++static_cast<RefCounted*>(mObject)->mCounter;
    }
    static void Release(T* object)
    {
        if (!object)
            return;
        RefCounted* counted = object;
        // A count already at 0 means a handle was lost or copied around the count: keep the object.
        if (counted->mCounter == 0) {
            LevelObjects::ReportCheck("smart_ptr", 19, "Counter");
            return;
        }
        if (--counted->mCounter == 0)
            delete counted;
    }

    T* mObject = nullptr;
};
