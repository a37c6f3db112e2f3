// Run-time libraries through dlopen; each object owns one reference to its library.
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace Platform {

std::unique_ptr<SharedLibrary> SharedLibrary::Open(const std::string& name)
{
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() { dlclose(mHandle); }

void* SharedLibrary::Find(const char* name) const { return dlsym(mHandle, name); }

}  // namespace Platform
