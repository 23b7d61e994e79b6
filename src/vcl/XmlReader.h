#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A pull reader for the XML a layout holds, in plain C++ so that every platform reads it alike.
namespace Vcl {

struct TXmlAttribute {
    std::string_view Name;
    std::string_view Value; // references resolved, white space normalized
};

// Reads a whole document held in memory, one token per ReadNext. It reads UTF-8, with or without
// a byte order mark, and UTF-16 of either byte order after its mark, which it converts to UTF-8;
// every name and text it hands out is UTF-8. It knows the XML declaration, comments, processing
// instructions, elements and their attributes, character data with the predefined entities and
// character references, and CDATA sections; it refuses a document type declaration and so every
// other entity. It checks the document is well-formed but does not process namespaces: a prefixed
// name is a name like any other.
//
// Work is linear in the input but for an element's attributes, whose names are compared sorted;
// nothing recurses; memory is a few copies of the input at most (UTF-8 of UTF-16, decoded text and
// attribute values) and a view per open element.
class TXmlReader {
public:
    enum class TToken {
        StartElement, // Name(), Attributes(); an empty element gives a start and an end
        EndElement, // Name()
        Characters, // Text(): a run of character data, or one CDATA section
        Comment, // Text()
        ProcessingInstruction, // Name() the target, Text() the data
        EndDocument,
        Invalid, // Error(), ErrorLine(); every later ReadNext gives Invalid again
    };

    // `document` must outlive the reader unless it is converted (UTF-16).
    explicit TXmlReader(std::string_view document);

    TToken ReadNext();
    TToken Token() const { return m_token; }

    std::string_view Name() const { return m_name; }
    // Views valid until the next ReadNext.
    std::string_view Text() const { return m_text; }
    bool IsCData() const { return m_cdata; }
    bool IsWhiteSpace() const;
    const std::vector<TXmlAttribute> &Attributes() const { return m_attributes; }
    // The value of the attribute `name`; empty when there is none.
    std::string_view Attribute(std::string_view name) const;
    bool HasAttribute(std::string_view name) const;

    // The line, from 1, on which the current token starts.
    int LineNumber() const { return m_tokenLine; }
    bool HasError() const { return m_token == TToken::Invalid; }
    // What made the document malformed, and the line where it was found.
    const std::string &Error() const { return m_error; }
    int ErrorLine() const { return m_errorLine; }

private:
    struct TValueSpan {
        std::size_t NameBegin, NameLength;
        bool Decoded; // the value lies in m_values rather than in the document
        std::size_t Begin, Length;
    };

    void Decode(std::string_view document);
    void ReadToken();
    void ReadDeclaration();
    void ReadMarkup();
    void ReadStartTag();
    void ReadEndTag();
    void ReadComment();
    void ReadProcessingInstruction();
    void ReadCData();
    void ReadCharacters();
    void CheckAttributes();
    std::string_view ReadName();
    void ReadAttributeValue(TValueSpan &span);
    void AppendReference(std::string &out);
    void SkipSpace();
    bool SkipSpaceRequired();
    bool StartsWith(std::string_view text) const;
    void Expect(std::string_view text, const char *what);
    std::string_view ReadRawUntil(std::string_view end, const char *what);
    char32_t PeekChar(std::size_t &length);
    void Advance(std::size_t count);
    void AdvanceChar(std::size_t length);
    void TakeChar(bool decoded);
    [[noreturn]] void Fail(std::string message);

    std::string m_converted; // the document as UTF-8, when it came as UTF-16
    std::string_view m_doc;
    bool m_utf16 = false;
    std::size_t m_pos = 0;
    int m_line = 1;
    bool m_afterCr = false; // a CR just read, so that CR LF is one line break

    TToken m_token = TToken::Invalid;
    bool m_started = false;
    bool m_rootSeen = false;
    bool m_pendingEnd = false; // an empty element's end is still to come
    std::vector<std::string_view> m_open;

    std::string_view m_name;
    std::string_view m_text;
    std::string m_textBuffer;
    bool m_cdata = false;
    std::vector<TXmlAttribute> m_attributes;
    std::vector<TValueSpan> m_spans;
    std::string m_values;
    int m_tokenLine = 1;

    std::string m_error;
    int m_errorLine = 0;
};

} // namespace Vcl
