'use strict';
const test = require('node:test');
const assert = require('node:assert');

test('the addon loads', () => {
  const zelan = require('../..');
  assert.strictEqual(typeof zelan, 'object');
});
