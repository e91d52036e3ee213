// The log box while the user edits it: the whole text in chunks of at most
// LogEditor.chunkLines lines, each a block of its own, which the browser
// edits as it edits any text. Chunks away from the edited place have
// content-visibility: auto and the height their lines take, so that only
// the chunks in view are laid out and the box keeps the height the log
// view gave it. The log view (log-view.js) hands the box over with the text
// after the first edit, and takes it back at the next change of the log.
class LogEditor {
  constructor(element, lineHeight) {
    this.element = element;
    this.lineHeight = lineHeight;
    this.chunks = [];
  }

  // The text in full chunks; rowsBetween(start, end) gives the rows of lines
  // start to end - 1 of a chunk away from the lines `first` to `last`, which
  // are laid out for real with the chunks around them.
  fill(text, rowsBetween, first, last) {
    const lines = text.split("\n");
    this.chunks = [];
    const blocks = [];
    for (let start = 0; start < lines.length; start += LogEditor.chunkLines) {
      const end = Math.min(lines.length, start + LogEditor.chunkLines);
      const block = document.createElement("div");
      const node = document.createTextNode(lines.slice(start, end).join("\n"));
      block.append(node);
      if (node.data === "" || node.data.endsWith("\n"))
        block.append(document.createElement("br"));
      const open = end > first - LogEditor.chunkLines && start <= last + LogEditor.chunkLines;
      if (!open) {
        block.style.containIntrinsicBlockSize = `auto ${rowsBetween(start, end) * this.lineHeight}px`;
        block.className = "closed";
      }
      this.chunks.push({ block, node, start });
      blocks.push(block);
    }
    this.element.replaceChildren(...blocks);
  }

  // The text as the box holds it: a block is a line or lines of its own;
  // an edit may leave text or a line break outside the chunks.
  text() {
    let text = "";
    let afterBlock = false;
    const children = this.element.childNodes;
    children.forEach((node, i) => {
      const block = node.nodeName === "DIV";
      if (i > 0 && (block || afterBlock))
        text += "\n";
      if (node.nodeName === "BR")
        text += i < children.length - 1 ? "\n" : "";
      else
        text += node.textContent;
      afterBlock = block;
    });
    return text;
  }

  // The DOM point of UTF-16 offset `offset` of the text.
  point(offset) {
    let at = offset;
    for (const chunk of this.chunks) {
      const length = chunk.node.length;
      if (at <= length)
        return [chunk.node, at];
      at -= length + 1;
    }
    const last = this.chunks[this.chunks.length - 1].node;
    return [last, last.length];
  }

  caretAt(offset) { document.getSelection().collapse(...this.point(offset)); }

  caretToEnd() {
    const last = this.chunks[this.chunks.length - 1].node;
    document.getSelection().collapse(last, last.length);
  }

  // An edit needs the text it changes laid out, and a chunk laid out only in
  // view would be so from the next frame on: the chunks of the selection
  // are laid out from now on.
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

  // The box's child that holds a point of the DOM, or null.
  chunkAt(node, offset) {
    if (node === this.element)
      return node.children[Math.min(offset, node.children.length - 1)] || null;
    while (node !== null && node.parentNode !== this.element)
      node = node.parentNode;
    return node;
  }
}

LogEditor.chunkLines = 200;
