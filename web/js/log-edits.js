// The edits of the log as shown (log-view.js): each goes into the view's
// pieces (log-pieces.js), which the view then reads its lines through, with
// the caret after the edit. A composition, which the browser makes in the
// lines on the page itself, is read back from them when it ends, and so is
// any other change the browser made there without asking.
class LogEdits {
  constructor(view) {
    this.view = view;
  }

  beforeInput(event) {
    const type = event.inputType;
    if (event.isComposing || type === "insertCompositionText" || type === "deleteCompositionText" || type === "insertFromComposition")
      return;
    event.preventDefault();
    if (type === "historyUndo" || type === "historyRedo") {
      this.history(type === "historyUndo");
      return;
    }
    let inserted = "";
    if (type === "insertLineBreak" || type === "insertParagraph")
      inserted = "\n";
    else if (type.startsWith("insert"))
      inserted = event.data !== null ? event.data : event.dataTransfer ? event.dataTransfer.getData("text/plain") : "";
    else if (!type.startsWith("delete"))
      return;
    const range = this.targetRange(event);
    if (range)
      this.edit(range[0], range[1], inserted.replace(/\r\n?/g, "\n"), type === "insertFromDrop");
  }

  // The range an edit replaces: the one the browser names, else the
  // selection; a deletion from a caret reaches as far as the browser moves
  // it by the deletion's unit (a character, a word, to a line's end).
  targetRange(event) {
    const view = this.view;
    const type = event.inputType;
    const target = event.getTargetRanges()[0];
    if (target && view.element.contains(target.startContainer) && view.element.contains(target.endContainer))
      return [view.positionOf(target.startContainer, target.startOffset), view.positionOf(target.endContainer, target.endOffset)];
    const range = view.selectedRange();
    if (!range || !type.startsWith("delete") || range[0].line !== range[1].line || range[0].column !== range[1].column)
      return range;
    const unit = type.includes("Word") ? "word" : type.includes("SoftLine") ? "lineboundary" : type.includes("HardLine") ? "paragraphboundary" : "character";
    document.getSelection().modify("extend", type.includes("Backward") ? "backward" : "forward", unit);
    return view.selectedRange();
  }

  // `inserted` in place of from..to, the caret after it, or with it
  // selected, as a drop leaves it.
  edit(from, to, inserted, selectInserted = false) {
    const view = this.view;
    const before = view.count;
    const end = view.pieces.replace(from, to, inserted);
    this.linesChanged(from.line, to.line + 1, view.count - before);
    this.select(selectInserted ? from : end, end);
  }

  // Ctrl+Z and Ctrl+Y as a text area has them: an undo selects the text it
  // brought back, a redo puts the caret after the text it made again.
  history(undo) {
    const view = this.view;
    const before = view.count;
    const range = undo ? view.pieces.undo() : view.pieces.redo();
    if (!range)
      return;
    const change = view.pieces.lastChange;
    this.linesChanged(change.line, change.line + change.lines, view.count - before);
    if (undo)
      this.select(range[0], range[1]);
    else
      this.select(range, range);
  }

  // A composition replaces the selection with the text composed in its
  // first line: the rest of the selection goes first.
  compositionStart() {
    const range = this.view.selectedRange();
    if (range && (range[0].line !== range[1].line || range[0].column !== range[1].column))
      this.edit(range[0], range[1], "");
  }

  // The lines on the page after the browser changed them itself: between
  // two children of the box that are as the view made them, every run of
  // changed or new children replaces the lines the view had there. Runs are
  // taken from the last, so that the lines of those before stay where they
  // are; the caret goes where the browser left it.
  readBack() {
    const view = this.view;
    const element = view.element;
    if (!element.contains(view.top))
      element.prepend(view.top);
    if (!element.contains(view.bottom))
      element.append(view.bottom);
    const nodes = [...element.childNodes];
    const spans = nodes.map((node) => view.spanOf(node));
    const kept = nodes.map((node, i) => spans[i] !== null && (!view.lineOf.has(node) || blockText([node]).text === view.lineText(spans[i][0])));
    const runs = [];
    let last = 0;
    for (let i = 1; i < nodes.length; ++i) {
      if (!kept[i])
        continue;
      if (i > last + 1 || spans[i][0] !== spans[last][1])
        runs.push([last, i]);
      last = i;
    }
    if (runs.length === 0)
      return;
    const selection = document.getSelection();
    let caret = selection.rangeCount > 0 && element.contains(selection.focusNode) && !runs.some(([a, b]) => nodes.slice(a + 1, b).some((node) => node.contains(selection.focusNode)))
      ? view.positionOf(selection.focusNode, selection.focusOffset) : null;
    for (const run of runs.reverse()) {
      const a = run[0];
      const b = run[1];
      const first = spans[a][1];
      const end = spans[b][0];
      const added = nodes.slice(a + 1, b);
      const { text, caret: at } = blockText(added, selection.focusNode, selection.focusOffset);
      const before = view.count;
      const start = { line: 0, column: 0 };
      let edit;
      if (added.length > 0 && end > first)
        edit = [{ line: first, column: 0 }, this.lineEnd(end - 1), text];
      else if (added.length > 0)
        edit = first > 0 ? [this.lineEnd(first - 1), this.lineEnd(first - 1), "\n" + text] : [start, start, text + "\n"];
      else if (first > 0)
        edit = [this.lineEnd(first - 1), this.lineEnd(end - 1), ""];
      else
        edit = [start, end < before ? { line: end, column: 0 } : this.lineEnd(end - 1), ""];
      const from = edit[0];
      const inserted = edit[2];
      view.pieces.replace(from, edit[1], inserted);
      const shift = view.count - before;
      if (caret && caret.line >= end)
        caret = { line: caret.line + shift, column: caret.column };
      if (at >= 0) {
        const head = inserted.slice(0, inserted.length - text.length - (inserted.endsWith("\n") && inserted !== text ? 1 : 0) + at).split("\n");
        const column = head[head.length - 1].length;
        caret = { line: from.line + head.length - 1, column: head.length === 1 ? from.column + column : column };
      }
    }
    view.dropLines();
    element.replaceChildren(view.top, view.bottom);
    const at = caret || view.end();
    this.select(at, at);
  }

  // After the pieces replaced lines [first, end) with lines whose count
  // differs by `shift`: the elements of the lines after move on with them.
  linesChanged(first, end, shift) {
    const view = this.view;
    const shown = new Map();
    view.shown.forEach((node, line) => {
      if (line < first) {
        shown.set(line, node);
      } else if (line >= end) {
        shown.set(line + shift, node);
        view.lineOf.set(node, line + shift);
      } else {
        node.remove();
      }
    });
    view.shown = shown;
    for (const gap of view.gaps.values())
      gap.remove();
    view.gaps.clear();
  }

  // The selection from `anchor` to `focus`, in view, as a text area leaves
  // it after an edit.
  select(anchor, focus) {
    const view = this.view;
    view.render({ keep: [anchor.line, focus.line] });
    document.getSelection().setBaseAndExtent(...view.pointOf(anchor), ...view.pointOf(focus));
    view.render({ keep: [anchor.line, focus.line] });
    const [node, offset] = view.pointOf(focus);
    const range = document.createRange();
    range.setStart(node, offset);
    let rect = range.getBoundingClientRect();
    if (rect.height === 0)
      rect = view.shown.get(focus.line).getBoundingClientRect();
    const box = view.element.getBoundingClientRect();
    const top = box.top + view.element.clientTop;
    const bottom = top + view.element.clientHeight;
    if (rect.top < top)
      view.element.scrollTop -= top - rect.top;
    else if (rect.bottom > bottom)
      view.element.scrollTop += rect.bottom - bottom;
  }

  lineEnd(line) { return { line, column: this.view.lineText(line).length }; }
}

// The text of children of the log box as a text area would hold it: a block
// is a line or lines of its own, a line break inside one breaks its line,
// and a last one in a block only holds its line open. `caret` is the UTF-16
// offset of the DOM point focusNode, focusOffset in it, or -1.
function blockText(nodes, focusNode = null, focusOffset = 0) {
  let text = "";
  let caret = -1;
  const isBlock = (node) => node.nodeName === "DIV" || node.nodeName === "P";
  const walk = (node) => {
    if (node.nodeType === Node.TEXT_NODE) {
      if (node === focusNode)
        caret = text.length + focusOffset;
      text += node.data;
      return;
    }
    if (node.nodeName === "BR") {
      if (node.nextSibling !== null)
        text += "\n";
      return;
    }
    node.childNodes.forEach((child, j) => {
      if (node === focusNode && j === focusOffset)
        caret = text.length;
      if (j > 0 && isBlock(child))
        text += "\n";
      walk(child);
    });
    if (node === focusNode && focusOffset >= node.childNodes.length)
      caret = text.length;
  };
  let afterBlock = false;
  nodes.forEach((node, i) => {
    if (i > 0 && (isBlock(node) || afterBlock))
      text += "\n";
    walk(node);
    afterBlock = isBlock(node);
  });
  return { text, caret };
}
