// The calculation log's text area. It gets the session's log in one step:
// just the new tail when the log only extends what the area holds (the usual
// click), the whole text otherwise. Text typed into the area stays until the
// log changes or is rebuilt. A paint rebuilds the log line by line and every
// line appended moves the view to the end, so after a paint the end is shown
// even when the text came out the same.
class LogView {
  constructor(textArea) {
    this.textArea = textArea;
    this.shown = textArea.value;
  }

  update(text, rebuilt) {
    const same = text === this.shown;
    if (same && !rebuilt)
      return;
    const area = this.textArea;
    const intact = area.value.length === this.shown.length && area.value === this.shown;
    if (!same || !intact) {
      if (intact && text.length > this.shown.length && text.startsWith(this.shown))
        area.setRangeText(text.slice(this.shown.length), this.shown.length, this.shown.length, "end");
      else
        area.value = text;
      this.shown = text;
    }
    area.scrollTop = area.scrollHeight;
  }
}
