// The pull parser: element sequences of a mixed document, self-closing tags, attributes, comments,
// instructions, entities, and the error texts and lines of broken documents.
#include "framework/app/xml_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One element as a line: type, section, value, attributes in order, and the instruction.
std::string Describe(const Kit::XMLElement& e)
{
    // The expected strings in these tests rely on mType values 0 to 5 naming these six kinds in
    // this order, since the value indexes the table directly.
    static const char* kTypes[] = {"none", "start", "end", "text", "pi", "comment"};
    // The section is the path of the enclosing elements. For the Image tag inside Resources this
    // gives "start [/Resources] Image ...".
    std::string s = std::string(kTypes[e.mType]) + " [" + e.mSection + "] " + e.mValue;
    // The order list holds iterators into the attribute map, so a repeated attribute prints twice,
    // both times with the value the map kept: "path=y path=y".
    for (auto it : e.mAttributeOrder)
        s += " " + it->first + "=" + it->second;
    // The xml declaration's instruction keeps its leading blank, which shows as "{
    // version="1.0"}".
    if (!e.mInstruction.empty())
        s += " {" + e.mInstruction + "}";
    return s;
}

// This stops on the first false from ReadNextElement, which comes both at the end of the document
// and on an error. Callers check HasFailed to tell the two apart.
std::vector<std::string> ReadAll(Kit::XMLParser& parser)
{
    std::vector<std::string> out;
    // One element is refilled on each call and described before the next read.
    Kit::XMLElement e;
    while (parser.ReadNextElement(e))
        out.push_back(Describe(e));
    return out;
}

// The nine lines all end in a newline, which is why the line count after the last one is 10.
const char* kDocument =
    "<?xml version=\"1.0\"?>\n"
    "<Resources id=\"main\">\n"
    "  <!-- images -->\n"
    "  <Image path=\"a.png\" id=\"A\" nopal/>\n"
    "  <Image path = \"b&amp;c.png\" id=B />\n"
    "  <Font path=\"f.txt\"></Font>\n"
    "  Some   text &lt;here&gt;\n"
    "  <Sound path=\"x\" path=\"y\"/>\n"
    "</Resources>\n";

TEST(XMLParserTest, MixedDocumentGivesTheExactElementSequence)
{
    Kit::XMLParser parser;
    parser.SetBuffer(kDocument, "res.xml");
    // Blank runs between tags give no element. A text run collapses its inner blanks to one and
    // decodes entities. Start and text elements carry the parent's path, while an end element's
    // path includes the element itself. Each self-closing tag yields a start and an end.
    std::vector<std::string> expected = {
        "pi [] xml { version=\"1.0\"}",
        "start [] Resources id=main",
        "start [/Resources] Image path=a.png id=A nopal=",
        "end [/Resources/Image] Image",
        "start [/Resources] Image path=b&c.png id=B",
        "end [/Resources/Image] Image",
        "start [/Resources] Font path=f.txt",
        "end [/Resources/Font] Font",
        "text [/Resources] Some text <here>",
        // A repeated attribute keeps its last value and is listed each time it was stored.
        "start [/Resources] Sound path=y path=y",
        "end [/Resources/Sound] Sound",
        "end [/Resources] Resources",
    };
    EXPECT_EQ(ReadAll(parser), expected);
    EXPECT_FALSE(parser.HasFailed());
    // After the root's end tag the section is empty again.
    EXPECT_EQ(parser.GetSection(), "");
    EXPECT_EQ(parser.GetCurrentLineNum(), 10);
}

TEST(XMLParserTest, KeptCommentsCarryTheirBody)
{
    Kit::XMLParser parser;
    // This must be set before reading; with it unset, as in the mixed document, a comment yields
    // no element.
    parser.mKeepComments = true;
    parser.SetBuffer("<a><!-- one two --><!--x--></a>");
    // Without a blank after "!--" the comment reads as a strange start tag, which then lacks its end.
    std::vector<std::string> got = ReadAll(parser);
    // The second comment drives the parse into an error, so only the first two elements are
    // checked.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], "start [] a");
    // The comment's value is "!--", and its body, trailing blank kept, travels in the instruction.
    EXPECT_EQ(got[1], "comment [/a] !-- {one two }");
}

TEST(XMLParserTest, SelfClosingValuesDoNotKeepTheSlash)
{
    struct Case {
        const char* doc;
        const char* start;
    } cases[] = {
        {"<i a=\"1\"/>", "start [] i a=1"},
        {"<i a=\"1\" />", "start [] i a=1"},
        {"<i a=1/>", "start [] i a=1"},
        {"<i/>", "start [] i"},
        {"<i flag/>", "start [] i flag="},
        {"<i a=\"\" b=\"2\"/>", "start [] i a= b=2"},
        {"<i a=\"x y\"/>", "start [] i a=x y"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh parser so no failure or open section carries over.
        Kit::XMLParser parser;
        parser.SetBuffer(c.doc);
        std::vector<std::string> got = ReadAll(parser);
        // A self-closing tag gives exactly two elements, a start and then an end.
        ASSERT_EQ(got.size(), 2u) << c.doc;
        EXPECT_EQ(got[0], c.start) << c.doc;
        EXPECT_EQ(got[1], "end [/i] i") << c.doc;
        EXPECT_FALSE(parser.HasFailed()) << c.doc;
    }
}

TEST(XMLParserTest, BrokenDocumentsFailWithTextAndLine)
{
    struct Case {
        const char* doc;
        const char* error;
        int line;
    } cases[] = {
        {"<a><b></a>", "End 'a' Doesn't Match Start 'b'", 1},
        {"<a", "Unexpected End of File", 1},
        {"<a>\x01</a>", "Illegal Character", 1},
        {"</a>", "Unexpected End", 1},
        {"<a>\n\n<b <c>", "Unexpected '<'", 3},
        {"<a>\nx > y</a>", "Unexpected '>'", 2},
        {"<a>\n\xC3(</a>", "Illegal Character", 2},
        {"<a>\xC0\x80</a>", "Illegal Character", 1},
        {"<a>text", "Unexpected End of File", 1},
    };
    for (const Case& c : cases) {
        Kit::XMLParser parser;
        parser.SetBuffer(c.doc, "bad.xml");
        // The elements are not checked; reading only drives the parser to its failure.
        std::vector<std::string> got = ReadAll(parser);
        EXPECT_TRUE(parser.HasFailed()) << c.doc;
        EXPECT_EQ(parser.GetErrorText(), c.error) << c.doc;
        EXPECT_EQ(parser.GetCurrentLineNum(), c.line) << c.doc;
    }
}

TEST(XMLParserTest, FailedEndTagLeavesTheSectionAlone)
{
    Kit::XMLParser parser;
    // "</c>" does not match "b", and because the failing end tag pops nothing, the section stays
    // "/a/b".
    parser.SetBuffer("<a><b></c>");
    ReadAll(parser);
    EXPECT_EQ(parser.GetSection(), "/a/b");
}

TEST(XMLParserTest, EndTagsNeedPathSeparators)
{
    Kit::XMLParser parser;
    // Without separators the section is "a" rather than "/a", and the end tag then fails to match.
    parser.mPathSeparators = false;
    parser.SetBuffer("<a></a>");
    Kit::XMLElement e;
    ASSERT_TRUE(parser.ReadNextElement(e));
    EXPECT_EQ(parser.GetSection(), "a");
    EXPECT_FALSE(parser.ReadNextElement(e));
    EXPECT_EQ(parser.GetErrorText(), "Unexpected End");
}

TEST(XMLParserTest, EntitiesDecodeOneCharacterEach)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"&lt;&amp;&gt;&quot;&apos;", "<&>\"'"},
        {"a&nbsp;b&cr;c", "a b\nc"},
        {"&bogus;x", "&x"},
        {"AT&T", "AT&T"},
        {"&amp;lt;", "&lt;"},
        {"&LT;", "&"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kit::DecodeXmlEntities(std::string(c.in)), c.out) << c.in;
        // The wide overload gets the same cases, widened byte by byte, which holds because every
        // input is ASCII.
        std::string in(c.in), out(c.out);
        EXPECT_EQ(Kit::DecodeXmlEntities(std::wstring(in.begin(), in.end())), std::wstring(out.begin(), out.end()))
            << c.in;
    }
}

TEST(XMLParserTest, QuotedTextKeepsItsBlanksAndUtf8RoundTrips)
{
    Kit::XMLParser parser;
    // The leading byte order mark yields no element. Blanks inside quotes stay ("a   b"), the two
    // blanks outside collapse to one, and the two-byte UTF-8 characters come out unchanged.
    parser.SetBuffer("\xEF\xBB\xBF<t>say \"a   b\"  \xC3\xA9t\xC3\xA9</t>");
    std::vector<std::string> got = ReadAll(parser);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], "text [/t] say \"a   b\" \xC3\xA9t\xC3\xA9");
}

TEST(XMLParserTest, MissingFileIsAnError)
{
    Kit::XMLParser parser;
    // A failed open marks the parser failed, and every later read returns false at once.
    EXPECT_FALSE(parser.OpenFile("no/such/file.xml"));
    EXPECT_TRUE(parser.HasFailed());
    Kit::XMLElement e;
    EXPECT_FALSE(parser.ReadNextElement(e));
}

}  // namespace
