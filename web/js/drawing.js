// The drawing area: shows the core's raster pixel for pixel and turns the
// mouse into clicks on rows.
//
// A click is a left press inside the drawing and a left release inside it.
// The second press of a double click is the double click itself and makes no
// click, so a double click adds one ray: the browser counts the presses in
// quick succession (event.detail), and every even one ends a double click.
class Drawing {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d");
    this.context.imageSmoothingEnabled = false;
    this.name = canvas.getAttribute("aria-label");
  }

  onClick(handler) {
    this.canvas.addEventListener("click", (event) => {
      if (event.button !== 0 || event.detail % 2 === 0)
        return;
      const pixel = this.pixelAt(event);
      if (pixel)
        handler(pixel.y);
    });
  }

  // The raster pixel under the pointer, or null outside the drawing.
  pixelAt(event) {
    const box = this.canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * this.canvas.width / box.width);
    const y = Math.floor((event.clientY - box.top) * this.canvas.height / box.height);
    if (x < 0 || y < 0 || x >= this.canvas.width || y >= this.canvas.height)
      return null;
    return { x, y };
  }

  show(image) {
    this.context.putImageData(image, 0, 0);
  }

  // The name says what the last paint drew, and changes only when the focal
  // length or the number of rays does, so that a screen reader hears of a
  // change only then.
  describe(name) {
    if (name !== this.name) {
      this.name = name;
      this.canvas.setAttribute("aria-label", name);
    }
  }
}
