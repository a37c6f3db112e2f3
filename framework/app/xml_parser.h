// A small pull parser for resource descriptions: one start tag, end tag, text run, processing
// instruction or comment per call, with the path of open tags, the line number and the last error.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Kit {

enum EXMLElementType : int {
    EXET_None = 0,
    EXET_Start = 1,
    EXET_End = 2,
    EXET_Text = 3,
    EXET_Instruction = 4,
    EXET_Comment = 5,
};

class XMLElement {
public:
    using AttributeMap = std::map<std::string, std::string>;

    int mType = EXET_None;
    // The path of the start tags around the element when it began ("/a/b" with path separators).
    std::string mSection;
    // Tag name; the text of a text run; an instruction's target; the opening "!--" of a comment.
    std::string mValue;
    // The body of a comment or an instruction.
    std::string mInstruction;
    AttributeMap mAttributes;
    // Attributes in the order they were stored; a repeated name is listed each time it was stored.
    std::vector<AttributeMap::iterator> mAttributeOrder;

    // The attribute's value, or "" when the element has none of that name.
    std::string GetAttribute(const std::string& name) const;
    bool HasAttribute(const std::string& name) const { return mAttributes.count(name) != 0; }
};

class XMLParser {
public:
    XMLParser() = default;
    virtual ~XMLParser() = default;
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Opens a document through the game's file layer; false (with the error text) when it cannot be
    // read. The file name is kept for messages.
    bool OpenFile(const std::string& fileName);
    // Parses a document held in memory; the name is only used in messages.
    void SetBuffer(const std::string& data, const std::string& fileName = "");

    // The next element; false at the end of the document (HasFailed() false) or on an error.
    bool ReadNextElement(XMLElement& element);
    // Inserts or replaces the attribute and lists it in the element's order (except the name "/").
    void StoreAttribute(XMLElement& element, const std::string& name, const std::string& value);

    std::string GetFileName() const { return mFileName; }
    const std::string& GetErrorText() const { return mErrorText; }
    bool HasFailed() const { return mHasFailed; }
    int GetCurrentLineNum() const { return mLineNum; }
    const std::string& GetSection() const { return mSection; }

    // Comments are skipped unless this is set.
    bool mKeepComments = false;
    // Every name added to the section is preceded by "/"; end tags need it.
    bool mPathSeparators = true;

private:
    enum EReadResult { ERR_Char, ERR_End, ERR_Illegal };
    // The next character of the document: pushed-back ones first, then the input (UTF-8).
    EReadResult NextChar(wchar_t& c);
    bool Fail(const std::string& text);

    std::string mFileName;
    std::string mErrorText;
    bool mHasFailed = false;
    int mLineNum = 1;
    bool mHasInput = false;
    std::string mData;
    size_t mPos = 0;
    std::vector<wchar_t> mPushedBack;
    std::string mSection;
};

// Replaces the entities lt, amp, gt, quot, apos, nbsp (a space) and cr (a line feed); an unknown
// entity leaves only its "&"; an "&" without a later ";" stays.
std::string DecodeXmlEntities(const std::string& text);
std::wstring DecodeXmlEntities(const std::wstring& text);

}  // namespace Kit
