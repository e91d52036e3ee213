#include "FormBuilder.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ColourPair.h"
#include "LogView.h"
#include "Memo.h"
#include "PaintBox.h"
#include "RadioGroup.h"
#include "ReadableLink.h"
#include "SpinEdit.h"
#include "StaticText.h"

namespace {

QColor colour(int rgb) { return QColor::fromRgb(QRgb(rgb)); }

QStringList items(const form::Control& control)
{
    QStringList texts;
    for (std::string_view item : control.items)
        texts << FormBuilder::text(item);
    return texts;
}

// The window, its font colour and the controls without fixed colours take
// the desktop's. Fixed colours come in pairs, a text colour with its
// background: the description black on pale yellow, its link blue on the
// same yellow, the footer link blue on the classic light face.
QWidget* create(const form::Control& control, QWidget* parent, const mirror::TextLog& log)
{
    const QString text = FormBuilder::text(control.text);
    switch (control.kind) {
    case form::Kind::button: {
        auto* button = new QPushButton(text, parent);
        // Enter presses the button while it has the focus.
        button->setAutoDefault(true);
        return button;
    }
    case form::Kind::label: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case form::Kind::spinEdit: {
        auto* spin = new SpinEdit(parent);
        spin->setValue(control.value);
        return spin;
    }
    case form::Kind::memo: {
        auto* memo = new Memo(parent);
        memo->setPlainText(text);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setTabChangesFocus(true);
        if (control.paper >= 0)
            ColourPair(colour(control.paper), colour(control.ink)).applyTo(memo, QPalette::Base, QPalette::Text);
        return memo;
    }
    case form::Kind::link: {
        auto* link = new StaticText(text, parent);
        link->setAlignment((control.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        QFont font = FormBuilder::windowFont();
        font.setBold(control.bold);
        font.setUnderline(true);
        link->setFont(font);
        link->setAutoFillBackground(true);
        // A link on the window's face follows the desktop's face where its
        // blue would not read there; one on a paper of its own keeps it.
        const ColourPair colours(colour(control.paper), colour(control.ink));
        if (control.paper == form::window.face)
            new ReadableLink(link, colours);
        else
            colours.applyTo(link, QPalette::Window, QPalette::WindowText);
        link->setCursor(Qt::PointingHandCursor);
        return link;
    }
    case form::Kind::radioGroup: {
        auto* group = new RadioGroup(text, items(control), parent);
        group->setItemIndex(control.value);
        return group;
    }
    case form::Kind::checkBox: {
        auto* box = new QCheckBox(text, parent);
        box->setChecked(control.value != 0);
        return box;
    }
    case form::Kind::paintBox:
        return new PaintBox(control.rect.width, control.rect.height, parent);
    case form::Kind::logView: {
        // Shows the window's log where it lies; Tab leaves it.
        auto* view = new LogView(log, parent);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return view;
    }
    }
    return nullptr;
}

// The visible text where a control has one, simplified for a label; the
// table's name where it gives one. A spin edit is named by its label.
void name(const FormBuilder::Controls& controls, std::size_t index)
{
    const form::Control& control = form::controls[index];
    QWidget* widget = controls[index];
    if (auto* group = qobject_cast<RadioGroup*>(widget)) {
        group->setAccessibleName(group->title());
        for (int i = 0; i < group->count(); ++i)
            group->button(i)->setAccessibleName(group->button(i)->text());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setAccessibleName(button->text());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setAccessibleName(label->text().simplified());
    }
    if (control.buddy >= 0) {
        QWidget* named = controls[std::size_t(control.buddy)];
        named->setAccessibleName(static_cast<QLabel*>(widget)->text());
        static_cast<QLabel*>(widget)->setBuddy(named);
    }
    if (!control.accessibleName.empty())
        widget->setAccessibleName(FormBuilder::text(control.accessibleName));
    if (!control.accessibleDescription.empty())
        widget->setAccessibleDescription(FormBuilder::text(control.accessibleDescription));
    if (control.describedBy >= 0)
        widget->setAccessibleDescription(
            static_cast<QLabel*>(controls[std::size_t(control.describedBy)])->text().simplified());
}

// The tab stops in the table's order; the links and the labels take no
// focus, and in a radio group only the selected item is a tab stop.
void orderTabs(const FormBuilder::Controls& controls)
{
    QWidget* previous = nullptr;
    auto follow = [&previous](QWidget* next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (!form::controls[i].tabStop)
            continue;
        if (auto* group = qobject_cast<RadioGroup*>(controls[i]))
            for (int item = 0; item < group->count(); ++item)
                follow(group->button(item));
        else
            follow(controls[i]);
    }
}

}  // namespace

FormBuilder::Controls FormBuilder::build(QWidget* clientArea, const mirror::TextLog& log)
{
    Controls controls{};
    QVBoxLayout* dock = nullptr;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const form::Control& control = form::controls[i];
        QWidget* widget = create(control, clientArea, log);
        widget->setObjectName(text(control.name));
        if (control.dockedToBottom) {
            // Docked to the bottom edge across the whole width.
            widget->setFixedHeight(control.rect.height);
            if (!dock) {
                dock = new QVBoxLayout(clientArea);
                dock->setContentsMargins(0, 0, 0, 0);
                dock->setSpacing(0);
                dock->addStretch();
            }
            dock->addWidget(widget);
        } else {
            widget->setGeometry(control.rect.left, control.rect.top, control.rect.width, control.rect.height);
        }
        controls[i] = widget;
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        name(controls, i);
    orderTabs(controls);
    return controls;
}

QFont FormBuilder::windowFont()
{
    QFont font(text(form::window.fontFamily));
    font.setPixelSize(form::window.fontPixelSize);
    return font;
}

QString FormBuilder::text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
