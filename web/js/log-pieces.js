// The lines the log box shows: the core's log, read where it lies, with what
// the user typed laid over it until the log next changes. The text is a list
// of pieces, each a run of the log's lines or of lines of the user's own, so
// that an edit costs the lines it touches and never a copy of the log.
// Positions are { line, column } with UTF-16 columns, as the view's.
//
// Rows: a log line takes the rows LogRows found for it; a typed line is
// measured when it is typed, if its characters' advances may reach past the
// box's width.
class LogPieces {
  constructor(log, rows) {
    this.log = log;
    this.rows = rows;
    this.reset(1);
  }

  // Back to the log's own `count` lines, with no undo.
  reset(count) {
    this.logCount = count;
    this.pieces = [{ first: 0, count, own: null, rows: null }];
    this.undoSteps = [];
    this.redoSteps = [];
    this.reindex();
  }

  get edited() { return this.pieces.length !== 1 || this.pieces[0].own !== null; }

  // lineStart[k] and rowStart[k]: the lines and rows before piece k, with
  // the totals after the last.
  reindex() {
    this.lineStart = [0];
    this.rowStart = [0];
    for (const piece of this.pieces) {
      this.lineStart.push(this.lineStart[this.lineStart.length - 1] + piece.count);
      this.rowStart.push(this.rowStart[this.rowStart.length - 1] + this.pieceRows(piece, piece.count));
    }
    this.count = this.lineStart[this.lineStart.length - 1];
  }

  // The rows of the first `lines` lines of a piece.
  pieceRows(piece, lines) {
    return piece.own ? piece.rows[lines] : this.rows.rowsBefore(piece.first + lines) - this.rows.rowsBefore(piece.first);
  }

  // The piece that holds line `line` (< count).
  pieceOf(line) { return lastAtMost(this.lineStart, line, this.pieces.length - 1); }

  logLine(line, starts = this.log.logLineStarts()) { return this.log.logText(starts[line], starts[line + 1] - 1); }

  line(line, starts = undefined) {
    const k = this.pieceOf(line);
    const piece = this.pieces[k];
    const within = line - this.lineStart[k];
    return piece.own ? piece.own[within] : this.logLine(piece.first + within, starts);
  }

  end() { return { line: this.count - 1, column: this.line(this.count - 1).length }; }

  rowsBefore(line) {
    if (line >= this.count)
      return this.rowStart[this.pieces.length];
    const k = this.pieceOf(line);
    return this.rowStart[k] + this.pieceRows(this.pieces[k], line - this.lineStart[k]);
  }

  // The line that holds row `row`, rows from 0.
  lineAtRow(row) {
    const k = lastAtMost(this.rowStart, Math.max(0, row), this.pieces.length - 1);
    const piece = this.pieces[k];
    const within = row - this.rowStart[k];
    let line;
    if (piece.own)
      line = lastAtMost(piece.rows, within, piece.count - 1);
    else
      line = this.rows.lineAtRow(within + this.rows.rowsBefore(piece.first), this.logCount) - piece.first;
    return Math.min(this.count - 1, this.lineStart[k] + Math.max(0, Math.min(piece.count - 1, line)));
  }

  // The text from `from` to `to`: the log's runs decoded each at once.
  text(from, to) {
    if (from.line === to.line)
      return this.line(from.line).slice(from.column, to.column);
    const starts = this.log.logLineStarts();
    const parts = [this.line(from.line, starts).slice(from.column)];
    const middle = [from.line + 1, to.line];
    let k = this.pieceOf(Math.min(middle[0], this.count - 1));
    for (let line = middle[0]; line < middle[1]; ++k) {
      const piece = this.pieces[k];
      const within = line - this.lineStart[k];
      const upTo = Math.min(piece.count, middle[1] - this.lineStart[k]);
      if (piece.own)
        parts.push(...piece.own.slice(within, upTo));
      else
        parts.push(this.log.logText(starts[piece.first + within], starts[piece.first + upTo] - 1));
      line = this.lineStart[k] + upTo;
    }
    parts.push(this.line(to.line, starts).slice(0, to.column));
    return parts.join("\n");
  }

  // Replaces from..to (from <= to) with `text`, whose lines end at "\n",
  // and gives the end of the new text. Typing on at the end of the last
  // typing is one undo step with it, as in a text area.
  replace(from, to, text) {
    const prefix = this.line(from.line).slice(0, from.column);
    const suffix = this.line(to.line).slice(to.column);
    const lines = (prefix + text + suffix).split("\n");
    const removed = this.swap(from.line, to.line - from.line + 1, this.ownPiece(lines));
    const last = text.lastIndexOf("\n");
    const end = last < 0 ? { line: from.line, column: from.column + text.length } : { line: from.line + lines.length - 1, column: text.length - last - 1 };
    const typing = from.line === to.line && from.column === to.column && last < 0;
    const previous = this.undoSteps[this.undoSteps.length - 1];
    if (typing && previous && previous.typing && samePlace(previous.after, from)) {
      previous.after = end;
    } else {
      this.undoSteps.push({ line: from.line, lines: lines.length, removed, before: [from, to], after: end, typing });
    }
    this.redoSteps = [];
    return end;
  }

  // Undoes the last edit and gives the range the text it brought back
  // takes, or null when there is none.
  undo() {
    const step = this.undoSteps.pop();
    if (!step)
      return null;
    const lines = step.removed.reduce((sum, piece) => sum + piece.count, 0);
    const inserted = this.swap(step.line, step.lines, ...step.removed);
    this.redoSteps.push(Object.assign({}, step, { removed: inserted, lines, typing: false }));
    return step.before;
  }

  // Makes the last undone edit again and gives the end of its text.
  redo() {
    const step = this.redoSteps.pop();
    if (!step)
      return null;
    const lines = step.removed.reduce((sum, piece) => sum + piece.count, 0);
    const removed = this.swap(step.line, step.lines, ...step.removed);
    this.undoSteps.push(Object.assign({}, step, { removed, lines, typing: false }));
    return step.after;
  }

  // Puts `pieces` in place of `count` lines from `line` on, typed runs next
  // to each other becoming one, and gives the pieces taken out. Pieces are
  // never changed once made: undo steps hold them.
  swap(line, count, ...pieces) {
    this.lastChange = { line, lines: count };
    const first = this.splitAt(line);
    const last = this.splitAt(line + count);
    const removed = this.pieces.slice(first, last);
    const run = [first > 0 ? this.pieces[first - 1] : null, ...pieces, this.pieces[last] || null].filter((piece) => piece && piece.count > 0);
    const merged = [];
    for (const piece of run) {
      const previous = merged[merged.length - 1];
      if (previous && previous.own && piece.own)
        merged[merged.length - 1] = this.ownPiece(previous.own.concat(piece.own), joinRows(previous.rows, piece.rows));
      else
        merged.push(piece);
    }
    const from = first > 0 ? first - 1 : first;
    const to = last < this.pieces.length ? last + 1 : last;
    this.pieces.splice(from, to - from, ...merged);
    if (this.pieces.length === 0)
      this.pieces.push(this.ownPiece([""]));
    this.reindex();
    return removed;
  }

  // Makes a piece start at `line` and gives its index (the piece count at
  // the end).
  splitAt(line) {
    if (line >= this.count)
      return this.pieces.length;
    const k = this.pieceOf(line);
    const at = line - this.lineStart[k];
    if (at === 0)
      return k;
    const piece = this.pieces[k];
    const parts = piece.own
      ? [this.ownPiece(piece.own.slice(0, at), piece.rows.slice(0, at + 1)), this.ownPiece(piece.own.slice(at), piece.rows.slice(at).map((r) => r - piece.rows[at]))]
      : [{ first: piece.first, count: at, own: null, rows: null }, { first: piece.first + at, count: piece.count - at, own: null, rows: null }];
    this.pieces.splice(k, 1, ...parts);
    this.reindex();
    return k + 1;
  }

  // A run of typed lines; rows[i] is the rows of its lines before line i.
  ownPiece(own, rows = null) {
    let rowsBefore = rows;
    if (!rowsBefore) {
      const lineRows = this.rows.rowsOfTexts(own);
      rowsBefore = [0];
      for (const r of lineRows)
        rowsBefore.push(rowsBefore[rowsBefore.length - 1] + r);
    }
    return { first: 0, count: own.length, own, rows: rowsBefore };
  }
}

const samePlace = (a, b) => a.line === b.line && a.column === b.column;

function joinRows(a, b) {
  const total = a[a.length - 1];
  return a.concat(b.slice(1).map((r) => r + total));
}

// The last index i <= limit with sorted[i] <= value.
function lastAtMost(sorted, value, limit) {
  let low = 0, high = limit;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (sorted[mid] <= value)
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}
