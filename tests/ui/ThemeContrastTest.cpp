/*
 * Renders the whole window into an image and measures text and background colours where a given
 * control draws its text. Each row names a control, a palette and whether that palette is set
 * before the window is built or while it is shown. textStandsOut() finds the control, textArea()
 * gives its text rectangle in window coordinates, and that rectangle, scaled to image pixels, goes
 * to contrast::measureText(). The application's palette is shared by all rows, so it is saved once
 * at the start and put back after each of them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>

#include "Contrast.h"
#include "PaintBox.h"
#include "RadioGroup.h"
#include "SpinEdit.h"
#include "StaticText.h"
#include "TForm1.h"

// The window's text under the desktop's light and dark palettes, measured on
// the rendered pixels: every control's text must stand out from its own
// background by at least 4.5:1.
namespace {

// The palette that Qt's GTK 3 theme gives for Adwaita:dark.
QPalette darkPalette()
{
    const QColor text(0xF0, 0xF0, 0xF0);
    // The constructor takes window text, button, light, dark, mid, text, bright text, base and
    // window in this order. Base and window, the last two, are the backgrounds that the table
    // compares by role.
    QPalette palette(text, QColor(0x32, 0x32, 0x32), QColor(0x4B, 0x4B, 0x4B), QColor(0x21, 0x21, 0x21),
                     QColor(0x26, 0x26, 0x26), text, QColor(0x4B, 0x4B, 0x4B), QColor(0x24, 0x24, 0x24),
                     QColor(0x32, 0x32, 0x32));
    // These roles have no parameter in the constructor. Without a colour group setColor() sets
    // them for active, inactive and disabled widgets alike.
    palette.setColor(QPalette::Midlight, QColor(0x2A, 0x2A, 0x2A));
    palette.setColor(QPalette::Shadow, QColor(0x19, 0x19, 0x19));
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x82, 0x82, 0x82));
    return palette;
}

QPalette themePalette(const QString& theme)
{
    // Any name other than "dark" gives the style's own light palette, not the one the desktop had
    // set.
    return theme == QStringLiteral("dark") ? darkPalette() : QApplication::style()->standardPalette();
}

// Where a control draws its text, in the window's coordinates: the label or
// edit area without frames, indicators or the button's bevel.
QRect textArea(const TForm1& form, QWidget* control)
{
    // Controls that match none of the types below, such as the labels, keep their whole rectangle.
    QRect area = control->rect();
    QStyle* style = control->style();
    if (qobject_cast<QPushButton*>(control)) {
        area.adjust(4, 4, -4, -4);
    } else if (qobject_cast<QCheckBox*>(control)) {
        // Moves only the left edge, past the indicator: a width of 13 and a spacing of 6 would
        // start the area at 19. The indicator's own colours would otherwise be measured along with
        // the text.
        area.setLeft(style->pixelMetric(QStyle::PM_IndicatorWidth)
                     + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
    } else if (qobject_cast<QRadioButton*>(control)) {
        area.setLeft(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
                     + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing));
    } else if (qobject_cast<QGroupBox*>(control)) {
        // The caption above the frame.
        area.setHeight(control->fontMetrics().height());
    } else if (auto* spin = qobject_cast<SpinEdit*>(control)) {
        QLineEdit* line = spin->findChild<QLineEdit*>();
        area = QRect(line->mapTo(control, QPoint(0, 0)), line->size());
    } else if (auto* memo = qobject_cast<QAbstractScrollArea*>(control)) {
        // Leaves out the frame. QRect's bottom edge is inclusive, hence the - 1 for Memo2: a link
        // starting at y = 80 makes 79 the area's last row.
        area = QRect(memo->viewport()->mapTo(control, QPoint(0, 0)), memo->viewport()->size());
        // The description's text ends above the link that lies over it.
        if (memo == form.Memo2)
            area.setBottom(control->mapFrom(&form, form.StaticText2->mapTo(&form, QPoint(0, 0))).y() - 1);
    }
    return QRect(control->mapTo(&form, area.topLeft()), area.size());
}

}  // namespace

class ThemeContrastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void textStandsOut_data();
    void textStandsOut();

private:
    QPalette original;
};

void ThemeContrastTest::initTestCase() { original = QApplication::palette(); }

// Runs after every row, also after a failed one, so a dark palette cannot leak into the next.
void ThemeContrastTest::cleanup() { QApplication::setPalette(original); }

void ThemeContrastTest::textStandsOut_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("changedWhileShown");
    QTest::addColumn<QString>("control");
    // The background the text must stand on: a role of the desktop's
    // palette, a fixed colour, or nothing to compare (the button's gradient).
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("fixedBackground");

    const QColor paleYellow(0xFF, 0xFF, 0xDD);
    const QColor classicFace(0xF0, 0xF0, 0xF0);
    // A default QColor is invalid, which turns the comparison with a fixed background off, as a
    // role of -1 does for the palette.
    const QColor none;
    struct Row {
        const char* control;
        int role;
        QColor fixed;
    };
    // The first column is an object name, except for the two radio buttons, which are given by
    // their captions. Fixed backgrounds must be the same under both themes.
    const QList<Row> rows = {
        {"Label1", QPalette::Window, none},
        {"Label2", QPalette::Window, none},
        {"CreateBtn", -1, none},
        {"SpinEdit1", QPalette::Base, none},
        {"ShowLinesGrp", QPalette::Window, none},
        {"Incoming Ray", -1, none},
        {"Ray + Reflected", -1, none},
        {"TangentBox", QPalette::Window, none},
        {"Verbose", QPalette::Window, none},
        {"Memo1", QPalette::Base, none},
        {"Memo2", -1, paleYellow},
        {"StaticText2", -1, paleYellow},
        {"StaticText1", -1, classicFace},
    };
    // Two themes, two moments of setting the palette and 13 controls make 52 rows.
    for (const char* theme : {"light", "dark"})
        for (const bool changed : {false, true})
            for (const Row& row : rows)
                QTest::addRow("%s%s, %s", theme, changed ? " while shown" : "", row.control)
                    << theme << changed << row.control << row.role << row.fixed;
}

void ThemeContrastTest::textStandsOut()
{
    QFETCH(QString, theme);
    QFETCH(bool, changedWhileShown);
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QColor, fixedBackground);

    const QPalette palette = themePalette(theme);
    if (!changedWhileShown)
        QApplication::setPalette(palette);
    TForm1 form;
    // Takes the error reports and drops them, so that none is shown over the run.
    form.setErrorReporter([](const QString&, const QString&) {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (changedWhileShown) {
        // The change reaches the widgets through posted events.
        QApplication::setPalette(palette);
        // Without this wait the image could still show the old colours, and the row would measure
        // the wrong theme.
        QTRY_COMPARE_WITH_TIMEOUT(form.palette().color(QPalette::Window), palette.color(QPalette::Window), 1000);
    }

    QWidget* widget = form.findChild<QWidget*>(control);
    // Runs only if no widget has the given object name, and stops at the first button whose
    // caption matches.
    for (int i = 0; !widget && i < form.ShowLinesGrp->count(); ++i)
        if (form.ShowLinesGrp->button(i)->text() == control)
            widget = form.ShowLinesGrp->button(i);
    QVERIFY(widget);

    const QImage window = form.grab().toImage();
    const qreal ratio = window.devicePixelRatio();
    const QRect area = textArea(form, widget);
    // The image is in device pixels: at a ratio of 2 an area starting at x = 16 starts at 32 and
    // is twice as wide.
    const QRect pixels(QPoint(qRound(area.left() * ratio), qRound(area.top() * ratio)), area.size() * ratio);
    const contrast::Measure measure = contrast::measureText(window, pixels);
    qInfo("text %s on %s, %.2f:1", qPrintable(measure.text.name()), qPrintable(measure.background.name()),
          measure.ratio);

    // The face is the desktop's, a fixed background keeps its colour.
    QCOMPARE(window.pixelColor(QPoint(300, 8) * ratio), palette.color(QPalette::Window));
    if (role >= 0)
        QCOMPARE(measure.background, palette.color(QPalette::ColorRole(role)));
    if (fixedBackground.isValid())
        QCOMPARE(measure.background, fixedBackground);
    // Applies to every row, including those without a background to compare, such as the push
    // button.
    QVERIFY2(measure.ratio >= 4.5,
             qPrintable(QStringLiteral("text %1 on %2 has a contrast of %3:1")
                            .arg(measure.text.name(), measure.background.name())
                            .arg(measure.ratio, 0, 'f', 2)));
}

QTEST_MAIN(ThemeContrastTest)
#include "ThemeContrastTest.moc"
