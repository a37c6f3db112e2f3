// The controls' application services and their shared cursor and font helpers.
#include "framework/widgets/widget_services.h"

#include "framework/graphics/font.h"
#include "framework/graphics/image_host.h"
#include "framework/graphics/sys_font.h"
#include "framework/widgets/widget.h"
#include "framework/widgets/widget_host.h"
#include "framework/widgets/widget_manager.h"

namespace Kit {

WidgetServices& GetWidgetServices()
{
    // A function-local static, built on the first call; every caller reads and installs services
    // on this one instance.
    static WidgetServices sServices;
    return sServices;
}

std::unique_ptr<Font> MakeWidgetFont(int pointSize, int charSet)
{
    const WidgetServices& services = GetWidgetServices();
    // Without an installed maker, a SysFont of the controls' face is made on the image host;
    // otherwise the maker gets the request with bold, italic and underline left at their false
    // defaults.
    if (!services.mMakeSystemFont)
        return std::make_unique<SysFont>(GetImageHost(), kWidgetFontFace, pointSize, charSet);
    SystemFontRequest request;
    request.mFace = kWidgetFontFace;
    request.mPointSize = pointSize;
    request.mCharSet = charSet;
    // The maker's raw pointer is taken over here, so a null result gives an empty pointer.
    return std::unique_ptr<Font>(services.mMakeSystemFont(request));
}

void SetAppCursor(Widget& widget, int cursorNum)
{
    // The widget's own manager's host comes first; only a widget without a manager, or one whose
    // manager has no host, falls back to GetWidgetHost.
    WidgetHost* host = widget.mWidgetManager && widget.mWidgetManager->mApp ? widget.mWidgetManager->mApp : GetWidgetHost();
    if (!host)
        return;
    host->SetCursorNum(cursorNum);
}

bool AppHasInputFocus(const Widget& widget)
{
    // A widget with no manager counts as having the focus.
    return !widget.mWidgetManager || widget.mWidgetManager->mHasFocus;
}

std::unique_ptr<Font> DuplicateFont(Font* font)
{
    return std::unique_ptr<Font>(font ? font->Duplicate() : nullptr);
}

}  // namespace Kit
