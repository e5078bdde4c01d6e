'use strict';
// Shared pieces of the JavaScript tests: the module, its hidden test hooks,
// a watchdog option for every test, and small assertions on thrown errors.
const assert = require('node:assert');

const zelan = require('../..');
const testing = zelan[Symbol.for('zelan_js.testing')];

// Every test gets a timeout so that a hang fails instead of blocking the run.
const WATCHDOG = { timeout: 20000 };

// Asserts that fn throws an Error with exactly this code and message.
function throwsExactly(fn, code, message) {
  let caught = null;
  try {
    fn();
  } catch (err) {
    caught = err;
  }
  assert.ok(caught, `expected a throw with ${code}: ${message}`);
  assert.strictEqual(caught.code, code, `code of: ${caught.message}`);
  assert.strictEqual(caught.message, message);
  return caught;
}

// A CoreSdk built over an in-process callback channel.
function testSdk() {
  return testing.withTestSession(() => new zelan.CoreSdk('test-client'));
}

// Busy-waits the JavaScript thread (no callback can run meanwhile).
function blockFor(ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) { /* blocked */ }
}

// Resolves once pred() holds, checking on every turn of the event loop.
function until(pred, what, ms = 5000) {
  return new Promise((resolve, reject) => {
    const start = Date.now();
    const tick = () => {
      if (pred()) return resolve();
      if (Date.now() - start > ms) return reject(new Error(`timed out waiting for ${what}`));
      setTimeout(tick, 5);
    };
    tick();
  });
}

module.exports = { zelan, testing, WATCHDOG, throwsExactly, testSdk, blockFor, until };
