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
