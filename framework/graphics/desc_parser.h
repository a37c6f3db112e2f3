// The descriptor language: files of commands made of words, quoted texts and parenthesised lists,
// with named values (defines), cut into commands and handed as value trees to a command handler.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Stream {
class IStream;
}

namespace Kit {

// One value of a command: a single word or a list.
class DataElement {
public:
    bool mIsList = false;

    virtual ~DataElement();
    // A deep copy.
    virtual std::unique_ptr<DataElement> Duplicate() const = 0;

protected:
    DataElement() = default;
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
};

class SingleDataElement : public DataElement {
public:
    // The word exactly as written, quote characters included.
    std::string mString;

    SingleDataElement() = default;
    explicit SingleDataElement(const std::string& text) : mString(text) {}
    SingleDataElement(const SingleDataElement& other) = default;
    std::unique_ptr<DataElement> Duplicate() const override;
};

class ListDataElement : public DataElement {
public:
    // The elements in file order.
    std::vector<std::unique_ptr<DataElement>> mElementVector;

    ListDataElement();
    // Deep copies.
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    ListDataElement(ListDataElement&&) = default;
    ListDataElement& operator=(ListDataElement&&) = default;
    ~ListDataElement() override;
    std::unique_ptr<DataElement> Duplicate() const override;

    // Deletes every element.
    void Clear();
    // The element at index, not owned by the caller.
    DataElement* At(size_t index) const { return mElementVector[index].get(); }
};

class DescParser {
public:
    enum : int {
        CMDSEP_SEMICOLON = 1,     // a semicolon outside quotes ends a command
        CMDSEP_NO_INDENT = 2,     // a line that does not start with a blank ends the command
    };
    // Lists nested deeper than this are refused as unterminated.
    static constexpr int kMaxListDepth = 256;

    int mCmdSep = CMDSEP_SEMICOLON;
    std::string mError;
    // 1-based line on which the command being collected began; 0 outside reading.
    int mCurrentLineNum = 0;
    std::string mCurrentLine;
    // Upper-cased name -> value.
    std::map<std::string, std::unique_ptr<DataElement>> mDefineMap;

    DescParser();
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;
    virtual ~DescParser();

    // Records the message as the error text; false. Every caller returns the result as its failure.
    virtual bool OnError(const std::string& message);
    // The define of the (upper-cased) name, still owned by the parser; null when there is none.
    virtual DataElement* FindDefine(const std::string& name);
    // Runs one command: the first element is its name, the others its parameters.
    virtual bool ExecuteCommand(ListDataElement* command) = 0;

    // Reads and runs a whole file opened through the file layer; false when it cannot be opened
    // (nothing reported) or when a command fails (the commands before it have taken effect).
    bool ReadDescriptorFile(const std::string& fileName);
    // The same over an open stream; every byte of the stream is used.
    bool ReadDescriptorStream(Stream::IStream& stream);
    // Splits one command and runs it; an empty command does nothing.
    bool RunCommandText(const std::string& text);
    // The tokeniser; a null position starts at 0.
    bool SplitIntoList(const std::string& text, ListDataElement* list, bool insideList, int* position);

    // Conversions for command handlers.
    static bool IsLiteral(const std::string& text);
    static std::string StripQuotes(const std::string& text);
    // Expands define names and strips quotes, element by element; the destination is emptied first.
    bool ResolveList(ListDataElement* source, ListDataElement* dest);
    bool ValueToText(DataElement* value, std::string& text);
    bool ValueToTextArray(DataElement* value, std::vector<std::string>& texts);
    bool ValueToIntArray(DataElement* value, std::vector<int>& ints);
    bool ValueToRealArray(DataElement* value, std::vector<double>& reals);
    bool ValueToList(DataElement* value, ListDataElement* list);
    // A single's text, or "(" + the elements' display texts joined by ", " + ")".
    static std::string ValueToDisplayText(const DataElement* value);

    // Copies of values made while reading (resolved lists, duplicated defines) are limited, so that
    // defines built from defines cannot grow without bound.
    static constexpr size_t kMaxCopiedElements = size_t{1} << 21;

protected:
    // Charges a copy of the value, to be placed at the given list depth, against the limits;
    // false after OnError("List Too Large") when it would nest too deep or exceed the budget.
    bool ChargeCopy(const DataElement* value, int depth);

private:
    bool SplitIntoList(const std::string& text, ListDataElement* list, bool insideList, int& position,
                       int depth);
    bool ResolveList(ListDataElement* source, ListDataElement* dest, int depth);

    size_t mCopiedElements = 0;
};

}  // namespace Kit
