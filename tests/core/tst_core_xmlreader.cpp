// The layout's XML reader: the tokens a well-formed document gives, and the line and reason it
// gives for a malformed one.
#include "CoreTest.h"

#include "vcl/XmlReader.h"

#include <initializer_list>
#include <string>

using namespace Vcl;
using namespace std::string_literals;

namespace {

// Turns a token list into one line for comparing and for failure messages: "<a>" and "</a>" give
// "<a> | </a>".
std::string joined(const std::vector<std::string> &tokens)
{
    std::string all;
    for (const std::string &token : tokens)
        all += (all.empty() ? "" : " | ") + token;
    return all;
}

// Joined with append rather than +: GCC 12 warns wrongly (-Wrestrict) of "literal" + string.
std::string cat(std::initializer_list<std::string_view> parts)
{
    std::string joinedParts;
    for (const std::string_view part : parts)
        joinedParts.append(part);
    return joinedParts;
}

// The document's tokens, one an entry: "<name a=v>", "</name>", "text:...", "cdata:...",
// "comment:...", "pi:target:data"; a malformed document ends with "error line N: reason".
std::vector<std::string> tokensOf(std::string_view document)
{
    // Names, values and text are copied into strings token by token, so the list does not depend
    // on what the reader holds after its next step.
    TXmlReader reader(document);
    std::vector<std::string> tokens;
    // Only EndDocument and Invalid leave the loop. Invalid has to, because the reader goes on
    // returning it and the list would grow without end.
    for (;;) {
        switch (reader.ReadNext()) {
        case TXmlReader::TToken::StartElement: {
            std::string token = cat({"<", reader.Name()});
            for (const TXmlAttribute &attribute : reader.Attributes())
                token += cat({" ", attribute.Name, "=", attribute.Value});
            tokens.push_back(token + ">");
            break;
        }
        // An empty element such as <a/> arrives here too, as a start followed by an end, so it
        // looks the same as <a></a>.
        case TXmlReader::TToken::EndElement:
            tokens.push_back(cat({"</", reader.Name(), ">"}));
            break;
        // Text and CDATA share one token kind; IsCData tells them apart. Text on either side of a
        // CDATA section therefore stays in separate tokens.
        case TXmlReader::TToken::Characters:
            tokens.push_back(cat({reader.IsCData() ? "cdata:" : "text:", reader.Text()}));
            break;
        case TXmlReader::TToken::Comment:
            tokens.push_back(cat({"comment:", reader.Text()}));
            break;
        case TXmlReader::TToken::ProcessingInstruction:
            tokens.push_back(cat({"pi:", reader.Name(), ":", reader.Text()}));
            break;
        case TXmlReader::TToken::EndDocument:
            return tokens;
        case TXmlReader::TToken::Invalid:
            tokens.push_back(
                cat({"error line ", std::to_string(reader.ErrorLine()), ": ", reader.Error()}));
            return tokens;
        }
    }
}

// Writes a byte order mark, then each 16-bit unit in the chosen order: U+4E2D becomes 2D 4E
// little-endian and 4E 2D big-endian.
std::string utf16(std::u16string_view text, bool littleEndian)
{
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    // Goes by unit, not by character, and checks nothing: a lone surrogate passes straight
    // through, which the malformed rows rely on.
    for (const char16_t unit : text) {
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

struct WellFormedRow {
    const char *name;
    std::string document;
    std::vector<std::string> tokens;
};

// The XML declaration and white space outside the root give no token, while white space inside an
// element does. In an attribute value CR LF counts as one break and becomes one space, but a line
// feed written as &#10; stays a line feed. In the CDATA row the section ends at the last "]]>", so
// the two brackets before it belong to the content. UTF-16 input is expected to come out as UTF-8.
std::vector<WellFormedRow> wellFormedRows()
{
    return {
        {"empty element", "<a/>", {"<a>", "</a>"}},
        {"empty element with space", "<a />", {"<a>", "</a>"}},
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone='yes' ?>\n<a></a>",
            {"<a>", "</a>"}},
        {"declaration, encoding in lower case", "<?xml version='1.0' encoding='utf-8'?><a/>",
            {"<a>", "</a>"}},
        {"byte order mark", "\xEF\xBB\xBF<a/>", {"<a>", "</a>"}},
        {"both quote kinds", "<a x=\"it's\" y='say \"hi\"'/>", {"<a x=it's y=say \"hi\">", "</a>"}},
        {"many attributes", "<a j='' i='' h='' g='' f='' e='' d='' c='' b='' a=''/>",
            {"<a j= i= h= g= f= e= d= c= b= a=>", "</a>"}},
        {"space around =", "<a x = \"1\"\n\ty\t=\t'2'/>", {"<a x=1 y=2>", "</a>"}},
        {"predefined entities", "<a x=\"&lt;&gt;&amp;&quot;&apos;\">&lt;&gt;&amp;&quot;&apos;</a>",
            {"<a x=<>&\"'>", "text:<>&\"'", "</a>"}},
        {"character references", "<a>&#65;&#x42;&#x4e2d;&#128512;</a>",
            {"<a>", "text:AB中😀", "</a>"}},
        {"CDATA", "<a>x<![CDATA[<b>&amp;]]]]>y</a>",
            {"<a>", "text:x", "cdata:<b>&amp;]]", "text:y", "</a>"}},
        {"empty CDATA", "<a><![CDATA[]]></a>", {"<a>", "cdata:", "</a>"}},
        {"comments and instructions around the root",
            "<!-- one - two -->\n<?pi some data?><a/><!--after--> <?end?>\n",
            {"comment: one - two ", "pi:pi:some data", "<a>", "</a>", "comment:after", "pi:end:"}},
        {"instruction whose target starts with xml", "<?xml-stylesheet href='x'?><a/>",
            {"pi:xml-stylesheet:href='x'", "<a>", "</a>"}},
        {"nested with text", "<a> <b>1</b>\n<c/></a>",
            {"<a>", "text: ", "<b>", "text:1", "</b>", "text:\n", "<c>", "</c>", "</a>"}},
        {"end tag with space", "<a></a >", {"<a>", "</a>"}},
        {"names with dots, dashes, colons and non-ASCII", "<p:a-b.c_d x:y='1'><é/></p:a-b.c_d>",
            {"<p:a-b.c_d x:y=1>", "<é>", "</é>", "</p:a-b.c_d>"}},
        {"line breaks become LF", "<a>1\r\n2\r3\n</a>", {"<a>", "text:1\n2\n3\n", "</a>"}},
        {"attribute white space becomes spaces", "<a x='1\r\n2\t3\n4&#10;5'/>",
            {"<a x=1 2 3 4\n5>", "</a>"}},
        {"'>' and ']]' in text", "<a>a>b]]c</a>", {"<a>", "text:a>b]]c", "</a>"}},
        {"UTF-8 text", "<a>ＭＳ Ｐゴシック</a>", {"<a>", "text:ＭＳ Ｐゴシック", "</a>"}},
        {"UTF-16, little-endian",
            utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a x='中'>é😀</a>", true),
            {"<a x=中>", "text:é😀", "</a>"}},
        {"UTF-16, big-endian", utf16(u"<a>中</a>", false), {"<a>", "text:中", "</a>"}},
    };
}

} // namespace

// Comparing the joined lists checks the number and order of tokens as well as their text.
CORE_DATA_TEST(XmlReader, wellFormed, WellFormedRow, wellFormedRows)
{
    CORE_COMPARE(joined(tokensOf(row.document)), joined(row.tokens));
}

namespace {

// The line counts from 1. The reason is only a part of the message, so the rest of its wording can
// change without touching the row.
struct MalformedRow {
    const char *name;
    std::string document;
    int line;
    const char *reason;
};

std::vector<MalformedRow> malformedRows()
{
    return {
        {"empty", "", 1, "no element"},
        {"only space and a comment", " \n<!-- x -->\n", 3, "no element"},
        {"end tag that does not match", "<a>\n<b></c></a>", 2, "</c> does not close <b>"},
        {"end tag without a start", "<a/></a>", 1, "closes no element"},
        {"unclosed element", "<a><b></b>\n", 2, "ends inside <a>"},
        {"unclosed tag", "<a x='1'", 1, "ends inside the tag <a>"},
        {"two roots", "<a/>\n<b/>", 2, "second root"},
        {"text after the root", "<a/>x", 1, "text after the root"},
        {"text before the root", "x<a/>", 1, "text before the root"},
        {"CDATA outside the root", "<a/><![CDATA[x]]>", 1, "CDATA section outside"},
        {"duplicate attribute", "<a x='1' y='2' x='3'/>", 1, "attribute 'x' twice"},
        {"duplicate among many attributes",
            "<a a0='' a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a5=''/>", 1,
            "attribute 'a5' twice"},
        {"attributes without space between", "<a x='1'y='2'/>", 1, "separated by white space"},
        {"attribute without a value", "<a x/>", 1, "'='"},
        {"unquoted attribute value", "<a x=1/>", 1, "quoted"},
        {"'<' in an attribute value", "<a x='<'/>", 1, "'<'"},
        {"unclosed attribute value", "<a x='1/>\n\n", 3, "inside an attribute value"},
        {"unknown entity", "<a>&nbsp;</a>", 1, "unknown entity '&nbsp;'"},
        {"bare ampersand", "<a>fish & chips</a>", 1, "expected a name"},
        {"reference without ';'", "<a>&amp</a>", 1, "not closed"},
        {"character reference to NUL", "<a>&#0;</a>", 1, "character XML does not allow"},
        {"character reference to a surrogate", "<a>&#xD800;</a>", 1,
            "character XML does not allow"},
        {"character reference past Unicode", "<a>&#1114112;</a>", 1,
            "character XML does not allow"},
        {"huge character reference", "<a>&#99999999999999999999999;</a>", 1,
            "character XML does not allow"},
        {"empty character reference", "<a>&#x;</a>", 1, "character XML does not allow"},
        {"hexadecimal reference with a capital X", "<a>&#X41;</a>", 1, "other than digits"},
        {"letters in a decimal reference", "<a>&#1a;</a>", 1, "other than digits"},
        {"']]>' in text", "<a>x]]>y</a>", 1, "']]>'"},
        {"'--' in a comment", "<a><!-- a -- b --></a>", 1, "'--' inside a comment"},
        {"comment ending in '--->'", "<a><!-- a ---></a>", 1, "'--' inside a comment"},
        {"unclosed comment", "<a>\n<!-- x", 2, "inside a comment"},
        {"unclosed CDATA", "<a><![CDATA[x", 1, "inside a CDATA section"},
        {"document type declaration",
            "<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", 2,
            "document type declaration"},
        {"other markup", "<a><!ELEMENT a ANY></a>", 1, "unknown markup"},
        {"declaration not first", " <?xml version='1.0'?><a/>", 1, "must open the document"},
        {"declaration without a version", "<?xml encoding='UTF-8'?><a/>", 1, "needs a version"},
        {"declaration of XML 2.0", "<?xml version='2.0'?><a/>", 1, "version 2.0"},
        {"declared encoding other than UTF-8", "<?xml version='1.0' encoding='ISO-8859-1'?><a/>", 1,
            "UTF-8, not ISO-8859-1"},
        {"UTF-16 declared, UTF-8 stored", "<?xml version='1.0' encoding='UTF-16'?><a/>", 1,
            "not UTF-16"},
        {"bad standalone", "<?xml version='1.0' standalone='maybe'?><a/>", 1, "standalone"},
        {"unclosed declaration", "<?xml version='1.0'<a/>", 1, "'?>'"},
        {"instruction without space after its target", "<?pi\"x\"?><a/>", 1, "white space after"},
        {"name starting with a digit", "<1a/>", 1, "expected a name"},
        {"space before the name", "< a/>", 1, "expected a name"},
        {"invalid UTF-8", "<a>\n\xC3(</a>", 2, "not valid UTF-8"},
        {"overlong UTF-8", "<a>\xC0\xBC</a>", 1, "not valid UTF-8"},
        {"UTF-8 cut short", "<a>\xE4\xB8", 1, "not valid UTF-8"},
        {"UTF-8 surrogate", "<a>\xED\xA0\x80</a>", 1, "not allowed"},
        {"control character", "<a>\x01</a>", 1, "not allowed"},
        {"NUL in a name", "<a\0b/>"s, 1, "not allowed"},
        {"non-character U+FFFE", "<a>\xEF\xBF\xBE</a>", 1, "not allowed"},
        {"UTF-16 with an odd byte count", utf16(u"<a/>", true) + 'x', 1, "ends inside a character"},
        {"UTF-16 with a lone high surrogate", utf16(u"<a>\n\xD800x</a>", true), 2,
            "not valid UTF-16"},
        {"UTF-16 with a lone low surrogate", utf16(u"<a>\xDC00</a>", false), 1, "not valid UTF-16"},
        {"UTF-16 ending in a high surrogate", utf16(u"<a>\xD800", true), 1, "not valid UTF-16"},
        {"line counted across CR LF and CR", "<a>\r\n\r\n\r</b>", 4, "does not close"},
    };
}

} // namespace

CORE_DATA_TEST(XmlReader, malformed, MalformedRow, malformedRows)
{
    const std::vector<std::string> tokens = tokensOf(row.document);
    // A document that wrongly passes could give no tokens at all, and back() needs at least one.
    CORE_VERIFY(!tokens.empty());
    const std::string expected = "error line " + std::to_string(row.line) + ": ";
    const std::string &last = tokens.back();
    // Only the last token is judged. Tokens read before the error are not compared, but they
    // appear in the message when the check fails.
    CORE_VERIFY2(
        last.starts_with(expected) && last.find(row.reason) != std::string::npos, joined(tokens));
}

CORE_TEST(XmlReader, lineOfEachToken)
{
    const std::string_view document = "<?xml version='1.0'?>\n<a\n x='1'>\n<!--\n-->\n<b/></a>";
    TXmlReader reader(document);
    std::vector<int> lines;
    // The error check stands inside the loop because Invalid is not the token the loop waits for.
    while (reader.ReadNext() != TXmlReader::TToken::EndDocument) {
        CORE_VERIFY2(!reader.HasError(), reader.Error());
        lines.push_back(reader.LineNumber());
    }
    // <a>, text, comment, text, <b>, </b>, </a>
    CORE_VERIFY(lines == (std::vector<int> {2, 3, 4, 5, 6, 6, 6}));
}

// A missing attribute and an empty one both read as an empty string, so only HasAttribute tells
// them apart.
CORE_TEST(XmlReader, attributeLookUp)
{
    TXmlReader reader("<a name='x' empty=''/>");
    CORE_COMPARE(reader.ReadNext(), TXmlReader::TToken::StartElement);
    CORE_COMPARE(reader.Attribute("name"), std::string_view("x"));
    CORE_VERIFY(reader.HasAttribute("empty"));
    CORE_VERIFY(reader.Attribute("empty").empty());
    CORE_VERIFY(!reader.HasAttribute("missing"));
    CORE_VERIFY(reader.Attribute("missing").empty());
    CORE_COMPARE(reader.ReadNext(), TXmlReader::TToken::EndElement);
    // The attributes belong to the start tag alone: they are gone at the end token, even when both
    // tokens come from the one tag <a .../>.
    CORE_VERIFY(reader.Attributes().empty());
}

// Deeper than any stack would take if each level cost a call; Windows' main thread has 1 MiB.
CORE_TEST(XmlReader, deepNestingReadsWithoutRecursion)
{
    // 1 MiB shared among 200000 levels leaves about 5 bytes each, less than any call needs, so a
    // reader that calls itself per level would overflow the stack.
    constexpr int depth = 200000;
    std::string document;
    for (int i = 0; i < depth; ++i)
        document += "<a>";
    for (int i = 0; i < depth; ++i)
        document += "</a>";
    TXmlReader reader(document);
    int starts = 0;
    int ends = 0;
    // Any token other than a start or an end stops the loop, so an error ends the test instead of
    // repeating forever.
    for (;;) {
        const TXmlReader::TToken token = reader.ReadNext();
        if (token == TXmlReader::TToken::StartElement)
            ++starts;
        else if (token == TXmlReader::TToken::EndElement)
            ++ends;
        else
            break;
    }
    // Token() gives the last token again without reading on. It shows whether the loop stopped at
    // the end of the document or at an error; the counts alone could not.
    CORE_COMPARE(reader.Token(), TXmlReader::TToken::EndDocument);
    CORE_COMPARE(starts, depth);
    CORE_COMPARE(ends, depth);
}

// </b> cannot close <a>, so the second read fails. The well-formed <c/> behind it must not come
// out afterwards: the reader does not pick up again after an error.
CORE_TEST(XmlReader, afterAnErrorStaysInvalid)
{
    TXmlReader reader("<a></b><c/>");
    CORE_COMPARE(reader.ReadNext(), TXmlReader::TToken::StartElement);
    CORE_COMPARE(reader.ReadNext(), TXmlReader::TToken::Invalid);
    // Kept as a string of its own, so the later comparison is with the text as it was at the first
    // failure.
    const std::string error = reader.Error();
    CORE_COMPARE(reader.ReadNext(), TXmlReader::TToken::Invalid);
    CORE_COMPARE(reader.Error(), error);
    // No name is left over from the start tag that was read or from the end tag that failed.
    CORE_VERIFY(reader.Name().empty());
}
