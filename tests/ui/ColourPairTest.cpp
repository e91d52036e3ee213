#include <QColor>
#include <QTest>
#include <tuple>

#include "ColourPair.h"
#include "Contrast.h"

// A text colour and its background: their contrast as WCAG defines it, and
// the text moved towards black or white until it reaches a ratio.
class ColourPairTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contrastAsTheWcagDefineIt_data();
    void contrastAsTheWcagDefineIt();
    void raisedContrast_data();
    void raisedContrast();
};

void ColourPairTest::contrastAsTheWcagDefineIt_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("expected");

    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("a colour on itself") << QColor(0x30, 0x8C, 0xC6) << QColor(0x30, 0x8C, 0xC6) << 1.0;
    // The lightest grey that keeps 4.5:1 on white, and the next one.
    QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.59;
    QTest::newRow("#242424 on #323232") << QColor(0x24, 0x24, 0x24) << QColor(0x32, 0x32, 0x32) << 1.21;
}

void ColourPairTest::contrastAsTheWcagDefineIt()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, expected);
    QVERIFY(qAbs(ColourPair(b, a).contrast() - expected) < 0.005);
}

void ColourPairTest::raisedContrast_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<double>("minimum");
    // The colour the text must end at, or none where the ratio is checked.
    QTest::addColumn<QColor>("expected");

    QTest::newRow("reaches it already") << QColor(0xEF, 0xEF, 0xEF) << QColor(0x60, 0x60, 0x60) << 3.0
                                        << QColor(0x60, 0x60, 0x60);
    QTest::newRow("darker on a light face") << QColor(0xEF, 0xEF, 0xEF) << QColor(0xAA, 0xAA, 0xAA) << 3.0 << QColor();
    QTest::newRow("across a dark face") << QColor(0x32, 0x32, 0x32) << QColor(0x24, 0x24, 0x24) << 3.0 << QColor();
    QTest::newRow("lighter on a dark face") << QColor(0x32, 0x32, 0x32) << QColor(0x30, 0x8C, 0xC6) << 4.5 << QColor();
    QTest::newRow("the text on pale yellow") << QColor(0xFF, 0xFF, 0xDD) << QColor(0xC0, 0xC0, 0x80) << 4.5 << QColor();
    // Grey #777777 has 4.68:1 to black and 4.49:1 to white: 7:1 is beyond.
    QTest::newRow("out of reach") << QColor(0x77, 0x77, 0x77) << QColor(0x80, 0x80, 0x80) << 7.0 << QColor(Qt::black);
}

void ColourPairTest::raisedContrast()
{
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(double, minimum);
    QFETCH(QColor, expected);

    const ColourPair raised = ColourPair(background, text).raisedTo(minimum);
    QCOMPARE(raised.background(), background);
    if (expected.isValid()) {
        QCOMPARE(raised.text(), expected);
        return;
    }
    const double value = contrast::ratio(raised.text(), background);
    QVERIFY2(value >= minimum && value < minimum + 0.1,
             qPrintable(QStringLiteral("%1 on %2 at %3:1").arg(raised.text().name(), background.name()).arg(value)));
    // Moved straight towards black or white: the channels keep their order.
    const auto order = [](const QColor& c) {
        return std::make_tuple(c.red() < c.green(), c.green() < c.blue(), c.red() < c.blue());
    };
    QVERIFY(order(raised.text()) == order(text));
}

QTEST_MAIN(ColourPairTest)
#include "ColourPairTest.moc"
