#include "TForm1.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "AccessibleControls.h"
#include "ColourPair.h"
#include "ErrorReport.h"
#include "LogView.h"
#include "Memo.h"
#include "MemoryHeadroom.h"
#include "PaintBox.h"
#include "RadioGroup.h"
#include "ReadableLink.h"
#include "SpinEdit.h"
#include "StaticText.h"
#include "WindowPlacement.h"

namespace {

const QColor paleYellow(0xFF, 0xFF, 0xDD);
const QColor linkBlue(0x00, 0x00, 0xFF);
// The light grey face that the links' blue was chosen for.
const QColor classicFace(0xF0, 0xF0, 0xF0);

// The form, its font colour, the button, the check boxes, the radio group,
// the labels, the spin edit and the log take the desktop's colours. The
// fixed colours come in pairs: the description is black on pale yellow, its
// link blue on the same yellow, and the footer link blue on the classic light
// face, where blue reads on the desktop's face (ReadableLink).
const ColourPair descriptionColours(paleYellow, Qt::black);
const ColourPair descriptionLinkColours(paleYellow, linkBlue);
const ColourPair footerLinkColours(classicFace, linkBlue);

QFont arial13()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    return font;
}

QFont linkFont(bool bold)
{
    QFont font = arial13();
    font.setBold(bold);
    font.setUnderline(true);
    return font;
}

const QStringList description = {
    QStringLiteral("Parabolas have the characteristic of reflecting "),
    QStringLiteral("sounds or light to a common point.  The focal "),
    QStringLiteral("length of the mirror is determined by how rapidly is "),
    QStringLiteral("width (diameter) increases with increasing "),
    QStringLiteral("distance from the vertex. "),
    QString(),
    QStringLiteral("This program was written to explore the "),
    QStringLiteral("mathematics of parallel rays reflecting to a "),
    QStringLiteral("common focal point. "),
    QString(),
    QStringLiteral("For a complete description of the math, go to"),
    QString(),
    QStringLiteral("  "),
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Tovanel  Version 3.1 "));
    setFont(arial13());
    resize(992, 578);
    // Opens at this size inside the screen, centred.
    new WindowPlacement(this);

    // The controls sit at fixed places on a client area that never gets
    // smaller than its contents: the right edge of Memo1 and the bottom of
    // the drawing plus the footer. Below that size the scroll bars appear.
    scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    auto* clientArea = new QWidget;
    clientArea->setMinimumSize(977, 565);
    scroller->setWidget(clientArea);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroller);

    QAccessible::installFactory(accessibleControl);
    createControls(clientArea);
    nameControls();
    // The log grows only while Qt keeps its headroom after it; otherwise the
    // click or the paint that needed the room fails for want of memory.
    log.setGrowthCheck([](std::size_t bytes) { MemoryHeadroom::require(bytes); });
    mirrorSession = std::make_unique<mirror::MirrorSession>(PaintBox1->canvas(), log, [this] { PaintBox1->update(); });
    readDecimalSeparator();
    errorReporter = [this](const QString& caption, const QString& text) { ErrorReport::show(this, caption, text); };
    reportCaption = ErrorReport::applicationTitle(QCoreApplication::applicationFilePath());
    const std::string_view outOfMemory = mirror::Failure::outOfMemoryText;
    outOfMemoryText = QString::fromUtf8(outOfMemory.data(), qsizetype(outOfMemory.size()));
    connectEvents();
    qApp->installEventFilter(this);
}

// Creation order is stacking order: StaticText2 lies above Memo2.
void TForm1::createControls(QWidget* clientArea)
{
    PaintBox1 = new PaintBox(601, 409, clientArea);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->move(16, 136);

    Label1 = new QLabel(QStringLiteral("Click  to display  a ray at that vertical offset"), clientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(24, 112, 250, 16);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label2 = new QLabel(QStringLiteral("Focal length"), clientArea);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(24, 32, 71, 16);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Memo2 = new Memo(clientArea);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setGeometry(632, 24, 337, 241);
    Memo2->setPlainText(description.join(u'\n'));
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setTabChangesFocus(true);
    descriptionColours.applyTo(Memo2, QPalette::Base, QPalette::Text);

    CreateBtn = new QPushButton(QStringLiteral("New Parabola"), clientArea);
    CreateBtn->setObjectName(QStringLiteral("CreateBtn"));
    CreateBtn->setGeometry(24, 64, 145, 25);
    // Enter presses the button while it has the focus.
    CreateBtn->setAutoDefault(true);

    SpinEdit1 = new SpinEdit(clientArea);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(112, 24, 57, 26);
    SpinEdit1->setValue(100);

    ShowLinesGrp = new RadioGroup(QStringLiteral("Lines to draw when image is clicked"),
                                  {QStringLiteral("Incoming Ray"), QStringLiteral("Ray + Reflected")}, clientArea);
    ShowLinesGrp->setObjectName(QStringLiteral("ShowLinesGrp"));
    ShowLinesGrp->setGeometry(352, 16, 265, 57);
    ShowLinesGrp->setItemIndex(1);

    TangentBox = new QCheckBox(QStringLiteral("Show tangent and normal lines"), clientArea);
    TangentBox->setObjectName(QStringLiteral("TangentBox"));
    TangentBox->setGeometry(352, 80, 257, 17);
    TangentBox->setChecked(true);

    // Docked to the bottom edge across the whole width.
    StaticText1 = new StaticText(QStringLiteral("Tovanel by the Tovanel developers - visit the home page"), clientArea);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setFixedHeight(20);
    StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StaticText1->setFont(linkFont(true));
    StaticText1->setAutoFillBackground(true);
    new ReadableLink(StaticText1, footerLinkColours);
    StaticText1->setCursor(Qt::PointingHandCursor);
    auto* dock = new QVBoxLayout(clientArea);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(0);
    dock->addStretch();
    dock->addWidget(StaticText1);

    StaticText2 = new StaticText(QStringLiteral("this Kestrova web page"), clientArea);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    StaticText2->setGeometry(656, 216, 165, 20);
    StaticText2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText2->setFont(linkFont(false));
    StaticText2->setAutoFillBackground(true);
    descriptionLinkColours.applyTo(StaticText2, QPalette::Window, QPalette::WindowText);
    StaticText2->setCursor(Qt::PointingHandCursor);

    Verbose = new QCheckBox(QStringLiteral("Show calculations"), clientArea);
    Verbose->setObjectName(QStringLiteral("Verbose"));
    Verbose->setGeometry(352, 104, 201, 17);
    Verbose->setChecked(true);

    // Shows the window's log where it lies; Tab leaves it.
    Memo1 = new LogView(log, clientArea);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(640, 288, 337, 257);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The links and the labels take no focus; in the radio group only the
    // selected item is a tab stop.
    setTabOrder(CreateBtn, SpinEdit1);
    setTabOrder(SpinEdit1, Memo2);
    setTabOrder(Memo2, ShowLinesGrp->button(0));
    setTabOrder(ShowLinesGrp->button(0), ShowLinesGrp->button(1));
    setTabOrder(ShowLinesGrp->button(1), TangentBox);
    setTabOrder(TangentBox, Verbose);
    setTabOrder(Verbose, Memo1);
}

// What a screen reader says for each control: its visible text where it has
// one. The tab order is not touched.
void TForm1::nameControls()
{
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             CreateBtn, ShowLinesGrp->button(0), ShowLinesGrp->button(1), TangentBox, Verbose})
        button->setAccessibleName(button->text());
    for (QLabel* label : std::initializer_list<QLabel*>{Label1, Label2, StaticText1, StaticText2})
        label->setAccessibleName(label->text().simplified());
    ShowLinesGrp->setAccessibleName(ShowLinesGrp->title());

    SpinEdit1->setAccessibleName(Label2->text());
    SpinEdit1->setAccessibleDescription(QStringLiteral("Focal length of the mirror in pixels"));
    Label2->setBuddy(SpinEdit1);
    PaintBox1->setAccessibleName(QStringLiteral("Mirror drawing"));
    PaintBox1->setAccessibleDescription(Label1->text().simplified());
    Memo2->setAccessibleName(QStringLiteral("Description"));
    Memo1->setAccessibleName(QStringLiteral("Calculation log"));
    StaticText1->setAccessibleDescription(QStringLiteral("Opens the program's home page in the web browser"));
    StaticText2->setAccessibleDescription(
        QStringLiteral("Opens a description of the mathematics of the mirror in the web browser"));
}

// The drawing's name says what the last paint drew. It changes only when the
// focal length or the number of rays does, so that a screen reader is told
// of a change only then.
void TForm1::updateDrawingName()
{
    const int rays = scene().rays().count();
    const QString raysText = rays == 0 ? QStringLiteral("no rays")
        : rays == 1                    ? QStringLiteral("1 ray")
                                       : QStringLiteral("%1 rays").arg(rays);
    const QString name = QStringLiteral("Mirror drawing, focal length %1, %2").arg(scene().model().focus).arg(raysText);
    if (name != PaintBox1->accessibleName())
        PaintBox1->setAccessibleName(name);
}

// The whole event table: no other event of any control is handled. The
// focal length has no handler; a new value takes effect at the next paint.
void TForm1::connectEvents()
{
    connect(PaintBox1, &PaintBox::clicked, this, [this] { run(&TForm1::PaintBox1Click, PaintBox1); });
    connect(PaintBox1, &PaintBox::paint, this, &TForm1::runPaint);
    connect(PaintBox1, &PaintBox::paintFailed, this,
            [this](const mirror::Failure& failure) { report(mirrorSession->reportOnce(failure)); });
    connect(CreateBtn, &QPushButton::clicked, this, [this] { run(&TForm1::CreateBtnClick, CreateBtn); });
    connect(ShowLinesGrp, &RadioGroup::clicked, this, [this] { run(&TForm1::Redraw, ShowLinesGrp); });
    connect(TangentBox, &QCheckBox::toggled, this, [this] { run(&TForm1::Redraw, TangentBox); });
    connect(Verbose, &QCheckBox::toggled, this, [this] { run(&TForm1::Redraw, Verbose); });
    connect(StaticText1, &StaticText::clicked, this, [this] { run(&TForm1::StaticText1Click, StaticText1); });
    connect(StaticText2, &StaticText::clicked, this, [this] { run(&TForm1::StaticText2Click, StaticText2); });
}

// The value of SpinEdit1 goes to the session at each activation and paint,
// the only events that read it.
void TForm1::FormActivate(QObject*)
{
    mirrorSession->setFocalLength(SpinEdit1->Value());
    recorder.activate(mirrorSession->focalLength(), PaintBox1->canvas());
    report(mirrorSession->activate());
}

void TForm1::CreateBtnClick(QObject*)
{
    recorder.newParabola();
    report(mirrorSession->newParabola());
}

// The row is the cursor's when the click is handled, not the button event's.
// A ray is added only while Qt keeps its headroom once Memo1 shows it, with
// the log not shown yet and the rays clicked since the last paint.
void TForm1::PaintBox1Click(QObject*)
{
    const std::int32_t y = PaintBox1->cursorPixel().y();
    const std::size_t unshown = log.text().size() > shownLogSize ? log.text().size() - shownLogSize : 0;
    const auto unpainted = static_cast<std::size_t>(std::max(scene().rays().count() - paintedRays, 0));
    MemoryHeadroom::require(memoBytesPerLogByte * (unshown + (unpainted + 1) * mirror::MirrorSession::rayLogBytes));
    recorder.click(y);
    report(mirrorSession->click(y));
}

void TForm1::PaintBox1Paint(QObject*)
{
    mirrorSession->setFocalLength(SpinEdit1->Value());
    recorder.paint(mirrorSession->focalLength(), PaintBox1->canvas());
    report(mirrorSession->paint());
}

void TForm1::Redraw(QObject*)
{
    recorder.options(drawOptions());
    mirrorSession->setOptions(drawOptions());
}

void TForm1::StaticText1Click(QObject*) { QDesktopServices::openUrl(QUrl(QStringLiteral(TOVANEL_HOME_URL))); }

void TForm1::StaticText2Click(QObject*) { QDesktopServices::openUrl(QUrl(QStringLiteral(TOVANEL_DESCRIPTION_URL))); }

void TForm1::setErrorReporter(ErrorReporter reporter) { errorReporter = std::move(reporter); }

// The first showing is the window's activation: exactly once per run and
// before the first paint, whether or not a window manager ever activates it.
void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (mirrorSession->activated())
        return;
    run(&TForm1::FormActivate, this);
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        guard([this] { readDecimalSeparator(); });
    QWidget::changeEvent(event);
}

// Watches the application's input for this window's presses, which the
// session counts as the user acting (MirrorSession::userInput); the report
// box is a window of its own. While a report waits or is shown the window
// takes no input, as under a modal box: a press that came with the one that
// failed (the second press of a double click) would otherwise run its
// handler and open a box of its own over the first.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return QWidget::eventFilter(watched, event);
    if (reportsScheduled) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken as a key, so that no shortcut runs in its place.
            event->accept();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::MouseButtonPress)
        mirrorSession->userInput(mirror::MirrorSession::Input::MousePress);
    else if (event->type() == QEvent::KeyPress)
        mirrorSession->userInput(static_cast<QKeyEvent*>(event)->isAutoRepeat()
                                     ? mirror::MirrorSession::Input::KeyRepeat
                                     : mirror::MirrorSession::Input::KeyPress);
    return QWidget::eventFilter(watched, event);
}

// An exception must not leave a handler: out of Qt's event loop it would end
// the program. One that a handler's own work throws, Qt's allocations
// included, ends the handler and is reported by Failure's rule, once until
// the user acts.
template <typename Work> void TForm1::guard(Work work)
{
    try {
        work();
    } catch (...) {
        report(mirrorSession->reportOnce(mirror::Failure::fromCurrentException()));
    }
}

// A log that cannot be shown leaves the drawing's name to follow the paint.
void TForm1::run(Handler handler, QObject* sender)
{
    guard([this, handler, sender] { (this->*handler)(sender); });
    guard([this] { updateLog(false); });
}

void TForm1::runPaint()
{
    guard([this] { PaintBox1Paint(PaintBox1); });
    paintedRays = scene().rays().count();
    guard([this] { updateLog(true); });
    guard([this] { updateDrawingName(); });
}

// The report waits for the event loop, so that no modal loop runs inside the
// handler, least of all inside a paint event. Reports show one at a time:
// one that comes while a box is open (a paint under it that fails) waits
// for that box to close. Without the memory to queue or show it, the report
// goes to standard error. While the report of a shortage of memory waits or
// is open, another one (from the clicks that came with the first) adds
// nothing.
void TForm1::report(const std::optional<mirror::Failure>& failure)
{
    if (!failure)
        return;
    const bool outOfMemory = failure->kind() == mirror::Failure::Kind::outOfMemory;
    if (outOfMemory && outOfMemoryReported)
        return;
    bool queued = false;
    try {
        waitingReports.push_back(*failure);
        queued = true;
        if (!reportsScheduled) {
            QMetaObject::invokeMethod(
                this, [this] { showReports(); }, Qt::QueuedConnection);
            reportsScheduled = true;
        }
        outOfMemoryReported = outOfMemoryReported || outOfMemory;
    } catch (...) {
        // A report that no call will show must not hold the window's input.
        if (queued)
            waitingReports.pop_back();
        ErrorReport::toStandardError(failure->text());
    }
}

void TForm1::showReports()
{
    while (!waitingReports.empty()) {
        const mirror::Failure failure = std::move(waitingReports.front());
        waitingReports.pop_front();
        showReport(failure);
    }
    reportsScheduled = false;
}

void TForm1::showReport(const mirror::Failure& failure)
{
    try {
        const std::string_view text = failure.text();
        const bool outOfMemory = failure.kind() == mirror::Failure::Kind::outOfMemory;
        const QString shown = outOfMemory ? outOfMemoryText : QString::fromUtf8(text.data(), qsizetype(text.size()));
        if (errorReporter)
            errorReporter(reportCaption, shown);
    } catch (...) {
        ErrorReport::toStandardError(failure.text());
    }
    if (failure.kind() == mirror::Failure::Kind::outOfMemory)
        outOfMemoryReported = false;
}

// Showing new log text costs memoBytesPerLogByte (2) bytes for each byte: a
// log that grew is shown only while Qt keeps its headroom after that.
// Otherwise Memo1 keeps what it shows until a later event finds the memory.
void TForm1::updateLog(bool rebuilt)
{
    const std::size_t size = log.text().size();
    if (size > shownLogSize)
        MemoryHeadroom::require(memoBytesPerLogByte * (size - shownLogSize));
    showLog(rebuilt);
    shownLogSize = size;
}

// Memo1 reads the log itself: a click's new lines cost only themselves, a
// rebuilt log the lines on the screen. Text typed into Memo1 stays until the
// log changes or is rebuilt; after a paint pass the end is shown even when
// the text came out the same.
void TForm1::showLog(bool rebuilt) { Memo1->showLog(rebuilt); }

void TForm1::readDecimalSeparator()
{
    mirrorSession->setDecimalSymbol(QLocale::system().decimalPoint().toStdString());
    recorder.separator(mirrorSession->decimalSeparator());
    SpinEdit1->setDecimalSeparator(QString::fromStdString(mirrorSession->decimalSeparator()));
}

mirror::DrawOptions TForm1::drawOptions() const
{
    return {ShowLinesGrp->ItemIndex(), TangentBox->isChecked(), Verbose->isChecked()};
}
