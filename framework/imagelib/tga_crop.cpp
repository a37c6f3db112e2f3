// The opaque-area crop of an image file, for sprite sheets.
#include "framework/imagelib/tga_crop.h"

#include "framework/imagelib/image_lib.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/math_helpers.h"

void TgaCrop(const std::string& name, int& x, int& y, int& width, int& height)
{
    const std::unique_ptr<ImageLib::Image> img = ImageLib::GetImage(name);
    if (!img) {
        // Reported like the check the crop always had; after Ignore the crop is the 1x1 corner.
        ReportError("Failed check at '%s' line %d\r\nCondition: %s", "tga_crop", 29, "img");
        x = 0;
        y = 0;
        width = 1;
        height = 1;
        return;
    }
    CropOpaqueArea(img->GetBits(), img->GetWidth(), img->GetHeight(), x, y, width, height);
}
