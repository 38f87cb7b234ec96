// examples: inputs that show each program at work, each explained in one
// line. The first of each program's list is its input in the repository's
// examples/ folder, which the build puts into the page (numex:examples);
// the others are here. A sweep runs the program once for each of several
// inputs and plots what they print.
import REPOSITORY from 'numex:examples';

export const EXAMPLES = {
  eigpair: [
    {
      title: 'The example matrix',
      explanation: 'A 3×3 matrix with eigenvalues 2 ± 3i and −1: the pair dominates and is found to every printed digit.',
      input: REPOSITORY.eigpair,
    },
    {
      title: 'Planted pair, fast',
      explanation: 'Eigenvalues 3 ± 4i and 1: the third shrinks by 1/5 per iteration, so the error falls fast (see the plot).',
      args: '--trace',
      input: '3\n9 -8 10\n-6 7 -10\n-8 8 -9\n',
    },
    {
      title: 'Planted pair, slow',
      explanation: 'Eigenvalues 3 ± 4i and 4: a ratio of 4/5, so after 20 iterations the estimate is still visibly off 3 + 4i.',
      args: '--trace',
      input: '3\n12 -8 13\n-3 7 -7\n-8 8 -9\n',
    },
    {
      title: 'Rotation and scaling',
      explanation: 'The 2×2 matrix with eigenvalues 1 ± 2i: every iterate lies in the plane of the pair.',
      input: '2\n1 -2\n2 1\n',
    },
    {
      title: 'Real eigenvalues',
      explanation: 'Eigenvalues 2 and 1: there is no complex pair to fit, and the imaginary part comes out nan.',
      input: '2\n2 0\n0 1\n',
    },
  ],
  quadpanel: [
    {
      title: 'Four panels',
      explanation: 'Four panels over [−1, 1]: 6.283220, against the exact 2π = 6.283185.',
      input: REPOSITORY.quadpanel,
    },
    {
      title: 'Panel count sweep',
      explanation: 'm = 1, 2, 4 … 64 over [−1, 1]: the error against 2π falls below the m⁻⁴ bound until six decimals hide it.',
      sweep: [1, 2, 4, 8, 16, 32, 64].map((m) => `${m} -1 1\n`),
    },
    {
      title: 'The nodes of 7 panels',
      explanation: 'With --trace the plot shows the integrand 4/(t² + 1) and the two Gauss nodes of every panel.',
      args: '--trace',
      input: '7 -1 1\n',
    },
    {
      title: 'Not the integral',
      explanation: 'Over [0, 1] (b − a ≠ 2) the panels overlap: 5.746254 is printed, while the integral is π.',
      input: '4 0 1\n',
    },
  ],
  rootstep: [
    {
      title: 'The largest root',
      explanation: 'From 1.5 and 2 to 1.879385 in 5 steps; the plot shows the correction shrink faster at every step.',
      input: REPOSITORY.rootstep,
      args: '--trace',
    },
    {
      title: 'A far start',
      explanation: 'From 100 and 200: a dozen slow steps towards the root, then the fast phase of order 1.618.',
      args: '--trace',
      input: '100 200 0.0001\n',
    },
    {
      title: 'The middle root',
      explanation: 'From 0 and 1 to −0.347296 in 6 steps.',
      input: '0 1 1e-6\n',
    },
    {
      title: 'Tolerance 0',
      explanation: 'The iterates merge at step 8 and step 9 divides 0 by 0: the solution is nan.',
      args: '--trace',
      input: '1.5 2 0\n',
    },
    {
      title: 'Equal values',
      explanation: 'f(1) = f(−2) = −3: the first correction divides by zero, and the iteration breaks down.',
      input: '1 -2 0.001\n',
    },
  ],
};
