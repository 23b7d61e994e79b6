// The names the core asks the platform for: a form's layout under layout/, the program's icon
// under icon/, and no other resource reached through a class name.
#include "vcl/Resources.h"

#include <QtTest>

#include <string>

using namespace Vcl;

namespace {

// RecordingPlatform stands in for the platform's resources: it notes each name it is asked for and
// answers every one with these bytes. FindLayout() and FindMainIcon() reach it through
// ResourcePlatform(), defined below, so the tests can compare the exact names requested.
const char storedBytes[] = "stored";

class RecordingPlatform final : public IResourcePlatform {
public:
    std::optional<std::span<const char>> ResourceBytes(std::string_view name) override
    {
        asked << QString::fromUtf8(name.data(), qsizetype(name.size()));
        // The array has 7 bytes with its closing zero, and the span covers the 6 of the text.
        return std::span<const char>(storedBytes, sizeof storedBytes - 1);
    }
    QStringList asked;
};

RecordingPlatform platform;

} // namespace

namespace Vcl {
IResourcePlatform &ResourcePlatform()
{
    return platform;
}
} // namespace Vcl

class tst_ResourcesByName : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every row, which matters because the platform is shared.
    void init() { platform.asked.clear(); }
    void layout_data();
    void layout();
    void mainIcon();
};

void tst_ResourcesByName::layout_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("asked");

    QTest::newRow("a class") << "TForm1" << QStringList {"layout/TForm1"};
    QTest::newRow("no name") << "" << QStringList();
    // Put after layout/, this would lead out to the icon. An empty list means the name is refused
    // before the platform is asked.
    QTest::newRow("a path") << "../icon/MAINICON" << QStringList();
    QTest::newRow("a name with a slash") << "TForm1/x" << QStringList();
}

void tst_ResourcesByName::layout()
{
    QFETCH(QString, className);
    QFETCH(QStringList, asked);

    const std::string name = className.toStdString();
    const std::optional<std::span<const char>> found = FindLayout(name);
    QCOMPARE(found.has_value(), !asked.isEmpty());
    if (found)
        QCOMPARE(QByteArray(found->data(), qsizetype(found->size())), QByteArray(storedBytes));
    QCOMPARE(platform.asked, asked);
}

void tst_ResourcesByName::mainIcon()
{
    QVERIFY(FindMainIcon());
    QCOMPARE(platform.asked, QStringList {"icon/MAINICON"});
}

QTEST_GUILESS_MAIN(tst_ResourcesByName)
#include "tst_resourcesbyname.moc"
