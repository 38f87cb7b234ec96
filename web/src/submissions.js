// submissions: the files a teacher collected for a class, each matched to a
// student of the class list, with no browser in it. A student's files are
// their program's standard output and, where there is one, its trace:
//
//   ID.txt and ID.trace.txt          files named by the student's ID
//   ID/output.txt, ID/trace.txt      or a folder per ID (any names: the one
//                                    whose name holds "trace" is the trace)
//   Full Name_NUMBER_assignsubmission_file_/...    Moodle's "Download all
//   Full Name_NUMBER_assignsubmission_file_NAME    submissions": a folder, or
//                                    a prefix on each file's name, per student
//
// A file belongs to the student whose ID its name (before the first full
// stop) or one of its folders is; in Moodle's layout, whose ID is the full
// name or the number Moodle put in it. Names and IDs are compared in
// Unicode's composed form (NFC), so that a name a Mac wrote decomposed
// (NFD) is the same name; then, failing that, without regard to case.
// Whatever does not fit (a file of no student, two outputs of one, a zip
// in the zip, a file too large or not text, an empty one) is said in a
// sentence, and the rest of the class is checked.

// The most bytes a submitted file may have; a larger one is not read.
export const FILE_LIMIT = 32 * 1024 * 1024;

const MOODLE = /^(.+)_(\d+)_assign(?:submission|feedback)_[a-z]+_(.*)$/s;

const nfc = (text) => text.normalize('NFC');

// A file's path as its parts, and, for each, what Moodle's layout says of it.
function parts(path) {
  return path.split('/').filter((part) => part !== '' && part !== '.').map((part) => {
    const moodle = MOODLE.exec(part);
    return moodle ? { part, name: moodle[1], number: moodle[2], rest: moodle[3] } : { part, rest: part };
  });
}

// The files a system adds without anyone choosing them.
function systemFile(path) {
  return path.split('/').some((part) => part === '__MACOSX' || part.startsWith('._') || part === '.DS_Store' ||
    part === 'Thumbs.db' || part === 'desktop.ini');
}

// `text` as bytes shown in a sentence: quoted, control characters by name.
export function quote(text) {
  const shown = text.replace(/[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g,
    (c) => `<U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}>`);
  return `"${shown}"`;
}

// Where a file is not text: the first NUL or control byte that no program
// prints (tab, CR and LF aside), or UTF-16's mark; -1 for text.
export function notTextAt(bytes) {
  if (bytes.length >= 2 && ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff))) {
    return 0;
  }
  for (let i = 0; i < bytes.length; i++) {
    const c = bytes[i];
    if ((c < 0x20 && c !== 9 && c !== 10 && c !== 13) || c === 0x7f) {
      return i;
    }
  }
  return -1;
}

// The class's IDs by the names a file may give them: exactly (in NFC),
// and without regard to case when that is unique.
function lookup(ids) {
  const exact = new Map(ids.map((id) => [nfc(id), id]));
  const folded = new Map();
  for (const id of ids) {
    const key = nfc(id).toLowerCase();
    folded.set(key, folded.has(key) ? null : id);
  }
  return (name) => {
    const key = nfc(name);
    return exact.get(key) ?? folded.get(key.toLowerCase()) ?? null;
  };
}

// The student a file's path names, the part that named them, how deep below
// it the file lies, and whether the file's name began with the ID:
// { id, at, depth, stem } or null.
function studentOf(path, find) {
  const all = parts(path);
  const file = all[all.length - 1];
  // The file's own name, before its first full stop (ID.txt, ID.trace.txt), or Moodle's prefix on it.
  const names = file.name !== undefined ? [file.name, file.number] : [file.rest.split('.')[0]];
  for (const name of names) {
    const id = find(name);
    if (id !== null) {
      return { id, at: all.length - 1, depth: 0, stem: file.name === undefined };
    }
  }
  // The nearest folder that names a student.
  for (let k = all.length - 2; k >= 0; k--) {
    for (const name of all[k].name !== undefined ? [all[k].name, all[k].number] : [all[k].part]) {
      const id = find(name);
      if (id !== null) {
        return { id, at: k, depth: all.length - 2 - k, stem: false };
      }
    }
  }
  return null;
}

// Matches `files` ([{ path, size, bytes }], bytes null when the file was not
// read: `refused` then says why) to the students `ids`. Returns
// { students: Map(id -> { output, trace, problem }), notes: [sentence] },
// every ID of the class in `students`, in the class's order; a student
// with two outputs or two traces gets neither, and a `problem` that says so.
export function matchSubmissions(files, ids) {
  const find = lookup(ids);
  const students = new Map(ids.map((id) => [id, { output: null, trace: null, problem: null }]));
  const notes = [];
  const kept = { output: new Map(), trace: new Map() };
  let system = 0;
  for (const file of files) {
    const path = file.path;
    if (systemFile(path)) {
      system++;
      continue;
    }
    if (file.refused) {
      notes.push(`${quote(path)} ${file.refused}`);
      continue;
    }
    if (/\.zip$/i.test(path)) {
      notes.push(`${quote(path)} is a zip inside the submissions: it was not opened. Unpack it and give its files.`);
      continue;
    }
    const owner = studentOf(path, find);
    if (owner === null) {
      notes.push(`${quote(path)} names no student of the class (by ID, folder or Moodle's name and number): it was ` +
        'not checked.');
      continue;
    }
    if (nfc(path) !== path) {
      notes.push(`${quote(path)} is named in Unicode's decomposed form (as a Mac writes names), the class list in ` +
        `the composed form: it was matched to ${quote(owner.id)}.`);
    }
    if (owner.depth > 0) {
      notes.push(`${quote(path)} lies in a folder inside ${quote(owner.id)}'s: it was taken as theirs.`);
    }
    // The trace is the file whose name (after the ID, when the ID began it) holds "trace".
    const name = parts(path).pop().rest;
    const kind = /trace/i.test(owner.stem ? name.replace(/^[^.]*/, '') : name) ? 'trace' : 'output';
    const bad = notTextAt(file.bytes);
    if (file.bytes.length === 0) {
      notes.push(`${quote(path)} is empty: ${quote(owner.id)}'s ${kind} is checked as empty.`);
    } else if (bad >= 0) {
      notes.push(`${quote(path)} is not text (byte ${bad + 1} is 0x${file.bytes[bad].toString(16).toUpperCase()
        .padStart(2, '0')}): a program or a document, not what a program printed; its check says so.`);
    }
    const already = kept[kind].get(owner.id);
    if (already) {
      already.push(path);
    } else {
      kept[kind].set(owner.id, [path]);
      students.get(owner.id)[kind] = file;
    }
  }
  for (const kind of ['output', 'trace']) {
    for (const [id, paths] of kept[kind]) {
      if (paths.length > 1) {
        const student = students.get(id);
        student[kind] = null;
        student.problem = `${paths.length} ${kind}s`;
        notes.push(`${quote(id)} has ${paths.length} ${kind}s, ${paths.map(quote).join(' and ')}: neither was ` +
          `checked. Keep one.`.replace('neither', paths.length > 2 ? 'none' : 'neither'));
      }
    }
  }
  if (system > 0) {
    notes.push(`${system} file${system === 1 ? '' : 's'} that the system adds (__MACOSX, .DS_Store, Thumbs.db) ` +
      `${system === 1 ? 'was' : 'were'} passed over.`);
  }
  return { students, notes };
}
