// A class's table from its checks: the step, column, units and likely cause
// read from each report of tests/compare/reports/ (the programs' own
// reports, whose wording their tests fix), a row for a student who gave
// nothing or two of something, the CSV safe in a spreadsheet, and a file
// name for each student's report.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { classRow, toClassCsv, traceFindings, studentFileNames } from '../../web/src/verdicts.js';

const REPORTS = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'compare', 'reports');
// A fixture's report, split where its trace's part begins (the output's comes first).
function traceReport(name) {
  const report = readFileSync(path.join(REPORTS, `${name}.report`), 'utf8');
  const at = report.search(/^(Your trace|Identical: every value|Identical: \S+'s trace|Line \d+ of your trace|At the|Every value)/m);
  return at < 0 ? '' : report.slice(at);
}

test('each kind of slip: its step, column, units in the last place and likely cause', () => {
  const table = [
    ['rootstep_horner', ['step 4', 'f(iterate)', '4', 'another order or grouping, or a fused multiply-add']],
    ['rootstep_horner_near_a_root', ['step 4', 'f(iterate)', '8388608', 'another order or grouping, or a fused multiply-add']],
    ['rootstep_double_for_float', ['step 3', 'f(iterate)', '3', 'a double where float is declared']],
    ['rootstep_one_step_more', ['', '', '', 'another number of iterations']],
    ['rootstep_sign_of_the_correction', ['step 1', 'correction', 'the sign', 'a sign slip']],
    ['rootstep_empty_trace', ['', '', '', 'an empty trace']],
    ['rootstep_identical', ['', '', '', '']],
    ['eigpair_fused_dot', ['it 0', 'p', '2', 'another order or grouping, or a fused multiply-add']],
    ['eigpair_fused_dot_cancelling', ['it 6', 'p', '22', 'another order or grouping, or a fused multiply-add']],
    ['eigpair_float_dot', ['it 0', 'p', null, 'a float where double is declared']],
    ['eigpair_start_vector_gives_a_float', ['it 0', 'scale', '750599937895083', 'another formula, start, schedule or stopping test']],
    ['eigpair_21_iterations', ['it 19', 'printed', 'the mark', 'the result of another row printed']],
    ['eigpair_python_15_digits', ['', '', '', 'too few digits printed']],
    ['eigpair_python_commas', ['', '', '', 'values separated by commas']],
    ['quadpanel_float_nodes', ['panel 0', null, null, 'a float where double is declared']],
    ['quadpanel_python_sum_reversed', ["'#' lines", 'S1', '3', 'another order or grouping, or a fused multiply-add']],
  ];
  for (const [name, [step, column, units, cause]] of table) {
    assert.ok(existsSync(path.join(REPORTS, `${name}.report`)), name);
    const found = traceFindings(traceReport(name));
    assert.equal(found.step, step, `${name}: step`);
    if (column !== null) {
      assert.equal(found.column, column, `${name}: column`);
    }
    if (units !== null) {
      assert.equal(found.units, units, `${name}: units`);
    }
    assert.equal(found.cause, cause, `${name}: cause`);
  }
});

test('a row says what was checked, what was not given, and what could not be checked', () => {
  const identical = { status: 0, report: 'Identical: your output is rootstep\'s, byte for byte (3 lines).\n' };
  const words = { status: 1, report: 'Your output differs from rootstep\'s: 1 of 3 lines differs.\nLine 1:\n' +
    '  Every number agrees; the text differs: the words differ (a prompt\'s or a message\'s wording).\n' };
  const table = [
    [[identical, null, null], ['identical', 'no trace', '']],
    [[null, null, null], ['no submission', 'no submission', '']],
    [[words, null, null], ['different', 'no trace', 'the words differ (a prompt\'s or a message\'s wording)']],
    [[null, null, '2 outputs'], ['not checked', 'no trace', '2 outputs']],
    [[identical, null, '2 traces'], ['identical', 'not checked', '2 traces']],
  ];
  for (const [[output, trace, problem], [o, t, cause]] of table) {
    const row = classRow('s1', output, trace, problem);
    assert.deepEqual([row.output, row.trace, row.cause], [o, t, cause]);
  }
  const both = classRow('s1', identical, { status: 1, report: traceReport('rootstep_horner') });
  assert.equal(both.report, `Output:\n${identical.report}\nTrace:\n${traceReport('rootstep_horner')}`);
});

test('the class\'s CSV: a row a student, every cell safe in a spreadsheet', () => {
  const rows = [classRow('007', null, null), classRow('=HYPERLINK("x")', null, null),
    { id: 'Ann', output: 'identical', trace: 'different', step: 'step 4', column: 'f(iterate)', units: '-1',
      cause: '@cause\nsecond line' }];
  assert.equal(toClassCsv(rows),
    '\ufeff"ID","output","trace","first departing step","column","units in the last place","likely cause"\r\n' +
    '"=""007""","no submission","no submission","","","",""\r\n' +
    '"=""=HYPERLINK(""""x"""")""","no submission","no submission","","","",""\r\n' +
    '"Ann","identical","different","step 4","f(iterate)","=""-1""","=""@cause""&CHAR(10)&""second line"""\r\n');
});

test('a report\'s file name a student: what no file system takes replaced, every name its own', () => {
  assert.deepEqual(studentFileNames(['s1', 'a/b', 'A/B', '..', 'Zoe\u0308', 'CON:', '']),
    ['s1.txt', 'a_b.txt', 'A_B-2.txt', '_.txt', 'Zoë.txt', 'CON_.txt', '_-2.txt']);
});
