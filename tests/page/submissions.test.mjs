// A class's submissions matched to the class list, as they come: files
// named by ID, a folder per ID, Moodle's "Download all submissions" (a
// folder, or a prefix on each file's name, per student), and what a folder
// really holds besides: a file of no student, two outputs of one, a name a
// Mac wrote decomposed, a zip in the zip, files that are not text, empty
// or too large, nested folders, and the files a system adds.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { matchSubmissions, notTextAt } from '../../web/src/submissions.js';

const text = (t) => new TextEncoder().encode(t);
const file = (path, content = 'the solution is 1.879385 \n') => ({ path, size: text(content).length,
  bytes: text(content), refused: null });
// Each student's output's and trace's paths, or null.
const owned = (students) => Object.fromEntries([...students].map(([id, s]) =>
  [id, [s.output?.path ?? null, s.trace?.path ?? null]]));

const CLASS = ['s1001', 'Zoë Ünal', 'Ann Lee', 'tracey'];

test('each layout gives every student their output and trace', () => {
  const table = [
    ['files named by ID', ['s1001.txt', 's1001.trace.txt', 'tracey.txt', 'tracey.trace.txt'],
      { s1001: ['s1001.txt', 's1001.trace.txt'], tracey: ['tracey.txt', 'tracey.trace.txt'] }],
    ['a folder per ID, any names', ['class/s1001/out.txt', 'class/s1001/mytrace.txt', 'class/Ann Lee/output'],
      { s1001: ['class/s1001/out.txt', 'class/s1001/mytrace.txt'], 'Ann Lee': ['class/Ann Lee/output', null] }],
    ['Moodle: a folder per student, matched by the full name',
      ['Zoë Ünal_48213_assignsubmission_file_/output.txt', 'Zoë Ünal_48213_assignsubmission_file_/trace.txt'],
      { 'Zoë Ünal': ['Zoë Ünal_48213_assignsubmission_file_/output.txt',
        'Zoë Ünal_48213_assignsubmission_file_/trace.txt'] }],
    ['Moodle: a prefix on each file\'s name', ['Ann Lee_555_assignsubmission_file_result.txt',
      'Ann Lee_555_assignsubmission_file_trace.txt'],
    { 'Ann Lee': ['Ann Lee_555_assignsubmission_file_result.txt', 'Ann Lee_555_assignsubmission_file_trace.txt'] }],
    ['IDs matched without regard to case', ['S1001.TXT', 'ann lee/TRACE.TXT'],
      { s1001: ['S1001.TXT', null], 'Ann Lee': [null, 'ann lee/TRACE.TXT'] }],
  ];
  for (const [name, paths, expected] of table) {
    const { students, notes } = matchSubmissions(paths.map((p) => file(p)), CLASS);
    const got = owned(students);
    for (const id of CLASS) {
      assert.deepEqual(got[id], expected[id] ?? [null, null], `${name}: ${id}`);
    }
    assert.deepEqual(notes, [], name);
  }
});

test('Moodle\'s number matches a class list of numbers', () => {
  const { students } = matchSubmissions([file('Zoë Ünal_48213_assignsubmission_file_/a.txt')], ['48213']);
  assert.deepEqual(owned(students), { 48213: ['Zoë Ünal_48213_assignsubmission_file_/a.txt', null] });
});

test('what a folder really holds is said, a sentence a file, and the rest of the class is matched', () => {
  const decomposed = 'Zoe\u0308 U\u0308nal.txt';
  const files = [
    file('s1001.txt'), file('s1001/old/out.txt'), // two outputs
    file('Ann Lee.txt'), file('bob.txt'), file(decomposed), file('inner.zip', 'PK'),
    file('tracey.trace.txt', ''), file('Ann Lee.trace.txt', '\x7fELF\x02'),
    file('__MACOSX/._s1001.txt'), file('.DS_Store'),
    { path: 'tracey.txt', size: 104857600, bytes: null, refused: 'is 100 MB, more than the 32 MB a submitted file ' +
      'may have: it was not read.' },
  ];
  const { students, notes } = matchSubmissions(files, CLASS);
  assert.deepEqual(owned(students), {
    s1001: [null, null], 'Zoë Ünal': [decomposed, null], 'Ann Lee': ['Ann Lee.txt', 'Ann Lee.trace.txt'],
    tracey: [null, 'tracey.trace.txt'],
  });
  assert.equal(students.get('s1001').problem, '2 outputs');
  assert.deepEqual(notes, [
    '"s1001/old/out.txt" lies in a folder inside "s1001"\'s: it was taken as theirs.',
    '"bob.txt" names no student of the class (by ID, folder or Moodle\'s name and number): it was not checked.',
    `"${decomposed}" is named in Unicode's decomposed form (as a Mac writes names), the class list in the composed ` +
      'form: it was matched to "Zoë Ünal".',
    '"inner.zip" is a zip inside the submissions: it was not opened. Unpack it and give its files.',
    '"tracey.trace.txt" is empty: "tracey"\'s trace is checked as empty.',
    '"Ann Lee.trace.txt" is not text (byte 1 is 0x7F): a program or a document, not what a program printed; its ' +
      'check says so.',
    '"tracey.txt" is 100 MB, more than the 32 MB a submitted file may have: it was not read.',
    '"s1001" has 2 outputs, "s1001.txt" and "s1001/old/out.txt": neither was checked. Keep one.',
    '2 files that the system adds (__MACOSX, .DS_Store, Thumbs.db) were passed over.',
  ]);
});

test('a file\'s name that would redraw the text around it is shown by name', () => {
  const { notes } = matchSubmissions([file('x\u202etxt.exe')], CLASS);
  assert.match(notes[0], /^"x<U\+202E>txt\.exe" names no student/);
});

test('text is what a program prints: tab, CR and LF, but no other control byte or UTF-16', () => {
  const table = [['1 2\t3\r\n', -1], ['', -1], ['ab\0', 2], ['\x1b[31m', 0], ['\xff\xfe1\x002\x00', 0]];
  for (const [content, at] of table) {
    const bytes = Uint8Array.from([...content].map((c) => c.charCodeAt(0)));
    assert.equal(notTextAt(bytes), at, JSON.stringify(content));
  }
});
