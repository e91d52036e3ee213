#pragma once

#include <QPlainTextEdit>

class QMimeData;

// A multi-line plain text edit, used for the log and the description.
//
// Every paste (the keys, a middle click, the context menu) and every drop
// inserts the offered plain text or nothing: a clipboard that offers no
// format, or no text, pastes nothing, and rich text is never interpreted.
// One paste inserts at most pasteLimit characters: Qt lays out a paragraph
// without break opportunities in a time that grows with the square of its
// length (a quarter of a second for 40,000 characters, 13 s for 400,000),
// and a clipboard may hold megabytes. The spin edit's line edit truncates
// its pastes in the same way, at 32,767 characters.
// Alt with a character key types nothing (AltKey).
//
// While the left button is held and the pointer is outside the text, a
// timer scrolls the text and moves the selection to the pointer, and from a
// press in the selection such a move starts a drag of its text. A modal box
// that opens meanwhile (an error report) would have that drag take every
// input while it is shown, and the box could not be closed: the press is
// ended there, as a release of the button ends it.
class Memo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Memo(QWidget* parent = nullptr);

    static constexpr qsizetype pasteLimit = 65536;

    // The text a paste of the source inserts, empty when it inserts nothing.
    static QString pastedText(const QMimeData* source);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool blockedByModal() const;

    bool pressHeld = false;
    QPointF pressPoint;
};
