/*
 * Builds live TForm1 windows and checks them against form::window and form::controls, first at
 * rest (texts, places, colours, fonts, start values) and then in use (tabbing, scrolling,
 * resizing, showing again). Each test that needs a window makes its own form and, unless it looks
 * at the state before the first showing, passes it through showForm. Controls are found by their
 * names in the table, and placeIn turns a table entry into the rectangle expected for a given
 * client size. The centring arithmetic is also checked alone, without a window.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "FormBuilder.h"
#include "FormLayout.h"
#include "LogView.h"
#include "PaintBox.h"
#include "RadioGroup.h"
#include "SpinEdit.h"
#include "StaticText.h"
#include "TForm1.h"
#include "WindowPlacement.h"

namespace {

// The live window is compared with the form's table (ui/form/window.json),
// which the web page is made from too.

// A control's place in the window: a docked one spans the width at the
// bottom edge.
QRect placeIn(const QSize& client, const form::Control& control)
{
    // Only the height of a docked entry counts; its left, top and width in the table are ignored.
    // In a client area of 1200 by 700 a docked control of height h starts at y = 700 - h and is
    // 1200 wide.
    if (control.dockedToBottom)
        return QRect(0, client.height() - control.rect.height, client.width(), control.rect.height);
    return QRect(control.rect.left, control.rect.top, control.rect.width, control.rect.height);
}

// Finds the control by its object name at any depth below the form. The result is null when no
// widget bears the name, which controls() checks before it goes on.
QWidget* controlNamed(TForm1& form, std::string_view name) { return form.findChild<QWidget*>(FormBuilder::text(name)); }

// The table keeps a colour as an int of the form 0xRRGGBB. fromRgb makes it opaque whatever the
// top byte holds, so it compares equal to opaque palette and pixel colours. A negative entry must
// be sorted out beforehand.
QColor colour(int rgb) { return QColor::fromRgb(QRgb(rgb)); }

QString textOf(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(widget))
        return memo->toPlainText();
    if (auto* log = qobject_cast<const LogView*>(widget))
        return log->toPlainText();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return spin->text();
    // Widgets of other kinds show no text. The null string returned here compares equal to an
    // empty one, so such a control matches an empty text in the table.
    return QString();
}

// The control that owns the focus widget (the spin edit's line edit, a
// radio group's item).
QWidget* focusOwner(TForm1& form)
{
    QWidget* focus = QApplication::focusWidget();
    // The group's two buttons are listed instead of the group itself, so the result also tells
    // which item has the focus.
    const QList<QWidget*> controls = {form.CreateBtn,
                                      form.SpinEdit1,
                                      form.Memo2,
                                      form.TangentBox,
                                      form.Verbose,
                                      form.Memo1,
                                      form.ShowLinesGrp->button(0),
                                      form.ShowLinesGrp->button(1)};
    // Climbs from the focus widget through its parents to the first listed control. A null focus
    // widget skips the loop and is returned as null.
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (controls.contains(w))
            return w;
    return focus;
}

bool showForm(TForm1& form)
{
    // Set before show(), so that whatever the first showing passes to the reporter already ends in
    // this empty function.
    form.setErrorReporter([](const QString&, const QString&) {});
    form.show();
    // False when the window is not exposed before the wait runs out; callers wrap the call in
    // QVERIFY so that they stop there.
    return QTest::qWaitForWindowExposed(&form);
}

}  // namespace

// Qt Test runs these slots in the order of their declaration, and a slot with a _data partner once
// for each row. The class has no fields, so no test depends on what another left behind.
class FormLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowSettings();
    void controls_data();
    void controls();
    void radioItems();
    void stackingOrder();
    void initialStates();
    void colorsAndFonts();
    void tabOrder();
    void scrollBars_data();
    void scrollBars();
    void onlyTheFooterFollowsResize();
    void centredPosition_data();
    void centredPosition();
    void centredOnScreenWhenFirstShown();
};

void FormLayoutTest::windowSettings()
{
    TForm1 form;
    QVERIFY(showForm(form));
    QCOMPARE(form.windowTitle(), FormBuilder::text(form::window.caption));
    QCOMPARE(form.size(), QSize(form::window.width, form::window.height));
    QCOMPARE(form.font().family(), FormBuilder::text(form::window.fontFamily));
    QCOMPARE(form.font().pixelSize(), form::window.fontPixelSize);
    QVERIFY(!form.font().bold());
    QStringList faces = {FormBuilder::text(form::window.fontFamily)};
    for (std::string_view face : form::window.fontSubstitutes)
        faces << FormBuilder::text(face);
    // font().family() gives only the name that was asked for; QFontInfo tells which family was
    // really found. On a machine without the first choice one of the substitutes is accepted.
    const QString family = QFontInfo(form.font()).family();
    QVERIFY2(faces.contains(family), qPrintable(family));
    // The page places the radio group's items by this height.
    QCOMPARE(QFontMetrics(form.font()).height(), form::window.lineHeight);
    // The face is the desktop's.
    const QColor face = QApplication::palette().color(QPalette::Window);
    QCOMPARE(form.palette().color(QPalette::Window), face);
    // The point must stay clear of controls, since it has to show the bare face. Image pixels
    // equal widget coordinates at a device pixel ratio of 1.
    QCOMPARE(form.grab().toImage().pixelColor(300, 8), face);
}

void FormLayoutTest::controls_data()
{
    QTest::addColumn<int>("index");
    // The row carries only the index, and controls() looks the entry up again. newRow takes a C
    // string, so the names in the table must end in a zero byte.
    for (int i = 0; i < form::count; ++i)
        QTest::newRow(form::controls[i].name.data()) << i;
}

void FormLayoutTest::controls()
{
    QFETCH(int, index);
    const form::Control& expected = form::controls[index];

    TForm1 form;
    QWidget* control = controlNamed(form, expected.name);
    QVERIFY(control);
    // Memo1 is read before the first showing fills it with the log.
    const QString text =
        expected.kind == form::Kind::spinEdit ? QString::number(expected.value) : FormBuilder::text(expected.text);
    QCOMPARE(textOf(control), text);
    QVERIFY(showForm(form));
    // Mapped to the form because geometry() would be relative to the control's parent, the
    // scrolled client area.
    QCOMPARE(QRect(control->mapTo(&form, QPoint(0, 0)), control->size()), placeIn(form.size(), expected));
    QVERIFY(control->isVisible());
    // A radio group is a tab stop through its selected item.
    auto* group = qobject_cast<RadioGroup*>(control);
    // For a radio group the table's value is the index of the selected item.
    QWidget* stop = group ? group->button(expected.value) : control;
    QCOMPARE(bool(stop->focusPolicy() & Qt::TabFocus), expected.tabStop);
}

void FormLayoutTest::radioItems()
{
    TForm1 form;
    QVERIFY(showForm(form));
    for (const form::Control& expected : form::controls) {
        auto* group = qobject_cast<RadioGroup*>(controlNamed(form, expected.name));
        // Checked in both directions: a group must be in the table as one, and an entry of that
        // kind must have become a group.
        QCOMPARE(group != nullptr, expected.kind == form::Kind::radioGroup);
        if (!group)
            continue;
        // Must hold before the loop, which uses the button's number as an index into the table's
        // items; a failed QCOMPARE leaves the function.
        QCOMPARE(std::size_t(group->count()), expected.items.size());
        for (int i = 0; i < group->count(); ++i) {
            QCOMPARE(group->button(i)->text(), FormBuilder::text(expected.items[std::size_t(i)]));
            const form::Rect& place = expected.itemRects[std::size_t(i)];
            QCOMPARE(group->button(i)->geometry(), QRect(place.left, place.top, place.width, place.height));
            // Only the selected item may take Tab, so that the whole group is a single stop in the
            // tab order.
            QCOMPARE(bool(group->button(i)->focusPolicy() & Qt::TabFocus), i == expected.value);
        }
    }
}

void FormLayoutTest::stackingOrder()
{
    TForm1 form;
    QVERIFY(showForm(form));
    QWidget* clientArea = form.PaintBox1->parentWidget();
    QStringList names;
    // Qt keeps sibling widgets in stacking order in children(), the topmost last. Children that
    // are not widgets, such as a layout, have no place in it and are passed over.
    for (QObject* child : clientArea->children())
        if (child->isWidgetType())
            names << child->objectName();
    QStringList expected;
    for (const form::Control& control : form::controls)
        expected << FormBuilder::text(control.name);
    QCOMPARE(names, expected);
    // The link lies over the memo's blank last lines.
    QCOMPARE(clientArea->childAt(700, 226), form.StaticText2);
    // childAt returns the innermost widget, here the memo's viewport, so the memo is its parent.
    QCOMPARE(clientArea->childAt(700, 250)->parentWidget(), form.Memo2);
}

// The form is never shown here: the first showing would write to Memo1, which has to be empty with
// a single line.
void FormLayoutTest::initialStates()
{
    TForm1 form;
    QCOMPARE(form.Memo1->lineCount(), std::size_t(1));
    QVERIFY(form.Memo1->toPlainText().isEmpty());

    for (const form::Control& expected : form::controls) {
        QWidget* control = controlNamed(form, expected.name);
        if (auto* spin = qobject_cast<SpinEdit*>(control))
            QCOMPARE(spin->Value(), expected.value);
        if (auto* group = qobject_cast<RadioGroup*>(control)) {
            QCOMPARE(group->ItemIndex(), expected.value);
            QVERIFY(group->button(expected.value)->isChecked());
        }
        // For a check box any value other than 0 means checked.
        if (auto* box = qobject_cast<QCheckBox*>(control))
            QCOMPARE(box->isChecked(), expected.value != 0);
    }

    // Each line of plain text is one block of the document, and split keeps empty pieces, so blank
    // lines count on both sides: "a\n\nb" gives three pieces and three blocks.
    const QStringList descriptionLines = FormBuilder::text(form::controls[form::Memo2].text).split(u'\n');
    QCOMPARE(form.Memo2->blockCount(), descriptionLines.size());
    for (int i = 0; i < descriptionLines.size(); ++i)
        QCOMPARE(form.Memo2->document()->findBlockByNumber(i).text(), descriptionLines[i]);

    // Memo1 wraps, takes typing and passes Tab on by its nature (LogViewTest).
    QVERIFY(!form.Memo2->isReadOnly());
    QCOMPARE(form.Memo2->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // Otherwise the memo would take the Tab key as typed text, and tabOrder() could not get past
    // it.
    QVERIFY(form.Memo2->tabChangesFocus());
    // The two memos are of different classes, so the list names the base class they share.
    for (QAbstractScrollArea* memo : std::initializer_list<QAbstractScrollArea*>{form.Memo1, form.Memo2})
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(form.Memo2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void FormLayoutTest::colorsAndFonts()
{
    TForm1 form;
    QVERIFY(showForm(form));
    const QString family = FormBuilder::text(form::window.fontFamily);

    for (const form::Control& expected : form::controls) {
        QWidget* control = controlNamed(form, expected.name);
        // A negative paper means that the memo has no colours of its own in the table.
        if (expected.kind == form::Kind::memo && expected.paper >= 0) {
            QCOMPARE(control->palette().color(QPalette::Base), colour(expected.paper));
            QCOMPARE(control->palette().color(QPalette::Text), colour(expected.ink));
        }
        QCOMPARE(control->font().family(), family);
        QCOMPARE(control->font().pixelSize(), form::window.fontPixelSize);
        QCOMPARE(control->font().bold(), expected.bold);
        auto* link = qobject_cast<StaticText*>(control);
        QCOMPARE(link != nullptr, expected.kind == form::Kind::link);
        QCOMPARE(control->font().underline(), link != nullptr);
        if (!link)
            continue;
        // The offscreen face is light: every link keeps its pair.
        QCOMPARE(link->palette().color(QPalette::Window), colour(expected.paper));
        QCOMPARE(link->palette().color(QPalette::WindowText), colour(expected.ink));
        // Without this the label would not paint its Window colour, and the palette check above
        // would say nothing about the screen.
        QVERIFY(link->autoFillBackground());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        // The mask drops the vertical part of the alignment, which the table does not describe.
        QCOMPARE(link->alignment() & Qt::AlignHorizontal_Mask, expected.centred ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    QCOMPARE(form.Memo1->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));

    // On the screen: the memo's yellow around the link, the link's own yellow.
    const QImage window = form.grab().toImage();
    QCOMPARE(window.pixelColor(900, 240), colour(form::controls[form::Memo2].paper));
    QCOMPARE(window.pixelColor(818, 218), colour(form::controls[form::StaticText2].paper));
}

void FormLayoutTest::tabOrder()
{
    TForm1 form;
    QVERIFY(showForm(form));
    // Qt reports a focus widget only while one of the application's windows is active, so the key
    // clicks below need the activation to have arrived.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // The tab stops in the table's order, round to the first again.
    QList<QWidget*> cycle;
    for (const form::Control& expected : form::controls) {
        if (!expected.tabStop)
            continue;
        QWidget* control = controlNamed(form, expected.name);
        auto* group = qobject_cast<RadioGroup*>(control);
        // A group is represented by its selected button, matching what focusOwner returns for it.
        cycle << (group ? group->button(expected.value) : control);
    }
    QVERIFY(cycle.size() > 1);
    QTRY_COMPARE(focusOwner(form), cycle.front());
    // Moves the first stop to the end, as the focus is already there: A, B, C becomes B, C, A,
    // which is what three Tabs must reach in turn.
    cycle << cycle.takeFirst();
    for (QWidget* expected : cycle) {
        // Sent to the widget that has the focus, which may be an inner one such as the spin edit's
        // line edit; focusOwner leads back from there to the control.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusOwner(form), expected);
    }

    // Within the radio group the selected item takes the focus.
    form.ShowLinesGrp->setItemIndex(0);
    form.Memo2->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusOwner(form), form.ShowLinesGrp->button(0));
    // One Tab leaves the group without stopping at item 1, so two Backtabs from TangentBox lead
    // through the group back to Memo2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusOwner(form), form.TangentBox);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focusOwner(form), form.Memo2);
}

void FormLayoutTest::scrollBars_data()
{
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");

    const QSize contents(form::window.contentWidth, form::window.contentHeight);
    QTest::newRow("design size") << QSize(form::window.width, form::window.height) << false << false;
    QTest::newRow("exactly the contents") << contents << false << false;
    // A horizontal bar takes its height from the viewport. The 55 spare rows make room for it, so
    // that it does not bring up the vertical bar as well.
    QTest::newRow("one column short") << contents + QSize(-1, 55) << true << false;
    // The same the other way round: 43 spare columns make room for the vertical bar's width.
    QTest::newRow("one row short") << contents + QSize(43, -1) << false << true;
    QTest::newRow("both short") << QSize(700, 400) << true << true;
    QTest::newRow("larger") << QSize(1300, 900) << false << false;
}

void FormLayoutTest::scrollBars()
{
    QFETCH(QSize, clientSize);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);

    TForm1 form;
    QVERIFY(showForm(form));
    form.resize(clientSize);
    // The window system may apply the new size later, so size and bars are polled until they match
    // or time runs out.
    QTRY_COMPARE(form.size(), clientSize);
    QScrollArea* scroller = form.clientScroller();
    QTRY_COMPARE(scroller->horizontalScrollBar()->isVisible(), horizontal);
    QTRY_COMPARE(scroller->verticalScrollBar()->isVisible(), vertical);
    // The bar must reach just far enough to show the last column: a viewport one pixel narrower
    // than the contents gives a maximum of 1.
    if (horizontal)
        QCOMPARE(scroller->horizontalScrollBar()->maximum(), form::window.contentWidth - scroller->viewport()->width());
    if (vertical)
        QCOMPARE(scroller->verticalScrollBar()->maximum(), form::window.contentHeight - scroller->viewport()->height());
}

void FormLayoutTest::onlyTheFooterFollowsResize()
{
    TForm1 form;
    QVERIFY(showForm(form));
    QMap<QWidget*, QRect> before;
    QList<const form::Control*> docked;
    for (const form::Control& control : form::controls)
        if (control.dockedToBottom)
            docked << &control;
        else
            before[controlNamed(form, control.name)] = controlNamed(form, control.name)->geometry();
    // With no docked control in the table the loops over them would pass without checking
    // anything.
    QVERIFY(!docked.isEmpty());

    form.resize(1200, 700);
    for (const form::Control* control : docked) {
        QWidget* widget = controlNamed(form, control->name);
        QTRY_COMPARE(QRect(widget->mapTo(&form, QPoint(0, 0)), widget->size()), placeIn(QSize(1200, 700), *control));
    }
    for (auto place = before.cbegin(); place != before.cend(); ++place)
        QCOMPARE(place.key()->geometry(), place.value());

    // Smaller than the contents: the footer stays below the drawing.
    form.resize(700, 400);
    const QSize contents(form::window.contentWidth, form::window.contentHeight);
    // Here the client area keeps the size of the contents and is scrolled within the window, so
    // the footer is measured in its parent's coordinates and expected at the bottom of the
    // contents.
    for (const form::Control* control : docked)
        QTRY_COMPARE(controlNamed(form, control->name)->geometry(), placeIn(contents, *control));
    for (auto place = before.cbegin(); place != before.cend(); ++place)
        QCOMPARE(place.key()->geometry(), place.value());
}

void FormLayoutTest::centredPosition_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("topLeft");

    // Half of what the frame leaves free on each axis: (1920 - 1008) / 2 = 456 and (1080 - 614) /
    // 2 = 233.
    QTest::newRow("full hd") << QRect(0, 0, 1920, 1080) << QSize(1008, 614) << QPoint(456, 233);
    // Halves are cut off: 289 / 2 gives 144 and 447 / 2 gives 223.
    QTest::newRow("odd remainder") << QRect(0, 0, 1281, 1025) << QSize(992, 578) << QPoint(144, 223);
    // The screen's own origin is added: 1920 + (1280 - 1008) / 2.
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QSize(1008, 614) << QPoint(1920 + 136, 205);
    // A frame wider than the screen starts at its left edge instead of at -96, while the height is
    // still centred: (600 - 578) / 2 = 11.
    QTest::newRow("too narrow") << QRect(0, 0, 800, 600) << QSize(992, 578) << QPoint(0, 11);
    QTest::newRow("too small") << QRect(0, 0, 640, 480) << QSize(1008, 614) << QPoint(0, 0);
}

void FormLayoutTest::centredPosition()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, frame);
    QFETCH(QPoint, topLeft);
    QCOMPARE(WindowPlacement::centredPosition(screen, frame), topLeft);
}

void FormLayoutTest::centredOnScreenWhenFirstShown()
{
    TForm1 form;
    QVERIFY(showForm(form));
    // The whole screen counts, including any part the desktop keeps for panels.
    const QRect screen = form.screen()->geometry();
    // Read after the showing, when the size of the window's frame is known.
    const QSize frame = form.frameGeometry().size();
    const QPoint expected(screen.left() + qMax(0, (screen.width() - frame.width()) / 2),
                          screen.top() + qMax(0, (screen.height() - frame.height()) / 2));
    QCOMPARE(form.frameGeometry().topLeft(), expected);

    // Later showings leave the place alone.
    form.hide();
    // Moved off the centre by a different amount on each axis, so that centring again on the
    // second showing would be noticed.
    form.move(expected + QPoint(5, 7));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.frameGeometry().topLeft(), expected + QPoint(5, 7));
}

QTEST_MAIN(FormLayoutTest)
#include "FormLayoutTest.moc"
