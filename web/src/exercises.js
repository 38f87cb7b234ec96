// exercises: a variant of an exercise for every student of a class, made
// from the set's name and the student's ID alone, so that the same name and
// ID give the same numbers on every engine and every day: a lost sheet is
// made again, and a student's variant is found again at grading time.
//
// Numbers come from integer arithmetic only: a 32-bit FNV-1a hash of the
// UTF-8 bytes of the set's name, a NUL and the ID (each in Unicode's
// composed form, NFC) seeds a splitmix32
// stream (Math.imul and unsigned shifts), and each choice takes the next
// number of the stream modulo the count of choices. Nothing comes from
// Math.random or the clock.
//
// eigpair: the matrix is similar to a block matrix whose eigenvalues are
// planted, so they are known exactly and never searched for:
//
//   B = [[a, -b], [b, a]] (+) diag(l3, ..., ln),  eigenvalues a +- bi, l3 ... ln,
//   A = S B S^-1,  S a product of shears I + c e_i e_j^T (c = +-1, det 1),
//
// each shear applied as a row operation and its inverse column operation,
// so A stays a matrix of whole numbers, none larger than ENTRY_BOUND. The
// gap to the next eigenvalue, |l3| / |a + bi|, is the separation asked
// for, within SEPARATION_SLACK; power iteration's error after k steps
// shrinks as its k-th power (20 steps: 0.2 -> 1e-14, 0.5 -> 1e-6, 0.8 -> 1e-2).
//
// quadpanel: m panels over [a, a + 2], whose integral of 4/(t^2 + 1) is
// 4 (arctan(a + 2) - arctan a) (the key's, in sheets.js).
//
// rootstep: starting points a few hundredths to tenths from a root of
// x^3 - 3x - 1 (2 cos 20 deg, 2 cos 140 deg, 2 cos 260 deg), on the side and
// at the distances of a fixed table; a tolerance from the teacher's list.

const encoder = new TextEncoder();

// The 32-bit FNV-1a hash of `text`'s UTF-8 bytes.
export function fnv1a(text) {
  let hash = 0x811c9dc5;
  for (const byte of encoder.encode(text)) {
    hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
  }
  return hash;
}

// The stream of choices for student `id` in the set `set`. Both are read in
// Unicode's composed form (NFC), so that a name pasted as a Mac writes it
// (decomposed) gives the variant the same name typed gives.
export function choices(set, id) {
  let state = fnv1a(`${set.normalize('NFC')}\0${id.normalize('NFC')}`);
  const next = () => {
    state = (state + 0x9e3779b9) >>> 0;
    let z = state;
    z = Math.imul(z ^ (z >>> 16), 0x85ebca6b) >>> 0;
    z = Math.imul(z ^ (z >>> 13), 0xc2b2ae35) >>> 0;
    return (z ^ (z >>> 16)) >>> 0;
  };
  return {
    next,
    below: (count) => next() % count, // one of 0 ... count - 1
    pick: (list) => list[next() % list.length],
  };
}

// ---- eigpair ---------------------------------------------------------------

export const ORDERS = [2, 3, 4, 5, 6];
export const SEPARATIONS = [0.2, 0.5, 0.8];
export const ENTRY_BOUND = 12;
export const SEPARATION_SLACK = 0.05;
const PAIR_RANGE = 5; // |a| and b, and |l3|, at most this

// The planted eigenvalues for a separation: the pair a +- bi (b > 0) and
// the next eigenvalue's magnitude, every choice of them whose ratio is
// within SEPARATION_SLACK of the separation.
export function pairsFor(separation) {
  const found = [];
  for (let a = -PAIR_RANGE; a <= PAIR_RANGE; a++) {
    for (let b = 1; b <= PAIR_RANGE; b++) {
      for (let next = 1; next <= PAIR_RANGE; next++) {
        if (Math.abs(next / Math.sqrt(a * a + b * b) - separation) <= SEPARATION_SLACK) {
          found.push({ a, b, next });
        }
      }
    }
  }
  return found;
}

// The matrix of an eigpair variant of order `n`, and its planted
// eigenvalues: { matrix, pair: { re, im }, others } (others: l3 ... ln,
// |l3| the largest of them).
export function eigpairVariant(pick, { n, separation }) {
  const { a, b, next } = pick.pick(pairsFor(separation));
  const others = [];
  if (n > 2) {
    others.push(pick.pick([next, -next]));
    for (let k = 3; k < n; k++) {
      others.push(pick.below(2 * next + 1) - next); // |lk| <= |l3|
    }
  }
  const block = Array.from({ length: n }, () => new Array(n).fill(0));
  block[0][0] = a;
  block[0][1] = -b;
  block[1][0] = b;
  block[1][1] = a;
  others.forEach((value, k) => {
    block[k + 2][k + 2] = value;
  });
  let matrix;
  for (let attempt = 0; attempt < ATTEMPTS; attempt++) {
    const similar = { matrix: block.map((row) => [...row]), inverse: identity(n) };
    permute(similar, pick);
    shear(similar, pick, 4 * n);
    matrix = similar.matrix;
    if (startsOnThePair(similar.inverse)) {
      break;
    }
  }
  return { matrix, pair: { re: a, im: b }, others };
}

// How many bases are drawn at most for a variant's eigenvalues; the tables
// show that no set name and ID of thousands needs more than a few.
const ATTEMPTS = 100;

const identity = (n) => Array.from({ length: n }, (_, i) => Array.from({ length: n }, (__, j) => (i === j ? 1 : 0)));

// Whether power iteration's all-ones start vector leans on the planted pair
// at least as much as on all the other eigenvectors together, and has some
// of l3's: its coordinates in the block's basis are S^-1 (1, ..., 1), whose
// first two are the pair's and the third l3's. A start vector with little
// or nothing of the pair (it can even be an eigenvector of l3) would
// converge late or never; one with nothing of l3 would converge as fast
// whatever the separation asked for.
function startsOnThePair(inverse) {
  const coordinates = inverse.map((row) => Math.abs(row.reduce((sum, entry) => sum + entry, 0)));
  const rest = coordinates.slice(2).reduce((sum, value) => sum + value, 0);
  return coordinates[0] + coordinates[1] >= Math.max(rest, 1) && (coordinates.length === 2 || coordinates[2] > 0);
}

// A similarity by a permutation matrix, so that the block's place is not
// the first rows: A -> P A P^T, and S^-1 -> S^-1 P^T.
function permute({ matrix, inverse }, pick) {
  const n = matrix.length;
  for (let i = n - 1; i > 0; i--) {
    const j = pick.below(i + 1);
    [matrix[i], matrix[j]] = [matrix[j], matrix[i]];
    for (const row of [...matrix, ...inverse]) {
      [row[i], row[j]] = [row[j], row[i]];
    }
  }
}

// At least `wanted` shears, each kept only if no entry grows past
// ENTRY_BOUND, and more until no eigenvalue can be read off a row or a
// column that is zero off the diagonal; in a bounded number of tries.
function shear(similar, pick, wanted) {
  const { matrix, inverse } = similar;
  const n = matrix.length;
  let done = 0;
  for (let tries = 0; tries < 50 * wanted && (done < wanted || standsAlone(matrix)); tries++) {
    const i = pick.below(n);
    const j = (i + 1 + pick.below(n - 1)) % n; // j != i
    const c = pick.pick([1, -1]);
    // Row i += c row j, then column j -= c column i: A -> E A E^-1, and
    // S^-1 -> S^-1 E^-1, its column j -= c column i.
    const trial = matrix.map((row) => [...row]);
    for (let k = 0; k < n; k++) {
      trial[i][k] += c * trial[j][k];
    }
    for (let k = 0; k < n; k++) {
      trial[k][j] -= c * trial[k][i];
    }
    if (trial.every((row) => row.every((entry) => Math.abs(entry) <= ENTRY_BOUND))) {
      trial.forEach((row, k) => {
        matrix[k] = row;
      });
      for (const row of inverse) {
        row[j] -= c * row[i];
      }
      done += 1;
    }
  }
}

// Whether a row or a column is zero but for its diagonal entry, which is
// then an eigenvalue in plain sight.
export function standsAlone(matrix) {
  const indices = matrix.map((_, k) => k);
  const alone = (entry) => indices.some((k) => indices.every((i) => i === k || entry(k, i) === 0));
  return alone((k, i) => matrix[k][i]) || alone((k, i) => matrix[i][k]);
}

// The input a student types: the order, then a row a line.
export const eigpairInput = (matrix) => `${matrix.length}\n${matrix.map((row) => row.join(' ')).join('\n')}\n`;

// ---- quadpanel -------------------------------------------------------------

// m from `panels` = [least, most]; a whole or half number from `starts` =
// [least, most]; b = a + 2.
export function quadpanelVariant(pick, { panels, starts }) {
  const m = panels[0] + pick.below(panels[1] - panels[0] + 1);
  const halves = Math.round(2 * starts[0]) + pick.below(Math.round(2 * (starts[1] - starts[0])) + 1);
  const a = halves / 2;
  const b = a + 2;
  return { m, a, b };
}

export const quadpanelInput = ({ m, a, b }) => `${m}\n${a} ${b}\n`;

// ---- rootstep --------------------------------------------------------------

// The roots, as doubles written out (Math.cos is only approximated, and
// differently in each engine).
export const ROOTS = [
  { name: '2 cos 20°', value: 1.8793852415718168 },
  { name: '2 cos 140°', value: -1.532088886237956 },
  { name: '2 cos 260°', value: -0.34729635533386066 },
];
// Offsets of the starting points from the root, in hundredths: near
// enough that the secant steps stay on the root's side of the cubic's
// turning points (+-1), which are at least 0.53 from every root.
export const OFFSETS = [-25, -20, -15, -10, -5, 5, 10, 15, 20, 25];
export const TOLERANCES = ['0.001', '0.0001', '0.00001', '0.000001'];

// Starting points x0 != x1, in hundredths, near the root `roots[k]` for a
// k from `roots` (indices into ROOTS), and a tolerance from `tolerances`.
export function rootstepVariant(pick, { roots = [0, 1, 2], tolerances = TOLERANCES }) {
  const root = ROOTS[pick.pick(roots)];
  const centre = Math.round(root.value * 100);
  const first = pick.pick(OFFSETS);
  const second = pick.pick(OFFSETS.filter((offset) => offset !== first));
  return {
    x0: hundredths(centre + first),
    x1: hundredths(centre + second),
    tolerance: pick.pick(tolerances),
    root,
  };
}

// A whole number of hundredths as a student types it: -1.5, 0.05, 2.
function hundredths(count) {
  const sign = count < 0 ? '-' : '';
  const whole = Math.floor(Math.abs(count) / 100);
  const part = String(Math.abs(count) % 100).padStart(2, '0').replace(/0+$/, '');
  return `${sign}${whole}${part === '' ? '' : `.${part}`}`;
}

export const rootstepInput = ({ x0, x1, tolerance }) => `${x0} ${x1} ${tolerance}\n`;

// ---- a student's variant ---------------------------------------------------

// The variant of student `id` in the set `set` of `program`, with the
// settings of its kind, and the input the student types: { variant, input }.
export function makeVariant(program, settings, set, id) {
  const pick = choices(set, id);
  if (program === 'eigpair') {
    const variant = eigpairVariant(pick, settings);
    return { variant, input: eigpairInput(variant.matrix) };
  }
  if (program === 'quadpanel') {
    const variant = quadpanelVariant(pick, settings);
    return { variant, input: quadpanelInput(variant) };
  }
  const variant = rootstepVariant(pick, settings);
  return { variant, input: rootstepInput(variant) };
}
