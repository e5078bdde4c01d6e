'use strict';
// How the binding reports what goes wrong at the JavaScript boundary: a
// class called without `new`, an argument that does not convert, a callback
// that is no function, a callback that throws.
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { zelan, WATCHDOG, throwsExactly, testSdk } = require('./helpers');

const ACCOUNT = { name: 'Tester', branchNo: '6460', account: '1234567', accountType: 'stock' };
const ORDER = {
  buySell: 'Buy', symbol: '2330', quantity: 1000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock', price: '580',
};
const PLACED = {
  date: '2026/12/13', seqNo: '00000000001', branchNo: '6460', account: '1234567',
  marketType: 'Common', stockNo: '2330', priceType: 'Limit', isPreOrder: false, lastTime: '',
};

test('every class called without new throws the TypeError of a class', WATCHDOG, () => {
  for (const name of ['CoreSdk', 'Stock', 'FutOpt', 'Accounting', 'FutOptAccounting', 'TovikRealtime']) {
    assert.throws(() => zelan[name]('x'), (err) => err instanceof TypeError &&
      err.message === `Class constructor ${name} cannot be invoked without 'new'`, name);
  }
});

test('a failed argument names its place and name', WATCHDOG, () => {
  const sdk = testSdk();
  const cases = [
    [() => sdk.stock.placeOrder(ACCOUNT, { ...ORDER, symbol: undefined }), 'InvalidArg',
      'argument 2 `order`: Missing field `symbol`'],
    [() => sdk.stock.placeOrder({ ...ACCOUNT, branchNo: 6460 }, ORDER), 'StringExpected',
      'argument 1 `account`: expected a string, received Number(6460) on JsAccount.branchNo'],
    [() => sdk.stock.placeOrder(ACCOUNT, { ...ORDER, quantity: 1000.5 }), 'InvalidArg',
      'argument 2 `order`: expected a whole number for a 64-bit integer, received Number(1000.5) on JsOrder.quantity'],
    [() => sdk.stock.placeOrder(ACCOUNT, ORDER, 'yes'), 'BooleanExpected', null],
    [() => sdk.stock.makeModifyQuantityObj(PLACED, 2000.9), 'InvalidArg',
      'argument 2 `quantity`: expected a whole number for a 64-bit integer, received Number(2000.9)'],
    [() => sdk.realtimeWsUrl(1), 'StringExpected', null],
    [() => sdk.innerSetOnEvent(1), 'FunctionExpected',
      'argument 1 `callback`: expected a function, received Number(1)'],
    [() => sdk.setOnFilled(undefined), 'FunctionExpected',
      'argument 1 `callback`: expected a function, received Undefined'],
  ];
  for (const [call, code, message] of cases) {
    if (message === null) {
      assert.throws(call, (err) => err.code === code && /^argument \d `\w+`: /.test(err.message),
        `${code}: ${call}`);
    } else {
      throwsExactly(call, code, message);
    }
  }
  sdk.shutdown();
});

const FUTOPT_ACCOUNT = { ...ACCOUNT, branchNo: '1590', account: '9876543', accountType: 'futopt' };
const FUTOPT_ORDER = {
  buySell: 'Buy', symbol: 'TXFA4', lot: 1, marketType: 'Future', priceType: 'Limit',
  timeInForce: 'ROD', orderType: 'New', price: '17000',
};
const CONDITION = {
  marketType: 'Reference', symbol: '2330', trigger: 'MatchedPrice', triggerValue: '580',
  comparison: 'GreaterThanOrEqual',
};
const TPSL = {
  stopSign: 'Full',
  tp: { timeInForce: 'ROD', priceType: 'Limit', orderType: 'Stock', targetPrice: '640', price: '640' },
};
const SPLIT = { method: 'Type1', interval: 30, singleQuantity: 1000, totalQuantity: 5000, startTime: '090000' };

test('a missing or null object names its argument in a TypeError, never the engine\'s words', WATCHDOG, () => {
  const sdk = testSdk();
  const { stock, futopt, accounting, futoptAccounting } = sdk;
  const when = ['2026/12/14', '2026/12/31', 'Full'];
  const expected = (n, name, got, suffix = '') =>
    `argument ${n} \`${name}\`: expected an object, got ${got}${suffix}`;
  const cases = [
    // Records as arguments: the account, an order, a change, a batch.
    [() => stock.placeOrder(undefined, ORDER), expected(1, 'account', 'undefined')],
    [() => stock.placeOrder(null, ORDER), expected(1, 'account', 'null')],
    [() => stock.placeOrder(ACCOUNT), expected(2, 'order', 'undefined')],
    [() => stock.placeOrder(ACCOUNT, null), expected(2, 'order', 'null')],
    [() => stock.modifyQuantity(ACCOUNT, undefined), expected(2, 'modifyQuantity', 'undefined')],
    [() => stock.cancelOrder(ACCOUNT, null), expected(2, 'orderResult', 'null')],
    [() => stock.makeModifyPriceObj(null, '67'), expected(1, 'orderResult', 'null')],
    [() => stock.batchOrderDetail(ACCOUNT, undefined), expected(2, 'batch', 'undefined')],
    [() => futopt.placeOrder(FUTOPT_ACCOUNT, null), expected(2, 'order', 'null')],
    [() => futopt.makeModifyLotObj(undefined, 1), expected(1, 'orderResult', 'undefined')],
    [() => futopt.queryEstimateMargin(FUTOPT_ACCOUNT), expected(2, 'order', 'undefined')],
    [() => accounting.inventories(undefined), expected(1, 'account', 'undefined')],
    [() => accounting.querySettlement(null, '0d'), expected(1, 'account', 'null')],
    [() => futoptAccounting.queryMarginEquity(null), expected(1, 'account', 'null')],
    // A null or missing element of a list argument.
    [() => stock.batchPlaceOrder(ACCOUNT, [ORDER, null]), expected(2, 'orders', 'null')],
    [() => stock.batchCancelOrder(ACCOUNT, [undefined]), expected(2, 'orders', 'undefined')],
    [() => stock.batchModifyPrice(ACCOUNT, [null]), expected(2, 'changes', 'null')],
    [() => futopt.batchModifyLot(FUTOPT_ACCOUNT, [null]), expected(2, 'changes', 'null')],
    [() => stock.multiCondition(ACCOUNT, ...when, [CONDITION, null], ORDER), expected(5, 'conditions', 'null')],
    // Conditional orders: the argument itself and a null nested record.
    [() => stock.singleCondition(ACCOUNT, ...when, CONDITION), expected(6, 'order', 'undefined')],
    [() => stock.singleCondition(ACCOUNT, ...when, null, ORDER), expected(5, 'condition', 'null')],
    [() => stock.singleCondition(ACCOUNT, ...when, CONDITION, ORDER, { ...TPSL, tp: null }),
      expected(7, 'tpsl', 'null', ' on TPSLWrapper.tp')],
    [() => stock.timeSliceOrder(ACCOUNT, ...when, null, ORDER), expected(5, 'split', 'null')],
    [() => stock.timeSliceOrder(ACCOUNT, ...when, SPLIT, undefined), expected(6, 'order', 'undefined')],
    [() => stock.trailProfit(ACCOUNT, ...when, undefined), expected(5, 'order', 'undefined')],
  ];
  for (const [call, message] of cases) {
    const err = throwsExactly(call, 'ObjectExpected', message);
    assert.ok(err instanceof TypeError, message);
    assert.doesNotMatch(err.message, /Cannot convert/);
  }
  // A value of the wrong kind is a TypeError too; a missing field is not.
  const wrongKind = throwsExactly(() => stock.placeOrder({ ...ACCOUNT, name: 1 }, ORDER), 'StringExpected',
    'argument 1 `account`: expected a string, received Number(1) on JsAccount.name');
  assert.ok(wrongKind instanceof TypeError);
  const missing = throwsExactly(() => stock.placeOrder(ACCOUNT, { ...ORDER, symbol: undefined }), 'InvalidArg',
    'argument 2 `order`: Missing field `symbol`');
  assert.ok(!(missing instanceof TypeError));
  // A null optional record argument is absent: the arguments read, the call
  // goes on to look for its session (which this one has not).
  assert.throws(() => stock.singleCondition(ACCOUNT, ...when, CONDITION, ORDER, null),
    (err) => err.message === 'Stock instance has no client');
  sdk.shutdown();
});

test('numbers in binding errors are written as JavaScript writes them', WATCHDOG, () => {
  const sdk = testSdk();
  for (const quantity of [1000.5, NaN, Infinity, -Infinity, 1e21, -1e21, 1e-7, 123456789012345680000,
    9.3e18, 0.1 + 0.2]) {
    throwsExactly(() => sdk.stock.placeOrder(ACCOUNT, { ...ORDER, quantity }), 'InvalidArg',
      `argument 2 \`order\`: expected a whole number for a 64-bit integer, received Number(${String(quantity)}) on JsOrder.quantity`);
  }
  throwsExactly(() => sdk.innerSetOnEvent(1e21), 'FunctionExpected',
    'argument 1 `callback`: expected a function, received Number(1e+21)');
  sdk.shutdown();
});

test('an exception thrown by a callback reaches uncaughtException', WATCHDOG, () => {
  const helpers = JSON.stringify(path.join(__dirname, 'helpers.js'));
  const r = spawnSync(process.execPath, ['-e', `
    const { testing, testSdk } = require(${helpers});
    const sdk = testSdk();
    process.on('uncaughtException', (err) => {
      console.log('caught:', err.message);
      sdk.shutdown();
    });
    sdk.innerSetOnEvent(() => { throw new Error('from the callback'); });
    testing.injectEvent(sdk, '100', 'connected');
  `], { timeout: 15000, encoding: 'utf8' });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.match(r.stdout, /caught: from the callback/);
  assert.doesNotMatch(r.stderr, /DeprecationWarning|DEP0168/);
});

test('a callback that throws in the middle of a burst loses none of the deliveries after it', WATCHDOG, () => {
  const helpers = JSON.stringify(path.join(__dirname, 'helpers.js'));
  const r = spawnSync(process.execPath, ['-e', `
    const { testing, testSdk, blockFor } = require(${helpers});
    const sdk = testSdk();
    const seen = [];
    const caught = [];
    process.on('uncaughtException', (err) => caught.push(err.message));
    sdk.setOnFilled((err, value) => {
      seen.push(value);
      if (value === 'f-3' || value === 'f-7') throw new Error('broke at ' + value);
    });
    testing.injectTexts(sdk, 2, 'f-', 10);
    blockFor(300);  // the ten pile up and are delivered together
    const check = setInterval(() => {
      if (seen.length < 10) return;
      clearInterval(check);
      console.log(JSON.stringify({ seen, caught }));
      sdk.shutdown();
    }, 10);
  `], { timeout: 15000, encoding: 'utf8' });
  assert.strictEqual(r.status, 0, r.stderr);
  const { seen, caught } = JSON.parse(r.stdout);
  assert.deepStrictEqual(seen, Array.from({ length: 10 }, (_, i) => `f-${i}`));
  assert.deepStrictEqual(caught, ['broke at f-3', 'broke at f-7']);
});

test('without an uncaughtException handler, a throwing callback ends the process', WATCHDOG, () => {
  const helpers = JSON.stringify(path.join(__dirname, 'helpers.js'));
  const r = spawnSync(process.execPath, ['-e', `
    const { testing, testSdk } = require(${helpers});
    const sdk = testSdk();
    sdk.setOnFilled(() => { throw new Error('fill handler broke'); });
    testing.injectTexts(sdk, 2, 'f', 1);
    setTimeout(() => { console.log('still running'); sdk.shutdown(); }, 2000);
  `], { timeout: 15000, encoding: 'utf8' });
  assert.notStrictEqual(r.status, 0);
  assert.match(r.stderr, /fill handler broke/);
  assert.doesNotMatch(r.stdout, /still running/);
});
