#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <tuple>
#include <vector>

#include "ColourPair.h"
#include "Contrast.h"
#include "ControlEdgeStyle.h"
#include "PaintBox.h"
#include "RadioGroup.h"
#include "SpinEdit.h"
#include "StaticText.h"
#include "TForm1.h"

// The window under the desktop's light and dark palettes, measured on the
// rendered pixels: every control's text must stand out from its own
// background by at least 4.5:1, the edges of the controls and the marks of
// their states by at least 3:1.
namespace {

// The palette that Qt's GTK 3 theme gives for Adwaita:dark.
QPalette darkPalette()
{
    const QColor text(0xF0, 0xF0, 0xF0);
    QPalette palette(text, QColor(0x32, 0x32, 0x32), QColor(0x4B, 0x4B, 0x4B), QColor(0x21, 0x21, 0x21),
                     QColor(0x26, 0x26, 0x26), text, QColor(0x4B, 0x4B, 0x4B), QColor(0x24, 0x24, 0x24),
                     QColor(0x32, 0x32, 0x32));
    palette.setColor(QPalette::Midlight, QColor(0x2A, 0x2A, 0x2A));
    palette.setColor(QPalette::Shadow, QColor(0x19, 0x19, 0x19));
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x82, 0x82, 0x82));
    palette.setColor(QPalette::Link, QColor(0x30, 0x8C, 0xC6));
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

// A control by its object name, or a radio group's item by its text.
QWidget* findControl(TForm1& form, const QString& name)
{
    if (auto* widget = form.findChild<QWidget*>(name))
        return widget;
    for (int i = 0; i < form.ShowLinesGrp->count(); ++i)
        if (form.ShowLinesGrp->button(i)->text() == name)
            return form.ShowLinesGrp->button(i);
    return nullptr;
}

// The window shown under the palette, set before or while it is shown.
bool showThemed(TForm1& form, const QPalette& palette, bool changedWhileShown)
{
    if (!changedWhileShown)
        QApplication::setPalette(palette);
    form.setErrorReporter([](const QString&, const QString&) {});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    if (changedWhileShown) {
        // The change reaches the widgets through posted events.
        QApplication::setPalette(palette);
        return QTest::qWaitFor(
            [&] { return form.palette().color(QPalette::Window) == palette.color(QPalette::Window); }, 1000);
    }
    return true;
}

// Into the radio group's frame: at the left, right and bottom edges beside
// the second item, and down the column between the title's end and the
// right edge, from the face above the frame to the second item.
std::vector<contrast::Crossing> groupCrossings(const TForm1& form, const RadioGroup* group, qreal ratio)
{
    const QRect r = group->rect();
    const int second = group->button(1)->geometry().top();
    const int middle = (second + r.bottom()) / 2;
    const auto at = [&](int x, int y) { return contrast::pixelOf(&form, group, QPoint(x, y), ratio); };
    return {
        {at(r.left() - 3, middle), at(r.left() + 2, middle)},
        {at(r.right() + 3, middle), at(r.right() - 2, middle)},
        {at(r.center().x(), r.bottom() + 3), at(r.center().x(), r.bottom() - 2)},
        {at(r.right() - 16, r.top()), at(r.right() - 16, second)},
    };
}

}  // namespace

class ThemeContrastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void textStandsOut_data();
    void textStandsOut();
    void controlEdgesStandOut_data();
    void controlEdgesStandOut();
    void footerLinkColour_data();
    void footerLinkColour();

private:
    QPalette original;
};

// The window's own style, as the program installs it.
void ThemeContrastTest::initTestCase()
{
    ControlEdgeStyle::install();
    QVERIFY(qobject_cast<ControlEdgeStyle*>(QApplication::style()));
    original = QApplication::palette();
}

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
    const QColor none;
    struct Row {
        const char* control;
        int role;
        QColor fixed;
        // The one theme of the row, or both.
        const char* theme = nullptr;
    };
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
        // The footer's blue reads on the light face, not on the dark one.
        {"StaticText1", -1, classicFace, "light"},
        {"StaticText1", QPalette::Window, none, "dark"},
    };
    for (const char* theme : {"light", "dark"})
        for (const bool changed : {false, true})
            for (const Row& row : rows)
                if (!row.theme || qstrcmp(row.theme, theme) == 0)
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
    TForm1 form;
    QVERIFY(showThemed(form, palette, changedWhileShown));
    QWidget* widget = findControl(form, control);
    QVERIFY(widget);

    const QImage window = form.grab().toImage();
    const qreal ratio = window.devicePixelRatio();
    const QRect area = textArea(form, widget);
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
    QVERIFY2(measure.ratio >= 4.5,
             qPrintable(QStringLiteral("text %1 on %2 has a contrast of %3:1")
                            .arg(measure.text.name(), measure.background.name())
                            .arg(measure.ratio, 0, 'f', 2)));
}

// What must be seen of a control: its edge against the face around it and,
// for a check box or radio button, the mark of its state against the box.
void ThemeContrastTest::controlEdgesStandOut_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("changedWhileShown");
    QTest::addColumn<QString>("control");
    // An indicator's state (on, off), the edge of a frame ("edge") or the
    // spin edit's arrows.
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("focused");

    struct Row {
        const char* control;
        const char* part;
        bool focused;
    };
    const QList<Row> rows = {
        // Check boxes and radio buttons, on and off, and with the focus.
        {"TangentBox", "on", false},
        {"TangentBox", "off", false},
        {"TangentBox", "on", true},
        {"Verbose", "on", false},
        {"Verbose", "off", false},
        {"Incoming Ray", "on", false},
        {"Incoming Ray", "off", false},
        {"Incoming Ray", "on", true},
        {"Ray + Reflected", "on", false},
        {"Ray + Reflected", "off", false},
        // The borders, plain and with the focus, and the arrows.
        {"CreateBtn", "edge", false},
        {"CreateBtn", "edge", true},
        {"SpinEdit1", "edge", false},
        {"SpinEdit1", "edge", true},
        {"SpinEdit1", "arrows", false},
        {"Memo1", "edge", false},
        {"Memo2", "edge", false},
        {"ShowLinesGrp", "edge", false},
    };
    for (const char* theme : {"light", "dark"})
        for (const bool changed : {false, true})
            for (const Row& row : rows)
                QTest::addRow("%s%s, %s %s%s", theme, changed ? " while shown" : "", row.control, row.part,
                              row.focused ? ", keyboard focus" : "")
                    << theme << changed << row.control << row.part << row.focused;
}

void ThemeContrastTest::controlEdgesStandOut()
{
    QFETCH(QString, theme);
    QFETCH(bool, changedWhileShown);
    QFETCH(QString, control);
    QFETCH(QString, part);
    QFETCH(bool, focused);

    TForm1 form;
    QVERIFY(showThemed(form, themePalette(theme), changedWhileShown));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget* widget = findControl(form, control);
    QVERIFY(widget);

    auto* button = qobject_cast<QAbstractButton*>(widget);
    const bool indicator = part == QStringLiteral("on") || part == QStringLiteral("off");
    if (indicator) {
        QVERIFY(button);
        const bool on = part == QStringLiteral("on");
        if (auto* radio = qobject_cast<QRadioButton*>(button); radio && !on)
            form.ShowLinesGrp->setItemIndex(radio == form.ShowLinesGrp->button(0) ? 1 : 0);
        else
            button->setChecked(on);
        QCOMPARE(button->isChecked(), on);
    }
    // The focus as the keyboard gives it (a mnemonic), which shows the focus
    // edge; otherwise no control has the focus.
    if (focused) {
        widget->setFocus(Qt::ShortcutFocusReason);
        QTRY_VERIFY(widget->hasFocus());
    } else if (QWidget* focus = QApplication::focusWidget()) {
        focus->clearFocus();
    }

    const QImage window = form.grab().toImage();
    const qreal ratio = window.devicePixelRatio();
    const int gap = qRound(3 * ratio);
    const int depth = qRound(2 * ratio);
    std::vector<contrast::Crossing> crossings;
    if (indicator) {
        // The pixels beside the box are the face; further to the right a
        // focus frame may lie round the label.
        const QRect box = contrast::pixelsOf(&form, widget, contrast::indicatorRect(button), ratio);
        crossings = contrast::sideCrossings(box, qRound(ratio), depth);
        // Inside the edge, within the circle of a radio button: the box's
        // fill, and the mark when it is on.
        const int inset = qobject_cast<QRadioButton*>(button) ? box.width() * 3 / 10 : depth;
        const contrast::Measure mark = contrast::measureText(window, box.adjusted(inset, inset, -inset, -inset), 4);
        qInfo("%s mark %s", qPrintable(part), qPrintable(contrast::describe(mark)));
        if (part == QStringLiteral("on"))
            QVERIFY2(mark.ratio >= 3, qPrintable(QStringLiteral("the mark is ") + contrast::describe(mark)));
        else
            QVERIFY2(mark.ratio < 1.5, qPrintable(QStringLiteral("an empty box shows ") + contrast::describe(mark)));
    } else if (part == QStringLiteral("arrows")) {
        auto* spin = qobject_cast<SpinEdit*>(widget);
        QVERIFY(spin);
        for (const QStyle::SubControl arrow : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            // The button's face and arrow, inside the edges around it.
            const QRect face =
                contrast::pixelsOf(&form, spin, contrast::spinButtonRect(spin, arrow).adjusted(1, 1, -1, -1), ratio);
            const contrast::Measure measure = contrast::measureText(window, face, 4);
            qInfo("arrow %s", qPrintable(contrast::describe(measure)));
            QVERIFY2(measure.ratio >= 3, qPrintable(QStringLiteral("an arrow is ") + contrast::describe(measure)));
        }
        return;
    } else if (auto* group = qobject_cast<RadioGroup*>(widget)) {
        crossings = groupCrossings(form, group, ratio);
    } else {
        crossings = contrast::sideCrossings(contrast::pixelsOf(&form, widget, widget->rect(), ratio), gap, depth);
    }
    const contrast::Measure edge = contrast::measureEdge(window, crossings);
    qInfo("edge %s", qPrintable(contrast::describe(edge)));
    // The face around the control is the desktop's.
    QCOMPARE(edge.background, form.palette().color(QPalette::Window));
    QVERIFY2(edge.ratio >= 3, qPrintable(QStringLiteral("the edge is ") + contrast::describe(edge)));
}

// The footer keeps its blue where blue reads on the desktop's face, and
// otherwise takes the face and the desktop's link colour, raised no further
// than 4.5:1 needs.
void ThemeContrastTest::footerLinkColour_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");

    const QColor blue(0x00, 0x00, 0xFF);
    QTest::newRow("light") << themePalette(QStringLiteral("light")) << QColor(0xF0, 0xF0, 0xF0) << blue;
    QPalette readableLink = darkPalette();
    readableLink.setColor(QPalette::Link, QColor(0x66, 0xB3, 0xFF));
    QTest::newRow("dark, a link colour of 5.8:1")
        << readableLink << QColor(0x32, 0x32, 0x32) << QColor(0x66, 0xB3, 0xFF);
    // Adwaita's dark link colour, 3.5:1 on its face: raised (no text given).
    QTest::newRow("dark, a link colour of 3.5:1") << darkPalette() << QColor(0x32, 0x32, 0x32) << QColor();
}

void ThemeContrastTest::footerLinkColour()
{
    QFETCH(QPalette, palette);
    QFETCH(QColor, background);
    QFETCH(QColor, text);

    for (const bool changedWhileShown : {false, true}) {
        QApplication::setPalette(original);
        TForm1 form;
        QVERIFY(showThemed(form, palette, changedWhileShown));
        const QPalette& shown = form.StaticText1->palette();
        QCOMPARE(shown.color(QPalette::Window), background);
        QVERIFY(form.StaticText1->autoFillBackground());
        const QColor link = shown.color(QPalette::WindowText);
        if (text.isValid()) {
            QCOMPARE(link, text);
            continue;
        }
        const QColor desktopLink = palette.color(QPalette::Link);
        const double value = contrast::ratio(link, background);
        qInfo("footer link %s on %s, %.2f:1", qPrintable(link.name()), qPrintable(background.name()), value);
        QVERIFY(value >= 4.5 && value < 4.6);
        // Towards white from the link colour, keeping its hue.
        QVERIFY(link.lightness() > desktopLink.lightness());
        QVERIFY(qAbs(link.hslHue() - desktopLink.hslHue()) <= 4);
    }
}

QTEST_MAIN(ThemeContrastTest)
#include "ThemeContrastTest.moc"
