// "Check my program": what the page runs for a check, from what the student
// gave: which input (the whole-input box, else the last run's input at the
// terminal), which of the output and the trace, and the sentence that says
// which input was used.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkPlan, VERDICTS } from '../../web/src/check.js';

const bytes = (text) => new TextEncoder().encode(text);
const given = (text) => ({ bytes: bytes(text), given: true });
const none = { bytes: bytes(''), given: false };
const box = (text) => ({ bytes: bytes(text), from: 'box' });

test('the output and the trace are compared when given, an empty file included', () => {
  const table = [
    [given('a 1\n'), none, ['--compare', 'output'], ['output']],
    [given('a 1\n'), given('1 2 3\n'), ['--compare', 'output', '--compare-trace', 'trace'], ['output', 'trace']],
    [none, given('1 2 3\n'), ['--compare-trace', 'trace'], ['trace']],
    [none, given(''), ['--compare-trace', 'trace'], ['trace']], // an empty file chosen: its report says so
  ];
  for (const [output, trace, args, names] of table) {
    const plan = checkPlan({ program: 'rootstep', output, trace, input: box('1 2 0.001'), last: null });
    assert.deepEqual(plan.args, args);
    assert.deepEqual(Object.keys(plan.files), names);
  }
});

test('the input: the box, else the last run of the same program at the terminal, said in a sentence', () => {
  const table = [
    [box('1 2 0.001'), null, '1 2 0.001', 'Checked on the input under "Give the whole input at once" (9 bytes).'],
    [{ bytes: bytes('1 2 0.001\r\n'), from: 'file' }, { program: 'rootstep', input: 'x' }, '1 2 0.001\r\n',
      'Checked on the input of the file chosen under "Give the whole input at once" (11 bytes).'],
    [null, { program: 'rootstep', input: '1.5\n2\n0.0001\n' }, '1.5\n2\n0.0001\n',
      'Checked on the input of your last run of rootstep at the terminal, "1.5 2 0.0001" (13 bytes), as "Give the ' +
      'whole input at once" is empty.'],
    [null, { program: 'rootstep', input: bytes('1 2 1') }, '1 2 1',
      'Checked on the input of your last run of rootstep at the terminal, "1 2 1" (5 bytes), as "Give the whole ' +
      'input at once" is empty.'],
    [null, { program: 'rootstep', input: `1 2 0.001 ${'9'.repeat(80)}\u202e` }, null,
      `Checked on the input of your last run of rootstep at the terminal, "1 2 0.001 ${'9'.repeat(50)}..." (93 bytes), ` +
      'as "Give the whole input at once" is empty.'],
    [null, { program: 'rootstep', input: '1\u202e2\u00073' }, null,
      'Checked on the input of your last run of rootstep at the terminal, "1<U+202E>2<U+0007>3" (7 bytes), as "Give ' +
      'the whole input at once" is empty.'],
  ];
  for (const [input, last, used, said] of table) {
    const plan = checkPlan({ program: 'rootstep', output: given('x'), trace: none, input, last });
    assert.equal(plan.said, said);
    if (used !== null) {
      assert.deepEqual(plan.input, bytes(used));
    }
  }
});

test('what keeps a check from running is said', () => {
  const table = [
    [none, none, box('1 2 0.001'), null, /^Give your program's standard output, its trace, or both/],
    [given('x'), none, null, null, /^There is no input to check on: type it under "Give the whole input at once", or run rootstep at the terminal first/],
    // The last run was of another program, or read nothing.
    [given('x'), none, null, { program: 'eigpair', input: '2 1 0 0 1' }, /^There is no input to check on/],
    [given('x'), none, null, { program: 'rootstep', input: '' }, /^There is no input to check on/],
  ];
  for (const [output, trace, input, last, problem] of table) {
    const plan = checkPlan({ program: 'rootstep', output, trace, input, last });
    assert.match(plan.problem, problem);
    assert.equal(plan.args, undefined);
  }
});

test('the verdicts are diff\'s exit statuses', () => {
  assert.deepEqual(VERDICTS, { 0: 'identical', 1: 'different', 2: 'trouble' });
});
