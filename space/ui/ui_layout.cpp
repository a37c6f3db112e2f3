// The XML layout engine: loading layout files into panel trees, placing panels by anchors, and measuring
// and drawing their text and image widgets.
#include "space/ui/ui_layout.h"

#include "space/foundation/localize.h"
#include "space/foundation/base/log.h"
#include "space/foundation/math_helpers.h"
#include "space/foundation/tweak_value.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace UI {

// Read by CPanel::Draw on each call, so switching it changes the next draw without a new
// arrangement.
bool gDebugLayouts = false;

void RegisterTweaks()
{
    RegisterTweak("DebugLayouts", Tweak::CreateTweakValue(&gDebugLayouts), TweakRegistry());
}

namespace {

// Laid-out coordinates and sizes stay within this many pixels of the origin, whatever a file says, so the
// integer arithmetic of placement never overflows.
constexpr int64_t kCoordLimit = 1 << 24;

// Saturates a 64-bit intermediate before narrowing to int; e.g. a derived low edge of 40000000
// becomes 16777216 instead of wrapping.
int ClampCoord(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit));
}

// Truncation toward zero of a size computed in floating point; not-a-number counts as 0.
int TruncSize(double v)
{
    // NaN must be caught before clamping: every comparison with it is false, so std::clamp would
    // pass it on to the int cast.
    if (std::isnan(v))
        return 0;
    // Clamping first keeps the cast defined for huge or infinite values; the cast then truncates
    // toward zero, so 12.9 gives 12 and -12.9 gives -12.
    return static_cast<int>(std::clamp<double>(v, -static_cast<double>(kCoordLimit),
                                               static_cast<double>(kCoordLimit)));
}

// A decimal integer as the C format "%d" reads it (white space, sign, digits), saturated to int.
// False when there are no digits; p then stays where it was.
bool ScanInt(const char*& p, int& out)
{
    // Works on a copy so that p moves only on success; signs and digits are checked first because
    // strtol reports text without digits as 0, which could not be told from a real 0.
    const char* s = p;
    while (std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    const char* digits = s;
    if (*digits == '+' || *digits == '-')
        ++digits;
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return false;
    char* end = nullptr;
    errno = 0;
    // strtol starts at s, before the sign, so it reads the sign itself; an overflowing value comes
    // back as LONG_MAX or LONG_MIN and the clamp brings it into int range, e.g. "99999999999"
    // gives INT_MAX.
    const long v = std::strtol(s, &end, 10);
    out = static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
    // end is just past the last digit, so ParseAnchor can look for its next separator at p.
    p = end;
    return true;
}

// The integer at the start of a text as atoi reads it, saturated; 0 without digits.
int ReadInt(const char* text)
{
    // v stays 0 when ScanInt finds no digits; e.g. "12px" gives 12 and "px" gives 0.
    int v = 0;
    ScanInt(text, v);
    return v;
}

// A hexadecimal number as the C format "%x" reads it; false when there is none.
bool ReadHex(const char* text, uint32_t& out)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 16);
    // strtoul skips leading white space and takes an optional 0x prefix; end == text means it read
    // nothing at all.
    if (end == text)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// A colour attribute, when present: hexadecimal 0xAARRGGBB where alpha 00 stands for opaque. A value that
// does not parse is reported with the check's text and leaves the colour as it was.
void ReadColor(const char* value, uint32_t& colour, const char* check)
{
    // An absent attribute keeps the inherited or default colour without a report; only a present,
    // unreadable one is reported.
    if (!value)
        return;
    uint32_t v = 0;
    if (!ReadHex(value, v)) {
        REPORT_FAILED_CHECK(check);
        return;
    }
    // e.g. 0x00123456 becomes 0xFF123456 while 0x80123456 keeps its alpha, so a file cannot give a
    // fully transparent colour this way.
    colour = (v >> 24) == 0 ? (v | 0xFF000000u) : v;
}

// Only the exact lower-case "true" counts; "True", "1" and a null value all read as false.
bool IsTrue(const char* value)
{
    return value && std::strcmp(value, "true") == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Panels

CPanel::CPanel() = default;
// The children are held by unique_ptr, so destroying a panel destroys its whole subtree and its
// widget.
CPanel::~CPanel() = default;

// True only the first time a bit is asked for; when several bits are passed at once, it is false
// if any of them was already recorded.
bool CPanel::FirstReport(unsigned which)
{
    if (mReported & which)
        return false;
    mReported |= which;
    return true;
}

// A failed check of an arrangement, reported once in the panel's life.
#define CHECK_ONCE(bit, condition, text)            \
    do {                                            \
        if (!(condition) && FirstReport(bit))       \
            REPORT_FAILED_CHECK(text);              \
    } while (0)

// Does nothing on panels without a text widget, such as plain, image or control panels.
void CPanel::SetText(const std::string& text)
{
    if (auto* widget = dynamic_cast<CTextWidget*>(mWidget.get()))
        widget->SetText(text);
}

void CPanel::SetTextF(const char* format, ...)
{
    // vsnprintf cuts the output to 255 bytes plus the NUL; n is the length the full text would
    // have had, so only a negative n, an encoding error, needs handling.
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        buffer[0] = '\0';
    // Unlike text read from the file, the formatted text is not passed through Localize.
    if (auto* widget = dynamic_cast<CTextWidget*>(mWidget.get()))
        widget->SetText(buffer);
}

// Guarded so that a panel met again through a template merge keeps what its earlier build gave it;
// the root takes the helper's font for the empty name and opaque white.
void CPanel::Init(CPanel* parent, SBuildContext& context)
{
    if (mInitialised)
        return;
    if (parent) {
        mFont = parent->mFont;
        mClr = parent->mClr;
    } else {
        mFont = context.Helper->GetFontIndex("");
        mClr = 0xFFFFFFFFu;
    }
    mImageName.clear();
    mWSize = false;
    mWidget.reset();
    mInitialised = true;
}

void CPanel::Build(const TiXmlElement* element, CPanel* parent, SBuildContext& context)
{
    // Pushed before any template is followed and popped at the end, so Building holds this element
    // and every ancestor during the recursion, which the cycle check relies on.
    context.Building.push_back(element);

    // The template is built into this same panel first, so this element's own attributes and
    // children, read afterwards, override or merge into what it set.
    if (const char* name = element->Attribute("template")) {
        auto it = context.Templates.find(name);
        const TiXmlElement* source = it == context.Templates.end() ? nullptr : it->second;
        // An element under construction (the element itself or an ancestor) would build itself again.
        if (source && std::find(context.Building.begin(), context.Building.end(), source) != context.Building.end())
            source = nullptr;
        // e.g. an element with template="a" inside the element whose id is "a" finds that element
        // in Building and is reported instead of recursing without end.
        if (source)
            Build(source, parent, context);
        else
            REPORT_FAILED_CHECK("false && \"invalid template name\"");
    }
    // Set after the template, so the referring element's name decides which widget is created
    // below.
    mElementName = element->ValueStr();

    // Only elements met earlier in document order can be templates, as each registers here while
    // it is built; for a repeated id the first panel keeps the lookup entry and the template, and
    // later ones get no mId.
    if (const char* id = element->Attribute("id")) {
        if (context.Ids->find(id) == context.Ids->end()) {
            (*context.Ids)[id] = this;
            mId = id;
            context.Templates[id] = element;
        }
    }
    // Must come before ReadAnchorsAndSize, which reads anchors only for panels with a parent and
    // resolves '$' to it.
    mParent = parent;
    ReadAnchorsAndSize(element);

    // An unknown font stores -1 in mFont; the warning comes once per LoadLayout, not once per
    // element.
    if (const char* font = element->Attribute("font")) {
        mFont = context.Helper->GetFontIndex(font);
        if (mFont < 0 && !context.WarnedUnknownFont) {
            context.WarnedUnknownFont = true;
            LogWarn("Unknown font '%s' in a layout: its texts use font 0\n", font);
        }
    }
    ReadColor(element->Attribute("color"), mClr, "sscanf(att, \"%x\", &Clr.Uint) == 1");
    if (const char* image = element->Attribute("image"))
        mImageName = image;
    // fill="false" turns off a fill that a template set.
    if (const char* fill = element->Attribute("fill"))
        mFill = IsTrue(fill);
    ReadColor(element->Attribute("fillcolor"), mFillColor, "sscanf(att, \"%x\", &FillColor.Uint) == 1");
    if (const char* visible = element->Attribute("visible"))
        mVisible = IsTrue(visible);
    // ApplySizeTargets adds this size_mod to the height modifier of the panel whose id is
    // size_target.
    if (const char* mod = element->Attribute("size_mod"))
        mSizeMod = ReadInt(mod);
    if (const char* target = element->Attribute("size_target"))
        mSizeTarget = target;
    if (const char* wsize = element->Attribute("wsize"))
        mWSize = IsTrue(wsize);

    // Children: a template may have built some already; this element's children merge into them in order.
    size_t cursor = 0;
    CPanel* previous = nullptr;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        CPanel* panel = nullptr;
        // The cursor pairs the n-th child element with the n-th panel a template already built, so
        // those are updated in place and only extra elements append new panels.
        if (cursor < mChildren.size()) {
            panel = mChildren[cursor].get();
        } else {
            mChildren.push_back(std::make_unique<CPanel>());
            panel = mChildren.back().get();
            // The previous sibling is set only on new panels; '@' anchors resolve to it.
            panel->mPrevSibling = previous;
            panel->mSerial = context.NextSerial++;
        }
        // A no-op for panels a template already initialised, so they keep their earlier font and
        // colour.
        panel->Init(this, context);
        panel->Build(child, this, context);
        previous = panel;
        ++cursor;
    }

    // Only the first build that gets here makes a widget; when a template made one, the referring
    // element keeps it even under another element name.
    if (!mWidget) {
        if (mElementName == "text") {
            mWidget = std::make_unique<CTextWidget>();
        } else if (mElementName == "image") {
            mWidget = std::make_unique<CImageWidget>();
        } else if (mElementName != "panel" && context.Factory) {
            mControlId = context.Factory->CreateControl(mElementName, mId);
            if (mControlId == -1) {
                LogWarn("Cannot create control '%s' \n", mElementName.c_str());
            } else {
                for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
                    context.Factory->SetControlProperty(mControlId, a->Name(), a->Value());
            }
        }
    }
    // The widget starts with the panel's current size, 0 before the first arrangement, and Init
    // runs on every build that reaches it, the template's and the element's.
    if (mWidget) {
        mWidget->mWidth = mWidth;
        mWidget->mHeight = mHeight;
        mWidget->Init(this, element, context);
    }
    context.Building.pop_back();
}

void CPanel::ReadAnchorsAndSize(const TiXmlElement* element)
{
    // The index is the anchor kind: p1 to p9 are kinds 0 to 8, and left, right, top, bottom are
    // EAK_Left to EAK_Bottom, so this order must match EAnchorKind.
    static const char* const kAnchorNames[13] = {"p1", "p2", "p3", "p4", "p5", "p6", "p7",
                                                 "p8", "p9", "left", "right", "top", "bottom"};
    // The root takes no anchors; Resolve pins it at (0, 0).
    if (mParent) {
        for (int kind = 0; kind < 13; ++kind) {
            if (const char* value = element->Attribute(kAnchorNames[kind])) {
                SAnchor anchor;
                anchor.Kind = kind;
                ParseAnchor(anchor, value);
                mAnchors.push_back(anchor);
            }
        }
    }
    if (const char* width = element->Attribute("width"))
        ReadSize(width, mWidthValue, mWidthState);
    if (const char* height = element->Attribute("height"))
        ReadSize(height, mHeightValue, mHeightState);
    if (!mParent) {
        // The root's percentages stand for the logical screen.
        if (mWidthState == vsPercent) {
            mWidthState = vsAbsolute;
            mWidthValue = 800;
        }
        if (mHeightState == vsPercent) {
            mHeightState = vsAbsolute;
            mHeightValue = 600;
        }
    }
}

// e.g. "120" gives 120 absolute, "50%" gives 50 percent, and "50px" is reported but still taken as
// 50 percent; text with no number is reported, marked absolute and keeps the previous number.
void CPanel::ReadSize(const char* value, float& number, int& state)
{
    char* end = nullptr;
    const float v = std::strtof(value, &end);
    if (end == value) {
        REPORT_FAILED_CHECK("r > 0");
        state = vsAbsolute;
        return;
    }
    number = v;
    if (*end == '\0') {
        state = vsAbsolute;
    } else {
        if (*end != '%')
            REPORT_FAILED_CHECK("c == '%'");
        state = vsPercent;
    }
}

void CPanel::ParseAnchor(SAnchor& anchor, const char* value)
{
    // Read as "%[$@]:%d %d;%d": the reference, then the point, dx and dy, each optional in turn.
    const char* p = value;
    // Only a leading '$' or '@' makes the rest readable; without one the point stays 7 and the
    // anchor is reported as having no reference.
    const char reference = (*p == '$' || *p == '@') ? *p : '\0';
    int point = 7;
    if (reference) {
        // Skips the whole run of '$' and '@'; the first character alone chose the reference.
        while (*p == '$' || *p == '@')
            ++p;
        int v = 0;
        // e.g. "$:3 10;-4" gives point 3, dx 10 and dy -4; "$:3;5" stops after the point, since
        // ';' is no number for dx. ScanInt skips the space before dx.
        if (*p == ':' && ScanInt(++p, v)) {
            point = v;
            if (ScanInt(p, v)) {
                anchor.dx = v;
                if (*p == ';' && ScanInt(++p, v))
                    anchor.dy = v;
            }
        }
    }
    // Keypad points 1 to 9 become 0 to 8; the default 7 becomes 6, which GetRefPoint maps to
    // column 0, row 2: the corner (mX, mY).
    anchor.RelPoint = point - 1;
    if (!(anchor.RelPoint >= 0 && anchor.RelPoint <= 8)) {
        REPORT_FAILED_CHECK("anc->RelPoint >=0 && anc->RelPoint <= 8");
        anchor.RelPoint = 6;  // the default point, top-left
    }
    // '@' on a first child finds no previous sibling, so the anchor has no reference and Resolve
    // skips it.
    anchor.RelTo = reference == '$' ? mParent : reference == '@' ? mPrevSibling : nullptr;
    if (!anchor.RelTo)
        REPORT_FAILED_CHECK("anc->RelTo");
}

SPoint CPanel::GetRefPoint(int pt)
{
    // Columns 1 and 2 need the width and rows 0 and 1 the height; e.g. point 4 (keypad 5) with mX
    // 100, mWidth 50, mY 20, mHeight 30 gives (125, 35).
    CHECK_ONCE(ER_RefWidth, !(pt % 3) || mWidthKnown, "!(pt%3) || WidthKnown");
    CHECK_ONCE(ER_RefHeight, !(2 - pt / 3) || mHeightKnown, "!(2-pt/3) || HeightKnown");
    const int column = pt % 3;
    const int row = pt / 3;
    SPoint r;
    r.x = column == 0 ? mX : column == 1 ? mX + mWidth / 2 : mX + mWidth;
    // Keypad row 0 is the bottom, so it maps to mY + mHeight in this downward y axis, and row 2 to
    // mY.
    r.y = row == 0 ? mY + mHeight : row == 1 ? mY + mHeight / 2 : mY;
    return r;
}

// Slots of an axis: low edge, middle, high edge, size.
enum { kLow = 0, kMiddle = 1, kHigh = 2, kSize = 3 };

void CPanel::ResolveAxis(bool set[4], int64_t slot[4], int parentLow, int& low, int& size)
{
    // Two set slots fix an axis and the other two follow; with more than two, the first matching
    // case below wins and the remaining slots are ignored.
    const int n = set[0] + set[1] + set[2] + set[3];
    CHECK_ONCE(ER_SlotCount, n == 2, "n == 2");
    int64_t lo = slot[kLow];
    int64_t sz = slot[kSize];
    // e.g. only a left anchor at 30 gives low 30 and size 0; only a width of 200 places the panel
    // at the parent's low edge.
    if (n < 2) {
        // Nothing defines the rectangle: no size, and the one position there is, else the parent's edge.
        sz = set[kSize] ? slot[kSize] : 0;
        lo = set[kLow] ? slot[kLow] : set[kMiddle] ? slot[kMiddle] : set[kHigh] ? slot[kHigh] : parentLow;
    } else if (set[kSize] && set[kMiddle]) {
        // e.g. middle 100 and size 40 give low 80; an odd size 41 also gives 80, as the halving
        // truncates.
        lo = slot[kMiddle] - sz / 2;
    } else if (set[kSize] && set[kHigh]) {
        // e.g. high 100 and size 40 give low 60.
        lo = slot[kHigh] - sz;
    } else if (set[kSize] && set[kLow]) {
    } else if (!set[kLow]) {
        // Middle and high: low mirrors high about the middle, e.g. middle 100 and high 130 give
        // low 70 and size 60.
        lo = 2 * slot[kMiddle] - slot[kHigh];
        sz = slot[kHigh] - lo;
    } else if (!set[kHigh]) {
        // Low and middle: e.g. low 70 and middle 100 give high 130 and size 60.
        const int64_t high = 2 * slot[kMiddle] - lo;
        sz = high - lo;
    } else {
        sz = slot[kHigh] - lo;
    }
    // Clamped so that sums such as mX + mWidth in GetRefPoint stay within int.
    low = ClampCoord(lo);
    size = ClampCoord(sz);
}

namespace {

// The size of a panel with a parent on one axis: pixels, or percent of the parent's size; false when the axis
// has no size. 0.4999, not 0.5: an exact half goes down.
bool ChildSize(int state, float value, int parentSize, int64_t& size)
{
    // e.g. 50% of a 301-pixel parent is 150.5, which gives 150.
    if (state == vsAbsolute) {
        size = TruncSize(value + 0.4999);
        return true;
    }
    if (state == vsPercent) {
        const float pixels = static_cast<float>(parentSize) * value / 100.0f;
        size = TruncSize(pixels + 0.4999);
        return true;
    }
    return false;
}

}  // namespace

// Fills the size slots from width and height, the position slots from anchors, and lets
// ResolveAxis derive the rest; the parent must already be resolved, as percentages and '$' anchors
// read its current rectangle.
void CPanel::Resolve()
{
    bool setX[4] = {}, setY[4] = {};
    int64_t slotX[4] = {}, slotY[4] = {};
    if (mParent) {
        setX[kSize] = ChildSize(mWidthState, mWidthValue, mParent->mWidth, slotX[kSize]);
        setY[kSize] = ChildSize(mHeightState, mHeightValue, mParent->mHeight, slotY[kSize]);
    } else {
        CHECK_ONCE(ER_RootSize, mWidthState == vsAbsolute && mHeightState == vsAbsolute,
                   "WidthState == vsAbsolute && HeightState == vsAbsolute");
        // The root's low slots are set with value 0, which pins it at (0, 0); without an absolute
        // size it has one slot per axis and ResolveAxis gives size 0.
        setX[kLow] = setY[kLow] = true;
        if (mWidthState == vsAbsolute) {
            slotX[kSize] = TruncSize(mWidthValue);
            setX[kSize] = true;
        }
        if (mHeightState == vsAbsolute) {
            slotY[kSize] = TruncSize(mHeightValue);
            setY[kSize] = true;
        }
    }

    for (const SAnchor& anchor : mAnchors) {
        if (!anchor.RelTo)
            continue;
        const SPoint ref = anchor.RelTo->GetRefPoint(anchor.RelPoint);
        const int64_t ax = int64_t{ref.x} + anchor.dx;
        const int64_t ay = int64_t{ref.y} + anchor.dy;
        // The column picks left, middle or right, and the y slot is 2 - row because keypad row 0
        // is the bottom; e.g. p7, kind 6, sets slotY[0], the top edge.
        if (anchor.Kind <= 8) {
            const int column = anchor.Kind % 3;   // low, middle, high
            const int row = anchor.Kind / 3;      // bottom, middle, top
            slotX[column] = ax;
            setX[column] = true;
            slotY[2 - row] = ay;
            setY[2 - row] = true;
        } else if (anchor.Kind == EAK_Left) {
            slotX[kLow] = ax;
            setX[kLow] = true;
        } else if (anchor.Kind == EAK_Right) {
            slotX[kHigh] = ax;
            setX[kHigh] = true;
        } else if (anchor.Kind == EAK_Top) {
            slotY[kLow] = ay;
            setY[kLow] = true;
        } else {
            slotY[kHigh] = ay;
            setY[kHigh] = true;
        }
    }

    ResolveAxis(setX, slotX, mParent ? mParent->mX : 0, mX, mWidth);
    ResolveAxis(setY, slotY, mParent ? mParent->mY : 0, mY, mHeight);

    // The size targets' modifier: the top moves up by half of it, the bottom stays.
    const int64_t half = std::clamp<int64_t>(mHeightMod, -kCoordLimit, kCoordLimit) / 2;
    // e.g. a modifier of 20 gives half 10: the top goes from 100 to 90, the height from 50 to 60,
    // and the bottom stays at 150.
    mY = ClampCoord(mY - half);
    mHeight = ClampCoord(mHeight + half);
    // Set on the first resolve and never cleared afterwards.
    mWidthKnown = mHeightKnown = true;
    // Applied last, after the modifier; children then resolve their percentages against the zero
    // height.
    if (mCollapsed)
        mHeight = 0;
}

void CPanel::Layout(const SArrangeContext& context)
{
    // The root starts shown; below it, shown means every ancestor's flag and the panel's own are
    // set.
    LayoutTree(context, true);
}

void CPanel::LayoutTree(const SArrangeContext& context, bool shownAbove)
{
    // The measured size becomes an absolute width and height that replace the file's; text is
    // broken at the panel's width from the previous arrangement, since Resolve comes after, and
    // with width 0 each word gets a line of its own.
    if (mWSize && mWidget) {
        mWidget->Measure(context);
        mWidthState = mHeightState = vsAbsolute;
        mWidthValue = static_cast<float>(mWidget->mWidth);
        mHeightValue = static_cast<float>(mWidget->mHeight);
    }
    Resolve();
    const bool shown = shownAbove && mVisible;
    // Children resolve after their parent and in order, so '$' anchors and percentages see its new
    // rectangle and '@' anchors see the previous sibling's.
    for (auto& child : mChildren)
        child->LayoutTree(context, shown);
    // Other widgets are measured at the resolved size; their measured size replaces the widget's
    // mWidth and mHeight, not the panel's.
    if (mWidget && !mWSize) {
        mWidget->mWidth = mWidth;
        mWidget->mHeight = mHeight;
        mWidget->Measure(context);
    }
    // Runs on every arrangement, so a control follows its subtree's visibility; without a factory
    // nothing is told.
    if (context.Factory && mControlId != -1)
        context.Factory->SetControlVisible(mControlId, shown);
}

void CPanel::PlaceControls(IControlFactory* factory)
{
    // Visibility is not checked here: hidden panels' controls are moved too.
    if (mControlId != -1)
        factory->SetControlRect(mControlId, {mX + mOffset.x, mY + mOffset.y}, {mWidth, mHeight});
    for (auto& child : mChildren)
        child->PlaceControls(factory);
}

void CPanel::Draw(IRender* render)
{
    // The offset moves only drawing and control placement; anchors of other panels still use the
    // laid-out position.
    const int px = mX + mOffset.x;
    const int py = mY + mOffset.y;
    // The outline comes before the visibility test, so a hidden panel shows its own outline but
    // none of its children's.
    if (gDebugLayouts) {
        render->SetColor(MakeDebugColor(mSerial).Uint);
        render->DrawRect(px, py, mWidth, mHeight);
    }
    if (!mVisible)
        return;
    render->SetColor(mClr);
    // An image box needs a panel colour with nonzero alpha and takes precedence over the fill.
    if (!mImageName.empty() && (mClr >> 24) != 0) {
        render->DrawImageBox(mImageName, px, py, mWidth, mHeight);
    } else if (mFill && (mFillColor >> 24) != 0) {
        render->SetColor(mFillColor);
        render->FillRect(px, py, mWidth, mHeight);
        // The content keeps the panel's colour, not the fill's (text on a fill would vanish in it).
        if (mWidget)
            render->SetColor(mClr);
    }
    if (mWidget)
        mWidget->Draw(render, {px, py});
    // Each child adds only its own offset, so a parent's offset does not move its children.
    for (auto& child : mChildren)
        child->Draw(render);
}

// ---------------------------------------------------------------------------------------------------------
// Layouts

CLayout::CLayout() = default;
CLayout::~CLayout() = default;

namespace {

// Visits the panel before its children, depth first.
template <class F>
void ForEachPanel(CPanel* panel, const F& f)
{
    f(panel);
    for (auto& child : panel->GetChildren())
        ForEachPanel(child.get(), f);
}

}  // namespace

// Clears every modifier so that ApplySizeTargets, which adds to them, does not pile them up over
// repeated arrangements.
void CLayout::ResetSizeMods()
{
    if (mRoot)
        ForEachPanel(mRoot.get(), [](CPanel* p) { p->mHeightMod = 0; });
}

void CLayout::ApplySizeTargets()
{
    struct Walk {
        CLayout* layout;
        void operator()(CPanel* p) const
        {
            if (p->mCollapsed)
                return;  // neither it nor its subtree feeds a target
            // Several panels may target the same id and their size_mod values add up, e.g. 10 and
            // -4 give a modifier of 6.
            if (!p->mSizeTarget.empty()) {
                auto it = layout->mIds.find(p->mSizeTarget);
                if (it == layout->mIds.end()) {
                    // Reported once per source panel, since arrangements repeat.
                    if (p->FirstReport(CPanel::ER_SizeTarget))
                        ReportError("Invalid size target %s", p->mSizeTarget.c_str());
                } else {
                    it->second->mHeightMod += p->mSizeMod;
                }
            }
            for (auto& child : p->mChildren)
                (*this)(child.get());
        }
    };
    if (mRoot)
        Walk{this}(mRoot.get());
}

void CLayout::Arrange(ILayoutHelper* helper, IControlFactory* factory)
{
    if (!mRoot)
        return;
    // A null helper is reported and nothing is arranged; a null factory only skips the controls.
    if (!helper) {
        CHECK(helper);
        return;
    }
    // The modifiers must be rebuilt before Layout, whose Resolve reads them.
    ResetSizeMods();
    ApplySizeTargets();
    UpdateControls(factory);
    // Brace order follows SArrangeContext's fields: helper, id map, factory.
    mRoot->Layout({helper, &mIds, factory});
}

void CLayout::Draw(IRender* render)
{
    if (!mRoot || !render)
        return;
    // Sets opaque white first; each panel then sets its own colour before drawing.
    render->SetColor(0xFFFFFFFFu);
    mRoot->Draw(render);
}

// Returns the first panel that registered the id, since repeated ids never replace it.
IPanel* CLayout::FindPanel(const std::string& id)
{
    auto it = mIds.find(id);
    return it == mIds.end() ? nullptr : it->second;
}

void CLayout::UpdateControls(IControlFactory* factory)
{
    if (mRoot && factory)
        mRoot->PlaceControls(factory);
}

std::unique_ptr<ILayout> LoadLayout(const char* text, ILayoutHelper* helper, IControlFactory* factory)
{
    auto layout = std::make_unique<CLayout>();
    // Each failure still returns a CLayout with a null root, so callers never get null back.
    if (!text) {
        REPORT_FAILED_CHECK("xml");
        return layout;
    }
    if (!helper) {
        REPORT_FAILED_CHECK("hlp");
        return layout;
    }
    TiXmlDocument document;
    document.Parse(text, nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.Error()) {
        // The parser's row and column are 1-based already.
        LogLine("XML error (%d, %d): %s\n", document.ErrorRow(), document.ErrorCol(), document.ErrorDesc());
        REPORT_FAILED_CHECK("false && \"error parsing xml document\"");
        return layout;
    }
    // Only the first top-level element is built; any later ones are ignored.
    const TiXmlElement* rootElement = document.FirstChildElement();
    if (!rootElement) {
        CHECK(rootElement);
        return layout;
    }
    SBuildContext context;
    context.Helper = helper;
    context.Factory = factory;
    context.Ids = &layout->mIds;
    layout->mRoot = std::make_unique<CPanel>();
    // The root takes the first serial, and Build numbers its descendants in creation order.
    layout->mRoot->mSerial = context.NextSerial++;
    layout->mRoot->Init(nullptr, context);
    layout->mRoot->Build(rootElement, nullptr, context);
    // Arranged once here, so the returned layout already has rectangles and measured text.
    layout->Arrange(helper, factory);
    return layout;
}

std::string LayoutTextProblem(const char* text)
{
    if (!text)
        return "no text";
    TiXmlDocument document;
    document.Parse(text, nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.Error()) {
        // The parser's row and column are 1-based already.
        return "row " + std::to_string(document.ErrorRow()) + ", column " + std::to_string(document.ErrorCol()) +
               ": " + document.ErrorDesc();
    }
    // Parses the same way LoadLayout does but builds nothing.
    return document.FirstChildElement() ? std::string() : std::string("no root element");
}

// ---------------------------------------------------------------------------------------------------------
// Text widgets

void CTextWidget::SetText(std::string_view text)
{
    mWords.clear();
    mWordText.clear();
    if (text.size() > kMaxTextBytes)
        text = text.substr(0, kMaxTextBytes);
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const size_t start = i;
        // A word ends at a space or at a doubled 0x01; a single 0x01 stays inside the word.
        while (i < n && text[i] != ' ' && !(text[i] == '\x01' && i + 1 < n && text[i + 1] == '\x01'))
            ++i;
        size_t length = i - start;
        if (i < n && text[i] == '\x01') {
            // A doubled 0x01 ends the word after the first; the second is a separator.
            ++length;
            i += 2;
        } else if (i < n) {
            ++i;
        }
        // e.g. "ab\x01\x01cd" gives "ab\x01" and "cd", and "a  b" gives "a" and "b", the empty
        // word between the spaces being skipped.
        if (length == 0)
            continue;
        STextWord word;
        // Spaces are not stored: words sit back to back in mWordText, and FlushLine puts back the
        // gaps as SpaceWidth.
        word.Start = static_cast<uint16_t>(mWordText.size());
        word.Length = static_cast<uint16_t>(length);
        mWords.push_back(word);
        mWordText.append(text.substr(start, length));
    }
}

void CTextWidget::Init(CPanel* panel, const TiXmlElement* element, SBuildContext& context)
{
    mPanel = panel;
    // Only a text node as first child is taken, through Localize; an element there is reported.
    // Without any child the text a template gave stays.
    if (const TiXmlNode* first = element->FirstChild()) {
        if (const TiXmlText* txt = first->ToText())
            SetText(Localize(txt->Value()));
        else
            CHECK(txt);
    }
    if (const char* align = element->Attribute("align")) {
        const int v = ReadInt(align);
        // e.g. align="3" gives 2, the bottom-right; "0" or "12" falls back to 6.
        mAlignment = (v >= 1 && v <= 9) ? v - 1 : 6;  // outside the keypad: top-left
    }
    // Unlike align, justify is read even when absent, so an element built over a template turns
    // the template's justify off unless it repeats it.
    mJustify = IsTrue(element->Attribute("justify"));
}

void CTextWidget::Measure(const SArrangeContext& context)
{
    ILayoutHelper* helper = context.Helper;
    const int font = mPanel->GetFont();
    SLineBreaker breaker;
    breaker.WidthLimit = mPanel->GetSize().width;
    breaker.SpaceWidth = helper->GetTextWidth(font, " ");
    breaker.HAlign = mAlignment % 3;
    breaker.Justify = mJustify;
    // The extents start inverted so that the first flushed line sets both.
    breaker.LeftExtent = INT_MAX;
    breaker.RightExtent = INT_MIN;
    breaker.Owner = this;

    // Colour codes take no room: "^", six hex digits and a closing byte, unless the "^" follows 0x01.
    thread_local std::string stripped;
    for (STextWord& word : mWords) {
        const char* bytes = mWordText.data() + word.Start;
        stripped.clear();
        for (size_t i = 0; i < word.Length; ++i) {
            // The skip is 8 bytes with the loop's own step; e.g. a 10-byte word starting with '^'
            // is measured by its last 2 bytes. The bytes are still drawn as they are.
            if (bytes[i] == '^' && !(i > 0 && bytes[i - 1] == '\x01')) {
                i += 7;
                continue;
            }
            stripped.push_back(bytes[i]);
        }
        breaker.AddWord(&word, helper->GetTextWidth(font, stripped), helper->GetLineHeight(font));
    }
    breaker.FlushLine();

    // Empty text gives 0×0 content.
    if (breaker.NumLines == 0) {
        mWidth = mHeight = 0;
        mContentX = mContentY = 0;
        return;
    }
    for (STextWord& word : mWords)
        word.x -= breaker.LeftExtent;
    mWidth = ClampCoord(int64_t{breaker.RightExtent} - breaker.LeftExtent);
    mHeight = breaker.Top;
    mContentX = breaker.LeftExtent;
    const int row = mAlignment / 3;
    const int panelHeight = mPanel->GetSize().height;
    // Keypad row 2 starts at the panel's top, row 1 centres and row 0 sits on the bottom; e.g.
    // panel height 100 and text height 40, centred, give 30.
    mContentY = row == 2 ? 0 : row == 1 ? (panelHeight - mHeight) / 2 : panelHeight - mHeight;
}

void CTextWidget::Draw(IRender* render, SPoint position)
{
    // The colour is whatever the panel set before; word.y already holds the baseline.
    render->SetFont(mPanel->GetFont());
    for (const STextWord& word : mWords)
        render->DrawString(position.x + mContentX + word.x, position.y + mContentY + word.y,
                           std::string_view(mWordText.data() + word.Start, word.Length));
}

void SLineBreaker::AddWord(STextWord* word, int width, int lineHeight)
{
    if (width >= WidthLimit) {
        // At least as wide as the panel: a line of its own, sticking out.
        FlushLine();
        Line[NumWords++] = {word, width, lineHeight};
        FlushLine();
        return;
    }
    int gap = NumWords > 0 ? SpaceWidth : 0;
    // e.g. limit 100, line at 70, space 5 and word 30: 105 > 100, so the word starts a new line.
    if (int64_t{LineWidth} + gap + width > WidthLimit) {
        FlushLine();
        gap = 0;
    }
    // At MAX_LINE_WORDS the line is flushed early even when more would fit; with an owner the
    // report comes once per widget.
    if (NumWords >= MAX_LINE_WORDS) {
        if (!Owner || !Owner->mReportedFullLine) {
            if (Owner)
                Owner->mReportedFullLine = true;
            REPORT_FAILED_CHECK("NumWords < MAX_LINE_WORDS");
        }
        FlushLine();
        gap = 0;
    }
    Line[NumWords++] = {word, width, lineHeight};
    LineWidth += gap + width;
}

void SLineBreaker::FlushLine()
{
    if (NumWords == 0)
        return;
    // 3 pixels of leading between lines, none above the first.
    if (NumLines > 0)
        Top += 3;
    int x = 0;
    int lineHeight = 0;
    // Words start at 0, SpaceWidth apart; the line's height is its tallest word's.
    for (int i = 0; i < NumWords; ++i) {
        if (i > 0)
            x += SpaceWidth;
        Line[i].Word->x = x;
        x += Line[i].Width;
        lineHeight = std::max(lineHeight, Line[i].LineHeight);
    }
    const int lineWidth = x;
    for (int i = 0; i < NumWords; ++i)
        Line[i].Word->y = Top + lineHeight;

    // Only lines of two or more words filling at least three quarters of the limit; e.g. limit
    // 200, words 60 and 90 with space 5 make 155, and the 45 spare pixels move the second word
    // from 65 to 110.
    if (Justify && 4 * int64_t{lineWidth} >= 3 * int64_t{WidthLimit} && NumWords >= 2) {
        const float step = static_cast<float>(WidthLimit - lineWidth) / static_cast<float>(NumWords - 1);
        float s = step;
        // Each shift is the truncated running sum, so fractions do not pile up: step 2.5 gives
        // shifts 2, 5 and 7.
        for (int i = 1; i < NumWords; ++i) {
            Line[i].Word->x += static_cast<int>(s);
            s += step;
        }
        LeftExtent = std::min(LeftExtent, 0);
        RightExtent = std::max(RightExtent, WidthLimit);
    } else {
        const int shift = HAlign == 0 ? 0 : HAlign == 1 ? (WidthLimit - lineWidth) / 2 : WidthLimit - lineWidth;
        for (int i = 0; i < NumWords; ++i)
            Line[i].Word->x += shift;
        LeftExtent = std::min(LeftExtent, shift);
        RightExtent = std::max(RightExtent, shift + lineWidth);
    }
    Top += lineHeight;
    ++NumLines;
    NumWords = 0;
    LineWidth = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Image widgets

void CImageWidget::Init(CPanel* panel, const TiXmlElement* element, SBuildContext& context)
{
    mPanel = panel;
    // The image is the widget's now; the panel draws no box of it.
    mImageName = panel->GetImageName();
    panel->SetImageName("");
}

void CImageWidget::Measure(const SArrangeContext& context)
{
    mContentX = mContentY = 0;
    // Only a wsize panel takes this size as its own.
    const SSize size = context.Helper->GetImageSize(mImageName);
    mWidth = size.width;
    mHeight = size.height;
}

void CImageWidget::Draw(IRender* render, SPoint position)
{
    // Drawn at its natural size at the panel's corner; mContentX and mContentY are not added.
    render->DrawImage(mImageName, position.x, position.y);
}

}  // namespace UI
