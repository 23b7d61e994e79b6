// The report of an exception as the core words it, EAbort's silence, and the launcher's show
// command as the core reads it.
#include "vcl/ApplicationPlatform.h"
#include "vcl/Errors.h"

#include <QtTest>

#include <stdexcept>

using namespace Vcl;

namespace {

// Its empty what() drives the case where an exception carries no text of its own, for which the
// generic message is expected.
class Unnamed : public std::exception {
public:
    const char *what() const noexcept override { return ""; }
};

enum class Kind { Runtime, Abort, Unnamed, Int, None };

// Wraps each kind without throwing it. Int stands for a thrown value that does not derive from
// std::exception, and None gives a null pointer.
std::exception_ptr Make(Kind kind)
{
    switch (kind) {
    case Kind::Runtime:
        return std::make_exception_ptr(std::runtime_error("the handler failed"));
    case Kind::Abort:
        return std::make_exception_ptr(EAbort());
    case Kind::Unnamed:
        return std::make_exception_ptr(Unnamed());
    case Kind::Int:
        return std::make_exception_ptr(42);
    case Kind::None:
        break;
    }
    return nullptr;
}

} // namespace

// Lets both enums travel through the test tables as column types. The macro has to stand at global
// scope.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(TShowState)

class tst_Errors : public QObject {
    Q_OBJECT

private slots:
    void message_data();
    void message();
    void showCommand_data();
    void showCommand();
};

// Only EAbort is expected to yield no message. Even a null pointer is reported, with the generic
// text.
void tst_Errors::message_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QString>("text");

    const QString unknown = QStringLiteral("An error of an unknown kind occurred.");
    QTest::newRow("a standard exception") << Kind::Runtime << true << "the handler failed";
    QTest::newRow("EAbort: silent") << Kind::Abort << false << QString();
    QTest::newRow("an exception without text") << Kind::Unnamed << true << unknown;
    QTest::newRow("not an exception class") << Kind::Int << true << unknown;
    QTest::newRow("no exception") << Kind::None << true << unknown;
}

void tst_Errors::message()
{
    QFETCH(Kind, kind);
    QFETCH(bool, reported);
    QFETCH(QString, text);

    // An empty optional means that nothing is to be shown, which differs from a message with empty
    // text.
    const std::optional<std::string> message = ExceptionMessage(Make(kind));
    QCOMPARE(message.has_value(), reported);
    if (message)
        QCOMPARE(QString::fromStdString(*message), text);
}

void tst_Errors::showCommand_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<TShowState>("state");

    // The commands are given as plain numbers, so the test needs no Windows header. Commands
    // without a state of their own here, and values out of range, come out as Normal.
    QTest::newRow("SW_SHOWMAXIMIZED") << 3 << TShowState::Maximized;
    QTest::newRow("SW_SHOWMINNOACTIVE") << 7 << TShowState::MinimizedNoActivate;
    QTest::newRow("SW_SHOWMINIMIZED: normal") << 2 << TShowState::Normal;
    QTest::newRow("SW_SHOWDEFAULT") << 10 << TShowState::Normal;
    QTest::newRow("out of range") << -1 << TShowState::Normal;
}

void tst_Errors::showCommand()
{
    QFETCH(int, command);
    QFETCH(TShowState, state);
    QCOMPARE(ShowStateForShowCommand(command), state);
}

// Needs an application object but no display.
QTEST_GUILESS_MAIN(tst_Errors)
#include "tst_errors.moc"
