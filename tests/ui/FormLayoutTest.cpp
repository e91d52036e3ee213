/*
 * Compares a freshly built TForm1 with fixed expectations: place, text, colours, fonts, focus
 * order and stacking of its controls, and how the form scrolls, resizes and centres itself. Tests
 * that need a window build their own form on the stack, so nothing carries over from one to the
 * next. Most call showForm first, because layout, focus and painting settle only once the window
 * is up; the initial texts are read before that, while the log is still empty. Coordinates are
 * either the form's or the client area's inside its scroller, and the two agree as long as nothing
 * is scrolled.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "LogView.h"
#include "PaintBox.h"
#include "RadioGroup.h"
#include "SpinEdit.h"
#include "StaticText.h"
#include "TForm1.h"
#include "WindowPlacement.h"

namespace {

const QString footerText = QStringLiteral("Tovanel by the Tovanel developers - visit the home page");

// Expected text of Memo2, one entry per line. Trailing blanks and the empty last lines belong to
// it: controls_data joins the entries with line breaks and initialStates compares them block by
// block.
const QStringList descriptionLines = {
    "Parabolas have the characteristic of reflecting ",
    "sounds or light to a common point.  The focal ",
    "length of the mirror is determined by how rapidly is ",
    "width (diameter) increases with increasing ",
    "distance from the vertex. ",
    "",
    "This program was written to explore the ",
    "mathematics of parallel rays reflecting to a ",
    "common focal point. ",
    "",
    "For a complete description of the math, go to",
    "",
    "  ",
};

// Reads the visible text of a control whatever its class. qobject_cast gives null for a class that
// does not match, so the first cast that succeeds decides.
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
    // A widget of none of these classes gives a null QString, which compares equal to an empty
    // one.
    return QString();
}

// The control that owns the focus widget (the spin edit's line edit, a
// radio group's item).
QWidget* focusOwner(TForm1& form)
{
    // Null while no widget of the application has the focus; the loop is then skipped and null is
    // returned.
    QWidget* focus = QApplication::focusWidget();
    // The radio items are listed one by one, not as their group, so that tabOrder can tell which
    // of them has the focus.
    const QList<QWidget*> controls = {form.CreateBtn,
                                      form.SpinEdit1,
                                      form.Memo2,
                                      form.TangentBox,
                                      form.Verbose,
                                      form.Memo1,
                                      form.ShowLinesGrp->button(0),
                                      form.ShowLinesGrp->button(1)};
    // Climbs from the focus widget towards the window and stops at the first listed control: from
    // the spin edit's inner line edit, for example, to SpinEdit1.
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (controls.contains(w))
            return w;
    return focus;
}

// Shows the form and waits until it is exposed; false means the wait timed out, so callers wrap
// the call in QVERIFY. The reporter that discards its arguments is set before the showing, so that
// it already serves the first paint.
bool showForm(TForm1& form)
{
    form.setErrorReporter([](const QString&, const QString&) {});
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

}  // namespace

class FormLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowSettings();
    void controls_data();
    void controls();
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
    QCOMPARE(form.windowTitle(), QStringLiteral("Tovanel  Version 3.1 "));
    // The client area alone; size() leaves out the window frame.
    QCOMPARE(form.size(), QSize(992, 578));
    QCOMPARE(form.font().family(), QStringLiteral("Arial"));
    QCOMPARE(form.font().pixelSize(), 13);
    QVERIFY(!form.font().bold());
    // font() only repeats the family asked for, while QFontInfo tells which one the system really
    // supplied. Liberation Sans is accepted where it stands in for Arial.
    const QString family = QFontInfo(form.font()).family();
    QVERIFY2(family == QStringLiteral("Arial") || family == QStringLiteral("Liberation Sans"), qPrintable(family));
    // The face is the desktop's.
    const QColor face = QApplication::palette().color(QPalette::Window);
    QCOMPARE(form.palette().color(QPalette::Window), face);
    // Row 8 lies above every control, the highest of which starts at row 16, so this pixel shows
    // the bare form.
    QCOMPARE(form.grab().toImage().pixelColor(300, 8), face);
}

void FormLayoutTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tabStop");

    QTest::newRow("PaintBox1") << "PaintBox1" << QRect(16, 136, 601, 409) << "" << false;
    QTest::newRow("Label1") << "Label1" << QRect(24, 112, 250, 16) << "Click  to display  a ray at that vertical offset"
                            << false;
    QTest::newRow("Label2") << "Label2" << QRect(24, 32, 71, 16) << "Focal length" << false;
    QTest::newRow("Memo2") << "Memo2" << QRect(632, 24, 337, 241) << descriptionLines.join('\n') << true;
    QTest::newRow("CreateBtn") << "CreateBtn" << QRect(24, 64, 145, 25) << "New Parabola" << true;
    QTest::newRow("SpinEdit1") << "SpinEdit1" << QRect(112, 24, 57, 26) << "100" << true;
    // The group itself takes no Tab focus; its radio items do, as tabOrder shows.
    QTest::newRow("ShowLinesGrp") << "ShowLinesGrp" << QRect(352, 16, 265, 57) << "Lines to draw when image is clicked"
                                  << false;
    QTest::newRow("TangentBox") << "TangentBox" << QRect(352, 80, 257, 17) << "Show tangent and normal lines" << true;
    // The footer fills the bottom of the 992 x 578 client area: 558 + 20 = 578.
    QTest::newRow("StaticText1") << "StaticText1" << QRect(0, 558, 992, 20) << footerText << false;
    QTest::newRow("StaticText2") << "StaticText2" << QRect(656, 216, 165, 20) << "this Kestrova web page" << false;
    QTest::newRow("Verbose") << "Verbose" << QRect(352, 104, 201, 17) << "Show calculations" << true;
    QTest::newRow("Memo1") << "Memo1" << QRect(640, 288, 337, 257) << "" << true;
}

void FormLayoutTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, tabStop);

    TForm1 form;
    // Searches by object name through all levels below the form. An unknown name gives null, and
    // the check below ends the test before the pointer is used.
    QWidget* control = form.findChild<QWidget*>(name);
    QVERIFY(control);
    // Memo1 is read before the first showing fills it with the log.
    QCOMPARE(textOf(control), text);
    QVERIFY(showForm(form));
    // Mapped to the form because geometry() would be relative to the control's parent, which is
    // not the form itself.
    QCOMPARE(QRect(control->mapTo(&form, QPoint(0, 0)), control->size()), geometry);
    QVERIFY(control->isVisible());
    // Tests the Tab bit alone, so a policy that also accepts clicks or the wheel still counts as a
    // tab stop.
    QCOMPARE(bool(control->focusPolicy() & Qt::TabFocus), tabStop);
}

void FormLayoutTest::stackingOrder()
{
    TForm1 form;
    QVERIFY(showForm(form));
    // Qt keeps child widgets in stacking order, the lowest first, so the order of children() is
    // the order compared here.
    QWidget* clientArea = form.PaintBox1->parentWidget();
    QStringList names;
    for (QObject* child : clientArea->children())
        if (child->isWidgetType())
            names << child->objectName();
    QCOMPARE(names,
             QStringList({"PaintBox1", "Label1", "Label2", "Memo2", "CreateBtn", "SpinEdit1", "ShowLinesGrp",
                          "TangentBox", "StaticText1", "StaticText2", "Verbose", "Memo1"}));
    // The link lies over the memo's blank last lines.
    QCOMPARE(clientArea->childAt(700, 226), form.StaticText2);
    // Row 250 is below the link, which ends at row 235, but still in Memo2. childAt finds the
    // memo's viewport there, hence the step to the parent.
    QCOMPARE(clientArea->childAt(700, 250)->parentWidget(), form.Memo2);
}

void FormLayoutTest::initialStates()
{
    // Not shown here: the first showing would write the mirror's lines to Memo1, which must still
    // be empty.
    TForm1 form;
    // An empty log still counts as one line.
    QCOMPARE(form.Memo1->lineCount(), std::size_t(1));
    QVERIFY(form.Memo1->toPlainText().isEmpty());

    QCOMPARE(form.SpinEdit1->Value(), 100);
    // Indexes start at 0, so 1 is the second item, "Ray + Reflected".
    QCOMPARE(form.ShowLinesGrp->ItemIndex(), 1);
    QCOMPARE(form.ShowLinesGrp->count(), 2);
    QCOMPARE(form.ShowLinesGrp->button(0)->text(), QStringLiteral("Incoming Ray"));
    QCOMPARE(form.ShowLinesGrp->button(1)->text(), QStringLiteral("Ray + Reflected"));
    QVERIFY(form.ShowLinesGrp->button(1)->isChecked());
    QVERIFY(form.TangentBox->isChecked());
    QVERIFY(form.Verbose->isChecked());

    // Each line break starts a new block, so the blank lines at the end count as well.
    QCOMPARE(form.Memo2->blockCount(), 13);
    for (int i = 0; i < 13; ++i)
        QCOMPARE(form.Memo2->document()->findBlockByNumber(i).text(), descriptionLines[i]);

    // Memo1 wraps, takes typing and passes Tab on by its nature (LogViewTest).
    QVERIFY(!form.Memo2->isReadOnly());
    QCOMPARE(form.Memo2->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(form.Memo2->tabChangesFocus());
    // The list's type is spelled out because the two memos are of different classes, from which no
    // common element type could be deduced.
    for (QAbstractScrollArea* memo : std::initializer_list<QAbstractScrollArea*>{form.Memo1, form.Memo2})
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(form.Memo2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void FormLayoutTest::colorsAndFonts()
{
    TForm1 form;
    QVERIFY(showForm(form));
    const QColor paleYellow(0xFF, 0xFF, 0xDD);
    const QColor blue(0x00, 0x00, 0xFF);

    QCOMPARE(form.Memo2->palette().color(QPalette::Base), paleYellow);
    QCOMPARE(form.Memo2->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(form.Memo1->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    QCOMPARE(form.StaticText2->palette().color(QPalette::Window), paleYellow);
    // A child widget does not fill itself with its palette's Window colour unless this is set; the
    // colour alone would not show.
    QVERIFY(form.StaticText2->autoFillBackground());
    QCOMPARE(form.StaticText1->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
    QVERIFY(form.StaticText1->autoFillBackground());

    for (StaticText* link : {form.StaticText1, form.StaticText2}) {
        QCOMPARE(link->palette().color(QPalette::WindowText), blue);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(link->font().family(), QStringLiteral("Arial"));
        QCOMPARE(link->font().pixelSize(), 13);
        QVERIFY(link->font().underline());
    }
    QVERIFY(form.StaticText1->font().bold());
    QVERIFY(!form.StaticText2->font().bold());
    // Masked so that vertical alignment flags do not affect the comparison.
    QCOMPARE(form.StaticText1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(form.StaticText2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);

    // The other controls use the window's font.
    for (QWidget* control : std::initializer_list<QWidget*>{form.Label1, form.Memo1, form.Memo2, form.CreateBtn,
                                                            form.TangentBox, form.SpinEdit1}) {
        QCOMPARE(control->font().family(), QStringLiteral("Arial"));
        QCOMPARE(control->font().pixelSize(), 13);
        QVERIFY(!control->font().underline());
    }

    // On the screen: the memo's yellow around the link, the link's own yellow.
    const QImage window = form.grab().toImage();
    // (900, 240) is in Memo2, right of and below the link; (818, 218) is in the link's top right
    // corner, which its text leaves free.
    QCOMPARE(window.pixelColor(900, 240), paleYellow);
    QCOMPARE(window.pixelColor(818, 218), paleYellow);
}

void FormLayoutTest::tabOrder()
{
    TForm1 form;
    QVERIFY(showForm(form));
    // QApplication::focusWidget() stays null until the window is active, so activation has to come
    // before any key is sent.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The focus may arrive only with later events, so this polls instead of comparing once.
    QTRY_COMPARE(focusOwner(form), form.CreateBtn);

    // Starting from CreateBtn, seven Tabs come back to it. The group appears once, by its selected
    // item, since the other item is no stop of its own.
    const QList<QWidget*> cycle = {form.SpinEdit1,  form.Memo2,   form.ShowLinesGrp->button(1),
                                   form.TangentBox, form.Verbose, form.Memo1,
                                   form.CreateBtn};
    for (QWidget* expected : cycle) {
        // The focus widget is asked for anew on each turn, because the previous Tab has moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusOwner(form), expected);
    }

    // Within the radio group the selected item takes the focus.
    form.ShowLinesGrp->setItemIndex(0);
    form.Memo2->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusOwner(form), form.ShowLinesGrp->button(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusOwner(form), form.TangentBox);
    // Two steps back from TangentBox: to the radio group, then to Memo2. If the unselected item
    // were a stop too, the second step would still end inside the group.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focusOwner(form), form.Memo2);
}

void FormLayoutTest::scrollBars_data()
{
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");

    // The contents need 977 x 565: Memo1 ends at column 640 + 337 = 977, the drawing at row 136 +
    // 409 = 545, and the footer adds 20.
    QTest::newRow("design size") << QSize(992, 578) << false << false;
    QTest::newRow("exactly the contents") << QSize(977, 565) << false << false;
    // The spare height, 620 against 565, leaves room for the horizontal bar, which would otherwise
    // cover rows and bring up the vertical one too. The next row spares width for the same reason.
    QTest::newRow("one column short") << QSize(976, 620) << true << false;
    QTest::newRow("one row short") << QSize(1020, 564) << false << true;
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
    // The window system may apply the new size later, so the size and then the bars are polled.
    QTRY_COMPARE(form.size(), clientSize);
    QScrollArea* scroller = form.clientScroller();
    QTRY_COMPARE(scroller->horizontalScrollBar()->isVisible(), horizontal);
    QTRY_COMPARE(scroller->verticalScrollBar()->isVisible(), vertical);
    // The range is the part of the contents that the viewport cannot show. It is taken from the
    // viewport, not from clientSize, because a visible vertical bar makes the viewport narrower.
    if (horizontal)
        QCOMPARE(scroller->horizontalScrollBar()->maximum(), 977 - scroller->viewport()->width());
    if (vertical)
        QCOMPARE(scroller->verticalScrollBar()->maximum(), 565 - scroller->viewport()->height());
}

void FormLayoutTest::onlyTheFooterFollowsResize()
{
    TForm1 form;
    QVERIFY(showForm(form));
    QMap<QWidget*, QRect> before;
    const QList<QWidget*> fixed = {form.PaintBox1,   form.Label1,    form.Label2,       form.Memo2,
                                   form.CreateBtn,   form.SpinEdit1, form.ShowLinesGrp, form.TangentBox,
                                   form.StaticText2, form.Verbose,   form.Memo1};
    // Positions relative to the parent, recorded after the showing so that both resizes are
    // compared with the settled layout.
    for (QWidget* control : fixed)
        before[control] = control->geometry();

    form.resize(1200, 700);
    // The footer keeps its height of 20 and spans the new width: its top is 700 - 20 = 680.
    QTRY_COMPARE(QRect(form.StaticText1->mapTo(&form, QPoint(0, 0)), form.StaticText1->size()),
                 QRect(0, 680, 1200, 20));
    for (QWidget* control : fixed)
        QCOMPARE(control->geometry(), before[control]);

    // Smaller than the contents: the footer stays below the drawing.
    form.resize(700, 400);
    // The client area does not shrink below 977 x 565, so the footer stops at row 545, where the
    // drawing ends. geometry() is used because the form now shows only part of that area.
    QTRY_COMPARE(form.StaticText1->geometry(), QRect(0, 545, 977, 20));
    for (QWidget* control : fixed)
        QCOMPARE(control->geometry(), before[control]);
}

void FormLayoutTest::centredPosition_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("topLeft");

    // Half of what the frame leaves free: (1920 - 1008) / 2 = 456 and (1080 - 614) / 2 = 233.
    QTest::newRow("full hd") << QRect(0, 0, 1920, 1080) << QSize(1008, 614) << QPoint(456, 233);
    // Halves are dropped: 289 / 2 gives 144 and 447 / 2 gives 223.
    QTest::newRow("odd remainder") << QRect(0, 0, 1281, 1025) << QSize(992, 578) << QPoint(144, 223);
    // The screen's own origin is added, here 1920 columns to the right.
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QSize(1008, 614) << QPoint(1920 + 136, 205);
    // A frame wider than the screen would start at (800 - 992) / 2 = -96; it is held at the left
    // edge, while the height is still centred. In the next row both directions are held.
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
    // The whole screen, including any part the desktop reserves for panels; availableGeometry()
    // would leave that out.
    const QRect screen = form.screen()->geometry();
    // Read after the window is exposed, as the frame's borders may not be known earlier.
    const QSize frame = form.frameGeometry().size();
    // Worked out here without WindowPlacement, so that this also checks what the form passes to
    // it.
    const QPoint expected(screen.left() + qMax(0, (screen.width() - frame.width()) / 2),
                          screen.top() + qMax(0, (screen.height() - frame.height()) / 2));
    QCOMPARE(form.frameGeometry().topLeft(), expected);

    // Later showings leave the place alone.
    form.hide();
    // The small offset makes a second centring visible: it would move the window back to expected.
    form.move(expected + QPoint(5, 7));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.frameGeometry().topLeft(), expected + QPoint(5, 7));
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(FormLayoutTest)
#include "FormLayoutTest.moc"
