// viewport: how far the page scrolls so that a row of the terminal (the
// line being typed) is in the part of the page a phone's soft keyboard
// leaves visible, with a little room around it.

const ROOM = 8;

// `row` is { top, bottom } and `visible` { top, height }, both in the
// page's coordinates relative to the layout viewport; the answer is the
// distance to scroll down (negative: up), 0 when the row is in view.
export function scrollToShow(row, visible) {
  const bottom = visible.top + visible.height;
  if (row.bottom > bottom) {
    return row.bottom - bottom + ROOM;
  }
  if (row.top < visible.top) {
    return row.top - visible.top - ROOM;
  }
  return 0;
}
