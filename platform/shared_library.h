// Libraries loaded at run time (device drivers that may be missing) and their entry points by name.
#pragma once

#include <memory>
#include <string>

namespace Platform {

class SharedLibrary {
public:
    // Loads the library by file name (searched the system's way) or path; null when it cannot be loaded.
    static std::unique_ptr<SharedLibrary> Open(const std::string& name);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of an exported function; null when the library has none of that name.
    void* Find(const char* name) const;

private:
    explicit SharedLibrary(void* handle) : mHandle(handle) {}
    void* mHandle;
};

}  // namespace Platform
