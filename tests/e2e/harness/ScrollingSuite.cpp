/*
 * Runs a scroll case on the suite's desk and turns the text it returns into a test result: an
 * empty text passes.
 */
#include "ScrollingSuite.h"

#include <QTest>

namespace E2e {

void ScrollingSuite::check(QByteArray (*scrollCase)(ScrollDesk &))
{
    const QByteArray failure = scrollCase(desk());
    QVERIFY2(failure.isEmpty(), failure.constData());
}

void ScrollingSuite::wheelAndKeysLeaveTheView()
{
    QFETCH(Input, input);
    QFETCH(int, code);
    QFETCH(QPoint, where);
    beforeWheelOrKeys(input);
    const QByteArray failure = E2e::wheelAndKeysLeaveTheView(desk(), input, code, where);
    QVERIFY2(failure.isEmpty(), failure.constData());
    // Reached only when the case passed, since QVERIFY2 returns from the function on failure.
    checkWheelOrKeysArrived(input);
}

} // namespace E2e
