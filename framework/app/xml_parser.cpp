// The resource descriptions' pull parser: one element per call, entities decoded, errors with the line.
#include "framework/app/xml_parser.h"

#include "space/foundation/file_io.h"


namespace Kit {

namespace {

// Blank means the space or one of the codes 9 to 13: tab, line feed, vertical tab, form feed and
// carriage return.
bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

bool EndsWith(const std::wstring& text, const wchar_t* tail)
{
    std::wstring t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// Narrow texts are UTF-8: the document's characters come back as they were written.
std::string ToNarrow(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        // Each character is encoded on its own by its code point: 0xE9 takes the two-byte branch
        // and becomes 0xC3 0xA9. NextChar never yields a value above 0x10FFFF, so for parsed text
        // the four-byte branch covers the rest.
        auto cp = static_cast<uint32_t>(wc);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

template <class Str>
Str DecodeEntities(const Str& text)
{
    using Ch = typename Str::value_type;
    // Every replacement is a single character, so each recognised or unknown entity shrinks to one
    // output character.
    static const struct {
        const char* name;
        char ch;
    } kEntities[] = {{"lt", '<'}, {"amp", '&'}, {"gt", '>'}, {"quot", '"'},
                     {"apos", '\''}, {"nbsp", ' '}, {"cr", '\n'}};
    Str out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != static_cast<Ch>('&')) {
            out.push_back(text[i]);
            continue;
        }
        // The entity name runs from the "&" to the nearest later ";", whatever lies between; with
        // no ";" anywhere later, the "&" is copied as plain text.
        size_t semi = text.find(static_cast<Ch>(';'), i + 1);
        if (semi == Str::npos) {
            out.push_back(text[i]);
            continue;
        }
        Str name = text.substr(i + 1, semi - i - 1);
        // An unknown name still consumes everything through its ";" and leaves only the "&":
        // "&foo;" becomes "&".
        Ch replacement = static_cast<Ch>('&');
        for (const auto& e : kEntities) {
            Str candidate;
            for (const char* p = e.name; *p; ++p)
                candidate.push_back(static_cast<Ch>(*p));
            if (candidate == name) {
                replacement = static_cast<Ch>(e.ch);
                break;
            }
        }
        out.push_back(replacement);
        // Jump to the ";"; the loop's increment then steps past it.
        i = semi;
    }
    return out;
}

}  // namespace

std::string DecodeXmlEntities(const std::string& text) { return DecodeEntities(text); }
std::wstring DecodeXmlEntities(const std::wstring& text) { return DecodeEntities(text); }

// A missing attribute and one stored with an empty value both give ""; HasAttribute tells them
// apart.
std::string XMLElement::GetAttribute(const std::string& name) const
{
    auto it = mAttributes.find(name);
    return it == mAttributes.end() ? std::string() : it->second;
}

bool XMLParser::OpenFile(const std::string& fileName)
{
    // The whole file is read into memory at once; a short read is treated like a file that cannot
    // be opened.
    Stream::StreamPtr stream(IO::OpenFile(fileName.c_str()));
    std::string data;
    if (stream) {
        data.resize(stream->Size());
        if (stream->Read(data.data(), static_cast<uint32_t>(data.size())) != data.size())
            stream.reset();
    }
    if (!stream) {
        // SetBuffer clears the error state, so it must run before Fail; with mHasInput false the
        // next ReadNextElement ends at once.
        SetBuffer("", fileName);
        mHasInput = false;
        return Fail("Unable to open file");
    }
    SetBuffer(data, fileName);
    return true;
}

void XMLParser::SetBuffer(const std::string& data, const std::string& fileName)
{
    // Every piece of parse state is reset here (position, line, pushed-back characters, open tag
    // path, error), so one parser can be reused for several documents.
    mData = data;
    mPos = 0;
    // A byte order mark is not part of the document.
    if (mData.compare(0, 3, "\xEF\xBB\xBF") == 0)
        mPos = 3;
    mFileName = fileName;
    mHasInput = true;
    mHasFailed = false;
    mErrorText.clear();
    mLineNum = 1;
    mPushedBack.clear();
    mSection.clear();
}

// Returns false so that callers can write return Fail(...); the text stays until the next
// SetBuffer.
bool XMLParser::Fail(const std::string& text)
{
    mErrorText = text;
    mHasFailed = true;
    return false;
}

// UTF-8, strictly: overlong forms, surrogates, code points above 0x10FFFF, cut sequences and the byte 0
// are illegal characters.
XMLParser::EReadResult XMLParser::NextChar(wchar_t& c)
{
    // Pushed-back characters come off the back of the vector, last in first out, which is why
    // ReadNextElement pushes them in reverse; they skip the UTF-8 checks and leave mPos unchanged.
    if (!mPushedBack.empty()) {
        c = mPushedBack.back();
        mPushedBack.pop_back();
        return ERR_Char;
    }
    if (!mHasInput || mPos >= mData.size())
        return ERR_End;
    auto byte = [&](size_t at) { return static_cast<unsigned char>(mData[at]); };
    unsigned char lead = byte(mPos);
    uint32_t cp;
    int extra;
    uint32_t minimum;
    // The lead byte fixes how many continuation bytes follow and the smallest code point that
    // length may encode; a stray continuation byte or a lead of 0xF8 and up is illegal.
    if (lead < 0x80) {
        cp = lead;
        extra = 0;
        minimum = 0;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1Fu;
        extra = 1;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0Fu;
        extra = 2;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07u;
        extra = 3;
        minimum = 0x10000;
    } else {
        return ERR_Illegal;
    }
    // Every continuation byte must lie inside the data: with 5 bytes and mPos 4, a two-byte lead
    // needs index 5 and is rejected.
    if (mPos + static_cast<size_t>(extra) >= mData.size())
        return ERR_Illegal;
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(mPos + static_cast<size_t>(i));
        if ((b & 0xC0) != 0x80)
            return ERR_Illegal;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // The minimum rejects overlong forms: 0xC0 0x80 decodes to 0, below the two-byte minimum 0x80.
    if (cp == 0 || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return ERR_Illegal;
    // The position moves only on success, so after an illegal sequence each further call reports
    // it again.
    mPos += static_cast<size_t>(extra) + 1;
    c = static_cast<wchar_t>(cp);
    return ERR_Char;
}

void XMLParser::StoreAttribute(XMLElement& element, const std::string& name, const std::string& value)
{
    // A repeated name keeps its last value and is listed again in the order, so both order entries
    // show that last value; map iterators stay valid across later inserts.
    auto [it, inserted] = element.mAttributes.insert({name, value});
    if (!inserted)
        it->second = value;
    if (name != "/")
        element.mAttributeOrder.push_back(it);
}

bool XMLParser::ReadNextElement(XMLElement& element)
{
    // The outer loop runs again only when a comment is dropped; each pass starts the element
    // afresh.
    for (;;) {
        element.mType = EXET_None;
        // The section is taken before the tag is read, so a start tag's own name is not part of
        // it.
        element.mSection = mSection;
        element.mValue.clear();
        element.mInstruction.clear();
        element.mAttributes.clear();
        element.mAttributeOrder.clear();

        // pendingBlank: a blank followed some text and is not yet written; quoteClosed: a quoted
        // value has just ended, so even an empty one counts as given; afterEquals: characters now
        // go to the attribute value.
        bool pendingBlank = false;
        bool inQuotes = false;
        bool quoteClosed = false;
        bool inAttributes = false;
        bool afterEquals = false;
        std::wstring value;
        std::wstring instruction;
        std::wstring attrName;
        std::wstring attrValue;
        int& type = element.mType;

        // An attribute without "=" is stored with an empty value; names and values are
        // entity-decoded before narrowing.
        auto storePending = [&]() {
            if (!attrName.empty())
                StoreAttribute(element, ToNarrow(DecodeXmlEntities(attrName)), ToNarrow(DecodeXmlEntities(attrValue)));
            attrName.clear();
            attrValue.clear();
            afterEquals = false;
        };

        bool complete = false;
        while (!complete) {
            wchar_t c = 0;
            EReadResult r = NextChar(c);
            if (r == ERR_Illegal)
                return Fail("Illegal Character");
            // The end of the data between elements is the normal end, false without an error;
            // inside an element, a text run not followed by "<" included, it is an error.
            if (r == ERR_End) {
                if (type != EXET_None)
                    return Fail("Unexpected End of File");
                return false;
            }
            // Every line feed read is counted, inside comments, quotes and instructions too.
            if (c == L'\n')
                ++mLineNum;

            // A comment's body collects in instruction, blanks and all, until "-->", which is cut
            // off.
            if (type == EXET_Comment) {
                instruction.push_back(c);
                if (c == L'>' && EndsWith(instruction, L"-->")) {
                    instruction.resize(instruction.size() - 3);
                    complete = true;
                }
                continue;
            }
            if (type == EXET_Instruction) {
                // The target name goes to value until the first blank; from that blank on
                // everything goes to instruction, so <?xml version="1.0"?> gives value xml and
                // instruction version="1.0" with a leading blank.
                std::wstring& target = (!instruction.empty() || IsBlank(c)) ? instruction : value;
                target.push_back(c);
                if (c == L'>' && EndsWith(target, L"?>")) {
                    target.resize(target.size() - 2);
                    complete = true;
                }
                continue;
            }

            bool ordinary = false;
            // Inside tags the quote marks themselves are dropped; in text they are kept and can
            // start a text run. A quoted stretch hides "<", ">", "=" and blanks from the rules
            // below.
            if (c == L'"') {
                inQuotes = !inQuotes;
                if (!inQuotes)
                    quoteClosed = true;
                if (type != EXET_None && type != EXET_Text)
                    continue;
                ordinary = true;
            } else if (inQuotes) {
                ordinary = true;
            } else if (c == L'<') {
                // A "<" ends a text run and is pushed back so that the next call starts the tag
                // with it; a "<" inside a tag is an error.
                if (type == EXET_Text) {
                    mPushedBack.push_back(c);
                    complete = true;
                } else if (type == EXET_None) {
                    type = EXET_Start;
                } else {
                    return Fail("Unexpected '<'");
                }
                continue;
            } else if (c == L'>') {
                if (type == EXET_Start) {
                    quoteClosed = false;
                    bool selfClosing = false;
                    // Four self-closing spellings: "a /" leaves the lone attribute name "/", "a
                    // x/" a presence attribute ending in "/", "a x=1/" a value ending in "/", and
                    // "br/" a tag name ending in "/".
                    if (attrName == L"/") {
                        selfClosing = true;
                    } else if (!attrName.empty() && !afterEquals && attrName.back() == L'/') {
                        // A presence attribute right before "/>" ("nopal/>"): the "/" closes the tag.
                        attrName.pop_back();
                        storePending();
                        selfClosing = true;
                    } else if (!attrName.empty()) {
                        std::string name = ToNarrow(DecodeXmlEntities(attrName));
                        storePending();
                        // "a=x/>": the "/" closes the tag and is not part of the value.
                        std::string& stored = element.mAttributes[name];
                        if (!stored.empty() && stored.back() == '/') {
                            stored.pop_back();
                            selfClosing = true;
                        }
                    } else if (!value.empty() && value.back() == L'/') {
                        value.pop_back();
                        selfClosing = true;
                    }
                    if (selfClosing) {
                        // The start tag is returned now and its "</name>" is pushed back reversed,
                        // so the next call yields the matching end element, which closes the
                        // section again.
                        std::wstring closing = L"</" + value + L">";
                        mPushedBack.insert(mPushedBack.end(), closing.rbegin(), closing.rend());
                        // Clearing the name keeps the final storePending from storing "/" as an
                        // attribute.
                        attrName.clear();
                    }
                    // The tag opens a section: with separators "/a" becomes "/a/b" for tag b;
                    // without them the names are run together.
                    if (mPathSeparators)
                        mSection += "/";
                    mSection += ToNarrow(value);
                    complete = true;
                } else if (type == EXET_End) {
                    // The innermost open name follows the last "/": in "/a/b" the end tag must be
                    // "b", and the section shrinks back to "/a".
                    size_t p = mSection.rfind('/');
                    // With nothing open, an end tag is as unexpected as without separators.
                    if (p == std::string::npos && (!mPathSeparators || mSection.empty()))
                        return Fail("Unexpected End");
                    std::string open = p == std::string::npos ? mSection : mSection.substr(p + 1);
                    std::string name = ToNarrow(value);
                    if (open != name)
                        return Fail("End '" + name + "' Doesn't Match Start '" + open + "'");
                    mSection.resize(p == std::string::npos ? 0 : p);
                    complete = true;
                } else {
                    return Fail("Unexpected '>'");
                }
                continue;
            } else if (c == L'/' && type == EXET_Start && value.empty()) {
                type = EXET_End;
                continue;
            } else if (c == L'?' && type == EXET_Start && value.empty()) {
                type = EXET_Instruction;
                continue;
            } else if (IsBlank(c)) {
                // Blanks before any character are dropped; a run after one becomes a single
                // pending blank, written only if another character follows, so text comes out
                // trimmed with inner runs collapsed to one space.
                if (!value.empty())
                    pendingBlank = true;
                // A comment is recognised only when a blank follows "<!--".
                if (type == EXET_Start && value == L"!--")
                    type = EXET_Comment;
                continue;
            } else if (c <= 32) {
                return Fail("Illegal Character");
            } else {
                ordinary = true;
            }
            if (!ordinary)
                continue;

            if (type == EXET_None)
                type = EXET_Text;
            if (type == EXET_Start) {
                if (!inAttributes && !pendingBlank) {
                    value.push_back(c);
                    continue;
                }
                inAttributes = true;
                // An "=" outside quotes switches to the value; clearing pendingBlank lets blanks
                // stand before the "=".
                if (c == L'=' && !inQuotes) {
                    afterEquals = true;
                    quoteClosed = false;
                    pendingBlank = false;
                    continue;
                }
                if (pendingBlank) {
                    pendingBlank = false;
                    // A blank ends the current attribute unless it lies between "=" and the value:
                    // "a = 1" stores a as 1, while a="" followed by a blank stores the empty value
                    // because quoteClosed is set.
                    if (!afterEquals || !attrValue.empty() || quoteClosed) {
                        storePending();
                        quoteClosed = false;
                    }
                }
                (afterEquals ? attrValue : attrName).push_back(c);
                continue;
            }
            if (pendingBlank) {
                value.push_back(L' ');
                pendingBlank = false;
            }
            value.push_back(c);
        }

        // The last attribute before ">" is stored only here.
        storePending();
        // The value is entity-decoded; a comment's or instruction's body is kept as written.
        element.mValue = ToNarrow(DecodeXmlEntities(value));
        element.mInstruction = ToNarrow(instruction);
        if (type == EXET_Comment && !mKeepComments)
            continue;
        return true;
    }
}

}  // namespace Kit
