// The font configuration the program loads before Qt starts is the desktop's whole, the user's
// own file included: its rendering settings and aliases reach the faces Qt draws with, and a face
// the desktop lacks still falls back to the desktop's default.
#include "vcl/Font.h"
#include "vcl/linux/FontConfiguration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fontconfig/fontconfig.h>

#include <memory>

using namespace Vcl;

namespace {

const QString sans = QStringLiteral("DejaVu Sans");
const QString userAlias = QStringLiteral("Project1 User Alias");

// A user's file, where fontconfig looks for one: no antialiasing, full hinting, an alias of their
// own.
constexpr char userConfiguration[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
  </match>
  <alias binding="same">
    <family>Project1 User Alias</family>
    <prefer><family>DejaVu Sans Mono</family></prefer>
  </alias>
</fontconfig>
)";

// The face fontconfig gives Qt for a family, with the settings it is drawn with.
struct Match {
    QString family;
    bool antialias = true;
    int hintStyle = -1;
};

Match Matched(const QString &family)
{
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(
        pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *font = FcFontMatch(nullptr, pattern, &result);
    Match match;
    if (font) {
        FcChar8 *name = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch)
            match.family = QString::fromUtf8(reinterpret_cast<const char *>(name));
        FcBool antialias = FcTrue;
        if (FcPatternGetBool(font, FC_ANTIALIAS, 0, &antialias) == FcResultMatch)
            match.antialias = antialias;
        FcPatternGetInteger(font, FC_HINT_STYLE, 0, &match.hintStyle);
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return match;
}

bool HasSans()
{
    return QFontDatabase::families().contains(sans);
}

} // namespace

class tst_FontConfiguration : public QObject {
    Q_OBJECT

private slots:
    void userRenderingSettingsStayInForce();
    void userAliasReachesQt();
    void missingFaceFallsBackToTheDesktopDefault_data();
    void missingFaceFallsBackToTheDesktopDefault();
};

void tst_FontConfiguration::userRenderingSettingsStayInForce()
{
    if (!HasSans())
        QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
    const Match match = Matched(sans);
    QCOMPARE(match.family, sans);
    QVERIFY(!match.antialias);
    QCOMPARE(match.hintStyle, FC_HINT_FULL);
}

void tst_FontConfiguration::userAliasReachesQt()
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Mono")))
        QSKIP("DejaVu Sans Mono (fonts-dejavu-core) is not installed");
    QFont font(userAlias);
    font.setPixelSize(12);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans Mono"));
}

void tst_FontConfiguration::missingFaceFallsBackToTheDesktopDefault_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a face nobody has") << QStringLiteral("No Such Face Anywhere");
    QTest::newRow("a Windows face without a stand-in") << QStringLiteral("Tahoma");
}

void tst_FontConfiguration::missingFaceFallsBackToTheDesktopDefault()
{
    QFETCH(QString, name);
    if (!HasSans())
        QSKIP("DejaVu Sans (fonts-dejavu-core) is not installed");
    if (QFontDatabase::families().contains(name, Qt::CaseInsensitive))
        QSKIP("the face is installed here");
    const QString desktopDefault = Matched(QStringLiteral("sans-serif")).family;
    TFont stored;
    stored.SetName(name);
    stored.SetHeight(-12);
    QCOMPARE(QFontInfo(stored.ToQFont()).family(), desktopDefault);
}

int main(int argc, char *argv[])
{
    // The user's configuration lives where fontconfig's default file looks for it.
    QTemporaryDir configHome;
    if (!configHome.isValid() || !QDir(configHome.path()).mkpath(QStringLiteral("fontconfig")))
        qFatal("no scratch directory for the user's font configuration");
    QFile file(configHome.filePath(QStringLiteral("fontconfig/fonts.conf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(userConfiguration) < 0)
        qFatal("cannot write the user's font configuration");
    file.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    qunsetenv("FONTCONFIG_FILE");
    LoadFontConfiguration(); // as the program does, before Qt starts
    QApplication application(argc, argv);
    tst_FontConfiguration test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontconfiguration.moc"
