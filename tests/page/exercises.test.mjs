// The exercise sets' variants: the same set name and ID give the same
// numbers for ever; an eigpair matrix has exactly the planted eigenvalues
// (checked by exact determinants, not by the generator's own reasoning),
// entries within the bound and the separation asked for; quadpanel's
// interval is 2 wide; rootstep starts near its root. Where the native
// programs are built (NUMEX_PROGRAMS, set by CTest), each variant's run is
// held against the planted truth.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import {
  ENTRY_BOUND, OFFSETS, ORDERS, ROOTS, SEPARATIONS, SEPARATION_SLACK, TOLERANCES, choices, eigpairInput,
  eigpairVariant, fnv1a, makeVariant, quadpanelInput, quadpanelVariant, rootstepInput, rootstepVariant, standsAlone,
} from '../../web/src/exercises.js';
import { ROOT_DIGITS } from '../../web/src/sheets.js';

const IDS = Array.from({ length: 40 }, (_, k) => `student-${k}`);

test('the hash is FNV-1a, and the stream of a set name and ID never changes', () => {
  // FNV-1a's published test vectors.
  for (const [text, hash] of [['', 0x811c9dc5], ['a', 0xe40c292c], ['foobar', 0xbf9cf968]]) {
    assert.equal(fnv1a(text), hash, text);
  }
  // Sheets already handed out are made again from these numbers: a change
  // here deals every class new variants.
  const first = (set, id) => { const pick = choices(set, id); return [pick.next(), pick.next(), pick.next()]; };
  assert.deepEqual(first('Numerics 2026, sheet 3', '007'), first('Numerics 2026, sheet 3', '007'));
  assert.notDeepEqual(first('Numerics 2026, sheet 3', '007'), first('Numerics 2026, sheet 3', '7'));
  assert.notDeepEqual(first('a', 'bc'), first('ab', 'c')); // the NUL keeps name and ID apart
  assert.deepEqual(first('Numerics 2026, sheet 3', '007'), [4139240762, 144609980, 4089200629]);
});

// det(A - xI) for a matrix of whole numbers and a whole x, exactly
// (Bareiss's fraction-free elimination in BigInt).
function charAt(matrix, x) {
  const n = matrix.length;
  const m = matrix.map((row, i) => row.map((entry, j) => BigInt(entry) - (i === j ? BigInt(x) : 0n)));
  let sign = 1n;
  let previous = 1n;
  for (let k = 0; k < n - 1; k++) {
    if (m[k][k] === 0n) {
      const swap = m.findIndex((row, i) => i > k && row[k] !== 0n);
      if (swap < 0) {
        return 0n;
      }
      [m[k], m[swap]] = [m[swap], m[k]];
      sign = -sign;
    }
    for (let i = k + 1; i < n; i++) {
      for (let j = k + 1; j < n; j++) {
        m[i][j] = (m[i][j] * m[k][k] - m[i][k] * m[k][j]) / previous;
      }
    }
    previous = m[k][k];
  }
  return sign * m[n - 1][n - 1];
}

// The planted characteristic polynomial ((a - x)^2 + b^2) (l3 - x) ... at x.
function plantedAt({ pair, others }, x) {
  const X = BigInt(x);
  const re = BigInt(pair.re) - X;
  return others.reduce((product, value) => product * (BigInt(value) - X), re * re + BigInt(pair.im) ** 2n);
}

// (A - l3 I) ... (A - ln I) (1, ..., 1), exactly: what is left of power
// iteration's all-ones start vector once every real eigenvector's part is
// taken out; zero when the start vector has nothing of the planted pair.
function pairPartOfStart({ matrix, others }) {
  let v = matrix.map(() => 1n);
  for (const value of others) {
    v = matrix.map((row, i) => row.reduce((sum, entry, j) => sum + BigInt(entry) * v[j], 0n) - BigInt(value) * v[i]);
  }
  return v;
}

test('an eigpair matrix has exactly the planted eigenvalues, small whole entries, none in plain sight', () => {
  for (const n of ORDERS) {
    for (const separation of SEPARATIONS) {
      for (const id of IDS) {
        const variant = eigpairVariant(choices('planted', id), { n, separation });
        const { matrix, pair, others } = variant;
        const where = `n ${n}, separation ${separation}, ${id}`;
        assert.equal(matrix.length, n, where);
        assert.ok(matrix.flat().every((entry) => Number.isInteger(entry) && Math.abs(entry) <= ENTRY_BOUND), where);
        assert.ok(!standsAlone(matrix), where);
        // Two polynomials of degree n that agree at n + 1 points are one.
        for (let x = -3; x <= n - 2; x++) {
          assert.equal(charAt(matrix, x), plantedAt(variant, x), `${where}: det(A - ${x} I)`);
        }
        assert.ok(pair.im > 0, where);
        assert.ok(pairPartOfStart(variant).some((entry) => entry !== 0n), `${where}: the start vector misses the pair`);
        if (n > 2) {
          const gap = Math.abs(others[0]) / Math.hypot(pair.re, pair.im);
          assert.ok(Math.abs(gap - separation) <= SEPARATION_SLACK, `${where}: |l3|/|l1| = ${gap}`);
          assert.ok(others.every((value) => Math.abs(value) <= Math.abs(others[0])), where);
        }
      }
    }
  }
});

test('a quadpanel interval is 2 wide, its start a whole or half number in range, m in range', () => {
  const cases = [
    // [panels, starts]
    [[1, 1], [0, 0]],
    [[2, 40], [-3, 3]],
    [[10, 12], [-1.5, 0.5]],
  ];
  for (const [panels, starts] of cases) {
    const seen = new Set();
    for (const id of IDS) {
      const { m, a, b } = quadpanelVariant(choices('quad', id), { panels, starts });
      assert.ok(Number.isInteger(m) && m >= panels[0] && m <= panels[1], `m ${m}`);
      assert.ok(Number.isInteger(2 * a) && a >= starts[0] && a <= starts[1], `a ${a}`);
      assert.equal(b - a, 2);
      seen.add(`${m} ${a}`);
    }
    const possible = (panels[1] - panels[0] + 1) * (2 * (starts[1] - starts[0]) + 1);
    assert.ok(seen.size >= Math.min(possible, IDS.length) / 3, `only ${seen.size} variants of ${possible}`);
  }
  assert.equal(quadpanelInput({ m: 4, a: -1.5, b: 0.5 }), '4\n-1.5 0.5\n');
});

test('rootstep starts at two distinct points near the root, written as a student types them', () => {
  // The doubles nearest to the roots the key states to 40 digits.
  for (const { name, value } of ROOTS) {
    assert.equal(value, Number(ROOT_DIGITS[name].slice(0, 20)), name);
  }
  for (const id of IDS) {
    for (const roots of [[0], [1], [2], [0, 1, 2]]) {
      const variant = rootstepVariant(choices('secant', id), { roots });
      const { x0, x1, tolerance, root } = variant;
      assert.ok(roots.map((k) => ROOTS[k]).includes(root));
      assert.notEqual(x0, x1);
      for (const x of [x0, x1]) {
        assert.match(x, /^-?\d+(\.\d\d?)?$/);
        assert.ok(Math.abs(Number(x) - root.value) <= 0.26, `${x} near ${root.value}`);
      }
      assert.ok(TOLERANCES.includes(tolerance));
      assert.equal(rootstepInput(variant), `${x0} ${x1} ${tolerance}\n`);
    }
  }
});

// The native programs, where CTest says they are built.
const programs = process.env.NUMEX_PROGRAMS;
const native = (program, input) => execFileSync(path.join(programs, program), { input }).toString();

test('every eigpair variant prints the planted pair to the digits its separation promises', { skip: !programs }, () => {
  // The relative error of the printed pair after the program's 20 steps:
  // 0.2^20 is below the printed digits; 0.5^20, about five significant
  // digits; 0.8^20, visibly short.
  const promised = { 0.2: [0, 1e-6], 0.5: [0, 2e-5], 0.8: [1e-4, 0.5] };
  for (const n of ORDERS) {
    for (const separation of SEPARATIONS) {
      for (const id of IDS.slice(0, 25)) {
        const { matrix, pair } = eigpairVariant(choices('native', id), { n, separation });
        const printed = native('eigpair', eigpairInput(matrix)).match(/Eigenvalue: (\S+) \+ i(\S+)/);
        const error = Math.hypot(Number(printed[1]) - pair.re, Math.abs(Number(printed[2])) - pair.im)
          / Math.hypot(pair.re, pair.im);
        const [least, most] = n === 2 ? [0, 1e-6] : promised[separation];
        assert.ok(error >= least && error <= most, `n ${n}, separation ${separation}, ${id}: error ${error}`);
      }
    }
  }
});

test('every rootstep start in the table reaches its root', { skip: !programs }, () => {
  for (const root of ROOTS) {
    const centre = Math.round(root.value * 100);
    for (const first of OFFSETS) {
      for (const second of OFFSETS.filter((offset) => offset !== first)) {
        const input = `${(centre + first) / 100} ${(centre + second) / 100} ${TOLERANCES.at(-1)}\n`;
        const solution = Number(native('rootstep', input).match(/the solution is (\S+)/)[1]);
        assert.ok(Math.abs(solution - root.value) < 1e-5, `${input.trim()}: ${solution}, not ${root.value}`);
      }
    }
  }
});

test('a name composed (as typed) and decomposed (as a Mac pastes it) gives one variant', () => {
  for (const program of ['eigpair', 'quadpanel', 'rootstep']) {
    const settings = { eigpair: { n: 3, separation: 0.5 }, quadpanel: { panels: [2, 20], starts: [-2, 2] },
      rootstep: { roots: [0, 1, 2], tolerances: ['0.001'] } }[program];
    const composed = makeVariant(program, settings, 'Übung 3', 'Zo\u00eb \u00dcnal');
    const decomposed = makeVariant(program, settings, 'U\u0308bung 3', 'Zoe\u0308 U\u0308nal');
    assert.deepEqual(decomposed, composed, program);
  }
});
