// The layout's XML reader: the tokens a well-formed document gives, and the line and reason it
// gives for a malformed one.
#include "vcl/XmlReader.h"

#include <QtTest>

#include <string>

using namespace Vcl;

namespace {

// The view points into the byte array without copying, so the array has to outlive every use of
// the view; the callers keep it in a named variable or parameter. The explicit size lets a NUL
// byte inside the document reach the reader.
std::string_view View(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

QString FromView(std::string_view text)
{
    // A string_view need not end in NUL, so the length is passed along. The text is copied, which
    // keeps a token intact while the reader moves on.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The document's tokens, one a line: "<name a=v>", "</name>", "text:...", "cdata:...",
// "comment:...", "pi:target:data"; a malformed document ends with "error line N: reason".
QStringList Tokens(const QByteArray &document)
{
    TXmlReader reader(View(document));
    QStringList tokens;
    // The loop has two ways out, EndDocument and Invalid. Returning on Invalid is essential: the
    // reader keeps answering Invalid after an error, so the loop would otherwise not end.
    for (;;) {
        switch (reader.ReadNext()) {
        case TXmlReader::TToken::StartElement: {
            QString token = u'<' + FromView(reader.Name());
            // Attributes are written in the order the reader gives them and without quotes, so the
            // expected lists also pin down that order.
            for (const TXmlAttribute &attribute : reader.Attributes())
                token += u' ' + FromView(attribute.Name) + u'=' + FromView(attribute.Value);
            tokens << token + u'>';
            break;
        }
        case TXmlReader::TToken::EndElement:
            tokens << QStringLiteral("</%1>").arg(FromView(reader.Name()));
            break;
        case TXmlReader::TToken::Characters:
            tokens << (reader.IsCData() ? QStringLiteral("cdata:") : QStringLiteral("text:"))
                    + FromView(reader.Text());
            break;
        case TXmlReader::TToken::Comment:
            tokens << QStringLiteral("comment:") + FromView(reader.Text());
            break;
        case TXmlReader::TToken::ProcessingInstruction:
            // The two-argument form of arg() fills both places at once, so a "%2" within the
            // target could not be taken for a placeholder.
            tokens
                << QStringLiteral("pi:%1:%2").arg(FromView(reader.Name()), FromView(reader.Text()));
            break;
        case TXmlReader::TToken::EndDocument:
            return tokens;
        case TXmlReader::TToken::Invalid:
            // Here the calls can be chained, because the line number goes in first and digits hold
            // no placeholder.
            tokens << QStringLiteral("error line %1: %2")
                          .arg(reader.ErrorLine())
                          .arg(QString::fromStdString(reader.Error()));
            return tokens;
        }
    }
}

// Writes a byte order mark, then two bytes for each UTF-16 unit: 中 (U+4E2D) becomes 2D 4E in
// little-endian order and 4E 2D in big-endian order. Units are not checked or paired, so the
// malformed rows can pass a lone surrogate through unchanged.
QByteArray Utf16(const QString &text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high);
        bytes.append(littleEndian ? high : low);
    }
    return bytes;
}

} // namespace

class tst_XmlReader : public QObject {
    Q_OBJECT

private slots:
    void wellFormed_data();
    void wellFormed();
    void malformed_data();
    void malformed();
    void lineOfEachToken();
    void attributeLookUp();
    void deepNestingReadsWithoutRecursion();
    void afterAnErrorStaysInvalid();
};

void tst_XmlReader::wellFormed_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("empty element") << QByteArray("<a/>") << QStringList {"<a>", "</a>"};
    QTest::newRow("empty element with space") << QByteArray("<a />") << QStringList {"<a>", "</a>"};
    // Neither the declaration nor the line break after it gives a token; the list starts with the
    // root.
    QTest::newRow("declaration") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" "
                                               "standalone='yes' ?>\n<a></a>")
                                 << QStringList {"<a>", "</a>"};
    QTest::newRow("declaration, encoding in lower case")
        << QByteArray("<?xml version='1.0' encoding='utf-8'?><a/>") << QStringList {"<a>", "</a>"};
    QTest::newRow("byte order mark")
        << QByteArray("\xEF\xBB\xBF<a/>") << QStringList {"<a>", "</a>"};
    QTest::newRow("both quote kinds") << QByteArray("<a x=\"it's\" y='say \"hi\"'/>")
                                      << QStringList {"<a x=it's y=say \"hi\">", "</a>"};
    // The names run backwards from j to a, so a reader that sorted its attributes would fail here.
    QTest::newRow("many attributes")
        << QByteArray("<a j='' i='' h='' g='' f='' e='' d='' c='' b='' a=''/>")
        << QStringList {"<a j= i= h= g= f= e= d= c= b= a=>", "</a>"};
    QTest::newRow("space around =")
        << QByteArray("<a x = \"1\"\n\ty\t=\t'2'/>") << QStringList {"<a x=1 y=2>", "</a>"};
    QTest::newRow("predefined entities")
        << QByteArray("<a x=\"&lt;&gt;&amp;&quot;&apos;\">&lt;&gt;&amp;&quot;&apos;</a>")
        << QStringList {"<a x=<>&\"'>", "text:<>&\"'", "</a>"};
    // 65 is A, hexadecimal 42 is B and 128512 is U+1F600, which takes four bytes in UTF-8. All
    // four references join into one text token.
    QTest::newRow("character references") << QByteArray("<a>&#65;&#x42;&#x4e2d;&#128512;</a>")
                                          << QStringList {"<a>", "text:AB中😀", "</a>"};
    // The section ends at the first "]]>", so of the four brackets the first two are content.
    // Inside it neither <b> nor &amp; is interpreted, and the text on either side stays a token of
    // its own.
    QTest::newRow("CDATA") << QByteArray("<a>x<![CDATA[<b>&amp;]]]]>y</a>")
                           << QStringList {"<a>", "text:x", "cdata:<b>&amp;]]", "text:y", "</a>"};
    // An empty section still gives a token, with empty text.
    QTest::newRow("empty CDATA") << QByteArray("<a><![CDATA[]]></a>")
                                 << QStringList {"<a>", "cdata:", "</a>"};
    // White space between the items outside the root gives no token, unlike white space inside an
    // element, which the row "nested with text" expects as text.
    QTest::newRow("comments and instructions around the root")
        << QByteArray("<!-- one - two -->\n<?pi some data?><a/><!--after--> <?end?>\n")
        << QStringList {
               "comment: one - two ", "pi:pi:some data", "<a>", "</a>", "comment:after", "pi:end:"};
    // The target has to be exactly "xml" to count as the declaration; a longer name is an ordinary
    // instruction.
    QTest::newRow("instruction whose target starts with xml")
        << QByteArray("<?xml-stylesheet href='x'?><a/>")
        << QStringList {"pi:xml-stylesheet:href='x'", "<a>", "</a>"};
    QTest::newRow("nested with text")
        << QByteArray("<a> <b>1</b>\n<c/></a>")
        << QStringList {"<a>", "text: ", "<b>", "text:1", "</b>", "text:\n", "<c>", "</c>", "</a>"};
    QTest::newRow("end tag with space") << QByteArray("<a></a >") << QStringList {"<a>", "</a>"};
    QTest::newRow("names with dots, dashes, colons and non-ASCII")
        << QByteArray("<p:a-b.c_d x:y='1'><é/></p:a-b.c_d>")
        << QStringList {"<p:a-b.c_d x:y=1>", "<é>", "</é>", "</p:a-b.c_d>"};
    // CR LF counts as one break and a lone CR as another, so "1\r\n2\r3\n" becomes three lines
    // with LF.
    QTest::newRow("line breaks become LF")
        << QByteArray("<a>1\r\n2\r3\n</a>") << QStringList {"<a>", "text:1\n2\n3\n", "</a>"};
    // Literal breaks and tabs turn into a space each, with CR LF giving a single one. A line feed
    // written as &#10; is kept, which is how a document can hold a real break in an attribute.
    QTest::newRow("attribute white space becomes spaces")
        << QByteArray("<a x='1\r\n2\t3\n4&#10;5'/>") << QStringList {"<a x=1 2 3 4\n5>", "</a>"};
    // Two brackets are plain text until a '>' follows them; the malformed row "']]>' in text" is
    // the other side of this rule.
    QTest::newRow("'>' and ']]' in text")
        << QByteArray("<a>a>b]]c</a>") << QStringList {"<a>", "text:a>b]]c", "</a>"};
    QTest::newRow("UTF-8 text") << QByteArray("<a>ＭＳ Ｐゴシック</a>")
                                << QStringList {"<a>", "text:ＭＳ Ｐゴシック", "</a>"};
    QTest::newRow("UTF-16, little-endian") << Utf16(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a x='中'>é😀</a>"), true)
                                           << QStringList {"<a x=中>", "text:é😀", "</a>"};
    // There is no declaration here, so the encoding has to be found from the bytes alone.
    QTest::newRow("UTF-16, big-endian")
        << Utf16(QStringLiteral("<a>中</a>"), false) << QStringList {"<a>", "text:中", "</a>"};
}

void tst_XmlReader::wellFormed()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, tokens);
    // The whole list is compared, so a missing, extra or split token fails, and an unexpected
    // error appears as the last entry.
    QCOMPARE(Tokens(document), tokens);
}

// The line counts from 1. The reason is a fragment of the message, so the wording around it may
// change without breaking a row.
void tst_XmlReader::malformed_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray() << 1 << "no element";
    QTest::newRow("only space and a comment") << QByteArray(" \n<!-- x -->\n") << 3 << "no element";
    QTest::newRow("end tag that does not match")
        << QByteArray("<a>\n<b></c></a>") << 2 << "</c> does not close <b>";
    QTest::newRow("end tag without a start") << QByteArray("<a/></a>") << 1 << "closes no element";
    // <b> is already closed, so the message must name <a>, the element still open.
    QTest::newRow("unclosed element") << QByteArray("<a><b></b>\n") << 2 << "ends inside <a>";
    QTest::newRow("unclosed tag") << QByteArray("<a x='1'") << 1 << "ends inside the tag <a>";
    QTest::newRow("two roots") << QByteArray("<a/>\n<b/>") << 2 << "second root";
    QTest::newRow("text after the root") << QByteArray("<a/>x") << 1 << "text after the root";
    QTest::newRow("text before the root") << QByteArray("x<a/>") << 1 << "text before the root";
    QTest::newRow("CDATA outside the root")
        << QByteArray("<a/><![CDATA[x]]>") << 1 << "CDATA section outside";
    QTest::newRow("duplicate attribute")
        << QByteArray("<a x='1' y='2' x='3'/>") << 1 << "attribute 'x' twice";
    QTest::newRow("duplicate among many attributes")
        << QByteArray("<a a0='' a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a5=''/>") << 1
        << "attribute 'a5' twice";
    QTest::newRow("attributes without space between")
        << QByteArray("<a x='1'y='2'/>") << 1 << "separated by white space";
    QTest::newRow("attribute without a value") << QByteArray("<a x/>") << 1 << "'='";
    QTest::newRow("unquoted attribute value") << QByteArray("<a x=1/>") << 1 << "quoted";
    QTest::newRow("'<' in an attribute value") << QByteArray("<a x='<'/>") << 1 << "'<'";
    QTest::newRow("unclosed attribute value")
        << QByteArray("<a x='1/>\n\n") << 3 << "inside an attribute value";
    QTest::newRow("unknown entity")
        << QByteArray("<a>&nbsp;</a>") << 1 << "unknown entity '&nbsp;'";
    QTest::newRow("bare ampersand") << QByteArray("<a>fish & chips</a>") << 1 << "expected a name";
    QTest::newRow("reference without ';'") << QByteArray("<a>&amp</a>") << 1 << "not closed";
    QTest::newRow("character reference to NUL")
        << QByteArray("<a>&#0;</a>") << 1 << "character XML does not allow";
    QTest::newRow("character reference to a surrogate")
        << QByteArray("<a>&#xD800;</a>") << 1 << "character XML does not allow";
    // 1114112 is hexadecimal 110000, one past the last Unicode character, 10FFFF.
    QTest::newRow("character reference past Unicode")
        << QByteArray("<a>&#1114112;</a>") << 1 << "character XML does not allow";
    // The number does not fit in 64 bits. It must not wrap round to some small value that would
    // pass as a character.
    QTest::newRow("huge character reference")
        << QByteArray("<a>&#99999999999999999999999;</a>") << 1 << "character XML does not allow";
    // With no digits at all the reference is refused for the same reason as a reference to 0.
    QTest::newRow("empty character reference")
        << QByteArray("<a>&#x;</a>") << 1 << "character XML does not allow";
    // XML takes a small x alone as the hexadecimal mark, so the capital X is read as a wrong digit
    // in a decimal reference.
    QTest::newRow("hexadecimal reference with a capital X")
        << QByteArray("<a>&#X41;</a>") << 1 << "other than digits";
    QTest::newRow("letters in a decimal reference")
        << QByteArray("<a>&#1a;</a>") << 1 << "other than digits";
    QTest::newRow("']]>' in text") << QByteArray("<a>x]]>y</a>") << 1 << "']]>'";
    QTest::newRow("'--' in a comment")
        << QByteArray("<a><!-- a -- b --></a>") << 1 << "'--' inside a comment";
    // The first two of the three dashes already form "--", and what follows them is another dash,
    // not '>'.
    QTest::newRow("comment ending in '--->'")
        << QByteArray("<a><!-- a ---></a>") << 1 << "'--' inside a comment";
    QTest::newRow("unclosed comment") << QByteArray("<a>\n<!-- x") << 2 << "inside a comment";
    QTest::newRow("unclosed CDATA") << QByteArray("<a><![CDATA[x") << 1 << "inside a CDATA section";
    QTest::newRow("document type declaration")
        << QByteArray("<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>") << 2
        << "document type declaration";
    QTest::newRow("other markup") << QByteArray("<a><!ELEMENT a ANY></a>") << 1 << "unknown markup";
    // One space in front is enough: the declaration has to be the very first thing in the
    // document.
    QTest::newRow("declaration not first")
        << QByteArray(" <?xml version='1.0'?><a/>") << 1 << "must open the document";
    QTest::newRow("declaration without a version")
        << QByteArray("<?xml encoding='UTF-8'?><a/>") << 1 << "needs a version";
    QTest::newRow("declaration of XML 2.0")
        << QByteArray("<?xml version='2.0'?><a/>") << 1 << "version 2.0";
    QTest::newRow("declared encoding other than UTF-8")
        << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><a/>") << 1
        << "UTF-8, not ISO-8859-1";
    // The declared encoding is held against the bytes as stored; these are read as UTF-8, so the
    // name UTF-16 contradicts them.
    QTest::newRow("UTF-16 declared, UTF-8 stored")
        << QByteArray("<?xml version='1.0' encoding='UTF-16'?><a/>") << 1 << "not UTF-16";
    QTest::newRow("bad standalone")
        << QByteArray("<?xml version='1.0' standalone='maybe'?><a/>") << 1 << "standalone";
    QTest::newRow("unclosed declaration") << QByteArray("<?xml version='1.0'<a/>") << 1 << "'?>'";
    QTest::newRow("instruction without space after its target")
        << QByteArray("<?pi\"x\"?><a/>") << 1 << "white space after";
    QTest::newRow("name starting with a digit") << QByteArray("<1a/>") << 1 << "expected a name";
    QTest::newRow("space before the name") << QByteArray("< a/>") << 1 << "expected a name";
    // C3 opens a two-byte character, but '(' is not a continuation byte.
    QTest::newRow("invalid UTF-8") << QByteArray("<a>\n\xC3(</a>") << 2 << "not valid UTF-8";
    // C0 BC would decode to 3C, the '<' sign, in two bytes instead of one. Accepting it would let
    // markup in under a second spelling.
    QTest::newRow("overlong UTF-8") << QByteArray("<a>\xC0\xBC</a>") << 1 << "not valid UTF-8";
    // E4 announces three bytes and the input ends after two.
    QTest::newRow("UTF-8 cut short") << QByteArray("<a>\xE4\xB8") << 1 << "not valid UTF-8";
    // ED A0 80 has the form of a three-byte character but gives U+D800, a surrogate, so the
    // complaint is about the character and not about the encoding.
    QTest::newRow("UTF-8 surrogate") << QByteArray("<a>\xED\xA0\x80</a>") << 1 << "not allowed";
    QTest::newRow("control character") << QByteArray("<a>\x01</a>") << 1 << "not allowed";
    // The size of 6 is needed: without it the byte array would stop at the NUL and hold just "<a".
    QTest::newRow("NUL in a name") << QByteArray("<a\0b/>", 6) << 1 << "not allowed";
    QTest::newRow("non-character U+FFFE")
        << QByteArray("<a>\xEF\xBF\xBE</a>") << 1 << "not allowed";
    // The single added byte is half a UTF-16 unit.
    QTest::newRow("UTF-16 with an odd byte count")
        << Utf16(QStringLiteral("<a/>"), true) + 'x' << 1 << "ends inside a character";
    QTest::newRow("UTF-16 with a lone high surrogate")
        << Utf16(QStringLiteral("<a>\n") + QChar(0xD800) + QStringLiteral("x</a>"), true) << 2
        << "not valid UTF-16";
    QTest::newRow("UTF-16 with a lone low surrogate")
        << Utf16(QStringLiteral("<a>") + QChar(0xDC00) + QStringLiteral("</a>"), false) << 1
        << "not valid UTF-16";
    QTest::newRow("UTF-16 ending in a high surrogate")
        << Utf16(QStringLiteral("<a>") + QChar(0xD800), true) << 1 << "not valid UTF-16";
    QTest::newRow("line counted across CR LF and CR")
        << QByteArray("<a>\r\n\r\n\r</b>") << 4 << "does not close";
}

void tst_XmlReader::malformed()
{
    QFETCH(QByteArray, document);
    QFETCH(int, line);
    QFETCH(QString, reason);
    const QStringList tokens = Tokens(document);
    QVERIFY(!tokens.isEmpty());
    const QString expected = QStringLiteral("error line %1: ").arg(line);
    // The error must be the last token, since Tokens stops there. Tokens before it are not
    // compared, but they are printed on failure.
    QVERIFY2(tokens.last().startsWith(expected) && tokens.last().contains(reason),
        qPrintable(tokens.join(u" | ")));
}

void tst_XmlReader::lineOfEachToken()
{
    const QByteArray document = "<?xml version='1.0'?>\n<a\n x='1'>\n<!--\n-->\n<b/></a>";
    TXmlReader reader(View(document));
    QList<int> lines;
    while (reader.ReadNext() != TXmlReader::TToken::EndDocument) {
        // Leaves the test on an error; waiting for EndDocument alone would loop for ever, as
        // Invalid repeats.
        QVERIFY2(!reader.HasError(), reader.Error().c_str());
        lines << reader.LineNumber();
    }
    // <a>, text, comment, text, <b>, </b>, </a>
    QCOMPARE(lines, (QList<int> {2, 3, 4, 5, 6, 6, 6}));
}

void tst_XmlReader::attributeLookUp()
{
    const QByteArray document = "<a name='x' empty=''/>";
    TXmlReader reader(View(document));
    QCOMPARE(reader.ReadNext(), TXmlReader::TToken::StartElement);
    QCOMPARE(FromView(reader.Attribute("name")), QStringLiteral("x"));
    QVERIFY(reader.HasAttribute("empty"));
    // An empty value and a missing attribute look the same through Attribute(); HasAttribute() is
    // what tells them apart.
    QVERIFY(reader.Attribute("empty").empty());
    QVERIFY(!reader.HasAttribute("missing"));
    QVERIFY(reader.Attribute("missing").empty());
    QCOMPARE(reader.ReadNext(), TXmlReader::TToken::EndElement);
    // The attributes belong to the start element and must be gone at its end, even when both come
    // from one "<a/>" tag.
    QVERIFY(reader.Attributes().empty());
}

// Deeper than any stack would take if each level cost a call.
void tst_XmlReader::deepNestingReadsWithoutRecursion()
{
    constexpr int depth = 200000;
    const QByteArray document
        = QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    TXmlReader reader(View(document));
    int starts = 0;
    int ends = 0;
    // The loop stops at the first token that is neither a start nor an end, an error included, so
    // the check after it has to confirm that the document really ended.
    for (;;) {
        const TXmlReader::TToken token = reader.ReadNext();
        if (token == TXmlReader::TToken::StartElement)
            ++starts;
        else if (token == TXmlReader::TToken::EndElement)
            ++ends;
        else
            break;
    }
    QCOMPARE(reader.Token(), TXmlReader::TToken::EndDocument);
    QCOMPARE(starts, depth);
    QCOMPARE(ends, depth);
}

void tst_XmlReader::afterAnErrorStaysInvalid()
{
    // The <c/> after the wrong end tag is well formed by itself, so a reader that resumed after
    // the error would report it as an element.
    const QByteArray document = "<a></b><c/>";
    TXmlReader reader(View(document));
    QCOMPARE(reader.ReadNext(), TXmlReader::TToken::StartElement);
    QCOMPARE(reader.ReadNext(), TXmlReader::TToken::Invalid);
    // A copy, not a reference: a reference could follow a changed message, and the comparison
    // below would prove nothing.
    const std::string error = reader.Error();
    QCOMPARE(reader.ReadNext(), TXmlReader::TToken::Invalid);
    QCOMPARE(reader.Error(), error);
    // No name from an earlier token may remain after an error, where a caller could take it for a
    // current one.
    QVERIFY(reader.Name().empty());
}

// The reader needs neither an event loop nor a window, so the tests run without an application
// object.
QTEST_APPLESS_MAIN(tst_XmlReader)
#include "tst_xmlreader.moc"
