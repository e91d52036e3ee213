#include "Memo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include "AltKey.h"

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) { }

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
