'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { zelan, testing, WATCHDOG, throwsExactly, testSdk } = require('./helpers');

test('constructor arguments of the wrong type throw before connecting', WATCHDOG, () => {
  const cases = [
    [[], 'StringExpected'],
    [[5], 'StringExpected'],
    [[null], 'StringExpected'],
    [['c', '30'], 'NumberExpected'],
    [['c', 30, true], 'NumberExpected'],
    [['c', 30, 2, 7], 'StringExpected'],
  ];
  for (const [args, code] of cases) {
    const before = testing.lastSessionSettings();
    assert.throws(() => testing.withTestSession(() => new zelan.CoreSdk(...args)),
      (err) => err.code === code, JSON.stringify(args));
    assert.deepStrictEqual(testing.lastSessionSettings(), before, 'no session was opened');
  }
});

test('constructor settings: defaults and the heartbeat rules', WATCHDOG, () => {
  const gateway = new zelan.TovikRealtime().zelanWsUrl;
  const cases = [
    [['c'], 30, 2, gateway],
    [['c', null, null, null], 30, 2, gateway],
    [['c', -5, 0, ''], 30, 0, ''],
    [['c', 0, -1, 'wss://gw.example:9443/x'], 0, -1, 'wss://gw.example:9443/x'],
    [['c', 12, 3], 12, 3, gateway],
  ];
  for (const [args, ping, missed, url] of cases) {
    const sdk = testing.withTestSession(() => new zelan.CoreSdk(...args));
    const s = testing.lastSessionSettings();
    assert.deepStrictEqual([s.clientText, s.pingInterval, s.missedPongLimit, s.gatewayUrl],
      ['c', ping, missed, url], JSON.stringify(args));
    sdk.shutdown();
  }
});

test('a heartbeat setting that is not a whole number is refused, naming it', WATCHDOG, () => {
  // Cut, 0.5 missed pongs would become 0: "never give up".
  const cases = [
    [['c', 12.9], 'argument 2 `pingInterval`: expected a whole number for a 64-bit integer, received Number(12.9)'],
    [['c', 30, 0.5], 'argument 3 `missedPongLimit`: expected a whole number for a 64-bit integer, received Number(0.5)'],
    [['c', 30, -1.5], 'argument 3 `missedPongLimit`: expected a whole number for a 64-bit integer, received Number(-1.5)'],
    [['c', NaN], 'argument 2 `pingInterval`: expected a whole number for a 64-bit integer, received Number(NaN)'],
    [['c', 30, Infinity], 'argument 3 `missedPongLimit`: expected a whole number for a 64-bit integer, received Number(Infinity)'],
  ];
  for (const [args, message] of cases) {
    const before = testing.lastSessionSettings();
    throwsExactly(() => testing.withTestSession(() => new zelan.CoreSdk(...args)), 'InvalidArg', message);
    assert.deepStrictEqual(testing.lastSessionSettings(), before, 'no session was opened');
  }
});

test('without a gateway session the constructor throws GenericFailure', WATCHDOG, () => {
  assert.throws(() => new zelan.CoreSdk('client'), (err) => err.code === 'GenericFailure');
});

test('the service getters return the same instance of each class', WATCHDOG, () => {
  const sdk = testSdk();
  const pairs = [['stock', zelan.Stock], ['accounting', zelan.Accounting],
    ['futopt', zelan.FutOpt], ['futoptAccounting', zelan.FutOptAccounting]];
  for (const [getter, cls] of pairs) {
    const first = sdk[getter];
    assert.ok(first instanceof cls, getter);
    assert.strictEqual(sdk[getter], first, getter);
  }
  assert.notStrictEqual(testSdk().stock, sdk.stock);
  sdk.shutdown();
});

test('realtimeWsUrl takes only "speed" or "normal"', WATCHDOG, () => {
  const sdk = testSdk();
  const t = new zelan.TovikRealtime();
  assert.strictEqual(sdk.realtimeWsUrl('speed'), t.realtimeWsSpeedUrl);
  assert.strictEqual(sdk.realtimeWsUrl('normal'), t.realtimeWsNormalUrl);
  for (const mode of ['Speed', '', ' normal']) {
    throwsExactly(() => sdk.realtimeWsUrl(mode), 'GenericFailure',
      `invalid mode: ${mode}, expected 'speed' or 'normal'`);
  }
  assert.throws(() => sdk.realtimeWsUrl(1), (err) => err.code === 'StringExpected');
  sdk.shutdown();
});

test('logout returns true, also twice', WATCHDOG, () => {
  const sdk = testSdk();
  sdk.innerSetOnEvent(() => {});
  assert.strictEqual(sdk.logout(), true);
  assert.strictEqual(sdk.logout(), true);
  sdk.shutdown();
});
