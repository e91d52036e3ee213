// What the log box shows against a log text: the page's own elements in the
// box, top to bottom, each a line or a spacer standing for lines, laid out
// against the text's lines as a text area of the box's width lays them out
// (measured here, apart from the page's own measure). Returns the first few
// differences, none when the box shows the text.
export async function logViewDifferences(page, text) {
  return page.$eval("#Memo1", (memo, expected) => {
    const style = getComputedStyle(memo);
    const lines = expected.split("\n");
    const area = document.createElement("div");
    area.style.cssText = "position: absolute; left: -20000px; top: 0; visibility: hidden; white-space: pre-wrap;"
      + ` overflow-wrap: break-word; font-family: ${style.fontFamily}; font-size: ${style.fontSize}; width: ${memo.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)}px`;
    const blocks = lines.map((line) => {
      const block = document.createElement("div");
      if (line === "")
        block.append(document.createElement("br"));
      else
        block.textContent = line;
      return block;
    });
    area.append(...blocks);
    document.body.append(area);
    const lineHeight = blocks[0].getBoundingClientRect().height;
    const rows = blocks.map((block) => Math.round(block.getBoundingClientRect().height / lineHeight));
    area.remove();
    // The line at each row.
    const lineAt = [];
    rows.forEach((count, line) => {
      for (let i = 0; i < count; ++i)
        lineAt.push(line);
    });
    const differences = [];
    const differ = (what) => {
      if (differences.length < 5)
        differences.push(what);
    };
    const padding = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
    if (Math.abs(memo.scrollHeight - Math.max(memo.clientHeight, lineAt.length * lineHeight + padding)) > 0.5)
      differ(`scroll height ${memo.scrollHeight} for ${lineAt.length} rows`);
    let row = 0;
    for (const child of memo.children) {
      const height = child.getBoundingClientRect().height;
      if (child.isContentEditable) {
        const line = lineAt[row];
        if (line === undefined || (row > 0 && lineAt[row - 1] === line))
          differ(`an element at row ${row}, which starts no line`);
        else if (child.textContent !== lines[line])
          differ(`line ${line}: ${JSON.stringify(child.textContent)} instead of ${JSON.stringify(lines[line])}`);
        else if (Math.round(height / lineHeight) !== rows[line])
          differ(`line ${line}: ${height} pixels high for ${rows[line]} rows`);
      }
      row += Math.round(height / lineHeight);
    }
    if (row !== lineAt.length)
      differ(`${row} rows in the box for ${lineAt.length}`);
    return differences;
  }, text);
}
