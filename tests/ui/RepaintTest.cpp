#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "Color.h"
#include "LogView.h"
#include "PaintBox.h"
#include "ShownForm.h"
#include "SpinEdit.h"
#include "TForm1.h"

// The window system's own reasons for a paint: a part of the window is
// uncovered, or the window is restored. Qt alone would show the drawing from
// its backing store, as it was before.
namespace {

// With focal length 50 the mirror is X = 591 - (Y - 204)^2 / 200: row 50 at
// column 472 (472.42); with 100 it lies at column 532 there.
constexpr int newFocalLength = 50;
constexpr int newColumn = 472;
constexpr int oldColumn = 532;

class Session : public ShownForm {
public:
    // A focal length typed in: nothing is painted for it.
    void typeFocalLength(int value) { form.SpinEdit1->setValue(value); }

    // What the window system reports when a part of the window is uncovered.
    void expose(const QRegion& region)
    {
        QExposeEvent event(region);
        QCoreApplication::sendEvent(form.windowHandle(), &event);
    }

    mirror::Color pixel(int x, int y) const { return form.PaintBox1->canvas().pixel(x, y); }
    bool logTells(int focalLength) const
    {
        return form.Memo1->toPlainText().contains(QStringLiteral("Focal length = focus = %1").arg(focalLength));
    }
};

}  // namespace

class RepaintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void uncovering_data();
    void uncovering();
    void restoringFromMinimised();
    void failingPaintUncoveredIsReportedOnce();
};

void RepaintTest::uncovering_data()
{
    QTest::addColumn<QRegion>("region");
    QTest::addColumn<bool>("paints");

    // In the window's coordinates; the drawing lies at 16, 136 (601 x 409).
    QTest::newRow("whole window") << QRegion(0, 0, 992, 578) << true;
    QTest::newRow("the drawing") << QRegion(16, 136, 601, 409) << true;
    QTest::newRow("one pixel of the drawing") << QRegion(616, 544, 1, 1) << true;
    QTest::newRow("log and drawing edge") << QRegion(600, 300, 300, 100) << true;
    QTest::newRow("two pieces, one on the drawing") << (QRegion(700, 30, 50, 50) + QRegion(100, 500, 20, 20)) << true;
    QTest::newRow("the log only") << QRegion(640, 288, 337, 257) << false;
    QTest::newRow("the footer only") << QRegion(0, 558, 992, 20) << false;
    QTest::newRow("just left of the drawing") << QRegion(0, 136, 16, 409) << false;
    QTest::newRow("just below the drawing") << QRegion(16, 545, 601, 13) << false;
}

void RepaintTest::uncovering()
{
    QFETCH(QRegion, region);
    QFETCH(bool, paints);

    Session session;
    QVERIFY(session.show());
    session.typeFocalLength(newFocalLength);
    QTest::qWait(50);
    const int before = session.paints;
    QCOMPARE(session.pixel(oldColumn, 50), mirror::clBlack);

    session.expose(region);
    if (paints) {
        QVERIFY(session.paintAfter(before));
        // The whole pass: the mirror for the new value, the log rebuilt.
        QCOMPARE(session.pixel(newColumn, 50), mirror::clBlack);
        QCOMPARE(session.pixel(oldColumn, 50), mirror::clWhite);
        QVERIFY(session.logTells(newFocalLength));
    } else {
        QTest::qWait(100);
        QCOMPARE(session.paints, before);
        QCOMPARE(session.pixel(oldColumn, 50), mirror::clBlack);
        QVERIFY(session.logTells(100));
    }
}

void RepaintTest::restoringFromMinimised()
{
    Session session;
    QVERIFY(session.show());
    const int start = session.paints;
    session.clickRow(154);
    QVERIFY(session.paintAfter(start));
    session.typeFocalLength(newFocalLength);
    session.form.showMinimized();
    QTRY_VERIFY(session.form.isMinimized());
    QTest::qWait(50);
    const int before = session.paints;

    session.form.showNormal();
    QVERIFY(session.paintAfter(before));
    QCOMPARE(session.pixel(newColumn, 50), mirror::clBlack);
    QVERIFY(session.logTells(newFocalLength));
    // The ray is drawn again with the new mirror: incoming in red up to its
    // stored mirror point.
    QCOMPARE(session.pixel(300, 154), mirror::clRed);
    QVERIFY(session.form.Memo1->toPlainText().contains(QStringLiteral("Ray at y=154")));
}

// Closing an error box uncovers the drawing and paints it again: the failure
// is not reported again until the user does something.
void RepaintTest::failingPaintUncoveredIsReportedOnce()
{
    Session session;
    QVERIFY(session.show());
    session.typeFocalLength(0);
    QTest::mouseClick(session.form.CreateBtn, Qt::LeftButton);
    QTRY_COMPARE(session.reports.size(), 1);

    for (int i = 0; i < 5; ++i) {
        const int before = session.paints;
        session.expose(QRegion(0, 0, 992, 578));
        QVERIFY(session.paintAfter(before));
    }
    QTest::qWait(50);
    QCOMPARE(session.reports.size(), 1);

    QTest::mouseClick(session.form.Memo1->viewport(), Qt::LeftButton);
    session.expose(QRegion(0, 0, 992, 578));
    QTRY_COMPARE(session.reports.size(), 2);
    QTest::qWait(50);
    QCOMPARE(session.reports.size(), 2);
}

QTEST_MAIN(RepaintTest)
#include "RepaintTest.moc"
