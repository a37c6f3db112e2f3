// Colour-coded text and word wrapping of the drawing context.
#include "framework/graphics/graphics.h"

#include "framework/graphics/font.h"

namespace Kit {

int32_t Graphics::WriteString(const std::string&, int32_t, int32_t, int32_t, int32_t, bool,
                              int32_t, int32_t, int32_t)
{
    return 0;
}

int32_t Graphics::WriteWordWrapped(const Rect&, const std::string&, int32_t, int32_t)
{
    return 0;
}

int32_t Graphics::GetWordWrappedHeight(int32_t, const std::string&, int32_t)
{
    return 0;
}

}  // namespace Kit
