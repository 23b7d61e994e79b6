// FormCreate: the drag flag cleared and the drag cursor entered from "hnwse.cur" in the current
// directory, or no entry at all when that file is missing or is not a cursor.
#include "FormFixture.h"

#include "vcl/qt/QtCursorPlatform.h"

#include <QTemporaryDir>

using namespace Vcl;

class tst_FormCreate : public QObject {
    Q_OBJECT

private slots:
    void dragCursorFromCurrentDirectory_data();
    void dragCursorFromCurrentDirectory();
    void laterEntryReplacesEarlierOne();
};

void tst_FormCreate::dragCursorFromCurrentDirectory_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<bool>("registered");
    QFile sample(QStringLiteral(SAMPLE_CURSOR));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    QTest::newRow("sample cursor") << sample.readAll() << true;
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not a cursor") << QByteArray("GIF89a, not a cursor at all") << false;
}

void tst_FormCreate::dragCursorFromCurrentDirectory()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, registered);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!file.isEmpty()) {
        QFile cursor(dir.filePath(QStringLiteral("hnwse.cur")));
        QVERIFY(cursor.open(QIODevice::WriteOnly));
        cursor.write(file);
    }
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    FormFixture f;
    QDir::setCurrent(previous);

    QVERIFY(!f.form->DragFlag);
    QCOMPARE(Screen->HasCursor(DragCursor), registered);
    const QCursor shown = ToQCursor(Screen->Cursors(DragCursor));
    if (registered) {
        QCOMPARE(shown.pixmap().size(), QSize(32, 32));
        QCOMPARE(shown.hotSpot(), QPoint(16, 16));
    } else {
        QCOMPARE(shown.shape(), Qt::ArrowCursor); // the standard arrow stands in
    }
    // A drag shows whatever identifier 2 stands for.
    f.form->Image1MouseDown(f.form->Image1, mbLeft, {}, 1, 1);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), shown.shape());
    f.form->Image1MouseUp(f.form->Image1, mbLeft, {}, 1, 1);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_FormCreate::laterEntryReplacesEarlierOne()
{
    TScreen screen;
    screen.SetCursors(DragCursor, CursorHandle(QCursor(Qt::CrossCursor)));
    screen.SetCursors(DragCursor, CursorHandle(QCursor(Qt::SizeAllCursor)));
    QCOMPARE(ToQCursor(screen.Cursors(DragCursor)).shape(), Qt::SizeAllCursor);
    screen.SetCursors(DragCursor, nullptr); // no cursor: the entry goes
    QVERIFY(!screen.HasCursor(DragCursor));
    QCOMPARE(ToQCursor(screen.Cursors(DragCursor)).shape(), Qt::ArrowCursor);
}

QTEST_MAIN(tst_FormCreate)
#include "tst_formcreate.moc"
