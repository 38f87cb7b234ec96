// "Check my program": the command line the page runs for a check, as the
// programs' --compare and --compare-trace read it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkCommand, VERDICTS } from '../../web/src/check.js';

const bytes = (text) => new TextEncoder().encode(text);

test('the output is always compared, the trace only when one is given', () => {
  const table = [
    ['a 1\n', '', ['--compare', 'output'], ['output']],
    ['a 1\n', '1 2 3\n', ['--compare', 'output', '--compare-trace', 'trace'], ['output', 'trace']],
    ['', '', ['--compare', 'output'], ['output']],
  ];
  for (const [output, trace, args, names] of table) {
    const got = checkCommand(bytes(output), bytes(trace));
    assert.deepEqual(got.args, args);
    assert.deepEqual(Object.keys(got.files), names);
    assert.deepEqual(got.files.output, bytes(output));
  }
});

test('the verdicts are diff\'s exit statuses', () => {
  assert.deepEqual(VERDICTS, { 0: 'identical', 1: 'different', 2: 'trouble' });
});
