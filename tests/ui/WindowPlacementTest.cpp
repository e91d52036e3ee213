/*
 * Tests the size and position the window takes when it opens. Two table-driven tests pass plain
 * rectangles to the WindowPlacement functions and need no window; the other two show a real TForm1
 * and read its geometry back. The small-screen test relies on a scale factor and screen set
 * outside the program, so it checks both before it creates the form.
 */
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "PaintBox.h"
#include "TForm1.h"
#include "WindowPlacement.h"

// Runs with QT_SCALE_FACTOR=2 on a 1280 x 1024 screen: 640 x 512
// device-independent pixels, smaller than the window's design size.
class WindowPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fittedSize_data();
    void fittedSize();
    void openingPosition_data();
    void openingPosition();
    void opensInsideASmallScreen();
    void laterShowingsKeepTheSize();
};

void WindowPlacementTest::fittedSize_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("size");

    const QSize design(992, 578);
    // These margins add 2 to the width and 25 to the height, so the design size needs exactly 994
    // x 603; one pixel less on either axis shrinks that axis alone.
    const QMargins openbox(1, 20, 1, 5);
    QTest::newRow("fits") << QRect(0, 0, 1280, 1024) << openbox << design;
    QTest::newRow("fits exactly") << QRect(0, 0, 994, 603) << openbox << design;
    QTest::newRow("one pixel too narrow") << QRect(0, 0, 993, 603) << openbox << QSize(991, 578);
    QTest::newRow("one pixel too low") << QRect(0, 0, 994, 602) << openbox << QSize(992, 577);
    QTest::newRow("scale 2, no frame") << QRect(0, 0, 640, 512) << QMargins() << QSize(640, 512);
    // openbox's frame in device-independent pixels, rounded up.
    QTest::newRow("scale 2, framed") << QRect(0, 0, 640, 512) << QMargins(1, 10, 1, 3) << QSize(638, 499);
    QTest::newRow("below a panel") << QRect(0, 15, 640, 497) << QMargins() << QSize(640, 497);
    QTest::newRow("only too narrow") << QRect(0, 0, 800, 800) << QMargins(2, 2, 2, 2) << QSize(796, 578);
    QTest::newRow("second screen") << QRect(1280, 0, 800, 600) << QMargins() << QSize(800, 578);
    // The height left would be 10 - 25 = -15; the result stops at 1, so the size never becomes
    // empty.
    QTest::newRow("frame higher than the screen") << QRect(0, 0, 10, 10) << openbox << QSize(8, 1);
}

void WindowPlacementTest::fittedSize()
{
    QFETCH(QRect, available);
    QFETCH(QMargins, frame);
    QFETCH(QSize, size);
    QCOMPARE(WindowPlacement::fittedSize(available, frame, QSize(992, 578)), size);
}

void WindowPlacementTest::openingPosition_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("topLeft");

    const QRect wide(0, 0, 1280, 1024);
    // Centred on the screen: (1280 - 994) / 2 = 143 across, and (1024 - 603) / 2 = 210.5, rounded
    // down to 210.
    QTest::newRow("centred") << wide << wide << QSize(994, 603) << QPoint(143, 210);
    QTest::newRow("whole screen") << QRect(0, 0, 640, 512) << QRect(0, 0, 640, 512) << QSize(640, 512) << QPoint(0, 0);
    // The centre is that of the whole screen, not of the available area, which would give 30 +
    // (994 - 603) / 2 = 225.
    QTest::newRow("centred, clear of a small panel")
        << wide << QRect(0, 30, 1280, 994) << QSize(994, 603) << QPoint(143, 210);
    QTest::newRow("moved below a panel") << QRect(0, 0, 640, 512) << QRect(0, 15, 640, 497) << QSize(640, 497)
                                         << QPoint(0, 15);
    QTest::newRow("moved right of a dock") << wide << QRect(64, 0, 1216, 1024) << QSize(1200, 600) << QPoint(64, 212);
    // Centring gives y = 16, but 16 + 480 passes the area's end at 480, so the window moves up to
    // 0.
    QTest::newRow("moved above a bottom panel")
        << QRect(0, 0, 640, 512) << QRect(0, 0, 640, 480) << QSize(600, 480) << QPoint(20, 0);
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QRect(1920, 0, 1280, 1024) << QSize(994, 603)
                                   << QPoint(1920 + 143, 210);
    // Centring gives (-30, -44). A frame that fits on neither axis starts at the area's top left
    // corner and runs over at the right and bottom.
    QTest::newRow("larger than the area")
        << QRect(0, 0, 640, 512) << QRect(0, 20, 640, 492) << QSize(700, 600) << QPoint(0, 20);
}

void WindowPlacementTest::openingPosition()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    QFETCH(QSize, frame);
    QFETCH(QPoint, topLeft);
    QCOMPARE(WindowPlacement::openingPosition(screen, available, frame), topLeft);
}

void WindowPlacementTest::opensInsideASmallScreen()
{
    QCOMPARE(qApp->devicePixelRatio(), qreal(2));
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    QCOMPARE(available, QRect(0, 0, 640, 512));

    TForm1 form;
    form.setErrorReporter([](const QString&, const QString&) {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The native window exists only once the form is shown, and its frame margins are read after
    // the exposure, when the frame is in place.
    const QMargins frame = form.windowHandle()->frameMargins();
    QVERIFY(available.contains(form.frameGeometry()));
    QCOMPARE(form.frameGeometry(), available);
    QCOMPARE(form.size(), available.size().shrunkBy(frame));

    // The scroll bars reach the rest: the log's right edge and the footer.
    QScrollArea* scroller = form.clientScroller();
    // Both bars must be visible before the maxima are compared: each one takes room from the
    // viewport, and a maximum is the content's size, 977 x 565, less the viewport's.
    QTRY_VERIFY(scroller->horizontalScrollBar()->isVisible());
    QTRY_VERIFY(scroller->verticalScrollBar()->isVisible());
    QCOMPARE(scroller->horizontalScrollBar()->maximum(), 977 - scroller->viewport()->width());
    QCOMPARE(scroller->verticalScrollBar()->maximum(), 565 - scroller->viewport()->height());
    // The drawing keeps its size.
    QCOMPARE(form.PaintBox1->size(), QSize(601, 409));
}

void WindowPlacementTest::laterShowingsKeepTheSize()
{
    TForm1 form;
    form.setErrorReporter([](const QString&, const QString&) {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(300, 200);
    // The window system may apply a resize later, so the size is awaited before the form is
    // hidden.
    QTRY_COMPARE(form.size(), QSize(300, 200));
    form.hide();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Fitting the window again at the second showing would replace the 300 x 200 chosen in
    // between.
    QCOMPARE(form.size(), QSize(300, 200));
}

QTEST_MAIN(WindowPlacementTest)
#include "WindowPlacementTest.moc"
