// The window's event rules, compiled from the core: one MirrorSession over a
// raster of the drawing's size and a log kept as one text. Every event that
// can fail returns the text to report, or null.
//
// On a page opened with "?record" the session also writes down the events
// it receives as a session script (geometry/SessionScript.h) in
// this.script, one line each, for a windowless session to replay.
class Session {
  constructor(width, height) {
    Module._tovanel_create(width, height);
    this.width = width;
    this.height = height;
    this.decoder = new TextDecoder();
    this.script = new URLSearchParams(location.search).has("record") ? [`size ${width} ${height}`] : null;
  }

  note(line) {
    if (this.script)
      this.script.push(line);
  }

  // A string handed to the core as UTF-8 bytes for the length of one call.
  static withBytes(text, call) {
    const size = lengthBytesUTF8(text);
    const bytes = Module._malloc(size + 1);
    try {
      stringToUTF8(text, bytes, size + 1);
      return call(bytes, size);
    } finally {
      Module._free(bytes);
    }
  }

  static failure(failed) {
    return failed ? UTF8ToString(Module._tovanel_failure_text()) : null;
  }

  activate() {
    this.note("activate");
    return Session.failure(Module._tovanel_activate());
  }
  click(row) {
    this.note(`click ${row | 0}`);
    return Session.failure(Module._tovanel_click(row | 0));
  }
  newParabola() {
    this.note("new");
    return Session.failure(Module._tovanel_new_parabola());
  }
  paint() {
    this.note("paint");
    return Session.failure(Module._tovanel_paint());
  }
  // Presses in the window; the core decides which are the user acting.
  mousePress() { Module._tovanel_mouse_press(); }
  keyPress(repeated) { Module._tovanel_key_press(repeated ? 1 : 0); }
  // Whether an event since the last call asked for a repaint.
  takeRepaintRequest() { return Module._tovanel_take_repaint_request() !== 0; }

  // The focal-length control's text, read with the control's rule.
  // A text longer than a script's line holds is written down as the number
  // it reads as, which the replay reads the same.
  setFocalText(text) {
    Session.withBytes(text, (bytes, size) => Module._tovanel_set_focal_text(bytes, size));
    const line = `focal ${text}`;
    this.note(lengthBytesUTF8(line) > Module._tovanel_script_line_bytes() ? `focal ${this.focalLength()}` : line);
  }
  focalLength() { return Module._tovanel_focal_length(); }

  setShowLines(itemIndex) {
    this.note(`lines ${itemIndex === 0 ? "incoming" : "reflected"}`);
    Module._tovanel_set_show_lines(itemIndex);
  }
  setTangent(on) {
    this.note(`tangent ${on ? "on" : "off"}`);
    Module._tovanel_set_tangent(on ? 1 : 0);
  }
  setVerbose(on) {
    this.note(`calculations ${on ? "on" : "off"}`);
    Module._tovanel_set_verbose(on ? 1 : 0);
  }

  setDecimalSymbol(symbol) {
    Session.withBytes(symbol, (bytes, size) => Module._tovanel_set_decimal_symbol(bytes, size));
    this.note(`separator ${this.decimalSeparator()}`);
  }
  decimalSeparator() { return UTF8ToString(Module._tovanel_decimal_separator()); }

  // The log as the core keeps it: one UTF-8 text whose generation changes
  // whenever it is cleared. While the generation stays the same the text only
  // grows at its end, so a view of its first n bytes needs only the bytes
  // from n on, which are whole characters: the log grows by whole lines.
  logGeneration() { return Module._tovanel_log_generation(); }
  logSize() { return Module._tovanel_log_size(); }
  logTextFrom(byteOffset) {
    const start = Module._tovanel_log_text();
    return this.decoder.decode(HEAPU8.subarray(start + byteOffset, start + Module._tovanel_log_size()));
  }

  // The log's lines as the core indexes them (web/LogLines.h). updateLogLines()
  // brings the index up to the log: 0 when it was already, 1 when lines were
  // added at the end, 2 when the log was rebuilt. The arrays are views of the
  // core's memory, valid until the next update.
  setLogAdvances(advances, limit) {
    HEAPU16.set(advances, Module._tovanel_log_advances() >> 1);
    Module._tovanel_log_set_width_limit(limit);
  }
  updateLogLines() { return Module._tovanel_log_update_lines(); }
  logLineCount() { return Module._tovanel_log_line_count(); }
  // lineCount + 1 byte offsets: line i is the text from the i-th up to the
  // byte before the next.
  logLineStarts() {
    return new Uint32Array(HEAPU8.buffer, Module._tovanel_log_line_starts(), Module._tovanel_log_line_count() + 1);
  }
  logWideLines() {
    return new Uint32Array(HEAPU8.buffer, Module._tovanel_log_wide_lines(), Module._tovanel_log_wide_count());
  }
  // The log's text from byte `from` up to byte `to`.
  logText(from, to) {
    const start = Module._tovanel_log_text();
    return this.decoder.decode(HEAPU8.subarray(start + from, start + to));
  }

  // The focal length and the number of rays of the last paint.
  drawnFocalLength() { return Module._tovanel_drawn_focal_length(); }
  rayCount() { return Module._tovanel_ray_count(); }
  drawingName() { return UTF8ToString(Module._tovanel_drawing_name()); }

  // The raster as image data; a view of the core's memory, to be drawn at once.
  image() {
    const size = this.width * this.height * 4;
    return new ImageData(new Uint8ClampedArray(HEAPU8.buffer, Module._tovanel_pixels(), size),
                         this.width, this.height);
  }
}
