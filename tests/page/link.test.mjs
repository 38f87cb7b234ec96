// Share links as tables: what each fragment asks the page to do, and the
// link "Copy link to this run" writes for a run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readLink, makeLink } from '../../web/src/link.js';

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

test('the link of a program waiting at the terminal has no input field', () => {
  assert.equal(makeLink('http://h/i.html', { program: 'rootstep', args: '', input: null }), 'http://h/i.html#program=rootstep');
  const link = makeLink('http://h/i.html#x', { program: 'quadpanel', args: '--trace', input: null });
  assert.equal(link, 'http://h/i.html#program=quadpanel&args=--trace');
  assert.deepEqual(readLink(new URL(link).hash, PROGRAMS), { program: 'quadpanel', args: '--trace', input: null });
});

test('the link of a run', () => {
  for (const [run, wanted] of MADE) {
    const link = makeLink('http://h/index.html#program=old', run);
    assert.equal(link, wanted);
    const back = readLink(new URL(link).hash, PROGRAMS);
    assert.deepEqual({ ...back, input: text(back.input) }, run);
  }
});
