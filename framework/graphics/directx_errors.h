// Names of DirectX result values ("DDERR_INVALIDMODE"), for error texts such as "SetDisplayMode: %s".
#pragma once

#include <cstdint>
#include <string>

namespace Kit {

// The published name of a DirectDraw, Direct3D or DirectSound result; any other value (success included)
// as lower-case hexadecimal without prefix ("0", "1234").
std::string GetDirectXErrorString(int32_t result);

}  // namespace Kit
