// Colour numbers as the layout stores them: the identifiers, decimal and $hex numbers with red in
// the low byte, system colours resolved through the desktop's palette, and what is not a colour.
#include "vcl/qt/QtColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

using namespace Vcl;

namespace {

// A colour of its own for each role, so that a system colour read from the wrong role shows.
QColor roleColour(QPalette::ColorRole role)
{
    // The tenfold step puts a visible gap between neighbouring roles and keeps red within a byte
    // up to role 25; Button, role 1, becomes (10, 100, 200).
    return QColor(10 * int(role), 100, 200);
}

} // namespace

// Qt Test runs initTestCase once before the first test; each function ending in _data fills the
// table for the test of the same name, which then runs once per row.
class tst_Colors : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void colorFromString_data();
    void colorFromString();
    void colorToQColor_data();
    void colorToQColor();
};

void tst_Colors::initTestCase()
{
    QPalette palette;
    // setColor without a colour group sets the role for active, inactive and disabled alike, so
    // the expected colour does not depend on which group a lookup reads.
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        palette.setColor(QPalette::ColorRole(role), roleColour(QPalette::ColorRole(role)));
    // Has to happen before colorToQColor runs: its system colour rows expect these made-up
    // colours, not those of the machine's theme.
    QGuiApplication::setPalette(palette);
}

void tst_Colors::colorFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Compared only in rows marked valid; the 0u in the refused rows merely fills the column.
    QTest::addColumn<quint32>("number");

    // 0x00BBGGRR: a swapped byte order turns red into blue.
    QTest::newRow("clRed") << "clRed" << true << 0x000000FFu;
    QTest::newRow("clBlue") << "clBlue" << true << 0x00FF0000u;
    QTest::newRow("clMaroon") << "clMaroon" << true << 0x00000080u;
    QTest::newRow("clNavy") << "clNavy" << true << 0x00800000u;
    // Olive is red plus green and teal green plus blue, so a swapped byte order would turn each
    // into the other. Black and white read the same either way.
    QTest::newRow("clOlive") << "clOlive" << true << 0x00008080u;
    QTest::newRow("clTeal") << "clTeal" << true << 0x00808000u;
    QTest::newRow("clBlack") << "clBlack" << true << 0x00000000u;
    QTest::newRow("clWhite") << "clWhite" << true << 0x00FFFFFFu;
    // System colours: 0xFF in the high byte, the index below.
    QTest::newRow("clBtnFace") << "clBtnFace" << true << 0xFF00000Fu;
    QTest::newRow("clWindowText") << "clWindowText" << true << 0xFF000008u;
    QTest::newRow("clBtnShadow") << "clBtnShadow" << true << 0xFF000010u;
    QTest::newRow("clBtnHighlight") << "clBtnHighlight" << true << 0xFF000014u;
    QTest::newRow("clWindow") << "clWindow" << true << 0xFF000005u;

    // 160 * 65536 + 214 * 256 + 170 = 10540714, which is blue 0xA0, green 0xD6 and red 0xAA.
    QTest::newRow("the panel's decimal number") << "10540714" << true << 0x00A0D6AAu;
    QTest::newRow("zero") << "0" << true << 0u;
    // A leading zero does not mean octal: 0255 is 255, not 173.
    QTest::newRow("leading zeros") << "0255" << true << 0xFFu;
    // Negative numbers stand for their 32-bit two's complement: 4294967296 - 16777201 =
    // 4278190095, or 0xFF00000F, the same number as clBtnFace.
    QTest::newRow("negative: a system colour") << "-16777201" << true << 0xFF00000Fu;
    // Decimal numbers may run from -2^31 to 2^32 - 1, the signed and the unsigned range together.
    // This row and the next are the two ends; the rows "2^32" and "below the signed range" lie one
    // step outside.
    QTest::newRow("most negative") << "-2147483648" << true << 0x80000000u;
    QTest::newRow("largest unsigned") << "4294967295" << true << 0xFFFFFFFFu;
    QTest::newRow("$hex") << "$00A0D6AA" << true << 0x00A0D6AAu;
    QTest::newRow("$hex in lower case") << "$a0d6aa" << true << 0x00A0D6AAu;
    QTest::newRow("$hex system colour") << "$FF00000F" << true << 0xFF00000Fu;

    QTest::newRow("empty") << "" << false << 0u;
    QTest::newRow("unknown identifier") << "clChartreuse" << false << 0u;
    QTest::newRow("identifier in other case") << "clbtnface" << false << 0u;
    QTest::newRow("identifier with a suffix") << "clRedX" << false << 0u;
    QTest::newRow("$ alone") << "$" << false << 0u;
    QTest::newRow("minus alone") << "-" << false << 0u;
    QTest::newRow("decimal with letters") << "12ab" << false << 0u;
    QTest::newRow("hex digit out of range") << "$1G" << false << 0u;
    QTest::newRow("C hex prefix") << "0xFF" << false << 0u;
    // This row and the two after it hold what strtoul in base 16 would accept: a second prefix, a
    // sign, a leading space. After the $ only hex digits may follow.
    QTest::newRow("C hex prefix after $") << "$0x1F" << false << 0u;
    QTest::newRow("sign after $") << "$-1" << false << 0u;
    QTest::newRow("space after $") << "$ ff" << false << 0u;
    QTest::newRow("leading space") << " 255" << false << 0u;
    QTest::newRow("trailing space") << "255 " << false << 0u;
    QTest::newRow("plus sign") << "+255" << false << 0u;
    QTest::newRow("fraction") << "1.5" << false << 0u;
    QTest::newRow("exponent") << "1e3" << false << 0u;
    // U+0663 is a decimal digit to Unicode, and QChar::isDigit says yes to it, so a digit test
    // must be limited to 0 to 9.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0663") << false << 0u;
    QTest::newRow("2^32") << "4294967296" << false << 0u;
    QTest::newRow("below the signed range") << "-2147483649" << false << 0u;
    // This is 2^32: cut to 32 bits it would pass for a valid 0, that is, black.
    QTest::newRow("nine hex digits") << "$100000000" << false << 0u;
    // Larger than 2^64, so a 64-bit sum would itself wrap before a final range check could see it.
    QTest::newRow("past 64 bits") << "99999999999999999999" << false << 0u;
}

void tst_Colors::colorFromString()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(quint32, number);

    const std::optional<TColor> color = ColorFromString(text);
    QCOMPARE(color.has_value(), valid);
    // A refused text has no value to read; the check above has already settled those rows.
    if (color)
        QCOMPARE(quint32(color->value), number);
}

void tst_Colors::colorToQColor_data()
{
    QTest::addColumn<quint32>("number");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("red in the low byte") << 0x000000FFu << QColor(255, 0, 0);
    QTest::newRow("blue in the third byte") << 0x00FF0000u << QColor(0, 0, 255);
    // 0xAA is 170, 0xD6 is 214 and 0xA0 is 160, taken from the low byte upwards.
    QTest::newRow("the panel's light green") << 0x00A0D6AAu << QColor(170, 214, 160);
    // Only 0xFF marks a system colour; any other high byte is ignored.
    QTest::newRow("other high byte") << 0x02A0D6AAu << QColor(170, 214, 160);
    QTest::newRow("clBtnFace: button face") << 0xFF00000Fu << roleColour(QPalette::Button);
    QTest::newRow("clWindowText: window text") << 0xFF000008u << roleColour(QPalette::WindowText);
    QTest::newRow("clWindow: base") << 0xFF000005u << roleColour(QPalette::Base);
    QTest::newRow("clBtnShadow: dark") << 0xFF000010u << roleColour(QPalette::Dark);
    QTest::newRow("clBtnHighlight: light") << 0xFF000014u << roleColour(QPalette::Light);
    QTest::newRow("clHighlight") << 0xFF00000Du << roleColour(QPalette::Highlight);
    QTest::newRow("clHighlightText") << 0xFF00000Eu << roleColour(QPalette::HighlightedText);
    QTest::newRow("clBtnText") << 0xFF000012u << roleColour(QPalette::ButtonText);
    // An index without a colour of its own still gives a usable colour, that of the Window role.
    QTest::newRow("unknown system colour: window") << 0xFF0000FFu << roleColour(QPalette::Window);
}

void tst_Colors::colorToQColor()
{
    QFETCH(quint32, number);
    QFETCH(QColor, expected);

    // TColor holds a signed number, so 0xFF00000F goes in as -16777201; the bits stay the same.
    QCOMPARE(ColorToQColor(TColor {qint32(number)}), expected);
}

// Creates the application object that the palette calls depend on, so the appless variant would
// not do here.
QTEST_MAIN(tst_Colors)
#include "tst_colors.moc"
