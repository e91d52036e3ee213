// The page's one window: its controls forwarded to the session.
//
// Input only changes the session's state and asks for a repaint; the paint
// runs in the next animation frame, once however often it was asked:
//   click on the drawing -> session click: the ray is stored, a repaint is
//   asked for -> next frame -> session paint with the edit's focal length:
//   the core draws into its raster and writes the log -> the canvas shows the
//   raster, the log view the log (only its new lines after a click).
//
// The event table is the desktop window's: the first showing, clicks on the
// drawing, the button and the three options; the focal-length edit has no
// handler of its own and is read at the activation and at every paint. A
// report of a failed event is shown once the event has been handled.
//
// The controls, their places and texts are the window's form (formLayout,
// made from ui/form/window.json with the page).
class Form {
  constructor(document) {
    const $ = (selector) => document.querySelector(selector);
    const control = (name) => formLayout.controls.find((c) => c.name === name);
    this.root = $("#" + formLayout.window.name);
    const [, , width, height] = control("PaintBox1").rect;
    this.session = new Session(width, height);
    this.drawing = new Drawing($("#PaintBox1"));
    this.spinEdit = new SpinEdit($("#SpinEdit1"), $(".spin-edit .up"), $(".spin-edit .down"), this.session);
    this.log = new LogView($("#Memo1"), this.session);
    this.reports = new ReportBox($("#report"));
    this.createBtn = $("#CreateBtn");
    this.showLines = [...document.querySelectorAll('input[name="ShowLines"]')];
    this.tangentBox = $("#TangentBox input");
    this.verbose = $("#Verbose input");
    this.paintPending = false;

    $("#Memo2").value = control("Memo2").lines.join("\n");
    this.readDecimalSeparator();
    this.connectEvents(document);
  }

  connectEvents(document) {
    this.drawing.onClick((row) => this.run(() => this.session.click(row)));
    this.createBtn.addEventListener("click", () => this.run(() => this.session.newParabola()));
    for (const item of this.showLines)
      item.addEventListener("change", () => this.run(() => this.session.setShowLines(Number(item.value))));
    this.tangentBox.addEventListener("change", () => this.run(() => this.session.setTangent(this.tangentBox.checked)));
    this.verbose.addEventListener("change", () => this.run(() => this.session.setVerbose(this.verbose.checked)));

    // The presses in the window go to the session, which counts them as the
    // user acting; the report box's are its own.
    const inWindow = (event) => !this.reports.contains(event.target);
    document.addEventListener("pointerdown", (event) => inWindow(event) && this.session.mousePress(), true);
    document.addEventListener("keydown", (event) => inWindow(event) && this.session.keyPress(event.repeat), true);
    window.addEventListener("languagechange", () => this.readDecimalSeparator());
  }

  // The first showing is the window's activation: an empty ray list, the
  // mirror drawn and logged for the edit's focal length. The first paint
  // follows at once; the first tab stop has the focus.
  show() {
    this.root.inert = false;
    this.createBtn.focus();
    this.session.setFocalText(this.spinEdit.text());
    this.run(() => this.session.activate());
    this.requestPaint();
  }

  run(event) {
    this.report(event());
    this.log.update(this.session, false);
    if (this.session.takeRepaintRequest())
      this.requestPaint();
  }

  requestPaint() {
    if (this.paintPending)
      return;
    this.paintPending = true;
    requestAnimationFrame(() => this.paint());
  }

  paint() {
    this.paintPending = false;
    this.session.setFocalText(this.spinEdit.text());
    const failure = this.session.paint();
    this.drawing.show(this.session.image());
    this.log.update(this.session, true);
    this.drawing.describe(this.session.drawingName());
    this.report(failure);
  }

  report(failure) {
    if (failure !== null && failure !== undefined)
      this.reports.show(failure);
  }

  // The first character of the browser's decimal symbol, "." when there is none.
  readDecimalSeparator() {
    const decimal = new Intl.NumberFormat().formatToParts(1.5).find((part) => part.type === "decimal");
    this.session.setDecimalSymbol(decimal ? decimal.value : "");
    this.spinEdit.setDecimalSeparator(this.session.decimalSeparator());
  }
}

// The window is window.tovanel, for the browser's console and the tests.
Module.onRuntimeInitialized = () => {
  window.tovanel = new Form(document);
  window.tovanel.show();
};
