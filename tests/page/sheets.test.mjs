// What a teacher takes away from an exercise set: the class list read and
// checked, the key's exact values (whole-number decimals, held against
// Math), the CSV read back by an RFC 4180 reader, and the Moodle XML's
// escaping and answer fields.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  CLASS_LIMIT, ID_LIMIT, classList, classOf, countedClass, decimal, downloadName, exactAndError, exactIntegral,
  halfLastDigit, keyProblems, printedResult, readSettings, setNameProblems, toCsv, toMoodleXml, written,
} from '../../web/src/sheets.js';

test('a class list: one ID a line, blank lines and spaces around ignored; bad lists named', () => {
  const cases = [
    // [text, ids, problems]
    ['Ann\r\n  007 \n\nB. Smith, Jr.\r<b>x</b>\n', ['Ann', '007', 'B. Smith, Jr.', '<b>x</b>'], []],
    ['', [], ['The class is empty: give one name or ID a line, or a count.']],
    [' \n\t\n', [], ['The class is empty: give one name or ID a line, or a count.']],
    ['a\nb\na\n', ['a', 'b', 'a'], ['"a" is given twice: each student needs an ID of their own.']],
    ['x'.repeat(ID_LIMIT + 1), ['x'.repeat(ID_LIMIT + 1)], [`"${'x'.repeat(20)}..." is longer than ${ID_LIMIT} characters.`]],
  ];
  for (const [text, ids, problems] of cases) {
    assert.deepEqual(classList(text), { ids, problems }, JSON.stringify(text));
  }
  const many = Array.from({ length: CLASS_LIMIT + 1 }, (_, k) => `s${k}`).join('\n');
  assert.deepEqual(classList(many).problems, [`The class has ${CLASS_LIMIT + 1} names; a set holds at most ${CLASS_LIMIT}.`]);
  // A class of exactly the most a set holds is a class.
  const most = Array.from({ length: CLASS_LIMIT }, (_, k) => `s${k}`);
  assert.deepEqual(classList(most.join('\n')), { ids: most, problems: [] });
  assert.equal(CLASS_LIMIT, 300);
  // The same name composed (NFC, as typed) and decomposed (NFD, as a Mac pastes it): one ID, found twice.
  assert.deepEqual(classList('Zo\u00eb \u00dcnal\nZoe\u0308 U\u0308nal\n'), { ids: ['Zoë Ünal', 'Zoë Ünal'],
    problems: ['"Zoë Ünal" is given twice (once in another Unicode form, as a Mac writes names): each student needs ' +
      'an ID of their own.'] });
  assert.deepEqual(classList('Zoe\u0308\n').ids, ['Zo\u00eb']);
  assert.deepEqual(countedClass('3'), { ids: ['1', '2', '3'], problems: [] });
  for (const text of ['0', '-2', '2.5', '1e2', '', String(CLASS_LIMIT + 1)]) {
    assert.deepEqual(countedClass(text).problems, [`The count must be a whole number from 1 to ${CLASS_LIMIT}.`], text);
  }
  assert.deepEqual(countedClass(String(CLASS_LIMIT)).ids.length, CLASS_LIMIT);
  // A list and a count together: refused in a sentence, never one of them taken without a word.
  const table = [
    ['Ann\nBen\n', '', ['Ann', 'Ben'], []],
    ['', '3', ['1', '2', '3'], []],
    ['Ann\nBen\n', '3', [], ['Give the class as a list of names or IDs, or as a count, not both: the list has 2 names ' +
      'and the count is 3. Empty one of them.']],
    [' \n', '2', ['1', '2'], []],
  ];
  for (const [list, count, ids, problems] of table) {
    assert.deepEqual(classOf(list, count), { ids, problems }, `${list} / ${count}`);
  }
});

test('download names keep every letter', () => {
  const table = [['Übung 3', 'Übung-3'], ['Numerics 2026, sheet 3 <a & b>', 'Numerics-2026,-sheet-3-a-&-b'],
    ['Zoe\u0308/../x', 'Zoë-..-x'], ['  ', 'exercises'], ['a:b*c?', 'a-b-c']];
  for (const [name, file] of table) {
    assert.equal(downloadName(name), file, name);
  }
});

test('a key that a setting broke: not finite, not converged or too few digits, said with the range that works', () => {
  const root = { name: '2 cos 20°' };
  const rows = (program, printed, variant = {}) => printed.map((p, k) => ({ id: `s${k}`, printed: p, variant }));
  const table = [
    ['rootstep', rows('rootstep', ['the solution is 1.879385 \nthe steps used are 4 \n'], { root, tolerance: '1e-7' }), []],
    ['rootstep', rows('rootstep', ['the solution is nan \nthe steps used are 9 \n', 'the solution is 1.879385 \n' +
      'the steps used are 4 \n'], { root, tolerance: '1e-8' }),
    ['For 1 of 2 students the key is not a finite number ("s0": the solution is nan), so the set was not made. Give ' +
      'tolerances from 1e-7 to 0.1: a finer one is not reachable in single precision near these roots.']],
    ['rootstep', rows('rootstep', ['the solution is -1.532089 \nthe steps used are 6 \n'], { root, tolerance: '0.001' }),
      ['For 1 of 1 students rootstep ends farther from the root than the tolerance ("s0"), so the set was not made. ' +
      'Give tolerances from 1e-7 to 0.1: a finer one is not reachable in single precision near these roots.']],
    ['quadpanel', rows('quadpanel', ['6.283185', '0.001010']), []],
    ['quadpanel', rows('quadpanel', ['0.000010', '0.000999', '6.283185', '-0.000000', '0.000100']),
      ['For 4 of 5 students quadpanel\'s sum has fewer than four significant digits ("s0", "s1", "s3" and 1 more: ' +
      '0.000010), so any answer near it would pass, and the set was not made. Give interval starts from -80 to 80.']],
    ['eigpair', rows('eigpair', ['Eigenvalue: 1.000000 + i2.000000\n', 'Eigenvalue: nan + inan\n']),
      ['For 1 of 2 students the key is not a finite number ("s1": Eigenvalue: nan + inan), so the set was not made. ' +
      'Choose another order or gap.']],
  ];
  for (const [program, given, problems] of table) {
    assert.deepEqual(keyProblems(program, given), problems, `${program} ${given[0].printed}`);
  }
});

test('decimals in whole numbers: read, rounded half away from zero, written', () => {
  const cases = [
    // [text, decimals, written]
    ['-0.734601', 6, '-0.734601'],
    ['4', 2, '4.00'],
    ['0.0000005', 6, '0.000001'],
    ['-0.0000005', 6, '-0.000001'],
    ['-0.0000004', 6, '0.000000'],
    ['1.9999996', 6, '2.000000'],
    ['12.5', 0, '13'],
  ];
  for (const [text, decimals, expected] of cases) {
    assert.equal(written(decimal(text), decimals), expected, text);
  }
  for (const text of ['', '1e5', '.5', '1.2.3', 'nan', '-inf', '0x10']) {
    assert.equal(decimal(text), null, text);
  }
});

test('the exact integral agrees with Math.atan, and 2 pi over [-1, 1]', () => {
  assert.equal(written(exactIntegral(-1, 1), 30), '6.283185307179586476925286766559'); // 2 pi
  for (let halves = -12; halves <= 12; halves++) {
    const a = halves / 2;
    const exact = Number(written(exactIntegral(a, a + 2), 17));
    const approximate = 4 * (Math.atan(a + 2) - Math.atan(a));
    assert.ok(Math.abs(exact - approximate) <= 4e-15, `a = ${a}: ${exact}, ${approximate}`);
  }
});

test('the key: the printed result without prompts, the exact value and the error', () => {
  const cases = [
    ['eigpair', { pair: { re: 1, im: 2 } }, 'please input matrix size n:\nPlease input the 1 row\nEigenvalue: 1.000000 + i-2.000003\nThe eigenvalue is:\n',
      'Eigenvalue: 1.000000 + i-2.000003\nThe eigenvalue is:\n', { exact: '1 ± 2i', error: '0.000000 - 0.000003i' }],
    ['eigpair', { pair: { re: -3, im: 4 } }, 'Eigenvalue: -2.999990 + i4.000020\n', 'Eigenvalue: -2.999990 + i4.000020\n',
      { exact: '-3 ± 4i', error: '0.000010 + 0.000020i' }],
    ['eigpair', { pair: { re: 1, im: 2 } }, 'Eigenvalue: nan + inan\n', 'Eigenvalue: nan + inan\n', { exact: '1 ± 2i', error: '' }],
    ['quadpanel', { a: -1, b: 1 }, '6.283185', '6.283185', { exact: '6.283185307180', error: '-0.000000307180' }],
    ['rootstep', { root: { name: '2 cos 260°' } }, 'input x0 x1 epsi\nthe solution is -0.347296 \nthe steps used are 5 \n',
      'the solution is -0.347296 \nthe steps used are 5 \n', { exact: '2 cos 260° = -0.347296355334', error: '0.000000355334' }],
  ];
  for (const [program, variant, stdout, printed, key] of cases) {
    assert.equal(printedResult(program, stdout), printed);
    assert.deepEqual(exactAndError(program, variant, printed), key, `${program} ${printed}`);
  }
});

// An RFC 4180 reader: the fields of each record, quotes undone.
function readCsv(text) {
  const records = [];
  let fields = [];
  let at = 0;
  while (at < text.length) {
    assert.equal(text[at], '"', `a field at ${at} is not quoted`);
    let value = '';
    for (at += 1; ; at++) {
      if (text[at] === '"' && text[at + 1] === '"') {
        value += '"';
        at += 1;
      } else if (text[at] === '"') {
        break;
      } else {
        value += text[at];
      }
    }
    fields.push(value);
    at += 1;
    if (text.startsWith('\r\n', at)) {
      records.push(fields);
      fields = [];
      at += 2;
    } else {
      assert.equal(text[at], ',', `after a field at ${at}`);
      at += 1;
    }
  }
  return records;
}

// A cell as a spreadsheet shows it: the text of a ="..." formula.
const shown = (cell) => (/^="(.*)"$/s.test(cell) ? cell.slice(2, -1).replaceAll('""', '"') : cell);

test('the CSV reads back exactly, and a spreadsheet shows every ID and digit as written', () => {
  const row = (id, printed, exact = '', error = '') => ({ set: 'Sheet "3", part/1', id, program: 'quadpanel',
    input: '4\n-1 1\n', link: 'https://x.example/index.html#program=quadpanel', printed, exact, error });
  const rows = [
    // IDs a spreadsheet would take for numbers, dates, truth values or formulas, and text with CSV's own characters.
    ['007', '6.283185', '6.283185307180', '-0.000000307180'],
    ['1e5', '1.000000'],
    ['1-2'], ['Mar 3'], ['TRUE'], ['=1+2'], ['@SUM(A1)'], ['-5'], ['+5'],
    ['a,b'], ['say "hi"'], ['line\nbreak'], ['<b>Ann</b>'], ['Zoë 😀'],
  ].map(([id, printed = '6.283185', exact, error]) => row(id, printed, exact, error));
  const csv = toCsv(rows);
  assert.ok(csv.startsWith('\ufeff"set","ID",'));
  const records = readCsv(csv.slice(1));
  assert.equal(records.length, rows.length + 1);
  assert.ok(records.every((fields) => fields.length === 8));
  for (const [k, fields] of records.slice(1).entries()) {
    const { set, id, program, input, link, printed, exact, error } = rows[k];
    assert.deepEqual(fields.map(shown), [set, id, program, input, link, printed, exact, error], id);
  }
  // Each of these would be read as something other than the text: so the formula that gives the text.
  for (const [k, id] of ['007', '1e5', '1-2', 'Mar 3', 'TRUE', '=1+2', '@SUM(A1)', '-5', '+5'].entries()) {
    assert.equal(records[k + 1][1], `="${id}"`);
  }
  assert.equal(records[1][5], '="6.283185"');
  for (const [k, id] of ['a,b', 'say "hi"', 'line\nbreak', '<b>Ann</b>', 'Zoë 😀'].entries()) {
    assert.equal(records[k + 10][1], id);
  }
});

test('the Moodle XML: a category first, a cloze a student, answers within half the last digit, text escaped', () => {
  const rows = [
    { id: '<007> & "x" {1:SHORTANSWER:=a}', program: 'eigpair', input: '2\n1 -2\n2 1\n', link: 'https://x.example/#program=eigpair&a=b',
      printed: 'Eigenvalue: 1.000000 + i2.000000\nThe eigenvalue is:\n' },
    { id: '2', program: 'quadpanel', input: '4\n-1 1\n', link: 'https://x.example/#program=quadpanel', printed: '6.283185' },
    { id: '3', program: 'rootstep', input: '1.5 2 0.0001\n', link: 'https://x.example/#program=rootstep',
      printed: 'the solution is 1.879385 \nthe steps used are 6 \n' },
  ];
  const xml = toMoodleXml('Sheet 3/a & b {1:SHORTANSWER:=x}', rows);
  assert.ok(xml.startsWith('<?xml version="1.0" encoding="UTF-8"?>\n<quiz>\n  <question type="category">\n' +
    '    <category><text>$course$/top/Sheet 3//a &amp; b {1:SHORTANSWER:=x}</text></category>\n  </question>\n'));
  assert.equal(xml.match(/<question type="cloze">/g).length, 3);
  assert.ok(xml.includes('<name><text>Sheet 3/a &amp; b {1:SHORTANSWER:=x}: &lt;007&gt; &amp; &quot;x&quot; ' +
    '{1:SHORTANSWER:=a}</text></name>'));
  assert.ok(xml.includes('&lt;p&gt;Sheet 3/a &amp;amp; b &amp;#123;1:SHORTANSWER:=x&amp;#125;. Run eigpair'));
  // The answer fields, and nothing else in the question text that a cloze would read as one.
  const texts = [...xml.matchAll(/<questiontext format="html"><text>(.*?)<\/text>/gs)].map((m) => m[1]);
  assert.deepEqual(texts.map((text) => text.match(/\{1:[^}]*\}/g)), [
    ['{1:NUMERICAL:=1.000000:0.0000005}', '{1:NUMERICAL:=2.000000:0.0000005}'],
    ['{1:NUMERICAL:=6.283185:0.0000005}'],
    ['{1:NUMERICAL:=1.879385:0.0000005}', '{1:NUMERICAL:=6:0}'],
  ]);
  assert.ok(texts[0].includes('href=&quot;https://x.example/#program=eigpair&amp;amp;a=b&quot;'));
  for (const [printed, half] of [['1.879385', '0.0000005'], ['6', '0.5'], ['-0.5', '0.05']]) {
    assert.equal(halfLastDigit(printed), half);
  }
});

test('the settings of a set: read from the form, and each bad one named', () => {
  const orders = [2, 3, 4, 5, 6];
  const separations = [0.2, 0.5, 0.8];
  const cases = [
    // [program, form, settings or null, problems]
    ['eigpair', { order: '3', separation: '0.5' }, { n: 3, separation: 0.5 }, []],
    ['eigpair', { order: '7', separation: '0.5' }, null, ['The order n must be one of 2, 3, 4, 5, 6.']],
    ['eigpair', { order: '1', separation: '0.3' }, null, ['The order n must be one of 2, 3, 4, 5, 6.',
      'The gap must be one of 0.2, 0.5, 0.8.']],
    ['quadpanel', { panels: '2-20', interval: '-2 to 2' }, { panels: [2, 20], starts: [-2, 2] }, []],
    ['quadpanel', { panels: ' 5 ', interval: '[-1, 1]' }, { panels: [5, 5], starts: [-1, -1] }, []],
    ['quadpanel', { panels: '3 to 4', interval: '0.5' }, { panels: [3, 4], starts: [0.5, 0.5] }, []],
    ['quadpanel', { panels: '4', interval: '[0, 3]' }, null, ['The interval [0, 3] is 3 wide: quadpanel\'s panels ' +
      'fill an interval 2 wide, [a, a + 2].']],
    ['quadpanel', { panels: '4', interval: '[0.3, 2.3]' }, null, ['The interval\'s ends must be whole or half ' +
      'numbers, such as [-1, 1] or [0.5, 2.5].']],
    ['quadpanel', { panels: '0', interval: '1' }, null, ['The panel counts must be a whole number from 1 to ' +
      '100000, or a range such as 2-20.']],
    ['quadpanel', { panels: '20-2', interval: '2 to -2' }, null, ['The panel counts must be a whole number from 1 ' +
      'to 100000, or a range such as 2-20.', 'The interval starts must be whole or half numbers from -80 to 80, ' +
      'such as 1, -2 to 2, or an interval such as [-1, 1]: farther out, the sum is so small that quadpanel prints it ' +
      'with fewer than four significant digits.']],
    // The farthest starts that keep four digits, and the nearest that do not (a = 904.5 once printed 0.000010).
    ['quadpanel', { panels: '4', interval: '-80 to 80' }, { panels: [4, 4], starts: [-80, 80] }, []],
    ['quadpanel', { panels: '4', interval: '904.5' }, null, ['The interval starts must be whole or half numbers from ' +
      '-80 to 80, such as 1, -2 to 2, or an interval such as [-1, 1]: farther out, the sum is so small that quadpanel ' +
      'prints it with fewer than four significant digits.']],
    ['quadpanel', { panels: '4', interval: '[80.5, 82.5]' }, null, ['The interval [80.5, 82.5] lies too far out: over ' +
      '[a, a + 2] with |a| above 80 the sum is under 0.0011, which quadpanel prints with fewer than four significant ' +
      'digits. Give a start from -80 to 80.']],
    ['rootstep', { roots: '0 1 2', tolerances: '0.001, 1e-4' }, { roots: [0, 1, 2], tolerances: ['0.001', '1e-4'] }, []],
    ['rootstep', { roots: '1', tolerances: '' }, null, ['Give at least one tolerance, such as 0.0001.']],
    ['rootstep', { roots: '3', tolerances: '0 2 x 0.01' }, null, ['The root must be one of the three.',
      'A tolerance must be a number above 0 and below 1, written as 0.0001 or 1e-4: not 0, 2, x.']],
    // 1e-7 converges for every student; 5e-8 and 1e-8 end in nan for some or most.
    ['rootstep', { roots: '0', tolerances: '1e-7 0.1' }, { roots: [0], tolerances: ['1e-7', '0.1'] }, []],
    ['rootstep', { roots: '0', tolerances: '1e-8 0.001 5e-8' }, null, ['A tolerance finer than 1e-7 is not reachable ' +
      'in single precision near these roots (rootstep then ends in nan): not 1e-8, 5e-8. Give tolerances from 1e-7 ' +
      'to 0.1.']],
  ];
  for (const [program, form, settings, problems] of cases) {
    const got = readSettings(program, form, orders, separations);
    assert.deepEqual(got.problems, problems, JSON.stringify(form));
    if (settings !== null) {
      assert.deepEqual(got.settings, settings, JSON.stringify(form));
    }
  }
  assert.deepEqual(setNameProblems(' '), ['The set needs a name: with each ID, it chooses the numbers.']);
  assert.deepEqual(setNameProblems('Sheet 3'), []);
});

test('a set read back from its CSV, as the page writes it or a spreadsheet saves it again', async () => {
  const { readSetCsv } = await import('../../web/src/sheets.js');
  const rows = [
    { set: 'Sheet 3', id: '007', program: 'rootstep', input: '-0.5 -0.25 0.0001\n', link: 'x', printed: 'p', exact: '', error: '' },
    { set: 'Sheet 3', id: 'a,"b"', program: 'rootstep', input: '2.13 1.93 0.0001\n', link: 'x', printed: 'p', exact: '', error: '' },
    { set: 'Sheet 3', id: 'Zoe\u0308', program: 'rootstep', input: '=1+2', link: 'x', printed: 'p', exact: '', error: '' },
  ];
  const read = readSetCsv(toCsv(rows));
  assert.deepEqual(read, { set: 'Sheet 3', program: 'rootstep', problems: [], students: [
    { id: '007', input: '-0.5 -0.25 0.0001\n' }, { id: 'a,"b"', input: '2.13 1.93 0.0001\n' },
    { id: 'Zoë', input: '=1+2' }] });
  // Saved again by a spreadsheet: no quotes where none are needed, LF line ends, the formulas as text.
  const saved = 'set,ID,program,numbers to type\nSheet 3,007,rootstep,"-0.5 -0.25 0.0001\n"\n';
  assert.deepEqual(readSetCsv(saved).students, [{ id: '007', input: '-0.5 -0.25 0.0001\n' }]);
  const table = [
    ['a,b\n1,2\n', /^This is not the CSV of an exercise set/],
    ['set,ID,program,numbers to type\n', /^The CSV holds no student/],
    ['set,ID,program,numbers to type\ns,1,rootstep,1\ns,1,rootstep,2\n', /^"1" is in the CSV twice/],
    ['set,ID,program,numbers to type\ns,1,rootstep,1\nt,2,eigpair,2\n', /^The CSV's program must be one of/],
  ];
  for (const [csv, problem] of table) {
    assert.match(readSetCsv(csv).problems[0], problem, csv);
  }
});
