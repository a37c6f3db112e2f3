// The owner of one reference to a reference-counted display object (surface, clipper, display):
// it releases the reference when it goes, and a copy takes a reference of its own.
#pragma once

#include <utility>

namespace Platform {

template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    // Takes over a reference the caller already holds (as the Create calls hand them out).
    explicit RefPtr(T* adopted) : mObject(adopted) {}
    RefPtr(const RefPtr& other) : mObject(other.mObject)
    {
        if (mObject)
            mObject->AddRef();
    }
    RefPtr(RefPtr&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(mObject, other.mObject);
        return *this;
    }
    ~RefPtr() { Reset(); }

    // A new reference to object (null allowed).
    static RefPtr Share(T* object)
    {
        if (object)
            object->AddRef();
        return RefPtr(object);
    }
    // Releases the reference held, if any.
    void Reset()
    {
        if (T* object = std::exchange(mObject, nullptr))
            object->Release();
    }
    // Releases the reference held and gives the place for a call that hands out a new one.
    T** Put()
    {
        Reset();
        return &mObject;
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    operator T*() const { return mObject; }

private:
    T* mObject = nullptr;
};

}  // namespace Platform
