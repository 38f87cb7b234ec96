// Standard input at the terminal as tables: what each read of the program
// gets, and when. A read whose bytes are at hand gets them at once (the
// program is not suspended); a read with nothing at hand waits for the next
// line or the end of the input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { StandardInput } from '../../web/src/stdin.js';

const text = (got) => (got === null ? null : new TextDecoder().decode(got));

// Steps: ['send', text], ['end'], or ['read', count, what it gets at once:
// text, null (the end) or 'waits'].
const CASES = [
  { name: 'a line sent before the read is taken at once', steps: [['send', '1 2 0.001\n'],
    ['read', 4096, '1 2 0.001\n'], ['read', 4096, 'waits']] },
  { name: 'lines typed ahead are read one at a time, each at once', steps: [['send', '2\n'], ['send', '1 -2\n'],
    ['read', 4096, '2\n'], ['read', 4096, '1 -2\n']] },
  { name: 'a line longer than the read comes in blocks', steps: [['send', '123456\n'], ['read', 4, '1234'],
    ['read', 4, '56\n']] },
  { name: 'the end of the input after the lines sent', steps: [['send', '4\n'], ['end'], ['read', 10, '4\n'],
    ['read', 10, null], ['read', 10, null]] },
  { name: 'an empty send (Ctrl-D mid-line sends nothing more) is no read', steps: [['send', ''], ['read', 10, 'waits']] },
];

for (const c of CASES) {
  test(c.name, () => {
    const input = new StandardInput();
    for (const [kind, argument, wanted] of c.steps) {
      if (kind === 'send') {
        input.send(argument);
      } else if (kind === 'end') {
        input.end();
      } else {
        const got = input.read(argument);
        if (wanted === 'waits') {
          assert.ok(got instanceof Promise, `a read of ${argument} got ${got} at once`);
        } else {
          assert.ok(!(got instanceof Promise), `a read of ${argument} waited for ${JSON.stringify(wanted)}`);
          assert.equal(text(got), wanted);
        }
      }
    }
  });
}

test('a read that waits gets the next line sent, then the end', async () => {
  const input = new StandardInput();
  const first = input.read(4096);
  input.send('4\n');
  assert.equal(text(await first), '4\n');
  const second = input.read(4096);
  input.end();
  assert.equal(await second, null);
  assert.equal(input.text(), '4\n');
});
