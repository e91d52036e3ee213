#include "Memo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>

#include "AltKey.h"

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) { }

bool Memo::blockedByModal() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window() && !modal->isAncestorOf(this);
}

void Memo::timerEvent(QTimerEvent* event)
{
    if (pressHeld && blockedByModal()) {
        pressHeld = false;
        QMouseEvent release(QEvent::MouseButtonRelease, pressPoint, viewport()->mapToGlobal(pressPoint), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &release);
        return;
    }
    QPlainTextEdit::timerEvent(event);
}

void Memo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressHeld = true;
        pressPoint = event->position();
    }
    QPlainTextEdit::mousePressEvent(event);
}

void Memo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressHeld = false;
    QPlainTextEdit::mouseReleaseEvent(event);
}

// Only text/plain is read. Qt's own insertion looks at the first offered
// format before it checks that there is one, which a clipboard without an
// owner (no formats at all) turns into a crash, and it would parse Markdown
// offered first.
QString Memo::pastedText(const QMimeData* source)
{
    if (!source)
        return QString();
    QString text = source->text();
    if (text.size() > pasteLimit) {
        // A character outside the BMP is kept whole or not at all.
        const bool splitsPair = text.at(pasteLimit - 1).isHighSurrogate();
        text.truncate(splitsPair ? pasteLimit - 1 : pasteLimit);
    }
    return text;
}

bool Memo::canInsertFromMimeData(const QMimeData* source) const
{
    return !isReadOnly() && !pastedText(source).isEmpty();
}

void Memo::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly())
        return;
    const QString text = pastedText(source);
    if (text.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void Memo::keyPressEvent(QKeyEvent* event)
{
    if (AltKey::isAccessKey(event)) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
