// unpack: the members of a zip of submissions, read by fflate (its
// unzipSync, handed in by the caller, so that this module's tables run
// where fflate is wherever it is) one member at a time, with the page
// given its turn between them, and the limits that
// keep memory bounded whatever the zip holds: a member larger than
// FILE_LIMIT, or one that would take the members read past TOTAL_LIMIT,
// is refused by the size the zip's directory states, before anything of
// it is unpacked. A member that unpacks to more than it states (a zip made
// to exhaust memory) is cut at that size by fflate, which unpacks into a
// buffer of the stated size; the check then sees a file that differs.
import { FILE_LIMIT } from './submissions.js';

export const ZIP_LIMIT = 256 * 1024 * 1024; // the zip itself
export const TOTAL_LIMIT = 512 * 1024 * 1024; // all its members unpacked

const MB = 1024 * 1024;
const megabytes = (bytes) => (bytes >= MB ? `${Math.round(bytes / MB)} MB` : `${bytes} bytes`);

// The members of `data` (the zip's bytes), read with fflate's `unzipSync`: resolves to
// [{ path, size, bytes, refused }], bytes null and `refused` a sentence
// (after the file's name) for a member that was not unpacked. Directories
// are left out. `pause()` is awaited between members. Rejects with an
// Error whose message is a sentence when `data` is no zip fflate can read.
export async function unpackZip(data, unzipSync, { fileLimit = FILE_LIMIT, totalLimit = TOTAL_LIMIT,
  pause = () => Promise.resolve() } = {}) {
  const entries = [];
  try {
    // The directory alone: every member's name and stated sizes, nothing unpacked.
    unzipSync(data, {
      filter(member) {
        entries.push({ name: member.name, size: member.originalSize, compression: member.compression });
        return false;
      },
    });
  } catch (error) {
    throw new Error(`The file is not a zip that this page can read (${error.message}).`);
  }
  const found = [];
  let total = 0;
  const seen = new Map(); // a name given twice in the zip: which of them is wanted
  for (const entry of entries) {
    const occurrence = (seen.get(entry.name) ?? 0) + 1;
    seen.set(entry.name, occurrence);
    if (entry.name.endsWith('/')) {
      continue;
    }
    const member = { path: entry.name, size: entry.size, bytes: null, refused: null };
    found.push(member);
    if (entry.size > fileLimit) {
      member.refused = `would unpack to ${megabytes(entry.size)}, more than the ${megabytes(fileLimit)} a submitted ` +
        'file may have: it was not unpacked.';
      continue;
    }
    if (total + entry.size > totalLimit) {
      member.refused = `would take what the zip unpacks to past ${megabytes(totalLimit)}: it was not unpacked.`;
      continue;
    }
    try {
      let index = 0;
      const got = unzipSync(data, {
        filter: (other) => other.name === entry.name && ++index === occurrence,
      });
      member.bytes = got[entry.name];
      total += member.bytes.length;
    } catch (error) {
      member.refused = `could not be unpacked (${error.message}; compression method ${entry.compression}).`;
    }
    await pause();
  }
  return found;
}

// The files of a folder the teacher chose (File objects, each with its
// path inside the folder): the same records, a file larger than the limit
// not read.
export async function readFolder(files, { fileLimit = FILE_LIMIT, pause = () => Promise.resolve() } = {}) {
  const found = [];
  for (const file of files) {
    const member = { path: file.webkitRelativePath || file.name, size: file.size, bytes: null, refused: null };
    found.push(member);
    if (file.size > fileLimit) {
      member.refused = `is ${megabytes(file.size)}, more than the ${megabytes(fileLimit)} a submitted file may have: ` +
        'it was not read.';
      continue;
    }
    member.bytes = new Uint8Array(await file.arrayBuffer());
    await pause();
  }
  return found;
}
