// How far the page scrolls to keep the line being typed above a phone's
// soft keyboard, as a table: [row, visible part of the page, scroll].
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { scrollToShow } from '../../web/src/viewport.js';

// The keyboard leaves the top 300 px of the page visible (from 100 to 400).
const VISIBLE = { top: 100, height: 300 };
const CASES = [
  ['row inside the visible part', { top: 200, bottom: 217 }, 0],
  ['row just fits at the bottom', { top: 383, bottom: 400 }, 0],
  ['row under the keyboard: scroll down, with room', { top: 500, bottom: 517 }, 125],
  ['row half under the keyboard', { top: 390, bottom: 407 }, 15],
  ['row above the visible part: scroll up, with room', { top: 40, bottom: 57 }, -68],
];

for (const [name, row, wanted] of CASES) {
  test(name, () => {
    assert.equal(scrollToShow(row, VISIBLE), wanted);
  });
}
