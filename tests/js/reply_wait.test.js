'use strict';
// The wait of an order method for its reply (driven through the test hook
// over an in-process reply channel).
const test = require('node:test');
const assert = require('node:assert');
const { testing, WATCHDOG } = require('./helpers');

test('a reply already waiting is taken at once, even with a zero timeout', WATCHDOG, () => {
  const r = testing.waitReply('reply', 0, 0, 100);
  assert.strictEqual(r.reply, 'reply');
  assert.strictEqual(r.polls, 1);
});

test('without a reply the wait ends just after the timeout', WATCHDOG, () => {
  const r = testing.waitReply(null, 0, 20, 100);
  assert.strictEqual(r.reply, null);
  assert.ok(r.elapsedMs > 20, `elapsed ${r.elapsedMs}`);
  assert.ok(r.polls > 2, 'polled repeatedly');
});

test('a reply that arrives during the wait is returned', WATCHDOG, () => {
  const r = testing.waitReply('late', 10, 5000, 100);
  assert.strictEqual(r.reply, 'late');
  assert.ok(r.elapsedMs >= 10 && r.elapsedMs < 4000, `elapsed ${r.elapsedMs}`);
});

test('a zero interval polls without sleeping', WATCHDOG, () => {
  const r = testing.waitReply(null, 0, 5, 0);
  assert.strictEqual(r.reply, null);
  assert.ok(r.polls > 100, `polls ${r.polls}`);
});
