'use strict';
// Shared pieces of the JavaScript tests: the test build of the addon and its
// hidden test hooks, a watchdog option for every test, and small assertions
// on thrown errors.
const assert = require('node:assert');
const path = require('node:path');
const { until } = require('./until');

// The test build of the addon: the shipped API plus the hooks under
// Symbol.for('zelan_js.testing'). ZELAN_TESTING_ADDON names another file.
function testingAddonPath() {
  const chosen = process.env.ZELAN_TESTING_ADDON;
  if (chosen) return path.resolve(chosen);
  return path.join(__dirname, '..', '..', 'build', 'Release', 'zelan_js_testing.node');
}

// Tests that use the hooks use the classes of this same addon (`zelan`):
// a CoreSdk of the shipped addon is unknown to the hooks.
const zelan = require(testingAddonPath());
const testing = zelan[Symbol.for('zelan_js.testing')];
if (typeof testing !== 'object' || testing === null) {
  throw new Error(`${testingAddonPath()} has no test hooks`);
}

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

module.exports = { testingAddonPath, zelan, testing, WATCHDOG, throwsExactly, testSdk, blockFor, until };
