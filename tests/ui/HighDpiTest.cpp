#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QtMath>

#include "Color.h"
#include "PaintBox.h"
#include "ShownForm.h"
#include "TForm1.h"

// Runs with QT_SCALE_FACTOR=2: every device-independent pixel is a 2 x 2
// block of device pixels.
namespace {

constexpr int ratio = 2;

QColor colorOf(mirror::Color color) { return QColor::fromRgb(QRgb(color)); }

// A shown window with its paints counted.
class Session : public ShownForm {
public:
    // A left button event with the mouse at a point of the drawing given in
    // fractions of a pixel, as Qt's X11 platform delivers it: to the window,
    // exact in the window's coordinates, and with the position on the screen
    // rounded to whole device-independent pixels, as QCursor::pos() reads it.
    void button(QEvent::Type type, const QPointF& inDrawing)
    {
        QWindow* window = form.windowHandle();
        const QPointF inWindow = form.PaintBox1->mapTo(&form, inDrawing);
        const QPoint global = window->mapToGlobal(inWindow).toPoint();
        QCursor::setPos(global);
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, inWindow, inWindow, QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }

    void click(const QPointF& press, const QPointF& release)
    {
        button(QEvent::MouseButtonPress, press);
        button(QEvent::MouseButtonRelease, release);
    }

    void clickAt(const QPointF& inDrawing) { click(inDrawing, inDrawing); }

    int rayCount() const { return form.scene().rays().count(); }
};

}  // namespace

class HighDpiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void controlsScaleDrawingKeepsItsSize();
    void drawingPixelIsSharpBlock_data();
    void drawingPixelIsSharpBlock();
    void wholeDrawingShownPixelForPixel();
    void clickMapsToDrawingRow_data();
    void clickMapsToDrawingRow();
    void clickOnTheEdges_data();
    void clickOnTheEdges();
};

void HighDpiTest::initTestCase() { QCOMPARE(qApp->devicePixelRatio(), qreal(ratio)); }

void HighDpiTest::controlsScaleDrawingKeepsItsSize()
{
    Session session;
    QVERIFY(session.show());
    QCOMPARE(session.form.devicePixelRatio(), qreal(ratio));
    QCOMPARE(session.form.size(), QSize(992, 578));
    const QImage window = session.form.grab().toImage();
    QCOMPARE(window.size(), QSize(992, 578) * ratio);
    const QImage button = session.form.CreateBtn->grab().toImage();
    QCOMPARE(button.size(), QSize(145, 25) * ratio);

    QCOMPARE(session.form.PaintBox1->size(), QSize(601, 409));
    QCOMPARE(session.form.PaintBox1->canvas().width(), 601);
    QCOMPARE(session.form.PaintBox1->canvas().height(), 409);
    QCOMPARE(session.form.scene().model().h, 591);
    QCOMPARE(session.form.scene().model().k, 204);
}

void HighDpiTest::drawingPixelIsSharpBlock_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("color");

    // X = 591 - (y - 204)^2 / 400: row 50 lies at 531.71, column 532. The
    // focus dot covers 488..493 x 201..206 around (491, 204) with the axis
    // over its middle row, so its lower half shows the red fill.
    QTest::newRow("curve") << QPoint(532, 50) << QColor(Qt::black);
    QTest::newRow("focus dot below the axis") << QPoint(490, 205) << QColor(Qt::red);
    QTest::newRow("axis") << QPoint(300, 204) << QColor(Qt::black);
    QTest::newRow("background") << QPoint(200, 100) << QColor(Qt::white);
}

void HighDpiTest::drawingPixelIsSharpBlock()
{
    QFETCH(QPoint, pixel);
    QFETCH(QColor, color);

    Session session;
    QVERIFY(session.show());
    QCOMPARE(colorOf(session.form.PaintBox1->canvas().pixel(pixel.x(), pixel.y())), color);
    const QImage shown = session.form.PaintBox1->grab().toImage();
    QCOMPARE(shown.size(), QSize(601 * ratio, 409 * ratio));
    for (int dy = 0; dy < ratio; ++dy)
        for (int dx = 0; dx < ratio; ++dx)
            QCOMPARE(shown.pixelColor(pixel.x() * ratio + dx, pixel.y() * ratio + dy), color);
}

// With rays, tangents and normals the drawing has slanted lines, where any
// smoothing of the scaled image would show as mixed colours.
void HighDpiTest::wholeDrawingShownPixelForPixel()
{
    Session session;
    QVERIFY(session.show());
    const int paints = session.paints;
    for (const int row : {30, 101, 154, 330})
        session.clickAt(QPointF(300, row));
    QVERIFY(session.paintAfter(paints));
    QCOMPARE(session.rayCount(), 4);

    const mirror::RasterCanvas& canvas = session.form.PaintBox1->canvas();
    const QImage shown = session.form.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(canvas.width() * ratio, canvas.height() * ratio));
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb device = shown.pixel(x, y);
            const mirror::Color drawing = canvas.pixel(x / ratio, y / ratio);
            if (device != QRgb(drawing))
                QFAIL(qPrintable(QStringLiteral("device pixel (%1,%2) is %3, drawing pixel (%4,%5) is %6")
                                     .arg(x)
                                     .arg(y)
                                     .arg(QColor(device).name(), QString::number(x / ratio), QString::number(y / ratio),
                                          colorOf(drawing).name())));
        }
    }
}

void HighDpiTest::clickMapsToDrawingRow_data()
{
    QTest::addColumn<qreal>("y");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    // Each drawing row is two device rows; the cursor on the second one is at
    // y + 0.5, which QCursor::pos() rounds to the next row. X = 591 -
    // (y - 204)^2 / 400, rounded half to even.
    QTest::newRow("row 100, upper device row") << qreal(100) << 100 << 564;  // 563.96
    QTest::newRow("row 101, lower device row") << qreal(101.5) << 101 << 564;  // 564.48
    QTest::newRow("row 102, lower device row") << qreal(102.5) << 102 << 565;  // 564.99
    QTest::newRow("axis row, lower device row") << qreal(204.5) << 204 << 591;
    QTest::newRow("top row, lower device row") << qreal(0.5) << 0 << 487;  // 486.96
}

void HighDpiTest::clickMapsToDrawingRow()
{
    QFETCH(qreal, y);
    QFETCH(int, row);
    QFETCH(int, column);

    Session session;
    QVERIFY(session.show());
    const int paints = session.paints;
    session.clickAt(QPointF(300, y));
    QCOMPARE(session.rayCount(), 1);
    QCOMPARE(session.form.scene().rays()[0], (mirror::Point{column, row}));
    QCOMPARE(session.form.scene().model().mirrorColumn(row), column);

    // The incoming ray is red on both device rows of its drawing row and on
    // none of the rows around them.
    QVERIFY(session.paintAfter(paints));
    const QImage shown = session.form.PaintBox1->grab().toImage();
    for (int deviceRow = row * ratio; deviceRow < (row + 1) * ratio; ++deviceRow)
        QCOMPARE(shown.pixelColor(200 * ratio, deviceRow), QColor(Qt::red));
    if (row > 0)
        QCOMPARE(shown.pixelColor(200 * ratio, row * ratio - 1), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(200 * ratio, (row + 1) * ratio), QColor(Qt::white));
}

void HighDpiTest::clickOnTheEdges_data()
{
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<QPointF>("release");
    QTest::addColumn<int>("rays");

    const QPointF middle(300, 100);
    QTest::newRow("released on the last row's lower device row") << middle << QPointF(300, 408.5) << 1;
    QTest::newRow("released on the last column's right device column") << middle << QPointF(600.5, 100) << 1;
    QTest::newRow("released one device row below") << middle << QPointF(300, 409) << 0;
    QTest::newRow("released one device column to the right") << middle << QPointF(601, 100) << 0;
    // Qt hands these to the drawing, whose rounded positions say row or
    // column 0, yet they show no drawing pixel.
    QTest::newRow("the device row above") << QPointF(300, -0.5) << QPointF(300, -0.5) << 0;
    QTest::newRow("the device column to the left") << QPointF(-0.5, 100) << QPointF(-0.5, 100) << 0;
}

// A click needs press and release on device pixels of the drawing.
void HighDpiTest::clickOnTheEdges()
{
    QFETCH(QPointF, press);
    QFETCH(QPointF, release);
    QFETCH(int, rays);

    Session session;
    QVERIFY(session.show());
    session.click(press, release);
    QCOMPARE(session.rayCount(), rays);
    if (rays > 0)
        QCOMPARE(session.form.scene().rays()[0].y, qFloor(release.y()));
}

QTEST_MAIN(HighDpiTest)
#include "HighDpiTest.moc"
