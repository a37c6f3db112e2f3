// The XML layout engine: layouts of anchored panels with text and image widgets, and the interfaces through
// which they measure, draw and ask their host for controls.
#pragma once

#include "space/foundation/base/error_report.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TiXmlElement;

// A failed check whose condition is given as text, for checks whose wording is not the code's own.
#define REPORT_FAILED_CHECK(text) \
    ReportError("Failed check at '%s' line %d\r\nCondition: %s", __FILE__, __LINE__, text)

namespace UI {

// Most words one line of a text widget holds.
constexpr int MAX_LINE_WORDS = 128;

// The tweak "DebugLayouts": every panel draws its outline in a colour of its own.
extern bool gDebugLayouts;
// Registers the tweak "DebugLayouts"; part of the game's registration at start-up.
void RegisterTweaks();

struct SPoint {
    int x = 0;
    int y = 0;
};

struct SSize {
    int width = 0;
    int height = 0;
};

// Font and image metrics a layout measures with. Font numbers are the helper's own.
class ILayoutHelper {
public:
    virtual ~ILayoutHelper() = default;
    // -1 for a name the helper does not know.
    virtual int GetFontIndex(const std::string& fontName) = 0;
    // Height of one line, pixels.
    virtual int GetLineHeight(int font) = 0;
    // Width of the text, pixels.
    virtual int GetTextWidth(int font, std::string_view text) = 0;
    // The font's height minus its line height, pixels.
    virtual int GetTextHeight(int font) = 0;
    // (0, 0) when there is no such image.
    virtual SSize GetImageSize(const std::string& imageName) = 0;
};

// The seven drawing operations a layout draws with. Colours are 0xAARRGGBB.
class IRender {
public:
    virtual ~IRender() = default;
    virtual void SetFont(int font) = 0;
    // y is the text's baseline.
    virtual void DrawString(int x, int y, std::string_view text) = 0;
    virtual void SetColor(uint32_t argb) = 0;
    virtual void DrawImage(const std::string& imageName, int x, int y) = 0;
    virtual void DrawImageBox(const std::string& imageName, int x, int y, int width, int height) = 0;
    virtual void DrawRect(int x, int y, int width, int height) = 0;
    virtual void FillRect(int x, int y, int width, int height) = 0;
};

// What a host offers a layout that holds external controls. The host owns the controls.
class IControlFactory {
public:
    virtual ~IControlFactory() = default;
    // A control id other than -1, or -1 when no control of that type can be made.
    virtual int CreateControl(const std::string& type, const std::string& name) = 0;
    virtual void SetControlRect(int controlId, SPoint position, SSize size) = 0;
    virtual SSize GetControlSize(int controlId) = 0;
    virtual void SetControlProperty(int controlId, const std::string& name, const std::string& value) = 0;
    virtual void SetControlVisible(int controlId, bool visible) = 0;
};

// One rectangle of a layout as hosts see it. Changes show in the next arrangement or draw.
class IPanel {
public:
    virtual SPoint GetPos() const = 0;   // laid-out top-left corner, offset not included
    virtual SSize GetSize() const = 0;   // height 0 while collapsed
    virtual void SetText(const std::string& text) = 0;  // not translated
    // printf-style, cut at 255 characters.
    KIT_PRINTF_FORMAT(2, 3) virtual void SetTextF(const char* format, ...) = 0;
    virtual void SetColor(uint32_t argb) = 0;
    virtual void SetFillColor(uint32_t argb) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetCollapsed(bool collapsed) = 0;
    virtual void SetOffset(SPoint offset) = 0;

protected:
    virtual ~IPanel() = default;  // panels are deleted by their parent or layout only
};

class CPanel;

// A loaded layout.
class ILayout {
public:
    virtual ~ILayout() = default;
    // Recomputes every panel's rectangle and shows or hides the controls. The factory may be null.
    virtual void Arrange(ILayoutHelper* helper, IControlFactory* factory) = 0;
    virtual void Draw(IRender* render) = 0;
    // Null when no panel registered the id.
    virtual IPanel* FindPanel(const std::string& id) = 0;
    // Null for an empty layout (one whose file could not be built).
    virtual CPanel* GetRoot() = 0;
    // Moves every control to its panel's rectangle plus the panel's offset.
    virtual void UpdateControls(IControlFactory* factory) = 0;
};

using PanelMap = std::map<std::string, CPanel*>;

// What the loader carries down the tree while it builds panels.
struct SBuildContext {
    ILayoutHelper* Helper = nullptr;
    IControlFactory* Factory = nullptr;
    PanelMap* Ids = nullptr;
    std::map<std::string, const TiXmlElement*> Templates;
    // Elements being built, outermost first: a template among them would build itself without end.
    std::vector<const TiXmlElement*> Building;
    int NextSerial = 1;          // creation numbers of the layout's panels
    bool WarnedUnknownFont = false;
};

struct SArrangeContext {
    ILayoutHelper* Helper = nullptr;
    PanelMap* Ids = nullptr;
    IControlFactory* Factory = nullptr;
};

std::unique_ptr<ILayout> LoadLayout(const char* text, ILayoutHelper* helper, IControlFactory* factory);

// Base of a panel's content.
class CWidget {
public:
    virtual ~CWidget() = default;
    virtual void Measure(const SArrangeContext& context) {}
    virtual void Init(CPanel* panel, const TiXmlElement* element, SBuildContext& context) { mPanel = panel; }
    virtual void Draw(IRender* render, SPoint position) {}

    CPanel* mPanel = nullptr;
    int mWidth = 0;          // set by the panel before measuring, replaced by the measured size
    int mHeight = 0;
    int mContentX = 0;       // where the content starts relative to the panel's drawing position
    int mContentY = 0;
};

struct STextWord {
    uint16_t Start = 0;   // index of the first byte in the word text
    uint16_t Length = 0;
    int x = 0;            // relative to the panel's drawing position plus the content offset
    int y = 0;            // the baseline
};

// Words broken into lines at the panel's width and aligned in it by a keypad number.
class CTextWidget : public CWidget {
public:
    // Longest text a widget keeps (16-bit word offsets); longer texts are cut there.
    static constexpr size_t kMaxTextBytes = 65535;

    void Measure(const SArrangeContext& context) override;
    void Init(CPanel* panel, const TiXmlElement* element, SBuildContext& context) override;
    void Draw(IRender* render, SPoint position) override;
    // Replaces the words; they get positions in the next measurement.
    void SetText(std::string_view text);

    std::vector<STextWord> mWords;
    std::string mWordText;   // every word's bytes, one after the other
    int mAlignment = 6;      // keypad number minus one
    bool mJustify = false;
    // Set once a line overflowed the word table, so a text that keeps doing so reports once.
    bool mReportedFullLine = false;
};

// One image at its natural size.
class CImageWidget : public CWidget {
public:
    void Measure(const SArrangeContext& context) override;
    void Init(CPanel* panel, const TiXmlElement* element, SBuildContext& context) override;
    void Draw(IRender* render, SPoint position) override;

    std::string mImageName;
};

// One measurement's line breaking.
struct SLineBreaker {
    struct SEntry {
        STextWord* Word = nullptr;
        int Width = 0;
        int LineHeight = 0;
    };
    SEntry Line[MAX_LINE_WORDS];
    int NumWords = 0;
    int SpaceWidth = 0;
    bool Justify = false;
    int HAlign = 0;           // 0 left, 1 centre, 2 right
    int WidthLimit = 0;
    int LineWidth = 0;
    int LeftExtent = 0;
    int RightExtent = 0;
    int Top = 0;
    int NumLines = 0;
    CTextWidget* Owner = nullptr;  // the widget whose full lines are reported

    void AddWord(STextWord* word, int width, int lineHeight);
    void FlushLine();
};

// The kinds of anchor: the panel's own keypad points 1 to 9 (0 to 8), then its four edges.
enum EAnchorKind { EAK_Left = 9, EAK_Right = 10, EAK_Top = 11, EAK_Bottom = 12 };

struct SAnchor {
    int Kind = 0;
    int RelPoint = 6;       // the reference's keypad point minus one
    CPanel* RelTo = nullptr;
    int dx = 0;
    int dy = 0;
};

enum EValueState { vsNone = 0, vsAbsolute = 1, vsPercent = 2 };

// One rectangle of a layout.
class CPanel : public IPanel {
public:
    CPanel();
    ~CPanel() override;
    CPanel(const CPanel&) = delete;
    CPanel& operator=(const CPanel&) = delete;

    SPoint GetPos() const override { return {mX, mY}; }
    SSize GetSize() const override { return {mWidth, mHeight}; }
    void SetText(const std::string& text) override;
    KIT_PRINTF_FORMAT(2, 3) void SetTextF(const char* format, ...) override;
    void SetColor(uint32_t argb) override { mClr = argb; }
    void SetFillColor(uint32_t argb) override { mFillColor = argb; }
    void SetVisible(bool visible) override { mVisible = visible; }
    void SetCollapsed(bool collapsed) override { mCollapsed = collapsed; }
    void SetOffset(SPoint offset) override { mOffset = offset; }

    virtual void Init(CPanel* parent, SBuildContext& context);
    virtual void Layout(const SArrangeContext& context);

    void Build(const TiXmlElement* element, CPanel* parent, SBuildContext& context);
    void ReadAnchorsAndSize(const TiXmlElement* element);
    void ParseAnchor(SAnchor& anchor, const char* value);
    SPoint GetRefPoint(int point);
    void Resolve();
    void PlaceControls(IControlFactory* factory);
    void Draw(IRender* render);

    // What hosts, tools and tests read of the tree.
    const std::string& GetId() const { return mId; }
    // The name of the last element built into the panel ("panel", "text", a control type...).
    const std::string& GetElementName() const { return mElementName; }
    CPanel* GetParent() const { return mParent; }
    const std::vector<std::unique_ptr<CPanel>>& GetChildren() const { return mChildren; }
    CWidget* GetWidget() const { return mWidget.get(); }
    int GetControlId() const { return mControlId; }
    int GetFont() const { return mFont; }
    uint32_t GetColor() const { return mClr; }
    bool IsVisible() const { return mVisible; }
    bool IsCollapsed() const { return mCollapsed; }
    const std::string& GetImageName() const { return mImageName; }
    void SetImageName(const std::string& name) { mImageName = name; }

private:
    friend class CLayout;
    friend std::unique_ptr<ILayout> LoadLayout(const char*, ILayoutHelper*, IControlFactory*);

    // Checks of the arrangement that a layout reports once per panel (the HUD arranges every frame).
    enum EReported : unsigned {
        ER_SlotCount = 1u,
        ER_RefWidth = 2u,
        ER_RefHeight = 4u,
        ER_RootSize = 8u,
        ER_SizeTarget = 16u,
    };
    bool FirstReport(unsigned which);
    void LayoutTree(const SArrangeContext& context, bool shownAbove);
    void ReadSize(const char* value, float& number, int& state);
    void ResolveAxis(bool set[4], int64_t slot[4], int parentLow, int& low, int& size);

    int mX = 0, mY = 0;
    int mWidth = 0, mHeight = 0;
    CPanel* mParent = nullptr;
    bool mHeightKnown = false;
    bool mWidthKnown = false;
    std::vector<std::unique_ptr<CPanel>> mChildren;
    CPanel* mPrevSibling = nullptr;
    std::unique_ptr<CWidget> mWidget;
    std::string mImageName;
    bool mWSize = false;
    bool mVisible = true;
    int mControlId = -1;
    bool mCollapsed = false;
    std::string mId;
    SPoint mOffset;
    int mSizeMod = 0;
    int64_t mHeightMod = 0;
    std::string mSizeTarget;
    bool mFill = false;
    uint32_t mFillColor = 0xFFFFFFFFu;
    std::vector<SAnchor> mAnchors;
    float mWidthValue = 0;
    float mHeightValue = 0;
    int mWidthState = vsNone;
    int mHeightState = vsNone;
    int mFont = 0;
    uint32_t mClr = 0xFFFFFFFFu;
    bool mInitialised = false;
    int mSerial = 0;          // creation number in its layout: keys the debug outline colour
    unsigned mReported = 0;   // EReported bits
    std::string mElementName;
};

class CLayout : public ILayout {
public:
    CLayout();
    ~CLayout() override;

    void Arrange(ILayoutHelper* helper, IControlFactory* factory) override;
    void Draw(IRender* render) override;
    IPanel* FindPanel(const std::string& id) override;
    CPanel* GetRoot() override { return mRoot.get(); }
    void UpdateControls(IControlFactory* factory) override;

    void ResetSizeMods();
    void ApplySizeTargets();

private:
    friend std::unique_ptr<ILayout> LoadLayout(const char*, ILayoutHelper*, IControlFactory*);
    std::unique_ptr<CPanel> mRoot;  // null: an empty layout
    PanelMap mIds;
};

// Builds and arranges a layout from the whole text of a layout file (NUL-terminated; the caller keeps
// it). A text that cannot be built gives an empty layout after its report.
std::unique_ptr<ILayout> LoadLayout(const char* text, ILayoutHelper* helper, IControlFactory* factory);
// Why LoadLayout would build nothing from the text: "row 3, column 7: <the parser's description>" for XML
// that does not parse, "no root element" for a document without one; "" for a text it builds.
std::string LayoutTextProblem(const char* text);

}  // namespace UI
