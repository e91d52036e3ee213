#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "LogView.h"
#include "ShownForm.h"
#include "SpinEdit.h"

// While an error report waits for the event loop to show its box, the
// window takes no input, as it takes none while the box is open: a press
// taken then would run its handler and could open a second box over the
// first. With focal length 0 the paint fails.
class ReportQueueTest : public QObject {
    Q_OBJECT

private slots:
    void inputWhileAReportWaitsIsNotTaken();
};

void ReportQueueTest::inputWhileAReportWaitsIsNotTaken()
{
    ShownForm w;
    QVERIFY(w.show());
    w.form.SpinEdit1->setText(QStringLiteral("0"));
    QTest::mouseClick(w.form.CreateBtn, Qt::LeftButton);
    w.form.PaintBox1->repaint();
    QVERIFY(w.reports.isEmpty());

    // What came with the failing press, before the event loop showed its box.
    const QString log = w.form.Memo1->toPlainText();
    const bool tangent = w.form.TangentBox->isChecked();
    QTest::mouseClick(w.form.CreateBtn, Qt::LeftButton);
    QTest::mouseClick(w.form.TangentBox, Qt::LeftButton);
    w.form.Memo1->setFocus();
    QTest::keyClicks(w.form.Memo1, QStringLiteral("typed"));
    QTest::keyClick(w.form.Memo1, Qt::Key_A, Qt::ControlModifier);
    QTRY_COMPARE(w.reports.size(), 1);
    QTest::qWait(50);
    QCOMPARE(w.reports.size(), 1);
    QCOMPARE(w.form.TangentBox->isChecked(), tangent);
    QCOMPARE(w.form.Memo1->toPlainText(), log);

    // Once the box has closed, input counts again.
    w.form.Memo1->setFocus();
    QTest::keyClicks(w.form.Memo1, QStringLiteral("typed"));
    QVERIFY(w.form.Memo1->toPlainText().contains(QStringLiteral("typed")));
    QTest::mouseClick(w.form.TangentBox, Qt::LeftButton);
    QCOMPARE(w.form.TangentBox->isChecked(), !tangent);
    QTest::mouseClick(w.form.CreateBtn, Qt::LeftButton);
    QTRY_COMPARE(w.reports.size(), 2);
}

QTEST_MAIN(ReportQueueTest)
#include "ReportQueueTest.moc"
