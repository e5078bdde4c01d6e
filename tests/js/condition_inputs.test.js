'use strict';
// The trailing-profit orders and the time-slice split as JavaScript passes
// them: keys in table order, every trailing key required, the split's two
// optional members, the record and key named in conversion failures.
const test = require('node:test');
const assert = require('node:assert');
const { testing, WATCHDOG, throwsExactly } = require('./helpers');

const TRAIL = Object.freeze({
  symbol: '2330', price: '600.5', direction: 'Up', percentage: 5, buySell: 'Buy', quantity: 2000,
  priceType: 'Limit', diff: 0, timeInForce: 'ROD', orderType: 'Stock',
});
const FUTOPT_TRAIL = Object.freeze({
  symbol: 'TXFA4', price: '17000', direction: 'Down', tickNum: 20, buySell: 'Sell', lot: 2,
  priceType: 'Market', diff: -1, timeInForce: 'IOC', orderType: 'Close',
});
const SPLIT = Object.freeze({
  method: 'Type2', interval: 30, singleQuantity: 1000, totalQuantity: 5000, startTime: '090000',
  endTime: '130000',
});

function without(obj, key) {
  const copy = { ...obj };
  delete copy[key];
  return copy;
}

test('the three records read every key in table order and ignore others', WATCHDOG, () => {
  for (const [record, value] of [['TrailOrder', TRAIL], ['FutOptTrailOrder', FUTOPT_TRAIL],
    ['SplitDescription', SPLIT]]) {
    const out = testing.roundTrip(record, { extra: true, ...value });
    assert.deepStrictEqual(Object.keys(out), Object.keys(value), record);
    assert.deepStrictEqual(out, { ...value }, record);
  }
  const bare = testing.roundTrip('SplitDescription', without(without(SPLIT, 'endTime'), 'totalQuantity'));
  assert.deepStrictEqual(Object.keys(bare), ['method', 'interval', 'singleQuantity', 'startTime'],
    'the end time and the total quantity may be absent');
});

test('every trailing key is required; the split needs four of its six', WATCHDOG, () => {
  const cases = [
    ...Object.keys(TRAIL).map((k) => ['TrailOrder', without(TRAIL, k), k]),
    ...Object.keys(FUTOPT_TRAIL).map((k) => ['FutOptTrailOrder', without(FUTOPT_TRAIL, k), k]),
    ...['method', 'interval', 'singleQuantity', 'startTime'].map((k) => ['SplitDescription', without(SPLIT, k), k]),
    // The stock names are not the futures and options ones.
    ['FutOptTrailOrder', { ...without(without(FUTOPT_TRAIL, 'tickNum'), 'lot'), percentage: 5, quantity: 2 }, 'tickNum'],
  ];
  for (const [record, value, missing] of cases) {
    throwsExactly(() => testing.roundTrip(record, value), 'InvalidArg', `Missing field \`${missing}\``);
  }
});

test('a value of the wrong kind names the record and the key', WATCHDOG, () => {
  const cases = [
    ['TrailOrder', { ...TRAIL, percentage: '5' }, 'NumberExpected', ' on TrailOrder.percentage'],
    ['TrailOrder', { ...TRAIL, price: 600.5 }, 'StringExpected', ' on TrailOrder.price'],
    ['TrailOrder', { ...TRAIL, direction: 'up' }, 'InvalidArg', ' on TrailOrder.direction'],
    ['TrailOrder', { ...TRAIL, orderType: 'New' }, 'InvalidArg', ' on TrailOrder.orderType'],
    ['FutOptTrailOrder', { ...FUTOPT_TRAIL, priceType: 'market' }, 'InvalidArg',
      ' on FutOptTrailOrder.priceType'],
    ['FutOptTrailOrder', { ...FUTOPT_TRAIL, tickNum: null }, 'NumberExpected', ' on FutOptTrailOrder.tickNum'],
    ['SplitDescription', { ...SPLIT, endTime: null }, 'StringExpected', ' on SplitDescription.endTime'],
    ['SplitDescription', { ...SPLIT, method: 'Type8' }, 'InvalidArg', ' on SplitDescription.method'],
    ['SplitDescription', { ...SPLIT, totalQuantity: '5000' }, 'NumberExpected',
      ' on SplitDescription.totalQuantity'],
  ];
  for (const [record, value, code, suffix] of cases) {
    let caught;
    try { testing.roundTrip(record, value); } catch (e) { caught = e; }
    assert.ok(caught, suffix);
    assert.strictEqual(caught.code, code, caught.message);
    assert.ok(caught.message.endsWith(suffix) && caught.message.length > suffix.length, caught.message);
  }
});

test('every trailing number and the split quantities are whole numbers, never cut', WATCHDOG, () => {
  for (const [record, base, key, value] of [['TrailOrder', TRAIL, 'quantity', 2000.9],
    ['TrailOrder', TRAIL, 'percentage', 2.5], ['TrailOrder', TRAIL, 'diff', -0.5],
    ['FutOptTrailOrder', FUTOPT_TRAIL, 'tickNum', 1.5], ['FutOptTrailOrder', FUTOPT_TRAIL, 'diff', NaN],
    ['FutOptTrailOrder', FUTOPT_TRAIL, 'lot', 1.5], ['SplitDescription', SPLIT, 'singleQuantity', NaN],
    ['SplitDescription', SPLIT, 'totalQuantity', Infinity]]) {
    assert.throws(() => testing.roundTrip(record, { ...base, [key]: value }),
      (e) => e.code === 'InvalidArg' && e.message.endsWith(` on ${record}.${key}`), `${record}.${key}`);
  }

  assert.strictEqual(testing.roundTrip('SplitDescription', { ...SPLIT, endTime: '' }).endTime, '');
});
