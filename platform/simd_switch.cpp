// The SIMD switch: the build option and the two environment variables, read once for the whole program.
#include "platform/simd_switch.h"

#include <cstdlib>

namespace Platform {

bool SimdAllowedBy(const char* value)
{
    return value == nullptr || value[0] == '\0' || (value[0] == '0' && value[1] == '\0');
}

bool SimdSwitchedOn()
{
#if defined(KIT_SIMD_DISABLED)
    return false;
#else
    static const bool sOn = SimdAllowedBy(std::getenv("KIT_NO_SIMD"));
    return sOn;
#endif
}

bool Avx2SwitchedOn()
{
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    static const bool sOn = SimdSwitchedOn() && __builtin_cpu_supports("avx2") &&
                            SimdAllowedBy(std::getenv("KIT_NO_AVX2"));
    return sOn;
#else
    return false;
#endif
}

}  // namespace Platform
