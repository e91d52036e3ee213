/*
 * Checks the application's icon in two ways: the list of sizes it offers, and the colour of chosen
 * pixels once it is rendered. The pixel test runs once for each row of its data function, which
 * scales points of the drawing's grid to the tested side. Each test asks DesktopIdentity for the
 * icon itself, so they share no state.
 */
#include <QApplication>
#include <QTest>

#include "DesktopIdentity.h"

// The icon is drawn on a 128 x 128 grid: a white plate with rounded corners,
// the mirror X = 112 - (Y - 64)^2 / 104 in black, the red rays on rows 38
// and 90, and the red focus dot at (86, 64).
class WindowIconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hasEverySize();
    void rendersTheMirror_data();
    void rendersTheMirror();
};

void WindowIconTest::hasEverySize()
{
    const QIcon icon = DesktopIdentity::icon();
    QVERIFY(!icon.isNull());
    QList<QSize> expected;
    for (const int side : DesktopIdentity::iconSizes())
        expected.append(QSize(side, side));
    // List equality includes the order, so iconSizes() must list the sides in the order in which
    // the icon reports its sizes.
    QCOMPARE(icon.availableSizes(), expected);
    QVERIFY(expected.contains(QSize(16, 16)));
    QVERIFY(expected.contains(QSize(256, 256)));
}

void WindowIconTest::rendersTheMirror_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("color");

    for (const int side : {64, 128, 256}) {
        // Integer division: at side 64 the upper ray's (50, 38) becomes (25, 19) and the corner's
        // (1, 1) becomes (0, 0).
        const auto at = [side](int x, int y) { return QPoint(x * side / 128, y * side / 128); };
        const QByteArray size = QByteArray::number(side);
        QTest::newRow(size + " focus") << side << at(86, 64) << QColor(Qt::red);
        QTest::newRow(size + " vertex") << side << at(112, 64) << QColor(Qt::black);
        QTest::newRow(size + " upper ray") << side << at(50, 38) << QColor(Qt::red);
        QTest::newRow(size + " lower ray") << side << at(50, 90) << QColor(Qt::red);
        QTest::newRow(size + " plate") << side << at(50, 64) << QColor(Qt::white);
        QTest::newRow(size + " outside the rounded corner") << side << at(1, 1) << QColor(Qt::transparent);
    }
}

void WindowIconTest::rendersTheMirror()
{
    QFETCH(int, side);
    QFETCH(QPoint, point);
    QFETCH(QColor, color);

    const QImage image = DesktopIdentity::icon().pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    // QIcon may return a smaller pixmap than asked for, and the point would then miss its feature.
    QCOMPARE(image.size(), QSize(side, side));
    QCOMPARE(image.pixelColor(point).rgba(), color.rgba());
}

QTEST_MAIN(WindowIconTest)
#include "WindowIconTest.moc"
