/*
 * Builds a TForm1 from its layout resource, shows it and checks one position and one width.
 */
#include "Unit1.h"

#include "vcl/LayoutReader.h"
#include "vcl/Screen.h"

#include <QtTest>

class tst_DragController : public QObject {
    Q_OBJECT

private slots:
    void smoke();
};

void tst_DragController::smoke()
{
    Vcl::TScreen screen;
    auto form = std::make_unique<TForm1>();
    Vcl::ReadLayout(form.get(), Vcl::FindLayoutResource(QStringLiteral("TForm1")));
    form->DoCreate();
    form->Show();
    // A window not exposed in time ends the test here, before the geometry is compared.
    QVERIFY(QTest::qWaitForWindowExposed(form->Handle()));
    QCOMPARE(form->Image1->Left(), 64);
    QCOMPARE(form->ScrollBox1->ClientWidth(), 330);
}

QTEST_MAIN(tst_DragController)
#include "tst_dragcontroller.moc"
