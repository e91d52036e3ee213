// The calculation log: a scrolling text box over the core's log that holds
// page elements only for the lines in view and a margin around them, and
// for the lines that hold the ends of the selection. Each line is a block
// of its own, wrapped as a text area wraps it; the lines between are
// spacers of the height their rows take (log-rows.js), so that the box
// scrolls over the whole log. Line texts are read from the core's log when
// they come into view: a click costs only its new lines and the lines it
// brings into view, however long the log.
//
// The browser selects, moves the caret and scrolls among the lines it holds;
// the view keeps the lines of the selection's ends and those around its
// focus, so the selection may reach over lines that are not on the page.
// What the view does itself: Ctrl+A selects from the box's start to its
// end, Ctrl+Home and Ctrl+End go to the log's ends, and a copy, cut or drag
// takes the text between the selection's ends. Edits (log-edits.js) go into
// a list of pieces over the log's lines (log-pieces.js), which the view
// reads its lines through, until the next change of the log drops them.
class LogView {
  constructor(element, log) {
    this.element = element;
    this.log = log;
    this.rows = new LogRows(element);
    this.lineHeight = this.rows.lineHeight;
    this.padding = parseFloat(getComputedStyle(element).paddingTop);
    this.generation = null;
    this.bytes = -1;
    this.pieces = new LogPieces(log, this.rows);
    this.edits = new LogEdits(this);
    this.shown = new Map();
    this.lineOf = new WeakMap();
    this.gaps = new Map();
    // A spacer's lines, [first, end).
    this.spans = new WeakMap();
    this.top = this.spacer(0, 0);
    this.bottom = this.spacer(0, 1);
    element.replaceChildren(this.top, this.bottom);
    this.setAdvances();
    this.connect();
    this.keepFocusPlace();
  }

  get count() { return this.pieces.count; }

  // The typed text over the log, or null while the box shows the log as it is.
  get editor() { return this.pieces.edited ? this.pieces : null; }

  connect() {
    const element = this.element;
    element.addEventListener("scroll", () => this.render());
    document.addEventListener("selectionchange", () => {
      if (!this.composing && element.contains(document.getSelection().focusNode))
        this.render();
    });
    element.addEventListener("keydown", (event) => this.keyDown(event));
    // An edit goes where the selection is, and the selection may be in the
    // log while another control has the focus, which the edit's events are
    // then sent to.
    document.addEventListener("beforeinput", (event) => {
      const selection = document.getSelection();
      if (this.element.contains(event.target) || (selection.rangeCount > 0 && this.element.contains(selection.anchorNode)))
        this.edits.beforeInput(event);
    }, true);
    element.addEventListener("input", (event) => {
      if (!event.isComposing && !this.composing)
        this.edits.readBack();
    });
    this.composing = false;
    element.addEventListener("compositionstart", () => {
      this.edits.compositionStart();
      this.composing = true;
    });
    element.addEventListener("compositionend", () => {
      this.composing = false;
      this.edits.readBack();
    });
    element.addEventListener("copy", (event) => this.copy(event, false));
    element.addEventListener("cut", (event) => this.copy(event, true));
    element.addEventListener("dragstart", (event) => {
      const range = this.selectedRange();
      if (range && event.dataTransfer) {
        event.dataTransfer.clearData();
        event.dataTransfer.setData("text/plain", this.textBetween(...range));
      }
    });
  }

  // Focused by the keyboard or a script, an editable box puts its caret at
  // its start and scrolls there; a text area shows its caret, which a change
  // of the log left at the end. A window coming back keeps the caret it had;
  // a press of the mouse on the text then places it, one on the scroll bar
  // scrolls.
  keepFocusPlace() {
    const element = this.element;
    this.pressed = false;
    element.addEventListener("mousedown", () => { this.pressed = true; });
    document.addEventListener("mouseup", () => { this.pressed = false; }, true);
    element.addEventListener("focus", () => {
      if (this.caretPlaced())
        return;
      this.caretToEnd();
      if (!this.pressed)
        this.scrollToEnd();
    });
  }

  // The advances of the characters below U+0100 in the box's font, rounded
  // up, for the core to bound each line's width with; a pixel is kept in
  // hand for the rounding of the layout.
  setAdvances() {
    const style = getComputedStyle(this.element);
    const context = document.createElement("canvas").getContext("2d");
    context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const advances = new Uint16Array(256).fill(0xffff);
    for (let c = 0x20; c < 0x100; ++c) {
      if (c < 0x7f || c >= 0xa0)
        advances[c] = Math.ceil(context.measureText(String.fromCharCode(c)).width * 64) + 1;
    }
    const limit = Math.max(0, Math.floor(this.rows.width * 64) - 64);
    this.log.setLogAdvances(advances, limit);
    this.rows.setAdvances(advances, limit);
  }

  // After a handler (rebuilt false) or a paint, which rebuilds the log
  // (rebuilt true). Unless the log is as it was and no paint rebuilt it,
  // edited text is dropped, the view goes to the log's end and a focused
  // box's caret too: a paint writes its lines one by one, and every line
  // appended moves the view to the end.
  update(log, rebuilt) {
    const generation = log.logGeneration();
    const bytes = log.logSize();
    if (generation === this.generation && bytes === this.bytes && !rebuilt)
      return;
    this.generation = generation;
    this.bytes = bytes;
    const edited = this.pieces.edited;
    const change = log.updateLogLines();
    if (change === LogView.rebuiltLog)
      this.rows.reset();
    if (change === LogView.rebuiltLog || edited || this.composing) {
      this.dropLines();
      this.element.replaceChildren(this.top, this.bottom);
    }
    if (change !== LogView.sameLog)
      this.rows.measureWide(log.logWideLines(), (line) => this.pieces.logLine(line));
    this.pieces.reset(log.logLineCount());
    this.scrollToEnd();
    if (document.activeElement === this.element)
      this.caretToEnd();
  }

  // The text the box shows: the log's, or the edited text.
  text() { return this.pieces.edited ? this.pieces.text({ line: 0, column: 0 }, this.end()) : this.log.logText(0, this.bytes); }

  lineText(line, starts = undefined) { return this.pieces.line(line, starts); }

  scrollToEnd() {
    this.render({ atEnd: true });
    this.element.scrollTop = this.element.scrollHeight;
    this.render();
  }

  spacer(first, end) {
    const spacer = document.createElement("div");
    spacer.contentEditable = "false";
    this.spans.set(spacer, [first, end]);
    return spacer;
  }

  // The lines a child of the box stands for, [first, end), or null for one
  // the view did not make.
  spanOf(node) {
    if (this.lineOf.has(node)) {
      const line = this.lineOf.get(node);
      return [line, line + 1];
    }
    return this.spans.get(node) || null;
  }

  dropLines() {
    for (const node of [...this.shown.values(), ...this.gaps.values()])
      node.remove();
    this.shown.clear();
    this.gaps.clear();
  }

  // The lines of the box from the scroll position, or the last ones, with
  // the lines of the selection's ends and those around its focus. Lines
  // that stay keep their elements, so that a selection in them stays.
  render({ atEnd = false, keep = [] } = {}) {
    if (this.composing)
      return;
    const count = this.count;
    const margin = LogView.margin;
    const wanted = [];
    const around = (line, before, after) => wanted.push([Math.max(0, line - before), Math.min(count - 1, line + after)]);
    const viewRows = Math.ceil(this.element.clientHeight / this.lineHeight);
    const totalRows = this.pieces.rowsBefore(count);
    const firstRow = atEnd ? Math.max(0, totalRows - viewRows)
      : Math.floor(Math.max(0, this.element.scrollTop - this.padding) / this.lineHeight);
    const first = this.pieces.lineAtRow(firstRow);
    const last = this.pieces.lineAtRow(firstRow + viewRows);
    wanted.push([Math.max(0, first - margin), Math.min(count - 1, last + margin)]);
    const selection = document.getSelection();
    if (selection.rangeCount > 0 && this.element.contains(selection.anchorNode)) {
      const anchor = this.positionOf(selection.anchorNode, selection.anchorOffset);
      const focus = this.positionOf(selection.focusNode, selection.focusOffset);
      around(anchor.line, 0, 0);
      around(focus.line, margin, margin);
    }
    for (const line of keep)
      around(line, 0, 0);
    this.place(mergedRuns(wanted));
  }

  // Puts the runs of lines [from, to] on the page, a spacer before each run
  // and after the last.
  place(runs) {
    const inRuns = (line) => runs.some(([from, to]) => line >= from && line <= to);
    this.shown.forEach((node, line) => {
      if (!inRuns(line)) {
        node.remove();
        this.shown.delete(line);
      }
    });
    const gapLines = new Set(runs.slice(1).map(([from]) => from));
    this.gaps.forEach((node, line) => {
      if (!gapLines.has(line)) {
        node.remove();
        this.gaps.delete(line);
      }
    });
    const starts = this.log.logLineStarts();
    const height = (from, to) => `${(this.pieces.rowsBefore(to) - this.pieces.rowsBefore(from)) * this.lineHeight}px`;
    let previous = this.top;
    let end = 0;
    runs.forEach(([from, to], i) => {
      if (i === 0) {
        this.spans.set(this.top, [0, from]);
        this.top.style.height = height(0, from);
      } else {
        let gap = this.gaps.get(from);
        if (!gap) {
          gap = this.spacer(end, from);
          this.gaps.set(from, gap);
          previous.after(gap);
        }
        this.spans.set(gap, [end, from]);
        gap.style.height = height(end, from);
        previous = gap;
      }
      for (let line = from; line <= to; ++line) {
        let node = this.shown.get(line);
        if (!node) {
          node = this.lineElement(line, starts);
          previous.after(node);
        }
        previous = node;
      }
      end = to + 1;
    });
    this.spans.set(this.bottom, [end, this.count]);
    this.bottom.style.height = height(end, this.count);
  }

  lineElement(line, starts) {
    const node = document.createElement("div");
    const text = this.lineText(line, starts);
    if (text === "")
      node.append(document.createElement("br"));
    else
      node.append(text);
    this.shown.set(line, node);
    this.lineOf.set(node, line);
    return node;
  }

  // A point of the DOM in the box as a line and a UTF-16 column of it. A
  // point between the box's children is the start of the next child's first
  // line, or the log's end.
  positionOf(node, offset) {
    if (node === this.element) {
      const children = this.element.childNodes;
      return offset >= children.length ? this.end() : this.startOf(children[offset]);
    }
    let child = node;
    while (child.parentNode !== this.element)
      child = child.parentNode;
    const line = this.lineOf.get(child);
    if (line === undefined)
      return this.startOf(child);
    if (node === child)
      return { line, column: offset === 0 ? 0 : this.lineText(line).length };
    return { line, column: node.nodeType === Node.TEXT_NODE ? offset : 0 };
  }

  startOf(child) {
    const span = this.spanOf(child);
    const line = span ? span[0] : undefined;
    return line === undefined || line >= this.count ? this.end() : { line, column: 0 };
  }

  end() { return this.pieces.end(); }

  // The DOM point of a position on a line on the page.
  pointOf({ line, column }) {
    const node = this.shown.get(line);
    const text = node.firstChild;
    return text.nodeType === Node.TEXT_NODE ? [text, Math.min(column, text.length)] : [node, 0];
  }

  // The selection's start and end in the box, or null.
  selectedRange() {
    const selection = document.getSelection();
    if (selection.rangeCount === 0)
      return null;
    const range = selection.getRangeAt(0);
    if (!this.element.contains(range.startContainer) || !this.element.contains(range.endContainer))
      return null;
    return [this.positionOf(range.startContainer, range.startOffset), this.positionOf(range.endContainer, range.endOffset)];
  }

  textBetween(from, to) { return this.pieces.text(from, to); }

  copy(event, cut) {
    const range = this.selectedRange();
    if (!range || (range[0].line === range[1].line && range[0].column === range[1].column))
      return;
    event.preventDefault();
    event.clipboardData.setData("text/plain", this.textBetween(...range));
    if (cut)
      this.edits.edit(range[0], range[1], "");
  }

  keyDown(event) {
    const ctrl = (event.ctrlKey || event.metaKey) && !event.altKey;
    if (ctrl && (event.keyCode === 90 || event.keyCode === 89)) {
      event.preventDefault();
      this.edits.history(event.keyCode === 90 && !event.shiftKey);
    } else if (ctrl && !event.shiftKey && event.keyCode === 65) {
      event.preventDefault();
      document.getSelection().setBaseAndExtent(this.element, 0, this.element, this.element.childNodes.length);
    } else if (ctrl && (event.key === "Home" || event.key === "End")) {
      event.preventDefault();
      this.goToEnd(event.key === "End", event.shiftKey);
    } else if (LogView.movingKeys.has(event.key)) {
      this.render();
    }
  }

  // Ctrl+Home or Ctrl+End: the caret, or with Shift the selection's focus,
  // to the log's start or end, and the view there.
  goToEnd(atEnd, extend) {
    const selection = document.getSelection();
    const target = atEnd ? this.end() : { line: 0, column: 0 };
    this.render({ keep: [target.line] });
    const point = this.pointOf(target);
    if (extend && selection.rangeCount > 0 && this.element.contains(selection.anchorNode))
      selection.setBaseAndExtent(selection.anchorNode, selection.anchorOffset, ...point);
    else
      selection.collapse(...point);
    if (atEnd) {
      this.scrollToEnd();
    } else {
      this.element.scrollTop = 0;
      this.render();
    }
  }

  // Whether the selection is in the box anywhere but at the first place a
  // focus puts it: the start of the first line on the page.
  caretPlaced() {
    const selection = document.getSelection();
    if (selection.rangeCount === 0 || !this.element.contains(selection.anchorNode))
      return false;
    if (!selection.isCollapsed)
      return true;
    const first = this.top.nextSibling;
    const node = selection.anchorNode;
    const atStart = (node === this.element && selection.anchorOffset <= 1)
      || (first !== null && (node === first || node === first.firstChild) && selection.anchorOffset === 0);
    return !atStart;
  }

  caretToEnd() {
    const end = this.end();
    if (!this.shown.has(end.line))
      this.render({ keep: [end.line] });
    document.getSelection().collapse(...this.pointOf(end));
  }
}

LogView.sameLog = 0;
LogView.rebuiltLog = 2;
LogView.movingKeys = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "PageDown", "Home", "End"]);
// Lines kept on the page before and after the view and the selection's
// focus: more than two pages, so that the caret moves by lines and pages
// among lines the page holds.
LogView.margin = 40;

// Sorted ranges of lines [from, to] merged where they meet or overlap.
function mergedRuns(ranges) {
  ranges.sort((a, b) => a[0] - b[0]);
  const runs = [];
  for (const range of ranges) {
    const run = runs[runs.length - 1];
    if (run && range[0] <= run[1] + 1)
      run[1] = Math.max(run[1], range[1]);
    else
      runs.push(range);
  }
  return runs;
}
