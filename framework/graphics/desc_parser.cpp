// The descriptor language: the command reader, the tokeniser, defines and the value conversions.
#include "framework/graphics/desc_parser.h"

#include "space/foundation/base/kit_utils.h"
#include "space/foundation/file_io.h"

#include <memory>

namespace Kit {

namespace {

// Words of a command are split at spaces, tabs, newlines and commas outside quotes, so "(1, 2)"
// and "(1 2)" give the same list; carriage returns never get this far because the reader drops
// them.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ','; }

// Either quote character opens a quoted text, and a word starting with one counts as a literal and
// has its first and last characters stripped on resolving.
bool IsQuote(char c) { return c == '\'' || c == '"'; }

// Elements of a value (the value included) and the depth of its deepest list (0 for a single).
void Measure(const DataElement* value, size_t& count, int& depth, int level)
{
    // The value itself is counted before its children. For example, (a (b c)) counts the outer
    // list, a, the inner list, b and c, so count is 5 and depth is 2.
    ++count;
    if (!value->mIsList)
        return;
    // A list at a given level adds one level of depth, so a flat list measured from level 0 gives
    // depth 1.
    depth = std::max(depth, level + 1);
    for (const auto& e : static_cast<const ListDataElement*>(value)->mElementVector)
        Measure(e.get(), count, depth, level + 1);
}

}  // namespace

DataElement::~DataElement() = default;

std::unique_ptr<DataElement> SingleDataElement::Duplicate() const { return std::make_unique<SingleDataElement>(*this); }

ListDataElement::ListDataElement() { mIsList = true; }

// Copying the base also copies mIsList. Each element is copied through Duplicate, so nested lists
// are copied all the way down and the two lists share no element.
ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(other)
{
    mIsList = true;
    for (const auto& e : other.mElementVector)
        mElementVector.push_back(e->Duplicate());
}

// Without the self check, Clear would destroy the source's elements before they could be copied.
ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    if (this == &other)
        return *this;
    // Old elements are freed first, so the result holds only copies of other's elements. mIsList
    // stays true from construction.
    Clear();
    for (const auto& e : other.mElementVector)
        mElementVector.push_back(e->Duplicate());
    return *this;
}

ListDataElement::~ListDataElement() { Clear(); }

std::unique_ptr<DataElement> ListDataElement::Duplicate() const { return std::make_unique<ListDataElement>(*this); }

// Each element is a unique_ptr, so clearing the vector deletes whole subtrees recursively.
void ListDataElement::Clear()
{
    mElementVector.clear();
}

DescParser::DescParser() = default;

DescParser::~DescParser() = default;

// The message replaces any earlier one. Returning false lets callers write "return OnError(...)".
// Being virtual, a subclass may add context such as mCurrentLineNum.
bool DescParser::OnError(const std::string& message)
{
    mError = message;
    return false;
}

DataElement* DescParser::FindDefine(const std::string& name)
{
    // The name is upper-cased before lookup, so define names match whatever their case, as long as
    // the keys were stored upper-cased.
    auto it = mDefineMap.find(Upper(name));
    return it == mDefineMap.end() ? nullptr : it->second.get();
}

bool DescParser::ChargeCopy(const DataElement* value, int depth)
{
    // Measure sets count to the number of elements the copy would create and valueDepth to how
    // deeply its lists nest.
    size_t count = 0;
    int valueDepth = 0;
    Measure(value, count, valueDepth, 0);
    // A value of depth 2 placed at depth 255 reaches 257 and is refused. The budget test is
    // written as count > limit - used so that used + count cannot overflow.
    if (depth + valueDepth > kMaxListDepth || count > kMaxCopiedElements - mCopiedElements)
        return OnError("List Too Large");
    // This total is not reset by ReadDescriptorStream, so the budget covers every read made by
    // this parser object.
    mCopiedElements += count;
    return true;
}

bool DescParser::ReadDescriptorFile(const std::string& fileName)
{
    // Error and line are cleared before opening, so a file that cannot be opened returns false
    // with an empty mError.
    mError.clear();
    mCurrentLineNum = 0;
    Stream::StreamPtr stream(IO::OpenFile(fileName.c_str()));
    if (!stream)
        return false;
    return ReadDescriptorStream(*stream);
}

bool DescParser::ReadDescriptorStream(Stream::IStream& stream)
{
    // Each read starts with no error, no line number and no partly collected command.
    mError.clear();
    mCurrentLineNum = 0;
    mCurrentLine.clear();

    // While true, blanks and empty lines are skipped. The first other character of a physical line
    // clears it.
    bool atLineStart = true;
    // Records whether the current line began with a blank. In CMDSEP_NO_INDENT mode an indented
    // line continues the command.
    bool sawLeadingBlank = false;
    // Only a '#' that is the first non-blank character of a line starts a comment, which runs to
    // the end of that line. A '#' anywhere else is kept.
    bool inComment = false;
    bool inSingle = false;
    bool inDouble = false;
    // Used only inside quotes: a backslash waiting to see its next character. Outside quotes a
    // backslash is copied at once.
    bool backslash = false;
    // Counts the newlines read so far. The command's starting line is this count plus one.
    int lineCounter = 0;
    int held = -1;  // a byte that ended the command before it and starts the next one
    bool ok = true;

    // Runs the collected text, then resets all per-command state, including the quote flags. An
    // unclosed quote therefore does not carry into the next command; the tokeniser reports it.
    auto endCommand = [&]() {
        bool result = true;
        if (!mCurrentLine.empty())
            result = RunCommandText(mCurrentLine);
        mCurrentLine.clear();
        atLineStart = true;
        sawLeadingBlank = false;
        inComment = false;
        inSingle = false;
        inDouble = false;
        backslash = false;
        return result;
    };
    // The first character of a command fixes mCurrentLineNum. A pending backslash is written out
    // before the character, so inside quotes a backslash followed by an ordinary character is kept
    // as it was read.
    auto addChar = [&](char c) {
        if (mCurrentLine.empty())
            mCurrentLineNum = lineCounter + 1;
        if (backslash) {
            mCurrentLine += '\\';
            backslash = false;
        }
        mCurrentLine += c;
    };

    for (;;) {
        int c;
        if (held >= 0) {
            c = held;
            held = -1;
        } else {
            // Every byte is used: the end is where a read returns nothing.
            unsigned char byte = 0;
            if (stream.Read(&byte, 1) != 1)
                break;
            c = byte;
        }
        // Carriage returns are dropped, so CRLF files read the same as LF files.
        if (c == '\r')
            continue;
        // Newlines are counted before any branch can skip them, so the count stays right through
        // comments and blank lines.
        if (c == '\n')
            ++lineCounter;
        if ((c == ' ' || c == '\t') && atLineStart)
            sawLeadingBlank = true;
        // At a line start, a newline means the line was empty, so its blanks are not counted as
        // indentation of the next line. Blanks and empty lines add nothing to the command.
        if (atLineStart) {
            if (c == '\n')
                sawLeadingBlank = false;
            if (c == ' ' || c == '\t' || c == '\n')
                continue;
            atLineStart = false;
            // In no-indent mode, an unindented line ends the pending command. Its first character
            // is held, the command runs, and the held character is read again with fresh state so
            // it starts the next command. For example, "A 1\n  2\nB 3" runs "A 1\n2\n" and then "B
            // 3".
            if ((mCmdSep & CMDSEP_NO_INDENT) && !sawLeadingBlank && !mCurrentLine.empty()) {
                held = c;
                if (!endCommand()) {
                    ok = false;
                    break;
                }
                continue;
            }
            // A line comment. Its text and the newline that ends it are left out of the command.
            if (c == '#') {
                inComment = true;
                continue;
            }
        }
        // A newline that is not at a line start is kept in the command. The tokeniser treats it as
        // a separator, and inside quotes it stays part of the text. Only ';' or an unindented line
        // ends a command.
        if (c == '\n') {
            atLineStart = true;
            sawLeadingBlank = false;
            if (inComment) {
                inComment = false;
                continue;
            }
            addChar('\n');
            continue;
        }
        if (inComment)
            continue;
        const char ch = static_cast<char>(c);
        // Outside quotes the backslash is copied so the tokeniser can escape the next character.
        // Inside quotes, two backslashes in a row are written as two, which the tokeniser reduces
        // to one.
        if (ch == '\\') {
            if (!inSingle && !inDouble) {
                addChar(ch);
            } else if (backslash) {
                mCurrentLine += "\\\\";
                backslash = false;
            } else {
                backslash = true;
            }
            continue;
        }
        // A quote of the other kind inside quotes is ordinary text. A quote after a pending
        // backslash is written as backslash plus quote, so it neither toggles the reader's state
        // nor the tokeniser's. Any other quote toggles its state and is kept in the text.
        if (IsQuote(ch)) {
            bool& state = ch == '\'' ? inSingle : inDouble;
            const bool insideOther = ch == '\'' ? inDouble : inSingle;
            if (insideOther) {
                addChar(ch);
            } else if (backslash) {
                mCurrentLine += '\\';
                mCurrentLine += ch;
                backslash = false;
            } else {
                state = !state;
                addChar(ch);
            }
            continue;
        }
        // The semicolon itself is not kept. Inside quotes, or when the flag is off, it is ordinary
        // text.
        if (ch == ';' && !inSingle && !inDouble && (mCmdSep & CMDSEP_SEMICOLON)) {
            if (!endCommand()) {
                ok = false;
                break;
            }
            continue;
        }
        addChar(ch);
    }
    // The last command, which has no separator after it, runs only if no earlier command failed.
    if (ok)
        ok = endCommand();
    // Clearing these leaves mCurrentLineNum at 0 outside reading, as the header requires.
    mCurrentLine.clear();
    mCurrentLineNum = 0;
    return ok;
}

bool DescParser::RunCommandText(const std::string& text)
{
    // The command is tokenised into a temporary list that is freed on return, whatever the result.
    ListDataElement list;
    if (!SplitIntoList(text, &list, false, nullptr))
        return false;
    // Text of only separators gives no elements and counts as success.
    if (list.mElementVector.empty())
        return true;
    // A command must start with a word, so text beginning with "(" is refused.
    if (list.mElementVector.front()->mIsList)
        return OnError("Missing Command");
    return ExecuteCommand(&list);
}

bool DescParser::SplitIntoList(const std::string& text, ListDataElement* list, bool insideList, int* position)
{
    // With a null position, tokenising starts at 0 in a local counter. Otherwise the caller's
    // counter is advanced in place, so the caller learns where a nested list ended.
    int start = 0;
    int& pos = position ? *position : start;
    // Starting inside a list counts as one open level against kMaxListDepth.
    return SplitIntoList(text, list, insideList, pos, insideList ? 1 : 0);
}

bool DescParser::SplitIntoList(const std::string& text, ListDataElement* list, bool insideList, int& pos,
                               int depth)
{
    bool inSingle = false;
    bool inDouble = false;
    bool backslash = false;
    // The single element currently being built. A separator sets it back to null, so the next
    // character starts a new word and runs of separators create no empty words.
    SingleDataElement* word = nullptr;
    auto add = [&](char c) {
        if (!word) {
            auto added = std::make_unique<SingleDataElement>();
            word = added.get();
            list->mElementVector.push_back(std::move(added));
        }
        word->mString += c;
    };
    while (pos >= 0 && static_cast<size_t>(pos) < text.size()) {
        const char c = text[static_cast<size_t>(pos++)];
        // An escaped character is added as it is, even a quote, parenthesis or separator. The
        // backslash itself is not kept.
        if (backslash) {
            backslash = false;
            add(c);
            continue;
        }
        if (c == '\\') {
            backslash = true;
            continue;
        }
        // Quote characters are kept in the word. An opening quote is added by the next branch; a
        // closing quote falls through to the final add. For example, 'a b' becomes the one word 'a
        // b' with its quotes.
        if (c == '\'' && !inDouble)
            inSingle = !inSingle;
        else if (c == '"' && !inSingle)
            inDouble = !inDouble;
        if (inSingle || inDouble) {
            add(c);
            continue;
        }
        // The nested call returns here with pos just past the ")". At the top level a ")" has
        // nothing to close.
        if (c == ')') {
            if (insideList)
                return true;
            return OnError("Unexpected List End");
        }
        if (c == '(') {
            // A "(" straight after word characters, as in "f(", is refused. "f (" is accepted
            // because the separator ends the word.
            if (word)
                return OnError("Unexpected List Start");
            // Nesting deeper than the limit can never be closed within it.
            if (depth >= kMaxListDepth)
                return OnError("Unterminated List");
            auto nested = std::make_unique<ListDataElement>();
            // The nested call shares pos, so after it returns scanning continues past the list's
            // ")".
            if (!SplitIntoList(text, nested.get(), true, pos, depth + 1))
                return false;
            list->mElementVector.push_back(std::move(nested));
            continue;
        }
        if (IsSeparator(c)) {
            word = nullptr;
            continue;
        }
        add(c);
    }
    // When the text ends, an open quote is reported before an open list.
    if (inSingle)
        return OnError("Unterminated Single Quotes");
    if (inDouble)
        return OnError("Unterminated Double Quotes");
    if (insideList)
        return OnError("Unterminated List");
    return true;
}

bool DescParser::IsLiteral(const std::string& text)
{
    if (text.empty())
        return false;
    const char c = text[0];
    // For example, "-5", "+x", "12a" and "'abc'" count as literals, while ".5" and "abc" are
    // looked up as define names.
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || IsQuote(c);
}

std::string DescParser::StripQuotes(const std::string& text)
{
    // The first and last characters are dropped without checking that the last one is a matching
    // quote. A lone quote gives an empty text, and "'abc'" gives "abc".
    if (!text.empty() && IsQuote(text[0]))
        return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
    return text;
}

bool DescParser::ResolveList(ListDataElement* source, ListDataElement* dest)
{
    // Top-level elements of the destination sit at depth 1, the depth used when charging their
    // copies.
    return ResolveList(source, dest, 1);
}

bool DescParser::ResolveList(ListDataElement* source, ListDataElement* dest, int depth)
{
    // A destination that already holds elements would mix old and new values.
    dest->Clear();
    for (const auto& element : source->mElementVector) {
        DataElement* e = element.get();
        if (e->mIsList) {
            // A nested list is charged as a copy at its depth before recursing. On any failure the
            // destination keeps what was added so far.
            if (!ChargeCopy(e, depth))
                return false;
            auto owned = std::make_unique<ListDataElement>();
            ListDataElement* nested = owned.get();
            // The nested list is owned by the destination before it is filled, so nothing leaks if
            // the recursion fails.
            dest->mElementVector.push_back(std::move(owned));
            if (!ResolveList(static_cast<ListDataElement*>(e), nested, depth + 1))
                return false;
            continue;
        }
        const std::string& text = static_cast<SingleDataElement*>(e)->mString;
        // Empty words are skipped.
        if (text.empty())
            continue;
        if (IsQuote(text[0])) {
            dest->mElementVector.push_back(std::make_unique<SingleDataElement>(StripQuotes(text)));
        } else if (IsLiteral(text)) {
            dest->mElementVector.push_back(std::make_unique<SingleDataElement>(text));
        } else {
            // An unknown name fails with a message. A known one is charged and deep-copied as
            // stored: a list define becomes a single nested element, not flattened, and words
            // inside it are not resolved again.
            DataElement* define = FindDefine(text);
            if (!define)
                return OnError("Unable to Dereference \"" + text + "\"");
            if (!ChargeCopy(define, depth))
                return false;
            dest->mElementVector.push_back(define->Duplicate());
        }
    }
    return true;
}

bool DescParser::ValueToText(DataElement* value, std::string& text)
{
    text.clear();
    // A list gives false without setting an error text.
    if (value->mIsList)
        return false;
    const std::string& own = static_cast<SingleDataElement*>(value)->mString;
    // A define name gives the define's text with its quotes stripped. A define that holds a list
    // gives false.
    if (DataElement* define = FindDefine(own)) {
        if (define->mIsList)
            return false;
        text = StripQuotes(static_cast<SingleDataElement*>(define)->mString);
        return true;
    }
    text = StripQuotes(own);
    return true;
}

bool DescParser::ValueToTextArray(DataElement* value, std::vector<std::string>& texts)
{
    texts.clear();
    ListDataElement resolved;
    const ListDataElement* list = nullptr;
    // A list is resolved first, so defines are expanded and quotes stripped. A word must name a
    // list define, whose words are taken as stored, quotes included.
    if (value->mIsList) {
        if (!ResolveList(static_cast<ListDataElement*>(value), &resolved))
            return false;
        list = &resolved;
    } else {
        const std::string& own = static_cast<SingleDataElement*>(value)->mString;
        DataElement* define = FindDefine(own);
        if (!define)
            return OnError("Unable to Dereference \"" + own + "\"");
        if (!define->mIsList)
            return false;
        list = static_cast<ListDataElement*>(define);
    }
    for (const auto& element : list->mElementVector) {
        const DataElement* e = element.get();
        if (e->mIsList) {
            // Any nested list makes the whole array fail and leaves it empty.
            texts.clear();
            return false;
        }
        texts.push_back(static_cast<const SingleDataElement*>(e)->mString);
    }
    return true;
}

bool DescParser::ValueToIntArray(DataElement* value, std::vector<int>& ints)
{
    ints.clear();
    std::vector<std::string> texts;
    if (!ValueToTextArray(value, texts))
        return false;
    for (const std::string& t : texts) {
        int v = 0;
        // Conversion stops at the first text that is not a number. The ints converted before it
        // stay in the array.
        if (!StringToInt(t, v))
            return false;
        ints.push_back(v);
    }
    return true;
}

bool DescParser::ValueToRealArray(DataElement* value, std::vector<double>& reals)
{
    reals.clear();
    std::vector<std::string> texts;
    if (!ValueToTextArray(value, texts))
        return false;
    for (const std::string& t : texts) {
        double v = 0;
        // As with ints, a failed conversion returns false and leaves the values converted before
        // it in place.
        if (!StringToDouble(t, v))
            return false;
        reals.push_back(v);
    }
    return true;
}

bool DescParser::ValueToList(DataElement* value, ListDataElement* list)
{
    // ResolveList empties the destination first.
    if (value->mIsList)
        return ResolveList(static_cast<ListDataElement*>(value), list);
    // A word must name a list define. That list is deep-copied as stored, without resolving.
    // Anything else gives false without an error text.
    DataElement* define = FindDefine(static_cast<SingleDataElement*>(value)->mString);
    if (!define || !define->mIsList)
        return false;
    *list = *static_cast<ListDataElement*>(define);
    return true;
}

// Words are shown as written, quotes included. For example, (a, (b c)) shows as "(a, (b, c))", and
// an empty list shows as "()".
std::string DescParser::ValueToDisplayText(const DataElement* value)
{
    if (!value->mIsList)
        return static_cast<const SingleDataElement*>(value)->mString;
    std::string text = "(";
    const auto& elements = static_cast<const ListDataElement*>(value)->mElementVector;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += ValueToDisplayText(elements[i].get());
    }
    return text + ")";
}

}  // namespace Kit
