'use strict';
const test = require('node:test');
const assert = require('node:assert');
// The module as users load it (the shipped addon, without test hooks).
const zelan = require('../..');
const { WATCHDOG, throwsExactly } = require('./helpers');

const CLASSES = ['CoreSdk', 'Stock', 'Accounting', 'FutOpt', 'FutOptAccounting', 'TovikRealtime'];

test('require exports the six classes', WATCHDOG, () => {
  for (const name of CLASSES) {
    assert.ok(Object.prototype.hasOwnProperty.call(zelan, name), name);
    assert.strictEqual(typeof zelan[name], 'function', name);
    assert.strictEqual(zelan[name].name, name);
  }
});

test('the shipped module carries no test hooks', WATCHDOG, () => {
  assert.strictEqual(zelan[Symbol.for('zelan_js.testing')], undefined);
  assert.deepStrictEqual(Object.getOwnPropertySymbols(zelan), []);
  for (const key of Object.getOwnPropertyNames(zelan)) {
    assert.ok(!/test/i.test(key), key);
  }
  assert.ok(!Object.keys(zelan).some((k) => k.startsWith('__')));
});

test('CoreSdk has its 21 properties: methods and read-only getters', WATCHDOG, () => {
  const proto = zelan.CoreSdk.prototype;
  const getters = ['accounting', 'futopt', 'futoptAccounting', 'stock'];
  const methods = ['apikeyDmaLogin', 'apikeyLogin', 'dmaLogin', 'exchangeRealtimeToken',
    'innerSetOnEvent', 'innerSetOnFutoptOrder', 'innerSetOnFutoptOrderChanged', 'innerSetOnOrder',
    'innerSetOnOrderChanged', 'login', 'logout', 'realtimeWsUrl', 'recoverEventData',
    'setOnFilled', 'setOnFutoptFilled', 'shutdown'];
  const names = Object.getOwnPropertyNames(proto).filter((n) => n !== 'constructor');
  assert.deepStrictEqual(names, [...getters, ...methods].sort());
  for (const name of getters) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    assert.strictEqual(typeof d.get, 'function', name);
    assert.strictEqual(d.set, undefined, name);
    assert.ok(d.enumerable && d.configurable, name);
  }
  for (const name of methods) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    assert.strictEqual(typeof d.value, 'function', name);
    assert.ok(d.writable && d.enumerable && d.configurable, name);
  }
});

test('a CoreSdk method called on another class names JsCoreSDK', WATCHDOG, () => {
  const stock = new zelan.Stock();
  for (const name of ['logout', 'shutdown', 'login', 'innerSetOnEvent']) {
    throwsExactly(() => zelan.CoreSdk.prototype[name].call(stock, () => {}), 'InvalidArg',
      'Failed to unwrap exclusive reference of `JsCoreSDK` type from napi value');
  }
  throwsExactly(() => Object.getOwnPropertyDescriptor(zelan.CoreSdk.prototype, 'stock').get.call({}),
    'InvalidArg', 'Failed to unwrap exclusive reference of `JsCoreSDK` type from napi value');
});

test('TovikRealtime hands out the fixed endpoints', WATCHDOG, () => {
  const a = new zelan.TovikRealtime();
  const b = new zelan.TovikRealtime('ignored', 1);
  const names = ['zelanWsUrl', 'realtimeRestUrl', 'realtimeWsNormalUrl', 'realtimeWsSpeedUrl'];
  assert.deepStrictEqual(
    Object.getOwnPropertyNames(zelan.TovikRealtime.prototype).filter((n) => n !== 'constructor'),
    names);
  for (const name of names) {
    assert.strictEqual(a[name], b[name]);
    const d = Object.getOwnPropertyDescriptor(zelan.TovikRealtime.prototype, name);
    assert.strictEqual(d.set, undefined);
    // The getter ignores its receiver.
    assert.strictEqual(d.get.call({}), a[name]);
  }
  assert.match(a.zelanWsUrl, /^wss:\/\/[^/:]+\/TASP\/XCPXWS$/);
  assert.match(a.realtimeRestUrl, /^https:\/\/[^/:]+\/marketdata$/);
  assert.match(a.realtimeWsNormalUrl, /^wss:\/\/[^/:]+\/marketdata$/);
  assert.match(a.realtimeWsSpeedUrl, /^wss:\/\/[^/:]+\/marketdata$/);
  const hosts = [a.realtimeRestUrl, a.realtimeWsNormalUrl, a.realtimeWsSpeedUrl]
    .map((u) => new URL(u).host);
  assert.strictEqual(new Set(hosts).size, 3, 'three different market-data hosts');
  for (const u of [a.zelanWsUrl, ...hosts.map((h) => `x://${h}`)]) {
    assert.match(new URL(u).host, /\.example$/);
  }
});

test('service classes constructed from JavaScript have no client', WATCHDOG, () => {
  for (const name of ['Stock', 'Accounting', 'FutOpt', 'FutOptAccounting']) {
    const obj = new zelan[name]();
    assert.ok(obj instanceof zelan[name]);
  }
});

test('the service classes carry their method tables', WATCHDOG, () => {
  const counts = { Stock: 43, FutOpt: 29, Accounting: 7, FutOptAccounting: 4 };
  for (const [name, count] of Object.entries(counts)) {
    const methods = Object.getOwnPropertyNames(zelan[name].prototype).filter((n) => n !== 'constructor');
    assert.strictEqual(methods.length, count, name);
    assert.strictEqual(new Set(methods).size, count, `${name}: no name twice`);
    for (const m of methods) assert.strictEqual(typeof zelan[name].prototype[m], 'function', `${name}.${m}`);
  }
  throwsExactly(() => zelan.Stock.prototype.placeOrder.call(new zelan.FutOpt()), 'InvalidArg',
    'Failed to unwrap exclusive reference of `JsStock` type from napi value');
});
