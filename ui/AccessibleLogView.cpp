/*
 * Presents a LogView to assistive tools as editable text by turning each request into calls on the
 * widget. Selection and edit offsets are clamped to the text, then passed to the view's select and
 * replace. Character, word and line queries go through unitAround, which copies the lines near the
 * offset into an Excerpt, lets Qt's default boundary code run there, and shifts the result back to
 * offsets of the whole log. No text or position is kept here.
 */
#include "AccessibleLogView.h"

#include <QWidget>
#include <algorithm>

#include "LogView.h"

namespace {

// A few lines of the log as a text of their own, so that Qt's rules for
// characters, words and lines run over them and not over the whole log.
class Excerpt : public QAccessibleTextInterface {
public:
    explicit Excerpt(QString text) : content(std::move(text)) { }

    // Qt's boundary code reads only text() and characterCount(); the other overrides exist because
    // the interface declares them pure virtual, and they give neutral answers.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int startOffset, int endOffset) const override
    {
        return content.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(content.size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return QString();
    }

private:
    QString content;
};

enum class Side { Before, At, After };

QString unitAround(const LogView& view, int offset, QAccessible::TextBoundaryType type, int* startOffset,
                   int* endOffset, Side side)
{
    const auto count = int(view.characterCount());
    // -1 stands for the end of the text and must be resolved before from is subtracted: in 500
    // characters it becomes 500, and with from at 480 the local offset is 20.
    if (offset == -1)
        offset = count;
    // NoBoundary asks for the whole text, which a few lines could not supply.
    const auto [from, to] =
        type == QAccessible::NoBoundary ? std::pair<qsizetype, qsizetype>(0, count) : view.linesAround(offset);
    const Excerpt excerpt(view.text(from, to));
    const int local = offset - int(from);
    QString unit;
    switch (side) {
    case Side::Before:
        unit = excerpt.QAccessibleTextInterface::textBeforeOffset(local, type, startOffset, endOffset);
        break;
    case Side::At:
        unit = excerpt.QAccessibleTextInterface::textAtOffset(local, type, startOffset, endOffset);
        break;
    case Side::After:
        unit = excerpt.QAccessibleTextInterface::textAfterOffset(local, type, startOffset, endOffset);
        break;
    }
    // Qt reports -1 when there is no such unit, and that must stay negative. Real offsets move
    // back by from: with from at 480, a word at 5 to 9 in the excerpt is at 485 to 489 in the log.
    if (*startOffset >= 0)
        *startOffset += int(from);
    if (*endOffset >= 0)
        *endOffset += int(from);
    return unit;
}

}  // namespace

AccessibleLogView::AccessibleLogView(LogView* logView) : AccessibleScrollArea(logView, QAccessible::EditableText) { }

LogView* AccessibleLogView::view() const { return static_cast<LogView*>(widget()); }

// The result travels as void*, so the cast to the exact base must come first: the bases sit at
// different addresses inside this object, and a plain this would give the caller the wrong one.
void* AccessibleLogView::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return AccessibleScrollArea::interface_cast(type);
}

QString AccessibleLogView::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return view()->toPlainText();
    return AccessibleScrollArea::text(type);
}

QAccessible::State AccessibleLogView::state() const
{
    QAccessible::State state = AccessibleScrollArea::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

// The viewport and the scroll bars, as for a text edit.
QWidgetList AccessibleLogView::children() const
{
    // The base's childCount, child and indexOfChild all work on this list. Popups and dialogs
    // parented to the view are windows and stay out; hidden children stay in, so hiding a scroll
    // bar shifts no index.
    QWidgetList list;
    for (QObject* object : view()->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow())
            list.append(child);
    }
    return list;
}

// Turns -1 into 0, so a method for which -1 means the end has to handle it first.
int AccessibleLogView::clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

void AccessibleLogView::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // The anchor may lie after the caret, but the smaller offset is reported first: anchor 9 and
    // caret 4 give 4 to 9. Without a selection, or for another index, both stay 0.
    const qsizetype anchor = view()->anchorOffset();
    const qsizetype caret = view()->caretOffset();
    if (selectionIndex == 0 && anchor != caret) {
        *startOffset = int(std::min(anchor, caret));
        *endOffset = int(std::max(anchor, caret));
    }
}

int AccessibleLogView::selectionCount() const { return view()->anchorOffset() != view()->caretOffset() ? 1 : 0; }

// The view has one anchor and one caret, so an added selection replaces the present one.
void AccessibleLogView::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void AccessibleLogView::removeSelection(int selectionIndex)
{
    // Both ends go to the caret, which empties the selection without moving the caret.
    if (selectionIndex == 0)
        view()->select(view()->caretOffset(), view()->caretOffset());
}

void AccessibleLogView::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        view()->select(clamped(startOffset), clamped(endOffset));
}

int AccessibleLogView::cursorPosition() const { return int(view()->caretOffset()); }

void AccessibleLogView::setCursorPosition(int position) { view()->select(clamped(position), clamped(position)); }

// An end beyond the text, or -1, is the end of the text.
QString AccessibleLogView::text(int startOffset, int endOffset) const
{
    const int count = characterCount();
    if (endOffset < 0 || endOffset > count)
        endOffset = count;
    return view()->text(clamped(startOffset), endOffset);
}

QString AccessibleLogView::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const
{
    return unitAround(*view(), offset, boundaryType, startOffset, endOffset, Side::Before);
}

QString AccessibleLogView::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const
{
    return unitAround(*view(), offset, boundaryType, startOffset, endOffset, Side::After);
}

QString AccessibleLogView::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                        int* endOffset) const
{
    return unitAround(*view(), offset, boundaryType, startOffset, endOffset, Side::At);
}

int AccessibleLogView::characterCount() const { return int(view()->characterCount()); }

QRect AccessibleLogView::characterRect(int offset) const
{
    // The view's rectangle is relative to the viewport, while accessibility clients expect screen
    // coordinates; offsetAtPoint maps the other way.
    const QRect rect = view()->characterRect(offset);
    if (rect.isEmpty())
        return QRect();
    return QRect(view()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int AccessibleLogView::offsetAtPoint(const QPoint& point) const
{
    const QPoint inside = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(inside))
        return -1;
    return int(view()->offsetAt(inside));
}

void AccessibleLogView::scrollToSubstring(int startIndex, int) { view()->ensureVisible(clamped(startIndex)); }

// Plain text: one run of the widget's font over the whole text.
QString AccessibleLogView::attributes(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void AccessibleLogView::deleteText(int startOffset, int endOffset)
{
    // Deletion is a replacement by nothing and insertion a replacement of an empty range, so all
    // three edits share one call.
    view()->replace(clamped(startOffset), clamped(endOffset), QString());
}

void AccessibleLogView::insertText(int offset, const QString& text)
{
    view()->replace(clamped(offset), clamped(offset), text);
}

void AccessibleLogView::replaceText(int startOffset, int endOffset, const QString& text)
{
    view()->replace(clamped(startOffset), clamped(endOffset), text);
}
