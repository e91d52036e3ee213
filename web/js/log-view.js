// The calculation log: a scrolling text box that the user may type into,
// holding the log in chunks of at most LogView.chunkLines lines, each a block
// of its own. All but the last two chunks have content-visibility: auto, so
// the browser lays out and paints only the chunks in view, and a click costs
// only its new lines: they go onto the last chunk, or into new ones. The whole
// text is put in anew only when the log was rebuilt with other text. The
// accessibility tree holds the text of the chunks laid out: the last two and
// those in view.
//
// The view gets the session's log in one step: just the new tail when the log
// only extends what the view holds (the usual click), the whole text
// otherwise. While the log's generation is the one last shown, the log can
// only have grown at its end, and only the new bytes leave the core. Text
// typed into the view stays until the log changes or is rebuilt. A paint
// rebuilds the log line by line and every line appended moves the view to the
// end, so after a paint the end is shown even when the text came out the same.
class LogView {
  constructor(element) {
    this.element = element;
    this.chunks = [];
    this.closed = 0;
    this.shown = "";
    this.generation = null;
    this.bytes = 0;
    this.edited = false;
    this.startChunk();
    this.lineHeight = this.chunks[0].element.getBoundingClientRect().height || 15;

    element.addEventListener("beforeinput", () => this.openSelected());
    element.addEventListener("keydown", (event) => {
      if (LogView.movingKeys.has(event.key))
        this.openAroundCaret();
    });
    element.addEventListener("input", () => { this.edited = true; });
    this.keepFocusPlace();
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
        element.scrollTop = element.scrollHeight;
    });
  }

  // log: the session's logGeneration(), logSize() and logTextFrom(byte).
  update(log, rebuilt) {
    const generation = log.logGeneration();
    const bytes = log.logSize();
    const grownOnly = generation === this.generation && bytes >= this.bytes;
    const text = grownOnly ? null : log.logTextFrom(0);
    const same = grownOnly ? bytes === this.bytes : text === this.shown;
    if (same) {
      this.generation = generation;
      this.bytes = bytes;
    }
    if (same && !rebuilt)
      return;
    if (!same || this.edited) {
      if (grownOnly) {
        const tail = log.logTextFrom(this.bytes);
        this.shown += tail;
        if (this.edited)
          this.fill(this.shown);
        else
          this.append(tail);
      } else if (!this.edited && text.length > this.shown.length && text.startsWith(this.shown)) {
        this.append(text.slice(this.shown.length));
        this.shown = text;
      } else {
        this.fill(text);
        this.shown = text;
      }
      this.generation = generation;
      this.bytes = bytes;
      this.edited = false;
    }
    if (document.activeElement === this.element)
      this.caretToEnd();
    this.element.scrollTop = this.element.scrollHeight;
  }

  // The whole text anew, in full chunks.
  fill(text) {
    this.chunks = [];
    this.closed = 0;
    this.element.replaceChildren();
    this.startChunk();
    this.addText(text);
    this.closeChunks(0);
  }

  append(text) {
    const laidOut = this.chunks.length;
    this.addText(text);
    this.closeChunks(laidOut);
  }

  // Text at the end of the view: its first line continues the last line, and
  // every "\n" starts a new one; a chunk that has its lines starts the next.
  addText(text) {
    let start = 0;
    for (;;) {
      const chunk = this.chunks[this.chunks.length - 1];
      let breaks = 0;
      let cut = text.indexOf("\n", start);
      while (cut >= 0 && chunk.lines + breaks < LogView.chunkLines) {
        ++breaks;
        cut = text.indexOf("\n", cut + 1);
      }
      this.extend(chunk, cut < 0 ? text.slice(start) : text.slice(start, cut), breaks);
      if (cut < 0)
        return;
      start = cut + 1;
      this.startChunk();
    }
  }

  // A new last chunk, holding one empty line.
  startChunk() {
    const element = document.createElement("div");
    const text = document.createTextNode("");
    element.append(text);
    const chunk = { element, text, lines: 1, end: document.createElement("br") };
    element.append(chunk.end);
    this.chunks.push(chunk);
    this.element.append(element);
  }

  // All chunks but the last two are laid out only when in view, and have
  // the height they had when last laid out; the first laidOut chunks have
  // been, and keep their height, the others get their lines' height. The
  // view's end is always in the last two, which hold more lines than it shows.
  closeChunks(laidOut) {
    const open = this.chunks.length - 2;
    const heights = [];
    for (let i = this.closed; i < open; ++i) {
      const chunk = this.chunks[i];
      heights.push(i < laidOut ? chunk.element.getBoundingClientRect().height : chunk.lines * this.lineHeight);
    }
    for (let i = this.closed; i < open; ++i) {
      const element = this.chunks[i].element;
      element.style.containIntrinsicBlockSize = `auto ${heights[i - this.closed]}px`;
      element.className = "closed";
    }
    this.closed = Math.max(this.closed, open);
  }

  // A block shows no empty last line of its own: an ending "\n" or empty
  // text is followed by a line break element, as an editable box does.
  extend(chunk, text, breaks) {
    if (text !== "")
      chunk.text.appendData(text);
    chunk.lines += breaks;
    const data = chunk.text.data;
    const openLine = data === "" || data.endsWith("\n");
    if (openLine !== chunk.end.isConnected) {
      if (openLine)
        chunk.element.append(chunk.end);
      else
        chunk.end.remove();
    }
  }

  // An edit needs the text it changes laid out, and a chunk laid out only in
  // view would be so from the next frame on: the chunks of the selection
  // are laid out from now on. Once edited, the log is put in anew at its
  // next change.
  openSelected() {
    const selection = document.getSelection();
    if (selection.rangeCount === 0)
      return;
    const range = selection.getRangeAt(0);
    const first = this.chunkAt(range.startContainer, range.startOffset);
    const last = this.chunkAt(range.endContainer, range.endOffset);
    for (let node = first; node !== null; node = node === last ? null : node.nextSibling) {
      if (node.nodeType === Node.ELEMENT_NODE)
        node.classList.remove("closed");
    }
  }

  // The caret moves by lines or pages, which only laid out text has: the
  // chunk it is in and the ones next to it are laid out from now on. A page
  // is fewer lines than a chunk holds.
  openAroundCaret() {
    const selection = document.getSelection();
    if (selection.rangeCount === 0)
      return;
    const chunk = this.chunkAt(selection.focusNode, selection.focusOffset);
    for (const node of [chunk && chunk.previousSibling, chunk, chunk && chunk.nextSibling]) {
      if (node && node.nodeType === Node.ELEMENT_NODE)
        node.classList.remove("closed");
    }
  }

  // The view's child that holds a point of the DOM, or null.
  chunkAt(node, offset) {
    if (node === this.element)
      return node.children[Math.min(offset, node.children.length - 1)] || null;
    while (node !== null && node.parentNode !== this.element)
      node = node.parentNode;
    return node;
  }

  // Whether the selection is in the view anywhere but at its start.
  caretPlaced() {
    const selection = document.getSelection();
    if (selection.rangeCount === 0 || !this.element.contains(selection.anchorNode))
      return false;
    const first = this.element.firstChild;
    const atStart = selection.anchorOffset === 0
      && [this.element, first, first && first.firstChild].includes(selection.anchorNode);
    return !atStart || !selection.isCollapsed;
  }

  caretToEnd() {
    const last = this.chunks[this.chunks.length - 1].text;
    document.getSelection().collapse(last, last.length);
  }
}

LogView.movingKeys = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "PageDown", "Home", "End"]);

// Lines a chunk holds: a few chunks fill the box, a click's lines are laid
// out with at most this many.
LogView.chunkLines = 200;
