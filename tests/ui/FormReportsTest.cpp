#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "Color.h"
#include "LogView.h"
#include "ShownForm.h"
#include "SpinEdit.h"

namespace {

const QString degree = QString(QChar(0xB0));
const QStringList mirrorLines = ShownForm::defaultMirrorLines();

}  // namespace

// The window's error reports: a paint that fails again at every repaint is
// reported once until the user acts, and one box shows at a time.
class FormReportsTest : public QObject {
    Q_OBJECT

private slots:
    void failingPaintReportedOnce_data();
    void failingPaintReportedOnce();
    void inputWhileAReportWaitsIsNotTaken();
};

void FormReportsTest::failingPaintReportedOnce_data()
{
    QTest::addColumn<QString>("focalLength");
    QTest::addColumn<int>("clickedRow");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<mirror::Color>("penAfterFailure");

    // Focal length 0: a = -1 / (4 * 0) divides by zero before anything but
    // the white background is drawn; no ray has touched the pen.
    QTest::newRow("focal length 0") << "0" << -1 << QStringList({""}) << mirror::clBlack;
    // Focal length 64 on the axis row: slope = 2 * (-1/256) * 204 + 204/128 is
    // exactly 0, and the normal's slope -1 / 0 divides by zero after the blue
    // tangent, which leaves the pen blue for the next pass.
    QTest::newRow("zero slope on the axis")
        << "64" << 204
        << QStringList({"Parabola opening left (with Y increasing downward)", "     Vertex at (h=591,k=204)",
                        "     Focal length = focus = 64", "     X = (-1/(4*focus)Y^2 + (k/(2*focus)Y+ (h-k*k/(4*f)",
                        "     X = (-1/256)Y^2 + (204/128)Y + 428.44", "",
                        "Ray at y=204 intersects parabola at (591,204)", "Tangent line at (591,204)",
                        "     Slope is 0.00, angle from vertical is 0.0" + degree, "     Equation is X=0.00Y+591.00",
                        "    Delta Y at 80 pixels from intercept is 80",
                        "    Endpoints at +- dy are (591,124) and (591,284)"})
        << mirror::clBlue;
}

void FormReportsTest::failingPaintReportedOnce()
{
    QFETCH(QString, focalLength);
    QFETCH(int, clickedRow);
    QFETCH(QStringList, log);
    QFETCH(mirror::Color, penAfterFailure);

    ShownForm session;
    QVERIFY(session.show());
    session.setFocalLength(focalLength);
    if (clickedRow >= 0)
        session.clickRow(clickedRow);
    else
        QTest::mouseClick(session.form.CreateBtn, Qt::LeftButton);

    // The paint runs to the error; the report comes after it, from the event loop.
    session.form.PaintBox1->repaint();
    QVERIFY(session.reports.isEmpty());
    QCOMPARE(session.logLines(), log);
    // What was drawn before the error stays: the white background in its frame.
    QCOMPARE(session.pixel(300, 100), mirror::clWhite);
    QCOMPARE(session.pixel(300, 408), mirror::clBlack);
    QTRY_COMPARE(session.reports.size(), 1);
    QCOMPARE(session.reports[0].caption, QStringLiteral("tovanel_form_reports_test"));
    QCOMPARE(session.reports[0].text, QStringLiteral("Floating point division by zero."));

    // Uncovering the drawing again and again fails silently.
    for (int i = 0; i < 5; ++i) {
        session.form.PaintBox1->repaint();
        QCoreApplication::processEvents();
    }
    QTest::qWait(50);
    QCOMPARE(session.reports.size(), 1);
    QCOMPARE(session.logLines(), log);
    // The pen is not reset between passes: the frame has the colour the
    // failed pass left.
    QCOMPARE(session.pixel(300, 408), penAfterFailure);

    // The repeats of a key held down since before are not the user acting.
    session.form.Memo1->setFocus();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(session.form.Memo1, &repeat);
    session.form.PaintBox1->repaint();
    QTest::qWait(50);
    QCOMPARE(session.reports.size(), 1);

    // After the user has done something the next failure is reported again.
    QTest::keyClick(session.form.Memo1, Qt::Key_End);
    session.form.PaintBox1->update();
    QTRY_COMPARE(session.reports.size(), 2);
    QCOMPARE(session.reports[1].text, QStringLiteral("Floating point division by zero."));

    // The focal length can be mended, and the next paint succeeds.
    session.form.SpinEdit1->setFocus();
    session.form.SpinEdit1->selectAll();
    QTest::keyClicks(session.form.SpinEdit1, QStringLiteral("100"));
    const int paints = session.paints;
    QTest::mouseClick(session.form.CreateBtn, Qt::LeftButton);
    QVERIFY(session.paintAfter(paints));
    QTest::qWait(50);
    QCOMPARE(session.reports.size(), 2);
    QCOMPARE(session.logLines(), mirrorLines);
    QCOMPARE(session.pixel(532, 50), penAfterFailure);
}

// While an error report waits for the event loop to show its box, the
// window takes no input, as it takes none while the box is open: a press
// taken then would run its handler and could open a second box over the
// first. With focal length 0 the paint fails.
void FormReportsTest::inputWhileAReportWaitsIsNotTaken()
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

QTEST_MAIN(FormReportsTest)
#include "FormReportsTest.moc"
