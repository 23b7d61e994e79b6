// The layout's font turned into Qt's: the two signs of Height, the styles, and the faces that
// stand in for the Japanese Windows faces, with no screen object built.
#include "vcl/Font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QtTest>

using namespace Vcl;

namespace {

// Goes through the setters and then ToQFont(), so each test sees a finished conversion. Without a
// style argument the set is empty, which means a regular face.
QFont Converted(const QString &name, int height, TFontStyles style = {})
{
    TFont font;
    font.SetName(name);
    font.SetHeight(height);
    font.SetStyle(style);
    return font.ToQFont();
}

const QString sans = QStringLiteral("DejaVu Sans");

} // namespace

class tst_Font : public QObject {
    Q_OBJECT

private slots:
    void negativeHeightIsTheCharacterHeight_data();
    void negativeHeightIsTheCharacterHeight();
    void positiveHeightIsTheCellHeight_data();
    void positiveHeightIsTheCellHeight();
    void styles_data();
    void styles();
    void installedFaceStaysAsStored();
    void japaneseFacesStandIn_data();
    void japaneseFacesStandIn();
};

void tst_Font::negativeHeightIsTheCharacterHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("the form's stored -12") << -12 << 12;
    QTest::newRow("-1") << -1 << 1;
    QTest::newRow("-40") << -40 << 40;
    // Height 0 has no size of its own and ends up at 1 pixel.
    QTest::newRow("0: the smallest size") << 0 << 1;
    // The lowest int has no positive counterpart, as 2147483648 exceeds the highest int by one.
    // Plain negation would overflow, so 1 is expected.
    QTest::newRow("the lowest int: no overflow") << INT32_MIN << 1;
}

void tst_Font::negativeHeightIsTheCharacterHeight()
{
    QFETCH(int, height);
    QFETCH(int, pixelSize);
    // pixelSize() is the size asked for, not that of the face found, so this holds whether or not
    // the face is installed.
    QCOMPARE(Converted(sans, height).pixelSize(), pixelSize);
}

void tst_Font::positiveHeightIsTheCellHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("12") << 12;
    QTest::newRow("16") << 16;
    QTest::newRow("40") << 40;
}

void tst_Font::positiveHeightIsTheCellHeight()
{
    QFETCH(int, height);
    // Unlike the negative heights, a cell height depends on the metrics of the real face, and a
    // fallback face would measure differently.
    if (!QFontDatabase::families().contains(sans))
        QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
    const QFont font = Converted(sans, height);
    // The face has internal leading, so the character is smaller than the cell.
    QVERIFY2(font.pixelSize() < height, qPrintable(QString::number(font.pixelSize())));
    // Pixel sizes are whole numbers, so the cell cannot always be hit exactly and may be off by
    // one. If height 16 gave 14 pixels, for instance, a stored -14 must give 14 as well.
    QVERIFY(qAbs(QFontMetrics(font).height() - height) <= 1);
    // The same character height stored the other way round.
    QCOMPARE(Converted(sans, -font.pixelSize()).pixelSize(), font.pixelSize());
}

void tst_Font::styles_data()
{
    QTest::addColumn<TFontStyles>("style");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    QTest::newRow("regular, as stored") << TFontStyles() << false << false << false << false;
    QTest::newRow("bold") << TFontStyles(fsBold) << true << false << false << false;
    QTest::newRow("italic") << TFontStyles(fsItalic) << false << true << false << false;
    QTest::newRow("underline") << TFontStyles(fsUnderline) << false << false << true << false;
    QTest::newRow("strike-out") << TFontStyles(fsStrikeOut) << false << false << false << true;
    // The styles are flags joined with |, so this row shows that none of them displaces another.
    QTest::newRow("all four") << TFontStyles(fsBold | fsItalic | fsUnderline | fsStrikeOut) << true
                              << true << true << true;
}

void tst_Font::styles()
{
    QFETCH(TFontStyles, style);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    const QFont font = Converted(sans, -12, style);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.underline(), underline);
    QCOMPARE(font.strikeOut(), strikeOut);
    // Setting styles must leave the size alone.
    QCOMPARE(font.pixelSize(), 12);
}

void tst_Font::installedFaceStaysAsStored()
{
    if (!QFontDatabase::families().contains(sans))
        QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
    QCOMPARE(Converted(sans, -12).family(), sans);
}

void tst_Font::japaneseFacesStandIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the stored name") << QStringLiteral("ＭＳ Ｐゴシック");
    QTest::newRow("its Latin name") << QStringLiteral("MS PGothic");
}

void tst_Font::japaneseFacesStandIn()
{
    QFETCH(QString, name);
    const QFont font = Converted(name, -12);
    QCOMPARE(QFont::substitutes(name).value(0).toLower(), QStringLiteral("ipapgothic"));
    if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic")))
        QSKIP("the IPA proportional Gothic face (fonts-ipafont-gothic) is not installed");
    // Qt is handed the stand-in itself, not left to search the desktop's fallbacks for it.
    QCOMPARE(font.family(), QStringLiteral("IPAPGothic"));
    // QFontInfo describes the face Qt really found, whereas font.family() above only repeats the
    // request.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(QFontInfo(font).pixelSize(), 12);
}

QTEST_MAIN(tst_Font)
#include "tst_font.moc"
