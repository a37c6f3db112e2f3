// Descriptor language: the command reader, the tokeniser, define resolution and the conversions.
#include "framework/graphics/desc_parser.h"
#include "framework/imagelib/image_codecs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records every command as its display text with the line it began on; a command named "Fail"
// fails, and a command "Def name value" stores a define.
class RecordingParser : public Kit::DescParser {
public:
    std::vector<std::string> mCommands;
    std::vector<int> mLines;

    bool ExecuteCommand(Kit::ListDataElement* command) override
    {
        mCommands.push_back(ValueToDisplayText(command));
        mLines.push_back(mCurrentLineNum);
        const auto& e = command->mElementVector;
        const std::string name = static_cast<Kit::SingleDataElement*>(e[0].get())->mString;
        if (name == "Fail")
            return OnError("failed");
        // Only a Def with exactly a name and one value stores anything; other Def forms are just
        // recorded.
        if (name == "Def" && e.size() == 3) {
            std::unique_ptr<Kit::DataElement> stored;
            // A list value is resolved when it is defined, so names of earlier defines inside it
            // are replaced by copies of their contents; this is what makes each define in the
            // growth test twice the size of the one before.
            if (e[2]->mIsList) {
                auto list = std::make_unique<Kit::ListDataElement>();
                if (!ResolveList(static_cast<Kit::ListDataElement*>(e[2].get()), list.get()))
                    return false;
                stored = std::move(list);
            } else {
                // A single value is stored as written and is not resolved here.
                stored = e[2]->Duplicate();
            }
            mDefineMap[static_cast<Kit::SingleDataElement*>(e[1].get())->mString] = std::move(stored);
        }
        return true;
    }

    // Lets each test feed descriptor text straight from a string instead of from a file.
    bool ReadText(const std::string& text)
    {
        ImageLib::MemoryStream stream(text.data(), text.size());
        return ReadDescriptorStream(stream);
    }
};

// Tokenises one command's text and returns its display text, or "<fail>" with the parser's error
// copied into error when one is given.
std::string Split(const std::string& text, std::string* error = nullptr)
{
    RecordingParser parser;
    Kit::ListDataElement list;
    if (!parser.SplitIntoList(text, &list, false, nullptr)) {
        if (error)
            *error = parser.mError;
        return "<fail>";
    }
    return Kit::DescParser::ValueToDisplayText(&list);
}

}  // namespace

TEST(DescParser, Tokeniser)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Cmd (a b)", "(Cmd, (a, b))"},
        {"Cmd a,,  b\t,c", "(Cmd, a, b, c)"},
        {"Cmd 'a b, c' \"d e\"", "(Cmd, 'a b, c', \"d e\")"},
        {"Cmd 'it\\'s'", "(Cmd, 'it's')"},
        {"Cmd \"a'b\"", "(Cmd, \"a'b\")"},
        {"Cmd ((1 2) (3))", "(Cmd, ((1, 2), (3)))"},
        {"Cmd a\\ b", "(Cmd, a b)"},
        {"Cmd a)", "<fail>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.text), c.expected) << c.text;
}

TEST(DescParser, LanguageErrors)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // "Cmd(a)" fails because a list opens straight after a token with no separator before it.
    const Case cases[] = {
        {"Cmd a)", "Unexpected List End"},
        {"Cmd(a)", "Unexpected List Start"},
        {"Cmd 'abc", "Unterminated Single Quotes"},
        {"Cmd \"abc", "Unterminated Double Quotes"},
        {"Cmd (a (b)", "Unterminated List"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Split(c.text, &error), "<fail>") << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
    RecordingParser parser;
    // A command must start with a name, so text that begins with a list is refused.
    EXPECT_FALSE(parser.RunCommandText("(a) b"));
    EXPECT_EQ(parser.mError, "Missing Command");
    // Text with only whitespace succeeds without running any command.
    EXPECT_TRUE(parser.RunCommandText("  \n "));
    EXPECT_TRUE(parser.mCommands.empty());
}

TEST(DescParser, DeepNestingIsRefusedWithoutRecursingWithoutBound)
{
    // A hundred thousand opening brackets must fail with an error rather than by exhausting the
    // stack.
    std::string deep = "Cmd " + std::string(100000, '(');
    std::string error;
    EXPECT_EQ(Split(deep, &error), "<fail>");
    EXPECT_EQ(error, "Unterminated List");

    // At the limit the list is still read.
    const int limit = Kit::DescParser::kMaxListDepth;
    // Exactly kMaxListDepth nested lists parse; one more fails with the same message as a list
    // that is never closed.
    std::string ok = "Cmd " + std::string(limit, '(') + std::string(limit, ')');
    EXPECT_NE(Split(ok), "<fail>");
    std::string over = "Cmd " + std::string(limit + 1, '(') + std::string(limit + 1, ')');
    EXPECT_EQ(Split(over, &error), "<fail>");
    EXPECT_EQ(error, "Unterminated List");
}

TEST(DescParser, ReaderCutsCommandsAndKeepsTheirFirstLine)
{
    RecordingParser parser;
    // Only lines whose first non-blank character is '#' are comments, so "#b" in the middle of a
    // line is a token. Semicolons inside quotes do not split, and the empty commands between ";;"
    // run nothing.
    const std::string text =
        "# a comment line; not a command\r\n"
        "First a #b;\n"
        "   Second 'x;y'\n"
        "     (1 2)\n"
        "  ;;\n"
        "  # indented comment\n"
        "Third \"q\\\"r\";Fourth";  // no final separator nor line break
    ASSERT_TRUE(parser.ReadText(text));
    ASSERT_EQ(parser.mCommands.size(), 4u);
    EXPECT_EQ(parser.mCommands[0], "(First, a, #b)");
    EXPECT_EQ(parser.mCommands[1], "(Second, 'x;y', (1, 2))");
    EXPECT_EQ(parser.mCommands[2], "(Third, \"q\"r\")");
    EXPECT_EQ(parser.mCommands[3], "(Fourth)");  // the last byte of the stream is used
    EXPECT_EQ(parser.mLines, (std::vector<int>{2, 3, 7, 7}));
    // The line counter is back to 0 once the stream has been read.
    EXPECT_EQ(parser.mCurrentLineNum, 0);
}

TEST(DescParser, FailingCommandStopsTheFileAfterTheCommandsBeforeIt)
{
    RecordingParser parser;
    // B is never run once Fail returns false.
    EXPECT_FALSE(parser.ReadText("A;\nFail x;\nB;"));
    EXPECT_EQ(parser.mCommands, (std::vector<std::string>{"(A)", "(Fail, x)"}));
    EXPECT_EQ(parser.mError, "failed");

    KitTest::TempDir dir;
    RecordingParser fromFile;
    // A file that cannot be opened returns false without setting mError.
    EXPECT_FALSE(fromFile.ReadDescriptorFile((dir.Path() / "missing.txt").string()));
    EXPECT_EQ(fromFile.mError, "");
    const auto path = dir.Write("font.txt", "A 1;B 2");
    EXPECT_TRUE(fromFile.ReadDescriptorFile(path.string()));
    EXPECT_EQ(fromFile.mCommands, (std::vector<std::string>{"(A, 1)", "(B, 2)"}));
}

TEST(DescParser, NoIndentModeEndsCommandsAtUnindentedLines)
{
    RecordingParser parser;
    parser.mCmdSep = Kit::DescParser::CMDSEP_NO_INDENT;
    // In this mode a line that starts without indentation begins a new command, and indented lines
    // join the one before. ';' is not a separator here, so "B;" stays one token. Blank lines end
    // nothing.
    ASSERT_TRUE(parser.ReadText("A 1\n  2\nB; 3\n\nC\n"));
    EXPECT_EQ(parser.mCommands, (std::vector<std::string>{"(A, 1, 2)", "(B;, 3)", "(C)"}));
}

TEST(DescParser, ResolvingAndConversions)
{
    RecordingParser parser;
    ASSERT_TRUE(parser.ReadText("Def NUMS (1 -2 0x10);Def NAME 'abc';Def PAIR ((1 2) 'x');"));

    Kit::ListDataElement source;
    ASSERT_TRUE(parser.SplitIntoList("'q r' 5 NUMS PAIR", &source, false, nullptr));
    // A destination that holds elements already is emptied first.
    Kit::ListDataElement dest;
    dest.mElementVector.push_back(std::make_unique<Kit::SingleDataElement>("stale"));
    ASSERT_TRUE(parser.ResolveList(&source, &dest));
    EXPECT_EQ(Kit::DescParser::ValueToDisplayText(&dest), "(q r, 5, (1, -2, 0x10), ((1, 2), x))");

    Kit::ListDataElement unknown;
    ASSERT_TRUE(parser.SplitIntoList("1 nosuch", &unknown, false, nullptr));
    // A name that is neither a literal nor a define makes the whole resolve fail.
    EXPECT_FALSE(parser.ResolveList(&unknown, &dest));
    EXPECT_EQ(parser.mError, "Unable to Dereference \"nosuch\"");

    Kit::SingleDataElement name("NAME"), quoted("'lit'"), nums("NUMS"), pair("PAIR"), nothing("zz");
    std::string text;
    // A define name resolves to its value with quotes removed, and a quoted literal is unquoted. A
    // define holding a list is refused.
    EXPECT_TRUE(parser.ValueToText(&name, text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(parser.ValueToText(&quoted, text));
    EXPECT_EQ(text, "lit");
    EXPECT_FALSE(parser.ValueToText(&nums, text));

    std::vector<int> ints;
    // Hex text converts, so 0x10 becomes 16.
    EXPECT_TRUE(parser.ValueToIntArray(&nums, ints));
    EXPECT_EQ(ints, (std::vector<int>{1, -2, 16}));
    std::vector<std::string> texts;
    // A nested list makes the conversion fail and leaves the output empty.
    EXPECT_FALSE(parser.ValueToTextArray(&pair, texts));  // a nested list
    EXPECT_TRUE(texts.empty());
    // Cleared so the next check proves that this call sets the message.
    parser.mError.clear();
    EXPECT_FALSE(parser.ValueToTextArray(&nothing, texts));
    EXPECT_EQ(parser.mError, "Unable to Dereference \"zz\"");
    std::vector<double> reals;
    Kit::ListDataElement realList;
    ASSERT_TRUE(parser.SplitIntoList("0.5 1 -0.25", &realList, false, nullptr));
    EXPECT_TRUE(parser.ValueToRealArray(&realList, reals));
    EXPECT_EQ(reals, (std::vector<double>{0.5, 1.0, -0.25}));

    Kit::ListDataElement copy;
    EXPECT_TRUE(parser.ValueToList(&pair, &copy));
    EXPECT_EQ(Kit::DescParser::ValueToDisplayText(&copy), "((1, 2), x)");
    // ValueToList fails for a define that holds a single value.
    EXPECT_FALSE(parser.ValueToList(&name, &copy));

    // A leading sign, digit or quote makes a literal; letters first or an empty string do not.
    EXPECT_TRUE(Kit::DescParser::IsLiteral("-1"));
    EXPECT_TRUE(Kit::DescParser::IsLiteral("+1"));
    EXPECT_TRUE(Kit::DescParser::IsLiteral("'x'"));
    EXPECT_FALSE(Kit::DescParser::IsLiteral("x1"));
    EXPECT_FALSE(Kit::DescParser::IsLiteral(""));
    // A leading quote removes both the first and the last character, even when the last is not a
    // quote: "'ab" becomes "a".
    EXPECT_EQ(Kit::DescParser::StripQuotes("'ab"), "a");
    EXPECT_EQ(Kit::DescParser::StripQuotes("ab"), "ab");
}

TEST(DescParser, DefinesBuiltFromDefinesCannotGrowWithoutBound)
{
    // Each define doubles the one before: resolving stops at the copy budget.
    RecordingParser parser;
    std::string text = "Def D0 (1 2 3 4 5 6 7 8);";
    for (int i = 1; i < 40; ++i)
        text += "Def D" + std::to_string(i) + " (D" + std::to_string(i - 1) + " D" + std::to_string(i - 1) + ");";
    EXPECT_FALSE(parser.ReadText(text));
    EXPECT_EQ(parser.mError, "List Too Large");
    EXPECT_LT(parser.mCommands.size(), 40u);
}
