// Share links as tables: what each fragment asks the page to do, and the
// link "Copy link to this run" writes for a run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LINK_LIMIT, NUMBERS_LIMIT, linkFits, readLink, makeLink } from '../../web/src/link.js';

const PROGRAMS = ['eigpair', 'quadpanel', 'rootstep'];
const text = (bytes) => (bytes === null ? null : new TextDecoder().decode(bytes));

// [hash, what it asks for: { program, args, input } (input as text, null for
// none: the program waits at the terminal), a problem, or null for no link]
const READ = [
  ['', null],
  ['#iteration', null],
  ['#program=rootstep', { program: 'rootstep', args: '', input: null }],
  ['#program=quadpanel&args=--trace', { program: 'quadpanel', args: '--trace', input: null }],
  ['#program=rootstep&input=', { program: 'rootstep', args: '', input: '' }],
  ['#program=rootstep&input', { program: 'rootstep', args: '', input: '' }],
  ['#program=rootstep&args=--trace&input=1.5%202%200.0001', { program: 'rootstep', args: '--trace',
    input: '1.5 2 0.0001' }],
  ['#program=rootstep&input=1.5+2+0.0001', { program: 'rootstep', args: '', input: '1.5 2 0.0001' }],
  ['#input=1&program=eigpair', { program: 'eigpair', args: '', input: '1' }],
  ['#program=rootsetp', { problem: 'the link names no program "rootsetp"' }],
  ['#args=--trace', { problem: 'the link names no program' }],
  ['#program=rootstep&input=%ZZ', { problem: 'the link cannot be decoded: "%ZZ" is not an escape of the form %XX' }],
  ['#program=rootstep&input=%', { problem: 'the link cannot be decoded: "%" is not an escape of the form %XX' }],
  ['#program=rootstep&args=%ED%A0%80', { problem: 'the link cannot be decoded: its args is not UTF-8 text' }],
  // As URLSearchParams reads a key given twice: the first counts.
  ['#program=rootstep&program=quadpanel', { program: 'rootstep', args: '', input: null }],
  // Arguments are a command line's words: no NUL, and a line end separates.
  ['#program=rootstep&args=--trace%00x', { problem: 'its arguments hold a NUL character (%00), which no command ' +
    'line can pass' }],
  ['#program=rootstep&args=--trace%0A--version', { program: 'rootstep', args: '--trace --version', input: null }],
  ['#program=rootstep&args=--trace%0D%0A--help', { program: 'rootstep', args: '--trace --help', input: null }],
  // A link written as a query, as some link editors write it.
  ['?program=rootstep&input=1%202%200.001', { program: 'rootstep', args: '', input: '1 2 0.001' }],
  // Names that are no program, quoted so that nothing in them is drawn as more than text.
  ['#program=%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E', { problem: 'the link names no program ' +
    '"<img src=x onerror=alert(1)>"' }],
  ['#program=javascript:alert(1)', { problem: 'the link names no program "javascript:alert(1)"' }],
  ['#program=%E2%80%AEpetstoor', { problem: 'the link names no program "<U+202E>petstoor"' }],
  ['#program=%1B%5B2Jx', { problem: 'the link names no program "^[[2Jx"' }],
  [`#program=${'a'.repeat(200000)}`, { problem: `the link names no program "${'a'.repeat(32)}…"` }],
  // An exercise's link: the program waits at the terminal, and the numbers are shown as text.
  ['#program=quadpanel&numbers=4%0A-1%201%0A', { program: 'quadpanel', args: '', input: null, numbers: '4\n-1 1\n' }],
  ['#program=quadpanel&numbers=%3Cb%3E1%3C%2Fb%3E', { program: 'quadpanel', args: '', input: null, numbers: '<b>1</b>' }],
  ['#program=quadpanel&numbers=%FF', { problem: 'the link cannot be decoded: its numbers is not UTF-8 text' }],
  [`#program=quadpanel&numbers=${'1'.repeat(NUMBERS_LIMIT + 1)}`, { problem: 'its numbers are longer than the ' +
    `${NUMBERS_LIMIT} characters an exercise's link holds` }],
];

test('what a link asks for', () => {
  for (const [hash, wanted] of READ) {
    const got = readLink(hash, PROGRAMS);
    const shown = got && !got.problem ? { ...got, input: text(got.input) } : got;
    assert.deepEqual(shown, wanted, hash);
  }
});

// A run's link always has its input field, even empty, so that it repeats
// the run instead of opening the program at the terminal; and it reads back
// as the same run.
const MADE = [
  [{ program: 'rootstep', args: '', input: '' }, 'http://h/index.html#program=rootstep&input='],
  [{ program: 'rootstep', args: '--help', input: '' }, 'http://h/index.html#program=rootstep&args=--help&input='],
  [{ program: 'eigpair', args: '', input: '2\n1 -2\n2 1\n' },
    'http://h/index.html#program=eigpair&input=2%0A1%20-2%0A2%201%0A'],
  [{ program: 'rootstep', args: '', input: '+1 2=3&' }, 'http://h/index.html#program=rootstep&input=%2B1%202%3D3%26'],
];

test('an exercise\'s link holds the numbers to type, and reads back as them', () => {
  const link = makeLink('http://h/i.html', { program: 'eigpair', args: '', input: null, numbers: '2\n1 -2\n2 1\n' });
  assert.equal(link, 'http://h/i.html#program=eigpair&numbers=2%0A1%20-2%0A2%201%0A');
  assert.deepEqual(readLink(new URL(link).hash, PROGRAMS), { program: 'eigpair', args: '', input: null,
    numbers: '2\n1 -2\n2 1\n' });
});

test('the link of a program waiting at the terminal has no input field', () => {
  assert.equal(makeLink('http://h/i.html', { program: 'rootstep', args: '', input: null }), 'http://h/i.html#program=rootstep');
  const link = makeLink('http://h/i.html#x', { program: 'quadpanel', args: '--trace', input: null });
  assert.equal(link, 'http://h/i.html#program=quadpanel&args=--trace');
  assert.deepEqual(readLink(new URL(link).hash, PROGRAMS), { program: 'quadpanel', args: '--trace', input: null });
});

test('a link is made without the query the page was opened with', () => {
  assert.equal(makeLink('http://h/i.html?program=rootstep&input=1', { program: 'rootstep', args: '', input: null }),
    'http://h/i.html#program=rootstep');
});

test('the link of a run', () => {
  for (const [run, wanted] of MADE) {
    const link = makeLink('http://h/index.html#program=old', run);
    assert.equal(link, wanted);
    const back = readLink(new URL(link).hash, PROGRAMS);
    assert.deepEqual({ ...back, input: text(back.input) }, run);
  }
});

// A link longer than the least of the engines' limits (Firefox's 1 MiB)
// would be cut or refused: the page finds so without making it.
test('whether a run fits in a link', () => {
  const base = 'http://h/index.html';
  const room = LINK_LIMIT - makeLink(base, { program: 'rootstep', args: '', input: '' }).length;
  const table = [
    ['1 2 0.001', true],
    ['x'.repeat(room), true],
    ['x'.repeat(room + 1), false],
    [' '.repeat(Math.floor(room / 3)), true], // a space is written %20
    [' '.repeat(Math.floor(room / 3) + 1), false],
    [new Uint8Array(room).fill(0x80), false],
    [new Uint8Array(200_000_000), false],
  ];
  for (const [input, fits] of table) {
    assert.equal(linkFits(base, { program: 'rootstep', args: '', input }), fits, `${input.length} of ${input[0]}`);
    if (input.length <= LINK_LIMIT) {
      assert.equal(makeLink(base, { program: 'rootstep', args: '', input }).length <= LINK_LIMIT, fits);
    }
  }
});
