'use strict';
// The bench's stages pass turns the marked times of each sample into the
// median of each step; stages a build does not mark must not break it.
const test = require('node:test');
const assert = require('node:assert');
const { breakdown } = require('../../bench/stages');

const ORDER = ['a', 'b', 'c', 'd'];
const steps = (b) => Object.fromEntries(b.steps.map((s) => [`${s.from}>${s.to}`, [s.n, s.medianUs]]));

test('steps run between consecutive marked stages; an unmarked stage joins the next step', () => {
  const rows = [
    { a: 0, b: 1000, c: 3000, d: 6000 },
    { a: 0, b: 3000, c: 4000, d: 9000 },
    { a: 0, c: 2000, d: 4000 },          // no "b": one step a>c
  ];
  const b = breakdown(rows, ORDER);
  assert.deepStrictEqual(steps(b), {
    'a>b': [2, 2], 'a>c': [1, 2], 'b>c': [2, 1.5], 'c>d': [3, 3],
  });
  assert.deepStrictEqual(b.total, { from: 'a', to: 'd', n: 3, medianUs: 6 });
  assert.strictEqual(b.samples, 3);
  assert.deepStrictEqual(b.unknown, []);
});

test('names outside the list are reported, not counted; no total without both ends', () => {
  const b = breakdown([{ b: 0, c: 1000, extra: 500 }, { x: 1 }], ORDER);
  assert.deepStrictEqual(steps(b), { 'b>c': [1, 1] });
  assert.strictEqual(b.total, null);
  assert.deepStrictEqual(b.unknown, ['extra', 'x']);
  assert.deepStrictEqual(breakdown([], ORDER), { steps: [], total: null, samples: 0, unknown: [] });
});
