// The two signs of a font's stored Height, and the heights that have no size of their own.
#include "vcl/FontHeight.h"

#include <QtTest>

#include <climits>

using namespace Vcl;

class tst_FontHeight : public QObject {
    Q_OBJECT

private slots:
    void fromStored_data();
    void fromStored();
};

// The sign selects the meaning: negative is a character height, positive a cell height. Pixels is
// positive in each row, so 0 becomes 1.
void tst_FontHeight::fromStored_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("cell");
    QTest::addColumn<int>("pixels");

    QTest::newRow("the form's stored -12: the character height") << -12 << false << 12;
    QTest::newRow("12: the cell height") << 12 << true << 12;
    QTest::newRow("-1") << -1 << false << 1;
    QTest::newRow("0: the smallest size") << 0 << false << 1;
    // Negating INT_MIN would overflow, so this height falls back to 1 pixel like 0 does.
    QTest::newRow("the lowest int: no overflow") << INT_MIN << false << 1;
    // The highest int needs no negation and passes through unchanged.
    QTest::newRow("the highest int: a cell") << INT_MAX << true << INT_MAX;
}

void tst_FontHeight::fromStored()
{
    QFETCH(int, stored);
    QFETCH(bool, cell);
    QFETCH(int, pixels);

    const TFontHeight height = FontHeightFromStored(stored);
    QCOMPARE(height.IsCellHeight, cell);
    QCOMPARE(height.Pixels, pixels);
}

// Runs without any application object, since the conversion deals in plain integers.
QTEST_APPLESS_MAIN(tst_FontHeight)
#include "tst_fontheight.moc"
