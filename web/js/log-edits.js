// How the log view (log-view.js) turns into the editor (log-editor.js):
// at the first edit of the log as shown, which is made here, or after a
// change the browser made to the lines on the page without asking.
class LogEdits {
  constructor(view) {
    this.view = view;
  }

  // In the log as shown, every edit is made here: the box becomes the
  // editor with the edit's text in place of its range.
  beforeInput(event) {
    const view = this.view;
    if (view.editor) {
      view.editor.openSelected();
      return;
    }
    const type = event.inputType;
    if (type === "insertCompositionText")
      return;
    event.preventDefault();
    let inserted = "";
    if (type === "insertLineBreak" || type === "insertParagraph")
      inserted = "\n";
    else if (type.startsWith("insert"))
      inserted = event.data !== null ? event.data : event.dataTransfer ? event.dataTransfer.getData("text/plain") : "";
    else if (!type.startsWith("delete") || type === "deleteByDrag")
      return;
    const range = this.targetRange(event);
    if (range)
      this.startEditing(range[0], range[1], inserted.replace(/\r\n?/g, "\n"));
  }

  // The range an edit replaces: the one the browser names, else the
  // selection, reaching one character back or on for a deletion.
  targetRange(event) {
    const view = this.view;
    const target = event.getTargetRanges()[0];
    if (target && view.element.contains(target.startContainer) && view.element.contains(target.endContainer))
      return [view.positionOf(target.startContainer, target.startOffset), view.positionOf(target.endContainer, target.endOffset)];
    const range = view.selectedRange();
    if (!range || !event.inputType.startsWith("delete") || range[0].line !== range[1].line || range[0].column !== range[1].column)
      return range;
    const line = range[0].line;
    const column = range[0].column;
    if (event.inputType.includes("Backward"))
      return [column > 0 ? { line, column: column - 1 } : line > 0 ? { line: line - 1, column: view.lineText(line - 1).length } : range[0], range[1]];
    const length = view.lineText(line).length;
    return [range[0], column < length ? { line, column: column + 1 } : line < view.count - 1 ? { line: line + 1, column: 0 } : range[1]];
  }

  // The whole text with `inserted` in place of from..to, in the editor,
  // its caret after the inserted text and the view where it was.
  startEditing(from, to, inserted) {
    const view = this.view;
    const starts = view.log.logLineStarts();
    const before = view.log.logText(0, starts[from.line]) + view.lineText(from.line, starts).slice(0, from.column);
    const after = view.lineText(to.line, starts).slice(to.column)
      + (to.line < view.count - 1 ? "\n" + view.log.logText(starts[to.line + 1], view.bytes) : "");
    const insertedLines = inserted.split("\n").length - 1;
    const lastEdited = from.line + insertedLines;
    const shift = insertedLines - (to.line - from.line);
    const rowsBetween = (start, end) => (start > lastEdited
      ? view.rows.rowsBefore(end - shift) - view.rows.rowsBefore(start - shift)
      : view.rows.rowsBefore(end) - view.rows.rowsBefore(start));
    const scrollTop = view.element.scrollTop;
    view.dropLines();
    view.editor = new LogEditor(view.element, view.lineHeight);
    view.editor.fill(before + inserted + after, rowsBetween, from.line, lastEdited);
    view.element.scrollTop = scrollTop;
    view.editor.caretAt(before.length + inserted.length);
  }

  // An edit the browser made in the lines on the page without asking first
  // (a composition's text, say): the editor takes the whole text as the box
  // now shows it, the spacers standing for their lines, the caret where the
  // edit left it.
  adoptEdit() {
    const view = this.view;
    const starts = view.log.logLineStarts();
    const selection = document.getSelection();
    const pieces = [];
    let caret = -1;
    let length = 0;
    const nodes = [...view.element.childNodes];
    nodes.forEach((node, i) => {
      let piece;
      if (view.lineOf.has(node)) {
        piece = node.textContent;
      } else if (view.firstOf.has(node)) {
        const next = nodes.slice(i + 1).find((later) => view.lineOf.has(later));
        const end = next ? view.lineOf.get(next) : view.count;
        const first = view.firstOf.get(node);
        if (first >= end)
          return;
        piece = view.log.logText(starts[first], starts[end] - 1);
      } else {
        piece = node.textContent;
      }
      if (caret < 0 && selection.rangeCount > 0 && node.contains(selection.focusNode)) {
        const range = document.createRange();
        range.setStart(node, 0);
        range.setEnd(selection.focusNode, selection.focusOffset);
        caret = length + (pieces.length > 0 ? 1 : 0) + range.toString().length;
      }
      length += (pieces.length > 0 ? 1 : 0) + piece.length;
      pieces.push(piece);
    });
    const scrollTop = view.element.scrollTop;
    const text = pieces.join("\n");
    view.dropLines();
    view.editor = new LogEditor(view.element, view.lineHeight);
    const at = caret < 0 ? text.length : caret;
    const line = (text.slice(0, at).match(/\n/g) || []).length;
    view.editor.fill(text, (first, last) => view.rows.rowsBefore(last) - view.rows.rowsBefore(first), line, line);
    view.element.scrollTop = scrollTop;
    view.editor.caretAt(at);
  }
}
