/*
 * Turns an XML document held in memory into tokens by scanning it once from front to back. The
 * first ReadNext settles the encoding and consumes an XML declaration if there is one; after that
 * ReadToken chooses a reader by the character at m_pos and by whether m_open still holds an
 * element. The readers share m_pos, m_line and m_afterCr, and hand out views into m_doc wherever
 * the text stands unchanged; text that has to be altered is built in m_textBuffer or m_values. A
 * malformed spot found at any depth goes through Fail, whose exception unwinds to ReadNext, and
 * the reader then stays at Invalid.
 */
#include "XmlReader.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace Vcl {

namespace {

// Thrown by Fail and caught in ReadNext: a malformed document ends reading wherever it is found.
struct TMalformed { };

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Takes a whole code point, not a byte, so PeekChar has to decode first. The gaps between the
// ranges matter: U+00D7 and U+00F7, the multiplication and division signs, lie among accented
// letters but cannot start a name.
bool IsNameStart(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF)
        || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, '-' and '.' may continue a name but not start one: "a-1" is a name, "1a" is not.
bool IsNameChar(char32_t c)
{
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The characters XML allows in a document at all.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a code point up to 10FFFF that is no surrogate: Decode joins surrogate pairs first, and
// AppendReference tests with IsXmlChar. For example U+20AC takes the three-byte branch and becomes
// E2 82 AC.
void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Passing both ends makes strings of different length unequal instead of reading past the
    // shorter one. Only ASCII letters are folded, whatever the locale.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

} // namespace

TXmlReader::TXmlReader(std::string_view document)
    : m_doc(document)
{
}

// Tests the text after references are resolved, so a run written as "&#32;" counts as white space.
// A CDATA section does not count, even when it holds nothing but spaces.
bool TXmlReader::IsWhiteSpace() const
{
    return m_token == TToken::Characters && !m_cdata
        && std::all_of(m_text.begin(), m_text.end(), IsSpace);
}

// An attribute written with an empty value gives the same result as a missing one; HasAttribute
// tells the two apart.
std::string_view TXmlReader::Attribute(std::string_view name) const
{
    for (const TXmlAttribute &attribute : m_attributes)
        if (attribute.Name == name)
            return attribute.Value;
    return {};
}

bool TXmlReader::HasAttribute(std::string_view name) const
{
    return std::any_of(m_attributes.begin(), m_attributes.end(),
        [name](const TXmlAttribute &attribute) { return attribute.Name == name; });
}

TXmlReader::TToken TXmlReader::ReadNext()
{
    // m_token is Invalid before the first call too, so m_started is what separates a reader that
    // has not begun from one that has failed.
    if (m_started && (m_token == TToken::Invalid || m_token == TToken::EndDocument))
        return m_token;
    m_name = {};
    m_text = {};
    m_cdata = false;
    m_attributes.clear();
    try {
        if (!m_started) {
            m_started = true;
            // Decode must come first: ReadDeclaration compares the encoding the document names
            // with the one found here.
            Decode(m_doc);
            ReadDeclaration();
        }
        ReadToken();
    } catch (const TMalformed &) {
        // What a reader had filled in before failing is dropped, so an Invalid token carries no
        // half-read name, text or attributes.
        m_token = TToken::Invalid;
        m_name = {};
        m_text = {};
        m_attributes.clear();
    }
    return m_token;
}

void TXmlReader::Fail(std::string message)
{
    m_error = std::move(message);
    // The line is where scanning stood when the fault was found, which can lie well after
    // m_tokenLine, the start of the token.
    m_errorLine = m_line;
    throw TMalformed {};
}

// Leaves m_doc as the document's UTF-8 after any byte order mark.
void TXmlReader::Decode(std::string_view document)
{
    const auto startsWith
        = [document](std::string_view mark) { return document.substr(0, mark.size()) == mark; };
    if (startsWith("\xEF\xBB\xBF")) {
        m_doc = document.substr(3);
        return;
    }
    // Without a mark the document is left as it is and taken for UTF-8; PeekChar refuses it later
    // if its bytes are not.
    const bool little = startsWith("\xFF\xFE");
    if (!little && !startsWith("\xFE\xFF"))
        return;
    // A two-byte unit becomes at most three bytes of UTF-8, and a four-byte surrogate pair becomes
    // four, so this is room enough for the whole result.
    m_converted.reserve(document.size() / 2 * 3);
    const auto unit = [document, little](std::size_t at) {
        const auto low = std::uint8_t(document[at + (little ? 0 : 1)]);
        const auto high = std::uint8_t(document[at + (little ? 1 : 0)]);
        return char32_t(high << 8 | low);
    };
    // Scanning has not begun, so m_line still says 1; the line is worked out from the line feeds
    // converted so far.
    const auto fail = [this](const char *message) {
        m_line = 1 + int(std::count(m_converted.begin(), m_converted.end(), '\n'));
        Fail(message);
    };
    for (std::size_t at = 2; at < document.size(); at += 2) {
        if (at + 1 == document.size())
            fail("the UTF-16 document ends inside a character");
        char32_t c = unit(at);
        // A low surrogate is valid only after a high one, and the pair is consumed together below,
        // so one met here stands alone.
        if (c >= 0xDC00 && c <= 0xDFFF)
            fail("the document is not valid UTF-16");
        if (c >= 0xD800 && c <= 0xDBFF) {
            // The second unit takes the bytes at + 2 and at + 3, and both must exist before it is
            // read.
            if (at + 3 >= document.size())
                fail("the document is not valid UTF-16");
            const char32_t low = unit(at + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                fail("the document is not valid UTF-16");
            // Each surrogate carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        AppendUtf8(m_converted, c);
    }
    // The view is taken only once m_converted is complete, since appending could move its storage
    // and leave the view dangling.
    m_doc = m_converted;
    m_utf16 = true;
}

// Decodes and checks the character at m_pos without moving, and sets `length` to the bytes it
// takes, which the caller passes on to Advance or AdvanceChar. The caller must make sure that
// m_pos is before the end, as the first byte is read unchecked.
char32_t TXmlReader::PeekChar(std::size_t &length)
{
    const auto byte = [this](std::size_t at) { return std::uint8_t(m_doc[m_pos + at]); };
    const std::uint8_t first = byte(0);
    char32_t c = 0;
    if (first < 0x80) {
        length = 1;
        c = first;
    } else {
        // The smallest value that needs this many bytes; anything below it was written longer than
        // UTF-8 allows.
        char32_t minimum = 0;
        if ((first & 0xE0) == 0xC0) {
            length = 2, c = first & 0x1F, minimum = 0x80;
        } else if ((first & 0xF0) == 0xE0) {
            length = 3, c = first & 0x0F, minimum = 0x800;
        } else if ((first & 0xF8) == 0xF0) {
            length = 4, c = first & 0x07, minimum = 0x10000;
        } else {
            Fail("the document is not valid UTF-8");
        }
        // The sequence must fit in the document before its continuation bytes are read.
        if (m_pos + length > m_doc.size())
            Fail("the document is not valid UTF-8");
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80)
                Fail("the document is not valid UTF-8");
            c = c << 6 | (byte(i) & 0x3F);
        }
        // Refuses overlong forms: C0 AF decodes to 0x2F, which is below 0x80. Surrogates and
        // values past 10FFFF get through here and are caught by IsXmlChar.
        if (c < minimum)
            Fail("the document is not valid UTF-8");
    }
    if (!IsXmlChar(c))
        Fail("the character U+" + std::to_string(unsigned(c)) + " is not allowed in XML");
    return c;
}

// Steps over one character PeekChar has checked, counting line breaks: LF, CR and CR LF each end
// a line.
void TXmlReader::AdvanceChar(std::size_t length)
{
    const char c = m_doc[m_pos];
    if (c == '\n') {
        // The LF of a CR LF pair was already counted at its CR.
        if (!m_afterCr)
            ++m_line;
        m_afterCr = false;
    } else if (c == '\r') {
        ++m_line;
        m_afterCr = true;
    } else {
        m_afterCr = false;
    }
    m_pos += length;
}

// Steps over markup that holds no line break.
void TXmlReader::Advance(std::size_t count)
{
    m_afterCr = false;
    m_pos += count;
}

bool TXmlReader::StartsWith(std::string_view text) const
{
    // At the end of the document substr gives an empty view, so callers may ask without checking
    // the bounds first; m_pos must not lie beyond the end.
    return m_doc.substr(m_pos, text.size()) == text;
}

// `what` completes the message "expected ...", so it names the missing piece and, where useful,
// its place.
void TXmlReader::Expect(std::string_view text, const char *what)
{
    if (!StartsWith(text))
        Fail(std::string("expected ") + what);
    Advance(text.size());
}

void TXmlReader::SkipSpace()
{
    while (m_pos < m_doc.size() && IsSpace(m_doc[m_pos]))
        AdvanceChar(1);
}

bool TXmlReader::SkipSpaceRequired()
{
    const std::size_t before = m_pos;
    SkipSpace();
    return m_pos != before;
}

// Returns a view into m_doc, not into a buffer, so the name stays usable after later tokens are
// read; m_open depends on that.
std::string_view TXmlReader::ReadName()
{
    const std::size_t begin = m_pos;
    std::size_t length = 0;
    if (m_pos >= m_doc.size() || !IsNameStart(PeekChar(length)))
        Fail("expected a name");
    Advance(length);
    while (m_pos < m_doc.size() && IsNameChar(PeekChar(length)))
        Advance(length);
    return m_doc.substr(begin, m_pos - begin);
}

void TXmlReader::ReadDeclaration()
{
    // White space must follow, or else "<?xml-stylesheet" would be taken for the declaration; such
    // a target is left to ReadProcessingInstruction.
    if (!StartsWith("<?xml") || m_pos + 5 >= m_doc.size() || !IsSpace(m_doc[m_pos + 5]))
        return;
    m_tokenLine = m_line;
    Advance(5);
    // The pseudo-attributes, in the order XML fixes; their values are plain ASCII.
    const auto value = [this](std::string_view name, bool required) -> std::string_view {
        const std::size_t before = m_pos;
        const int lineBefore = m_line;
        const bool spaced = SkipSpaceRequired();
        if (!StartsWith(name)) {
            if (required)
                Fail("the XML declaration needs a version");
            // Steps back over the white space as well, so that the next pseudo-attribute tried
            // still finds the space that must stand before it. With the names tried in a fixed
            // order, an encoding placed after standalone is not picked up and fails at the closing
            // "?>".
            m_pos = before, m_line = lineBefore;
            return {};
        }
        if (!spaced)
            Fail("the XML declaration's attributes must be separated by white space");
        Advance(name.size());
        SkipSpace();
        Expect("=", "'=' in the XML declaration");
        SkipSpace();
        if (m_pos >= m_doc.size() || (m_doc[m_pos] != '"' && m_doc[m_pos] != '\''))
            Fail("expected a quoted value in the XML declaration");
        const char quote = m_doc[m_pos];
        const std::size_t end = m_doc.find(quote, m_pos + 1);
        if (end == std::string_view::npos)
            Fail("the XML declaration is not closed");
        const std::string_view text = m_doc.substr(m_pos + 1, end - m_pos - 1);
        // The permitted characters include no line break, which is what lets Advance step over the
        // value without counting lines.
        for (const char c : text)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                    || c == '.' || c == '_' || c == '-'))
                Fail("the XML declaration holds a value it does not allow");
        Advance(end + 1 - m_pos);
        return text;
    };
    const std::string_view version = value("version", true);
    // Accepts "1." followed by at least one digit: "1.0" and "1.1" pass, "1." and "2.0" do not.
    if (version.size() < 3 || version.substr(0, 2) != "1."
        || !std::all_of(
            version.begin() + 2, version.end(), [](char c) { return c >= '0' && c <= '9'; }))
        Fail("XML version " + std::string(version) + " is not read");
    const std::string_view encoding = value("encoding", false);
    if (!encoding.empty()) {
        const bool utf16 = m_utf16;
        // The name must agree with what Decode found, in any case of letters. Any other encoding
        // is refused, since its bytes would be misread as UTF-8.
        if (!EqualsIgnoringCase(encoding, utf16 ? "UTF-16" : "UTF-8"))
            Fail("the document is " + std::string(utf16 ? "UTF-16" : "UTF-8") + ", not "
                + std::string(encoding));
    }
    const std::string_view standalone = value("standalone", false);
    if (!standalone.empty() && standalone != "yes" && standalone != "no")
        Fail("standalone must be yes or no");
    SkipSpace();
    Expect("?>", "'?>' to end the XML declaration");
}

void TXmlReader::ReadToken()
{
    // The start tag "<a/>" left its name on m_open; the end token is made from that without
    // reading further, and m_tokenLine stays at the tag's line.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_token = TToken::EndElement;
        m_name = m_open.back();
        m_open.pop_back();
        return;
    }
    for (;;) {
        // Set anew on each turn, so that white space skipped outside the root does not count as
        // part of the token after it.
        m_tokenLine = m_line;
        if (m_pos >= m_doc.size()) {
            // Running out of input is an error unless the root element was both opened and closed.
            if (!m_open.empty())
                Fail("the document ends inside <" + std::string(m_open.back()) + ">");
            if (!m_rootSeen)
                Fail("the document has no element");
            m_token = TToken::EndDocument;
            return;
        }
        if (m_doc[m_pos] == '<') {
            ReadMarkup();
            return;
        }
        // Inside an element white space is content and is handed out; outside the root it is
        // skipped, and other text is refused.
        if (!m_open.empty()) {
            ReadCharacters();
            return;
        }
        if (!IsSpace(m_doc[m_pos]))
            Fail(m_rootSeen ? "text after the root element" : "text before the root element");
        SkipSpace();
    }
}

// The order of the tests matters: the general "<!" would otherwise swallow comments, CDATA
// sections and the message about DOCTYPE. Comments and processing instructions are accepted
// before, inside and after the root.
void TXmlReader::ReadMarkup()
{
    if (StartsWith("<?"))
        return ReadProcessingInstruction();
    if (StartsWith("<!--"))
        return ReadComment();
    if (StartsWith("<![CDATA[")) {
        if (m_open.empty())
            Fail("a CDATA section outside the root element");
        return ReadCData();
    }
    if (StartsWith("<!DOCTYPE"))
        Fail("a document type declaration is not accepted");
    if (StartsWith("<!"))
        Fail("unknown markup '<!'");
    if (StartsWith("</"))
        return ReadEndTag();
    // m_rootSeen is also true inside the root, so only together with an empty m_open does it mean
    // that the root is closed.
    if (m_open.empty() && m_rootSeen)
        Fail("a second root element");
    ReadStartTag();
}

void TXmlReader::ReadStartTag()
{
    Advance(1);
    m_name = ReadName();
    m_spans.clear();
    m_values.clear();
    for (;;) {
        // White space is optional before "/>" or ">" but required before an attribute: <a b="1"/>
        // is read, <a b="1"c="2"> is refused.
        const bool spaced = SkipSpaceRequired();
        if (m_pos >= m_doc.size())
            Fail("the document ends inside the tag <" + std::string(m_name) + ">");
        if (StartsWith("/>")) {
            Advance(2);
            m_pendingEnd = true;
            break;
        }
        if (m_doc[m_pos] == '>') {
            Advance(1);
            break;
        }
        if (!spaced)
            Fail("attributes must be separated by white space");
        // Positions are kept instead of views, because m_values may move its storage while later
        // attributes are appended.
        TValueSpan span {};
        const std::string_view name = ReadName();
        span.NameBegin = std::size_t(name.data() - m_doc.data());
        span.NameLength = name.size();
        SkipSpace();
        Expect("=", "'=' after an attribute's name");
        SkipSpace();
        ReadAttributeValue(span);
        m_spans.push_back(span);
    }
    // All values are read by now and m_values no longer grows, so views into it hold until the
    // next start tag is read.
    m_attributes.clear();
    m_attributes.reserve(m_spans.size());
    for (const TValueSpan &span : m_spans)
        m_attributes.push_back({m_doc.substr(span.NameBegin, span.NameLength),
            std::string_view(span.Decoded ? m_values : m_doc).substr(span.Begin, span.Length)});
    CheckAttributes();
    // An empty element is pushed too; ReadToken pops it when it gives the pending end.
    m_open.push_back(m_name);
    m_rootSeen = true;
    m_token = TToken::StartElement;
}

// Pairwise for the few attributes an element usually has; sorted beyond, so that an element with
// many costs no more than n log n comparisons.
void TXmlReader::CheckAttributes()
{
    const auto twice = [this](std::string_view name) {
        std::string message = "<";
        message.append(m_name).append("> has the attribute '").append(name).append("' twice");
        Fail(std::move(message));
    };
    const std::size_t count = m_attributes.size();
    // At most 28 comparisons for eight attributes, with nothing allocated.
    if (count <= 8) {
        for (std::size_t i = 1; i < count; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (m_attributes[i].Name == m_attributes[j].Name)
                    twice(m_attributes[i].Name);
        return;
    }
    // Indices are sorted, not the attributes, so Attributes() keeps the document's order. Equal
    // names end up side by side, and comparing neighbours finds them.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return m_attributes[a].Name < m_attributes[b].Name;
    });
    for (std::size_t i = 1; i < count; ++i)
        if (m_attributes[order[i]].Name == m_attributes[order[i - 1]].Name)
            twice(m_attributes[order[i]].Name);
}

// Fills in where the value lies: in m_doc when it can be used as written, else in m_values. For
// "a&amp;b" the scan reaches '&', copies "a" to m_values, appends the resolved '&' and then "b",
// so the span covers "a&b" there.
void TXmlReader::ReadAttributeValue(TValueSpan &span)
{
    if (m_pos >= m_doc.size() || (m_doc[m_pos] != '"' && m_doc[m_pos] != '\''))
        Fail("expected a quoted attribute value");
    const char quote = m_doc[m_pos];
    Advance(1);
    const std::size_t begin = m_pos;
    std::size_t decodedBegin = 0;
    span.Decoded = false;
    for (;;) {
        if (m_pos >= m_doc.size())
            Fail("the document ends inside an attribute value");
        const char c = m_doc[m_pos];
        if (c == quote)
            break;
        if (c == '<')
            Fail("'<' in an attribute value");
        // References and white space other than spaces change the value: from there it is copied.
        const bool changes = c == '&' || c == '\t' || c == '\n' || c == '\r';
        if (changes && !span.Decoded) {
            span.Decoded = true;
            decodedBegin = m_values.size();
            m_values.append(m_doc.substr(begin, m_pos - begin));
        }
        // The resolved character bypasses the white space handling below: "&#10;" stays a line
        // feed while a literal one becomes a space. Likewise "&quot;" does not end the value.
        if (c == '&') {
            AppendReference(m_values);
            continue;
        }
        // Printable ASCII needs no decoding. Other bytes go through PeekChar, which checks the
        // UTF-8 and refuses control characters other than tab, LF and CR.
        std::size_t length = 1;
        if (std::uint8_t(c) >= 0x80 || std::uint8_t(c) < 0x20)
            PeekChar(length);
        if (span.Decoded) {
            if (c == '\r' || c == '\n' || c == '\t') {
                // CR LF is one line break, so one space.
                if (!(c == '\n' && m_afterCr))
                    m_values += ' ';
            } else {
                m_values.append(m_doc.substr(m_pos, length));
            }
        }
        AdvanceChar(length);
    }
    if (span.Decoded) {
        span.Begin = decodedBegin;
        span.Length = m_values.size() - decodedBegin;
    } else {
        span.Begin = begin;
        span.Length = m_pos - begin;
    }
    Advance(1);
}

// Expects the reader at '&' and leaves it after ';'. The result is appended to `out` and not
// scanned again, so "&amp;lt;" yields the text "&lt;" and not '<'.
void TXmlReader::AppendReference(std::string &out)
{
    Advance(1);
    if (StartsWith("#")) {
        Advance(1);
        // Only a lower-case 'x' marks hexadecimal; "&#X41;" fails at the 'X', which is no digit.
        // "&#x41;" gives 4 * 16 + 1 = 65, the letter A.
        const bool hex = StartsWith("x");
        if (hex)
            Advance(1);
        char32_t value = 0;
        std::size_t digits = 0;
        for (; m_pos < m_doc.size() && m_doc[m_pos] != ';'; Advance(1), ++digits) {
            const char c = m_doc[m_pos];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                Fail("a character reference holds something other than digits");
            // Past the last character the value only has to stay too large.
            value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), 0x110000);
        }
        if (m_pos >= m_doc.size())
            Fail("a character reference is not closed with ';'");
        // Catches "&#;", which has no digits, and "&#0;", as well as surrogates and numbers held
        // at 0x110000 by the limit above.
        if (digits == 0 || !IsXmlChar(value))
            Fail("a character reference names a character XML does not allow");
        Advance(1);
        AppendUtf8(out, value);
        return;
    }
    const std::string_view name = ReadName();
    if (!StartsWith(";"))
        Fail("an entity reference is not closed with ';'");
    Advance(1);
    if (name == "amp")
        out += '&';
    else if (name == "lt")
        out += '<';
    else if (name == "gt")
        out += '>';
    else if (name == "quot")
        out += '"';
    else if (name == "apos")
        out += '\'';
    else
        Fail("unknown entity '&" + std::string(name) + ";'");
}

// Reads up to the next '<', so a comment or CDATA section splits an element's text into several
// tokens. At the end of the document the run is still handed out, and the next ReadNext reports
// the open element.
void TXmlReader::ReadCharacters()
{
    const std::size_t begin = m_pos;
    bool decoded = false;
    m_textBuffer.clear();
    while (m_pos < m_doc.size()) {
        const char c = m_doc[m_pos];
        if (c == '<')
            break;
        if (c == ']' && StartsWith("]]>"))
            Fail("']]>' in character data");
        // Text is copied only from the first reference or CR on; a run without either is returned
        // as a view of the document. With "a\r\nb" the buffer starts as "a", gains one LF for the
        // pair and ends as "a\nb".
        if ((c == '&' || c == '\r') && !decoded) {
            decoded = true;
            m_textBuffer.assign(m_doc.substr(begin, m_pos - begin));
        }
        if (c == '&') {
            AppendReference(m_textBuffer);
            continue;
        }
        TakeChar(decoded);
    }
    m_text = decoded ? std::string_view(m_textBuffer) : m_doc.substr(begin, m_pos - begin);
    m_token = TToken::Characters;
}

// Steps over the character at the reader, copying it into the text buffer, its line break made
// LF, while the text is being decoded.
void TXmlReader::TakeChar(bool decoded)
{
    const char c = m_doc[m_pos];
    std::size_t length = 1;
    if (std::uint8_t(c) >= 0x80 || std::uint8_t(c) < 0x20)
        PeekChar(length);
    if (decoded) {
        // The LF after a CR is dropped, as the CR already gave one. m_afterCr must be tested
        // before AdvanceChar, which resets it.
        if (c == '\r')
            m_textBuffer += '\n';
        else if (!(c == '\n' && m_afterCr))
            m_textBuffer.append(m_doc.substr(m_pos, length));
    }
    AdvanceChar(length);
}

// The text up to `end`, whose line breaks become LF; the reader stands after `end`.
std::string_view TXmlReader::ReadRawUntil(std::string_view end, const char *what)
{
    // References are not resolved here: '&' is an ordinary character in comments, CDATA sections
    // and processing instructions.
    const std::size_t begin = m_pos;
    bool decoded = false;
    m_textBuffer.clear();
    for (;;) {
        if (m_pos >= m_doc.size())
            Fail(std::string("the document ends inside ") + what);
        const char c = m_doc[m_pos];
        if (c == end[0] && StartsWith(end))
            break;
        if (c == '\r' && !decoded) {
            decoded = true;
            m_textBuffer.assign(m_doc.substr(begin, m_pos - begin));
        }
        TakeChar(decoded);
    }
    const std::string_view text
        = decoded ? std::string_view(m_textBuffer) : m_doc.substr(begin, m_pos - begin);
    Advance(end.size());
    return text;
}

void TXmlReader::ReadComment()
{
    Advance(4);
    // Stops at the first "--", not at "-->", because XML allows no "--" within a comment. So
    // "a--b" is refused, and so is a comment that ends in "--->".
    m_text = ReadRawUntil("--", "a comment");
    if (!StartsWith(">"))
        Fail("'--' inside a comment");
    Advance(1);
    m_token = TToken::Comment;
}

void TXmlReader::ReadCData()
{
    Advance(9);
    m_text = ReadRawUntil("]]>", "a CDATA section");
    m_cdata = true;
    m_token = TToken::Characters;
}

void TXmlReader::ReadProcessingInstruction()
{
    Advance(2);
    m_name = ReadName();
    // A proper declaration was consumed by ReadDeclaration before any token, so one met here comes
    // too late, for example after a leading space or line break.
    if (EqualsIgnoringCase(m_name, "xml"))
        Fail("the XML declaration must open the document");
    if (StartsWith("?>")) {
        Advance(2);
    } else {
        // The white space between target and data belongs to neither: "<?a  b?>" gives the name
        // "a" and the text "b".
        if (!SkipSpaceRequired())
            Fail("expected white space after a processing instruction's target");
        m_text = ReadRawUntil("?>", "a processing instruction");
    }
    m_token = TToken::ProcessingInstruction;
}

void TXmlReader::ReadEndTag()
{
    Advance(2);
    m_name = ReadName();
    SkipSpace();
    Expect(">", "'>' to end an end tag");
    if (m_open.empty())
        Fail("</" + std::string(m_name) + "> closes no element");
    // Names are compared byte for byte, prefix included, so "</A>" does not close "<a>".
    if (m_open.back() != m_name)
        Fail("</" + std::string(m_name) + "> does not close <" + std::string(m_open.back()) + ">");
    // Popping the root leaves m_open empty, and from then on ReadToken and ReadMarkup accept only
    // white space, comments and processing instructions.
    m_open.pop_back();
    m_token = TToken::EndElement;
}

} // namespace Vcl
