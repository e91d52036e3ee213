// The rows the log's lines take in the log box: one each, more for a line
// that wraps. Only the lines that wrap are kept, in order, with the rows
// they add, so that a line's top and the line at a row are found by a
// binary search among them.
//
// Which lines may wrap the core finds (web/LogLines.h): the sum of a line's
// character advances bounds its width, and lines over the box's width are
// listed. Those are laid out here in a hidden box of the log's width and
// font, and their height gives their rows.
class LogRows {
  constructor(box) {
    this.measure = document.createElement("div");
    this.measure.className = "log-measure";
    this.measure.setAttribute("aria-hidden", "true");
    document.body.append(this.measure);
    const style = getComputedStyle(box);
    this.width = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    this.measure.style.width = `${this.width}px`;
    this.lineHeight = this.heights([""])[0] || 15;
    this.reset();
  }

  reset() {
    // wrapped[k] is a line that takes more than one row; extra[k] the rows
    // that it and the wrapped lines before it add.
    this.wrapped = [];
    this.extra = [];
    this.measured = 0;
  }

  // Lays out the lines the core listed since the last call, those from
  // index this.measured on; text(line) gives a line's text.
  measureWide(wideLines, text) {
    const lines = Array.from(wideLines.subarray(this.measured));
    this.measured = wideLines.length;
    if (lines.length === 0)
      return;
    const heights = this.heights(lines.map(text));
    lines.forEach((line, i) => {
      const rows = Math.max(1, Math.round(heights[i] / this.lineHeight));
      if (rows > 1) {
        this.wrapped.push(line);
        this.extra.push(this.extraBefore(this.wrapped.length - 1) + rows - 1);
      }
    });
  }

  // The advances the core bounds a line's width with (1/64 pixel, below
  // U+0100) and the bound past which a line may wrap.
  setAdvances(advances, limit) {
    this.advances = advances;
    this.limit = limit;
  }

  // The rows of lines of text not in the log, by the core's rule: a line
  // whose advances may reach past the limit, or that has a character with
  // no advance, is laid out.
  rowsOfTexts(texts) {
    const rows = texts.map(() => 1);
    const wide = [];
    texts.forEach((text, i) => {
      let bound = 0;
      for (let c = 0; c < text.length && bound <= this.limit; ++c) {
        const code = text.charCodeAt(c);
        bound += code < 0x100 && this.advances[code] !== 0xffff ? this.advances[code] : Infinity;
      }
      if (bound > this.limit)
        wide.push(i);
    });
    if (wide.length > 0) {
      const heights = this.heights(wide.map((i) => texts[i]));
      wide.forEach((line, i) => { rows[line] = Math.max(1, Math.round(heights[i] / this.lineHeight)); });
    }
    return rows;
  }

  // The heights of texts laid out as lines of the log, in one layout.
  heights(texts) {
    const blocks = texts.map((text) => {
      const block = document.createElement("div");
      if (text === "")
        block.append(document.createElement("br"));
      else
        block.textContent = text;
      return block;
    });
    this.measure.replaceChildren(...blocks);
    const heights = blocks.map((block) => block.getBoundingClientRect().height);
    this.measure.replaceChildren();
    return heights;
  }

  extraBefore(k) { return k > 0 ? this.extra[k - 1] : 0; }

  // The number of wrapped lines before line `line`.
  wrappedBefore(line) {
    let low = 0, high = this.wrapped.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (this.wrapped[mid] < line)
        low = mid + 1;
      else
        high = mid;
    }
    return low;
  }

  rowsBefore(line) { return line + this.extraBefore(this.wrappedBefore(line)); }

  rowsOf(line) {
    const k = this.wrappedBefore(line);
    return this.wrapped[k] === line ? 1 + this.extra[k] - this.extraBefore(k) : 1;
  }

  // The line that holds row `row` (rows from 0), for a log of `count` lines.
  lineAtRow(row, count) {
    let low = 0, high = this.wrapped.length;
    // The first wrapped line whose last row is at or past `row`.
    while (low < high) {
      const mid = (low + high) >> 1;
      if (this.wrapped[mid] + this.extra[mid] < row)
        low = mid + 1;
      else
        high = mid;
    }
    const line = low < this.wrapped.length && this.wrapped[low] + this.extraBefore(low) <= row
      ? this.wrapped[low]
      : row - this.extraBefore(low);
    return Math.max(0, Math.min(count - 1, line));
  }
}
