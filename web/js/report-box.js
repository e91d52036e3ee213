// The report of an error that ended an event: a modal box with the message
// and an OK button. While it is open the page takes no other input. Reports
// that arrive meanwhile wait for it to close and are shown in turn.
class ReportBox {
  constructor(dialog) {
    this.dialog = dialog;
    this.text = dialog.querySelector("#report-text");
    this.waiting = [];
    dialog.querySelector(".buttons button").addEventListener("click", () => dialog.close());
    dialog.addEventListener("close", () => {
      if (this.waiting.length > 0)
        this.open(this.waiting.shift());
    });
  }

  show(message) {
    if (this.dialog.open)
      this.waiting.push(message);
    else
      this.open(message);
  }

  open(message) {
    this.text.textContent = message;
    this.dialog.showModal();
  }

  contains(node) { return this.dialog.contains(node); }
}
