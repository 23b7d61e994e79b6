// An icon read from a Windows icon file: the sizes its directory lists, each image decoded as it is
// asked for, and a null icon for whatever is not an icon directory.
#include "vcl/qt/IconFile.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace Vcl;

namespace {

// Reads the file afresh on each call, so a caller may cut or change its copy. A file that cannot
// be opened gives an empty array, which initTestCase turns into a failure before the other tests
// run.
QByteArray ProgramIcon()
{
    QFile file(QStringLiteral(PROGRAM_ICON));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's icon with the directory's little-endian word at `offset` replaced.
QByteArray WithWord(qsizetype offset, quint16 value)
{
    // Nothing checks the bounds, so offset + 2 must lie within the icon. The header's words are at
    // 0 (reserved), 2 (type) and 4 (count).
    QByteArray bytes = ProgramIcon();
    qToLittleEndian(value, bytes.data() + offset);
    return bytes;
}

} // namespace

class tst_IconFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listsTheDirectorysSizes();
    void decodesTheImageAskedFor_data();
    void decodesTheImageAskedFor();
    void notAnIconIsNull_data();
    void notAnIconIsNull();

private:
    QString Written(const QByteArray &bytes);

    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

void tst_IconFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(!ProgramIcon().isEmpty());
}

QString tst_IconFile::Written(const QByteArray &bytes)
{
    // The counter gives each call a file of its own, starting with 1.ico.
    const QString path = m_dir.filePath(QStringLiteral("%1.ico").arg(++m_files));
    QFile file(path);
    // QVERIFY cannot be used in a function that returns a value, hence qFatal. The QFile closes as
    // the function returns, so the caller finds the bytes on disk.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_IconFile::listsTheDirectorysSizes()
{
    const QIcon icon = IconFromFile(QStringLiteral(PROGRAM_ICON));
    QVERIFY(!icon.isNull());
    // In the directory's order; the PNG entry stores 0 for its 256-pixel sides.
    QCOMPARE(
        icon.availableSizes(), (QList<QSize> {{256, 256}, {48, 48}, {32, 32}, {24, 24}, {16, 16}}));
}

void tst_IconFile::decodesTheImageAskedFor_data()
{
    QTest::addColumn<QSize>("asked");
    // The image's position in the directory, which the test passes to QImageReader::jumpToImage.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("a listed size: its own image") << QSize(48, 48) << 1 << QSize(48, 48);
    QTest::newRow("the PNG entry") << QSize(256, 256) << 0 << QSize(256, 256);
    // 40 lies between 32 and 48, so entry 1, the 48-pixel image, is reduced to 40.
    QTest::newRow("between sizes: the next larger, scaled down")
        << QSize(40, 40) << 1 << QSize(40, 40);
    QTest::newRow("beyond the largest: the largest, as it is")
        << QSize(512, 512) << 0 << QSize(256, 256);
}

void tst_IconFile::decodesTheImageAskedFor()
{
    QFETCH(QSize, asked);
    QFETCH(int, entry);
    QFETCH(QSize, shown);
    const QImage image = IconFromFile(QStringLiteral(PROGRAM_ICON)).pixmap(asked).toImage();
    QCOMPARE(image.size(), shown);
    // The expected pixels come from Qt's ICO reader at the entry the row names, so the right size
    // taken from the wrong image still fails.
    QImageReader reader(QStringLiteral(PROGRAM_ICON), "ico");
    QVERIFY(reader.jumpToImage(entry));
    QImage expected = reader.read();
    // True just for the 40-pixel row. The comparison is pixel for pixel, so the scaling mode here
    // has to match the icon's.
    if (expected.size() != shown)
        expected = expected.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Through a pixmap as well, which keeps the colours premultiplied.
    QCOMPARE(image, QPixmap::fromImage(expected).toImage());
}

void tst_IconFile::notAnIconIsNull_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a header cut short") << ProgramIcon().left(5);
    // The five entries end at 6 + 16 * 5 = 86 bytes, and one is missing.
    QTest::newRow("the directory cut short") << ProgramIcon().left(6 + 16 * 5 - 1);
    // ReadIconDirectory accepts an empty directory and, in the next row, a cursor; an icon made
    // from either must still be null.
    QTest::newRow("no entries") << WithWord(4, 0);
    QTest::newRow("a cursor, type 2") << WithWord(2, 2);
    QTest::newRow("reserved word not 0") << WithWord(0, 1);
    // 65535 entries would take 6 + 65535 * 16 = 1048566 bytes.
    QTest::newRow("more entries than the file holds") << WithWord(4, 0xffff);
}

void tst_IconFile::notAnIconIsNull()
{
    QFETCH(QByteArray, bytes);
    const QIcon icon = IconFromFile(Written(bytes));
    QVERIFY(icon.isNull());
    QVERIFY(icon.availableSizes().isEmpty());
}

// QPixmap needs a GUI application object, which this macro creates.
QTEST_MAIN(tst_IconFile)
#include "tst_iconfile.moc"
