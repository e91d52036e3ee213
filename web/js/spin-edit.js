// The focal-length edit with its up and down arrows. Its text is its only
// state: the value is the text read with the session's rule (anything that
// is not a whole number reads as 0), and is never corrected or clamped. The
// arrows, the Up and Down keys and the mouse wheel set the text to the value
// plus or minus 1, wrapping at the ends of the 32-bit range. Typed characters
// other than digits, the two signs and the decimal separator are refused;
// pasted text arrives as it is.
class SpinEdit {
  constructor(input, up, down, session) {
    this.input = input;
    this.session = session;
    this.decimalSeparator = ".";
    this.wheelTravel = 0;

    input.addEventListener("keydown", (event) => {
      if (event.key === "ArrowUp" || event.key === "ArrowDown") {
        event.preventDefault();
        this.step(event.key === "ArrowUp" ? 1 : -1);
      }
    });
    input.addEventListener("beforeinput", (event) => {
      if (event.inputType === "insertText" && event.data && !this.typable(event.data))
        event.preventDefault();
    });
    input.addEventListener("wheel", (event) => this.wheel(event), { passive: false });
    this.holdToRepeat(up, 1);
    this.holdToRepeat(down, -1);
  }

  text() { return this.input.value; }

  value() {
    this.session.setFocalText(this.input.value);
    return this.session.focalLength();
  }

  step(steps) {
    this.input.value = String((this.value() + steps) | 0);
  }

  setDecimalSeparator(separator) { this.decimalSeparator = separator; }

  typable(text) {
    for (const c of text) {
      const control = c < " " || c === "\x7f";
      const allowed = (c >= "0" && c <= "9") || c === "+" || c === "-" || c === this.decimalSeparator;
      if (!control && !allowed)
        return false;
    }
    return true;
  }

  // One step for each notch of a wheel (100 pixels of travel, or 3 lines);
  // a touchpad's small movements add up to a notch.
  wheel(event) {
    event.preventDefault();
    const perNotch = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? 3
                   : event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? 1 : 100;
    this.wheelTravel += event.deltaY / perNotch;
    while (this.wheelTravel <= -1) {
      this.wheelTravel += 1;
      this.step(1);
    }
    while (this.wheelTravel >= 1) {
      this.wheelTravel -= 1;
      this.step(-1);
    }
  }

  // An arrow steps once when pressed and again and again while it is held,
  // and leaves the keyboard focus in the edit.
  holdToRepeat(arrow, steps) {
    let delay = null;
    let repeat = null;
    const stop = () => {
      clearTimeout(delay);
      clearInterval(repeat);
      delay = repeat = null;
    };
    arrow.addEventListener("mousedown", (event) => {
      if (event.button !== 0)
        return;
      event.preventDefault();
      this.input.focus();
      this.step(steps);
      stop();
      delay = setTimeout(() => { repeat = setInterval(() => this.step(steps), 100); }, 400);
    });
    arrow.addEventListener("mouseup", stop);
    arrow.addEventListener("mouseleave", stop);
  }
}
