'use strict';
// How the binding reports what goes wrong at the JavaScript boundary: a
// class called without `new`, an argument that does not convert, a callback
// that is no function, a callback that throws.
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { zelan, WATCHDOG, throwsExactly, testSdk, testing } = require('./helpers');
const { startScriptedSession, endScriptedSession, LOGIN_PARTY, FUTOPT_PARTY } = require('./gateway_frames');
const { declaredMethods } = require('./typings');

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
    [() => stock.modifyQuantity(ACCOUNT, undefined), expected(2, 'change', 'undefined')],
    [() => stock.cancelOrder(ACCOUNT, null), expected(2, 'order', 'null')],
    [() => stock.makeModifyPriceObj(null, '67'), expected(1, 'order', 'null')],
    [() => stock.batchOrderDetail(ACCOUNT, undefined), expected(2, 'batch', 'undefined')],
    [() => futopt.placeOrder(FUTOPT_ACCOUNT, null), expected(2, 'order', 'null')],
    [() => futopt.makeModifyLotObj(undefined, 1), expected(1, 'order', 'undefined')],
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
    const err = throwsExactly(() => sdk.stock.placeOrder(ACCOUNT, { ...ORDER, quantity }), 'InvalidArg',
      `argument 2 \`order\`: expected a whole number for a 64-bit integer, received Number(${String(quantity)}) on JsOrder.quantity`);
    assert.ok(err instanceof RangeError, String(quantity));
  }
  throwsExactly(() => sdk.innerSetOnEvent(1e21), 'FunctionExpected',
    'argument 1 `callback`: expected a function, received Number(1e+21)');
  sdk.shutdown();
});

// The class, code and exact message of what `call` throws.
function throwsKind(call, Kind, code, message) {
  const err = throwsExactly(call, code, message);
  assert.strictEqual(Object.getPrototypeOf(err), Kind.prototype, `${Kind.name}: ${message}`);
}

// The requests a sandbox gateway received since the last look.
async function requestsSent(sandbox) {
  const { frames } = await sandbox.command({ cmd: 'records' });
  await sandbox.command({ cmd: 'clear' });
  return frames.filter((f) => f.type === 'text').map((f) => f.data);
}

const OBJECT_ELEMENT = /^(?!StockType)\w+\[\]/;  // a list of records, not of enumeration names

test('a list or a record argument of the wrong kind is a TypeError naming it; nothing is sent', WATCHDOG, async () => {
  const { sandbox, sdk } = await startScriptedSession('binding-errors-test',
    { parties: [LOGIN_PARTY, FUTOPT_PARTY], addon: zelan });
  try {
    const { stock, futopt, accounting, futoptAccounting } = sdk;
    const when = ['2026/12/14', '2026/12/31', 'Full'];
    // [service, class, method, the arguments before the list, the list's name]
    const lists = [
      [stock, 'Stock', 'batchPlaceOrder', [ACCOUNT], 'orders'],
      [stock, 'Stock', 'batchCancelOrder', [ACCOUNT], 'orders'],
      [stock, 'Stock', 'batchModifyPrice', [ACCOUNT], 'changes'],
      [stock, 'Stock', 'batchModifyQuantity', [ACCOUNT], 'changes'],
      [stock, 'Stock', 'querySymbolSnapshot', [ACCOUNT, 'Common'], 'stockTypes'],
      [stock, 'Stock', 'multiCondition', [ACCOUNT, ...when], 'conditions'],
      [stock, 'Stock', 'singleConditionStop', [ACCOUNT, ...when, CONDITION, ORDER], 'secondConditions'],
      [stock, 'Stock', 'singleConditionStop', [ACCOUNT, ...when, CONDITION, ORDER, [CONDITION]], 'thirdConditions'],
      [stock, 'Stock', 'multiConditionStop', [ACCOUNT, ...when], 'conditions'],
      [stock, 'Stock', 'multiConditionStop', [ACCOUNT, ...when, [CONDITION], ORDER], 'secondConditions'],
      [stock, 'Stock', 'multiConditionStop', [ACCOUNT, ...when, [CONDITION], ORDER, [CONDITION]], 'thirdConditions'],
      [stock, 'Stock', 'multiConditionDayTrade', [ACCOUNT, 'Full', '130000'], 'conditions'],
      [futopt, 'FutOpt', 'batchPlaceOrder', [FUTOPT_ACCOUNT], 'orders'],
      [futopt, 'FutOpt', 'batchCancelOrder', [FUTOPT_ACCOUNT], 'orders'],
      [futopt, 'FutOpt', 'batchModifyPrice', [FUTOPT_ACCOUNT], 'changes'],
      [futopt, 'FutOpt', 'batchModifyLot', [FUTOPT_ACCOUNT], 'changes'],
      [futopt, 'FutOpt', 'multiCondition', [FUTOPT_ACCOUNT, ...when], 'conditions'],
    ];
    const declared = declaredMethods();
    // Every list parameter of index.d.ts is in the table.
    const listParams = [];
    for (const cls of ['Stock', 'FutOpt', 'Accounting', 'FutOptAccounting', 'CoreSdk']) {
      for (const [method, params] of Object.entries(declared[cls])) {
        for (const p of params) if (p.type.includes('[]')) listParams.push(`${cls}.${method}.${p.name}`);
      }
    }
    assert.deepStrictEqual(lists.map(([, cls, method, , name]) => `${cls}.${method}.${name}`).sort(),
      listParams.sort());

    for (const [service, cls, method, before, name] of lists) {
      const at = before.length;
      const param = declared[cls][method][at];
      assert.strictEqual(param.name, name);
      const prefix = `argument ${at + 1} \`${name}\`: `;
      const call = (list) => () => service[method](...before, list);
      if (!param.optional) {
        // A missing or null list; an optional one is then absent.
        throwsKind(call(undefined), TypeError, 'InvalidArg', `${prefix}expected an array, got undefined`);
        throwsKind(call(null), TypeError, 'InvalidArg', `${prefix}expected an array, got null`);
      }
      for (const notList of ['x', 7, { length: 1, 0: CONDITION }]) {
        throwsKind(call(notList), TypeError, 'InvalidArg', `${prefix}Given napi value is not an array`);
      }
      if (OBJECT_ELEMENT.test(param.type)) {
        throwsKind(call([5]), TypeError, 'ObjectExpected', `${prefix}expected an object, got Number(5)`);
        throwsKind(call(['x']), TypeError, 'ObjectExpected', `${prefix}expected an object, got String("x")`);
      } else {
        throwsKind(call([5]), TypeError, 'StringExpected', `${prefix}Failed to convert napi value into enum `
          + '`StockType`. StringExpected, expected a string, received Number(5)');
      }
    }

    // Every method that takes an account refuses one that is no object.
    const services = { Stock: stock, FutOpt: futopt, Accounting: accounting, FutOptAccounting: futoptAccounting };
    for (const [cls, service] of Object.entries(services)) {
      for (const [method, params] of Object.entries(declared[cls])) {
        if (params[0]?.name !== 'account') continue;
        for (const [account, got] of [['x', 'String("x")'], [6460, 'Number(6460)']]) {
          throwsKind(() => service[method](account), TypeError, 'ObjectExpected',
            `argument 1 \`account\`: expected an object, got ${got}`);
        }
      }
    }
    // Other records that are no object, nested ones among them.
    const records = [
      [() => stock.placeOrder(ACCOUNT, 'x'), 'argument 2 `order`: expected an object, got String("x")'],
      [() => stock.cancelOrder(ACCOUNT, true), 'argument 2 `order`: expected an object, got Boolean(true)'],
      [() => futopt.modifyLot(FUTOPT_ACCOUNT, 5), 'argument 2 `change`: expected an object, got Number(5)'],
      [() => stock.singleCondition(ACCOUNT, ...when, CONDITION, ORDER, 'x'),
        'argument 7 `tpsl`: expected an object, got String("x")'],
      [() => stock.singleCondition(ACCOUNT, ...when, CONDITION, ORDER, { ...TPSL, tp: 1 }),
        'argument 7 `tpsl`: expected an object, got Number(1) on TPSLWrapper.tp'],
    ];
    for (const [call, message] of records) throwsKind(call, TypeError, 'ObjectExpected', message);
    assert.deepStrictEqual(await requestsSent(sandbox), []);
  } finally {
    await endScriptedSession(sandbox, sdk);
  }
});

test('a number that must be whole and is not is a RangeError naming it; nothing is sent', WATCHDOG, async () => {
  const { sandbox, sdk } = await startScriptedSession('binding-errors-whole',
    { parties: [LOGIN_PARTY, FUTOPT_PARTY], addon: zelan });
  try {
    const { stock, futopt } = sdk;
    const whole = (prefix, shown, suffix = '', bits = 64) =>
      `${prefix}expected a whole number for a ${bits}-bit integer, received Number(${shown})${suffix}`;
    const transfer = (quantity) => () => stock.transferStock(ACCOUNT, '9A95', '0001234', '2330', quantity);
    const cases = [
      [() => stock.placeOrder(ACCOUNT, { ...ORDER, quantity: 1.5 }),
        whole('argument 2 `order`: ', '1.5', ' on JsOrder.quantity')],
      [() => futopt.placeOrder(FUTOPT_ACCOUNT, { ...FUTOPT_ORDER, lot: NaN }),
        whole('argument 2 `order`: ', 'NaN', ' on JsFutOptOrder.lot', 32)],
      [() => stock.batchPlaceOrder(ACCOUNT, [ORDER, { ...ORDER, quantity: 1e21 }]),
        whole('argument 2 `orders`: ', '1e+21', ' on JsOrder.quantity')],
      [() => stock.makeModifyQuantityObj(PLACED, 1e21), whole('argument 2 `quantity`: ', '1e+21')],
      [() => stock.reserveStock(ACCOUNT, '2330', 1.5), whole('argument 3 `shares`: ', '1.5')],
      [() => stock.reserveCash(ACCOUNT, NaN), whole('argument 2 `amount`: ', 'NaN')],
      [() => stock.timeSliceOrder(ACCOUNT, '2026/12/14', '2026/12/31', 'Full', { ...SPLIT, totalQuantity: -Infinity },
        ORDER), whole('argument 5 `split`: ', '-Infinity', ' on SplitDescription.totalQuantity')],
      [() => new zelan.CoreSdk('client', 0.5), whole('argument 2 `pingInterval`: ', '0.5')],
      // The transfer's shares follow the same rule.
      [transfer(0.5), whole('argument 5 `quantity`: ', '0.5')],
      [transfer(1e21), whole('argument 5 `quantity`: ', '1e+21')],
      [transfer(-2.5), whole('argument 5 `quantity`: ', '-2.5')],
      [transfer(NaN), whole('argument 5 `quantity`: ', 'NaN')],
      [transfer(2 ** 63), whole('argument 5 `quantity`: ', '9223372036854776000')],
    ];
    for (const [call, message] of cases) throwsKind(call, RangeError, 'InvalidArg', message);
    // Whole numbers that are not a quantity keep the transfer's own refusal.
    for (const quantity of [0, -0, -3]) {
      assert.deepStrictEqual(transfer(quantity)(),
        { isSuccess: false, message: `匯撥股數必須大於 0，收到 ${String(quantity)}` });
    }
    assert.deepStrictEqual(await requestsSent(sandbox), []);
  } finally {
    await endScriptedSession(sandbox, sdk);
  }
});

// Whole numbers beside the edges of the 32-bit range and beyond it, with
// the value as JavaScript writes it.
const NOT_INT32 = [1.5, -0.5, NaN, Infinity, -Infinity, 2 ** 31, -(2 ** 31) - 1, 2 ** 32 + 7, 2 ** 64, -(2 ** 64)];

test('a 32-bit field of a record handed back takes whole numbers in its range only; nothing is sent', WATCHDOG, async () => {
  const { sandbox, sdk } = await startScriptedSession('binding-errors-int32',
    { parties: [LOGIN_PARTY, FUTOPT_PARTY], addon: zelan });
  try {
    const { stock, futopt } = sdk;
    const FUTOPT_PLACED = { ...PLACED, branchNo: '1590', account: '9876543', marketType: 'Future', symbol: 'TXFA4' };
    const BATCH = { functionType: 10, date: '20261213', branchNo: '6460', account: '1234567', batchSeqNo: 'B1' };
    // Each class: its account, an order result, the records' names, the
    // result's 32-bit fields and the method that makes a change object of
    // it; the change steps (`details`) have two 32-bit fields in both.
    const classes = [
      [stock, ACCOUNT, PLACED, 'OrderResult', 'OrderDetail', 'makeModifyQuantityObj',
        ['functionType', 'assetType', 'status', 'unit', 'afterQty', 'filledQty', 'beforeQty']],
      [futopt, FUTOPT_ACCOUNT, FUTOPT_PLACED, 'FutOptOrderResult', 'FutOptOrderDetail', 'makeModifyLotObj',
        ['functionType', 'assetType', 'unit', 'afterLot', 'status', 'filledLot', 'beforeLot']],
    ];
    for (const value of NOT_INT32) {
      const refused = `expected a whole number for a 32-bit integer, received Number(${String(value)})`;
      for (const [service, account, placed, record, detail, makeChange, fields] of classes) {
        const positions = [
          ...fields.map((field) => [{ ...placed, [field]: value }, ` on ${record}.${field}`]),
          ...['functionType', 'status'].map((field) => [
            { ...placed, details: [{ modifiedTime: '10:00:00', [field]: value }] },
            ` on ${detail}.${field} on ${record}.details`]),
        ];
        for (const [order, suffix] of positions) {
          const calls = [
            [() => service[makeChange](order, 1000), 'argument 1 `order`: '],
            [() => service.cancelOrder(account, order), 'argument 2 `order`: '],
            [() => service.batchCancelOrder(account, [placed, order]), 'argument 2 `orders`: '],
          ];
          for (const [call, prefix] of calls) {
            throwsKind(call, RangeError, 'InvalidArg', `${prefix}${refused}${suffix}`);
          }
        }
        throwsKind(() => service.batchOrderDetail(account, { ...BATCH, functionType: value }), RangeError,
          'InvalidArg', `argument 2 \`batch\`: ${refused} on BatchResult.functionType`);
      }
    }
    assert.deepStrictEqual(await requestsSent(sandbox), []);
  } finally {
    await endScriptedSession(sandbox, sdk);
  }
});

test('the binding names every argument as index.d.ts names its parameter', WATCHDOG, () => {
  const declared = declaredMethods();
  const reported = testing.methodArguments();
  const expected = {};
  for (const [cls, methods] of Object.entries(declared)) {
    expected[cls] = {};
    for (const [method, params] of Object.entries(methods)) {
      // A rest parameter stands for arguments that are ignored.
      expected[cls][method] = params.filter((p) => !p.rest).map((p) => p.name);
    }
  }
  assert.deepStrictEqual(reported, expected);
  // The names are those the errors give: a Symbol converts to nothing the
  // binding reads, so every method fails at its first argument.
  const sdk = testSdk();
  const receivers = { CoreSdk: sdk, Stock: sdk.stock, FutOpt: sdk.futopt, Accounting: sdk.accounting,
    FutOptAccounting: sdk.futoptAccounting };
  for (const [cls, receiver] of Object.entries(receivers)) {
    for (const [method, names] of Object.entries(reported[cls])) {
      if (names.length === 0) continue;
      const symbols = names.map(() => Symbol('arg'));
      const call = method === 'constructor' ? () => new zelan.CoreSdk(...symbols) : () => receiver[method](...symbols);
      assert.throws(call, (err) => err.message.startsWith(`argument 1 \`${names[0]}\`: `), `${cls}.${method}`);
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
