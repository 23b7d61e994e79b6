// The screen's cursor table and the screen-wide cursor as the core decides them: which cursor the
// platform is asked to show and when, what an identifier without an entry stands for, and that a
// cursor file that cannot be loaded leaves the standard arrow. The platform here records its
// calls instead of showing anything.
#include "vcl/ScreenCursors.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace Vcl;

namespace {

// RecordingPlatform hands out cursors that are nothing but a name and writes each request into a
// list. TScreenCursors and LoadCursorFromFile() reach it through CursorPlatform(), which returns
// whatever platform the living PlatformFixture has set. A test therefore creates its fixture
// first, lets the cursor table work, and compares the list afterwards. Since making a cursor and
// showing it are logged separately, the list also tells whether a cursor was made again or reused.
class RecordedCursor final : public TPlatformCursor {
public:
    explicit RecordedCursor(QString name)
        : m_name(std::move(name))
    {
    }
    const QString &Name() const { return m_name; }

private:
    QString m_name;
};

// The cast is unchecked and holds because every cursor in these tests comes from this platform or
// from Named(). Null gives "none", which in the log means that the windows' own cursors show
// again.
QString NameOf(const TPlatformCursor *cursor)
{
    return cursor ? static_cast<const RecordedCursor *>(cursor)->Name() : QStringLiteral("none");
}

class RecordingPlatform final : public ICursorPlatform {
public:
    int CursorSize() const override { return cursorSize; }
    // Makes a new cursor at every call and keeps none, so reuse has to come from the table, and a
    // second request would appear in the log.
    TCursorHandle StandardCursor(TCursor id) override
    {
        calls << QStringLiteral("standard %1").arg(id);
        return std::make_shared<const RecordedCursor>(QStringLiteral("standard %1").arg(id));
    }
    TCursorHandle MakeCursor(const TCursorImage &image) override
    {
        calls << QStringLiteral("make %1x%2 at %3,%4")
                     .arg(image.Width)
                     .arg(image.Height)
                     .arg(image.HotSpotX)
                     .arg(image.HotSpotY);
        // Comes after the logging, so a refused image still leaves its "make" line and can be told
        // from a file that was never decoded.
        if (refuseImages)
            return nullptr;
        return std::make_shared<const RecordedCursor>(QStringLiteral("from file"));
    }
    void ShowScreenCursor(const TPlatformCursor *cursor) override
    {
        calls << QStringLiteral("show ") + NameOf(cursor);
    }

    QStringList calls;
    int cursorSize = 32;
    bool refuseImages = false;
};

// Null outside a fixture's life, and CursorPlatform() dereferences it without a test.
RecordingPlatform *platform = nullptr;

// Each test's platform, which starts with no calls recorded.
struct PlatformFixture {
    PlatformFixture() { platform = &recording; }
    ~PlatformFixture() { platform = nullptr; }
    // A copy would clear the shared pointer when destroyed while the first fixture was still in
    // use.
    PlatformFixture(const PlatformFixture &) = delete;
    PlatformFixture &operator=(const PlatformFixture &) = delete;
    RecordingPlatform recording;
};

TCursorHandle Named(const char *name)
{
    return std::make_shared<const RecordedCursor>(QString::fromLatin1(name));
}

} // namespace

namespace Vcl {
ICursorPlatform &CursorPlatform()
{
    return *platform;
}
} // namespace Vcl

using CursorSequence = QList<int>;

class tst_ScreenCursors : public QObject {
    Q_OBJECT

private slots:
    void constructionAsksNothing();
    void screenCursor_data();
    void screenCursor();
    void endShowsTheWindowsOwn_data();
    void endShowsTheWindowsOwn();
    void entries();
    void loadCursorFromFile_data();
    void loadCursorFromFile();
};

// A standard cursor is made the first time it is used: starting up makes none.
void tst_ScreenCursors::constructionAsksNothing()
{
    PlatformFixture f;
    {
        // The block ends the table's life before the calls are compared, so the destructor is
        // covered as well: with the default cursor set it must show nothing.
        TScreenCursors cursors;
        QVERIFY(cursors.HasCursor(crArrow));
        QVERIFY(cursors.HasCursor(-11));
        QVERIFY(!cursors.HasCursor(-5)); // not one of the standard cursors
        QCOMPARE(cursors.Cursor(), crDefault);
    }
    QCOMPARE(f.recording.calls, QStringList());
}

void tst_ScreenCursors::screenCursor_data()
{
    QTest::addColumn<CursorSequence>("sequence");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("the default again shows nothing") << CursorSequence {0} << QStringList();
    QTest::newRow("the same cursor again shows nothing")
        << CursorSequence {2, 2} << QStringList {"show drag"};
    QTest::newRow("a registered cursor and back")
        << CursorSequence {2, 0} << QStringList {"show drag", "show none"};
    // Going from one cursor straight to another shows no "none" in between. The standard one is
    // made just before it is first shown.
    QTest::newRow("from one cursor to another") << CursorSequence {
        2, -11, 0} << QStringList {"show drag", "standard -11", "show standard -11", "show none"};
    QTest::newRow("a standard cursor is made once") << CursorSequence {-11, 0,
        -11} << QStringList {"standard -11", "show standard -11", "show none", "show standard -11"};
    // Neither 7 nor 8 has an entry, so both fall back to the arrow, -2. It is made once but shown
    // twice: the change of identifier counts, even if the cursor shown is the same.
    QTest::newRow("an identifier without an entry shows the arrow") << CursorSequence {
        7, 8} << QStringList {"standard -2", "show standard -2", "show standard -2"};
}

void tst_ScreenCursors::screenCursor()
{
    QFETCH(CursorSequence, sequence);
    QFETCH(QStringList, calls);

    PlatformFixture f;
    TScreenCursors cursors;
    cursors.SetCursors(2, Named("drag"));
    for (const int id : sequence) {
        cursors.SetCursor(TCursor(id));
        // The identifier is kept as given, so 7 reads back as 7 although the arrow is what shows.
        QCOMPARE(cursors.Cursor(), TCursor(id));
    }
    QCOMPARE(f.recording.calls, calls);
}

void tst_ScreenCursors::endShowsTheWindowsOwn_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("callsAtTheEnd");

    QTest::newRow("while a cursor shows") << 2 << QStringList {"show none"};
    QTest::newRow("with the default") << 0 << QStringList();
}

void tst_ScreenCursors::endShowsTheWindowsOwn()
{
    QFETCH(int, shown);
    QFETCH(QStringList, callsAtTheEnd);

    // Outside the block on purpose: the table's destructor may still call the platform, so the
    // fixture has to outlive it.
    PlatformFixture f;
    {
        TScreenCursors cursors;
        cursors.SetCursors(2, Named("drag"));
        cursors.SetCursor(TCursor(shown));
        // Drops the calls made while setting up, so what remains comes from the destructor alone.
        f.recording.calls.clear();
    }
    QCOMPARE(f.recording.calls, callsAtTheEnd);
}

void tst_ScreenCursors::entries()
{
    PlatformFixture f;
    TScreenCursors cursors;
    cursors.SetCursors(2, Named("cross"));
    // Registering an identifier again replaces its entry.
    cursors.SetCursors(2, Named("size all"));
    QCOMPARE(NameOf(cursors.Cursors(2).get()), QStringLiteral("size all"));
    cursors.SetCursors(2, nullptr); // no cursor: the entry goes
    QVERIFY(!cursors.HasCursor(2));
    // Asking for a missing entry gives the arrow instead of null.
    QCOMPARE(NameOf(cursors.Cursors(2).get()), QStringLiteral("standard -2"));
    // A standard entry removed stays removed when its identifier stands in for a missing one.
    cursors.SetCursors(crArrow, nullptr);
    // The arrow stands in even for its own missing entry. HasCursor() still says no afterwards, so
    // the lookup has not put the entry back.
    QCOMPARE(NameOf(cursors.Cursors(crArrow).get()), QStringLiteral("standard -2"));
    QVERIFY(!cursors.HasCursor(crArrow));
    // A standard identifier takes a cursor of the program's own.
    cursors.SetCursors(-11, Named("own busy"));
    QCOMPARE(NameOf(cursors.Cursors(-11).get()), QStringLiteral("own busy"));
}

void tst_ScreenCursors::loadCursorFromFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("cursorSize");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("loaded");

    const QString sample = QStringLiteral(SAMPLE_CURSOR);
    const QString data = QStringLiteral(CURSORFILE_DATA_DIR "/");
    QTest::newRow("the sample cursor")
        << sample << 32 << false << QStringList {"make 32x32 at 16,16"} << true;
    // The platform's CursorSize() is 16 here, so the 16 by 16 image is taken from the file and its
    // own hot spot, 8,8, goes with it.
    QTest::newRow("the platform's size chooses the image")
        << data + "multi-size.cur" << 16 << false << QStringList {"make 16x16 at 8,8"} << true;
    // The file decodes, so the platform is asked, but its refusal has to come out as a null
    // handle.
    QTest::newRow("an image the platform cannot make")
        << sample << 32 << true << QStringList {"make 32x32 at 16,16"} << false;
    // In this row and the two below there is no image to pass on, so the platform must not be
    // asked to make anything.
    QTest::newRow("a missing file")
        << data + "no-such-file.cur" << 32 << false << QStringList() << false;
    QTest::newRow("an empty file") << data + "empty.cur" << 32 << false << QStringList() << false;
    QTest::newRow("a directory") << data << 32 << false << QStringList() << false;
}

void tst_ScreenCursors::loadCursorFromFile()
{
    QFETCH(QString, path);
    QFETCH(int, cursorSize);
    QFETCH(bool, refuse);
    QFETCH(QStringList, calls);
    QFETCH(bool, loaded);

    PlatformFixture f;
    // Both settings have to be in place before the load, which consults the platform while it
    // runs.
    f.recording.cursorSize = cursorSize;
    f.recording.refuseImages = refuse;
    // The encoded path is a temporary that lives until the end of this statement, long enough for
    // the call.
    const TCursorHandle cursor = LoadCursorFromFile(QFile::encodeName(path).constData());
    QCOMPARE(bool(cursor), loaded);
    QCOMPARE(f.recording.calls, calls);
}

QTEST_GUILESS_MAIN(tst_ScreenCursors)
#include "tst_screencursors.moc"
