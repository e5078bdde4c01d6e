'use strict';
// The conversion rules between JavaScript objects and the SDK's records:
// reading order, presence, null, nested errors, exact texts and codes.
const test = require('node:test');
const assert = require('node:assert');
const { testing, WATCHDOG, throwsExactly } = require('./helpers');

const ORDER = Object.freeze({
  buySell: 'Buy', symbol: '2330', quantity: 1000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock', price: '580', userDef: 'x1',
});
const FUTOPT_ORDER = Object.freeze({
  buySell: 'Sell', symbol: 'TXFA4', lot: 2, marketType: 'Future', priceType: 'Market',
  timeInForce: 'IOC', orderType: 'New',
});
const ACCOUNT = Object.freeze({ name: 'n', branchNo: '6460', account: '26', accountType: 'stock' });

function without(obj, ...keys) {
  const copy = { ...obj };
  for (const k of keys) delete copy[k];
  return copy;
}

test('records read in table order and write back with the same keys in that order', WATCHDOG, () => {
  const out = testing.roundTrip('JsOrder', { extra: 1, ...ORDER });
  assert.deepStrictEqual(Object.keys(out), ['buySell', 'symbol', 'quantity', 'marketType',
    'priceType', 'timeInForce', 'orderType', 'price', 'userDef']);
  assert.deepStrictEqual(out, { ...ORDER });
  const fo = testing.roundTrip('JsFutOptOrder', FUTOPT_ORDER);
  assert.deepStrictEqual(Object.keys(fo), ['buySell', 'symbol', 'lot', 'marketType', 'priceType',
    'timeInForce', 'orderType'], 'absent optional fields are left out');
  const account = testing.roundTrip('JsAccount', { accountType: 'futopt', ...ACCOUNT, extra: true });
  assert.deepStrictEqual(Object.keys(account), ['name', 'branchNo', 'account', 'accountType']);
});

test('texts of every length and script come through whole', WATCHDOG, () => {
  // Lengths around the reader's one-pass buffer, ending in characters of 1 to
  // 4 bytes, and a lone surrogate (written as U+FFFD).
  const texts = [];
  for (let n = 244; n <= 260; n += 1) {
    for (const tail of ['a', 'é', '中', '😀']) texts.push('a'.repeat(n) + tail);
  }
  texts.push('', '測試帳戶', 'x'.repeat(5000) + '中');
  for (const name of texts) {
    assert.strictEqual(testing.roundTrip('JsAccount', { ...ACCOUNT, name }).name, name);
  }
  assert.strictEqual(testing.roundTrip('JsAccount', { ...ACCOUNT, name: 'a'.repeat(252) + '\ud800' }).name,
    'a'.repeat(252) + '\ufffd');
});

test('a missing required property fails with "Missing field" and no suffix', WATCHDOG, () => {
  const cases = [
    ['JsOrder', without(ORDER, 'buySell', 'symbol'), 'buySell'],
    ['JsOrder', without(ORDER, 'marketType', 'orderType'), 'marketType'],
    ['JsOrder', { ...ORDER, quantity: undefined }, 'quantity'],
    ['JsFutOptOrder', without(FUTOPT_ORDER, 'orderType'), 'orderType'],
    ['JsFutOptOrder', without(FUTOPT_ORDER, 'lot'), 'lot'],
    ['JsAccount', without(ACCOUNT, 'accountType'), 'accountType'],
  ];
  for (const [record, value, missing] of cases) {
    throwsExactly(() => testing.roundTrip(record, value), 'InvalidArg', `Missing field \`${missing}\``);
  }
});

test('a wrong type keeps the reader status and names the record and property', WATCHDOG, () => {
  const cases = [
    ['JsAccount', { ...ACCOUNT, branchNo: 6460 }, 'StringExpected', ' on JsAccount.branchNo'],
    ['JsOrder', { ...ORDER, price: null }, 'StringExpected', ' on JsOrder.price'],
    ['JsOrder', { ...ORDER, quantity: '1000' }, 'NumberExpected', ' on JsOrder.quantity'],
    ['JsOrder', { ...ORDER, quantity: null }, 'NumberExpected', ' on JsOrder.quantity'],
    ['JsFutOptOrder', { ...FUTOPT_ORDER, symbol2: 7 }, 'StringExpected', ' on JsFutOptOrder.symbol2'],
  ];
  for (const [record, value, code, suffix] of cases) {
    let caught;
    try { testing.roundTrip(record, value); } catch (e) { caught = e; }
    assert.ok(caught, suffix);
    assert.strictEqual(caught.code, code, caught.message);
    assert.ok(caught.message.endsWith(suffix), caught.message);
    assert.ok(caught.message.length > suffix.length, 'the reader text comes first');
  }
});

test('an unknown enumeration name fails with the mismatch text and the suffix', WATCHDOG, () => {
  throwsExactly(() => testing.roundTrip('JsOrder', { ...ORDER, marketType: 'intradayOdd' }), 'InvalidArg',
    'value `"intradayOdd"` does not match any variant of enum `MarketType` on JsOrder.marketType');
  throwsExactly(() => testing.roundTrip('JsFutOptOrder', { ...FUTOPT_ORDER, marketType: 'Common' }), 'InvalidArg',
    'value `"Common"` does not match any variant of enum `FutOptMarketType` on JsFutOptOrder.marketType');
  let caught;
  try { testing.roundTrip('JsOrder', { ...ORDER, buySell: 1 }); } catch (e) { caught = e; }
  assert.strictEqual(caught.code, 'StringExpected');
  assert.match(caught.message,
    /^Failed to convert napi value into enum `BSAction`\. StringExpected, .+ on JsOrder\.buySell$/);
});

test('undefined is absent, null is refused', WATCHDOG, () => {
  const out = testing.roundTrip('JsOrder', { ...ORDER, price: undefined, userDef: undefined });
  assert.ok(!('price' in out) && !('userDef' in out));
  const fo = testing.roundTrip('JsFutOptOrder', { ...FUTOPT_ORDER, buySell2: undefined });
  assert.ok(!('buySell2' in fo));
  assert.throws(() => testing.roundTrip('JsFutOptOrder', { ...FUTOPT_ORDER, buySell2: null }),
    (e) => e.code === 'StringExpected' && e.message.endsWith(' on JsFutOptOrder.buySell2'));
});

test('an integer property takes whole numbers only, never cut or clamped', WATCHDOG, () => {
  assert.strictEqual(testing.roundTrip('JsOrder', { ...ORDER, quantity: 2 ** 40 }).quantity, 2 ** 40);
  assert.strictEqual(testing.roundTrip('JsOrder', { ...ORDER, quantity: -0 }).quantity, 0);
  const refused = [
    ['JsOrder', 'quantity', 2000.9, 'Number(2000.9)'],
    ['JsOrder', 'quantity', NaN, 'Number(NaN)'],
    ['JsOrder', 'quantity', Infinity, 'Number(Infinity)'],
    ['JsOrder', 'quantity', 2 ** 63, 'Number(9223372036854776000)'],
    ['JsOrder', 'quantity', 1e21, 'Number(1e+21)'],
    // A lot is 32-bit.
    ['JsFutOptOrder', 'lot', 1.5, 'Number(1.5)', 32],
    ['JsFutOptOrder', 'lot', 2 ** 31, 'Number(2147483648)', 32],
  ];
  for (const [record, field, value, shown, bits = 64] of refused) {
    const base = record === 'JsOrder' ? ORDER : FUTOPT_ORDER;
    const err = throwsExactly(() => testing.roundTrip(record, { ...base, [field]: value }), 'InvalidArg',
      `expected a whole number for a ${bits}-bit integer, received ${shown} on ${record}.${field}`);
    assert.ok(err instanceof RangeError, shown);
  }
});

test('a whole record that is no object is a TypeError of the binding, not the host\'s', WATCHDOG, () => {
  for (const [value, got] of [[null, 'null'], [undefined, 'undefined'], ['x', 'String("x")'],
    [5, 'Number(5)'], [true, 'Boolean(true)'], [() => 1, 'Function']]) {
    const err = throwsExactly(() => testing.roundTrip('JsAccount', value), 'ObjectExpected',
      `expected an object, got ${got}`);
    assert.ok(err instanceof TypeError);
  }
});

test('optional positional arguments: undefined and null are absent', WATCHDOG, () => {
  assert.strictEqual(testing.optionalArg('string', undefined), null);
  assert.strictEqual(testing.optionalArg('string', null), null);
  assert.strictEqual(testing.optionalArg('string', ''), '');
  assert.strictEqual(testing.optionalArg('bool', false), false);
  assert.strictEqual(testing.optionalArg('i64', -5), -5);
  assert.throws(() => testing.optionalArg('i64', -5.7), (e) => e.code === 'InvalidArg');
  assert.throws(() => testing.optionalArg('string', 1), (e) => e.code === 'StringExpected' && !/ on /.test(e.message));
  assert.throws(() => testing.optionalArg('bool', 0), (e) => e.code === 'BooleanExpected');
  assert.throws(() => testing.optionalArg('i64', '5'), (e) => e.code === 'NumberExpected');
});

test('result objects: isSuccess then data, or isSuccess then message', WATCHDOG, () => {
  const ok = testing.jsResult('Account[]', true, [ACCOUNT, { ...ACCOUNT, name: '' }]);
  assert.deepStrictEqual(Object.keys(ok), ['isSuccess', 'data']);
  assert.strictEqual(JSON.stringify(ok),
    '{"isSuccess":true,"data":[{"name":"n","branchNo":"6460","account":"26","accountType":"stock"},' +
    '{"name":"","branchNo":"6460","account":"26","accountType":"stock"}]}');
  const empty = testing.jsResult('Account[]', true, []);
  assert.deepStrictEqual(empty, { isSuccess: true, data: [] });
  const failed = testing.jsResult('Account[]', false, 'Login Error');
  assert.strictEqual(JSON.stringify(failed), '{"isSuccess":false,"message":"Login Error"}');
  assert.ok(!('data' in failed) && !('message' in ok));
});

test('a list given as an object with a length is not an array', WATCHDOG, () => {
  const err = throwsExactly(() => testing.jsResult('Account[]', true, { length: 1, 0: ACCOUNT }), 'InvalidArg',
    'Given napi value is not an array');
  assert.ok(err instanceof TypeError);
  for (const value of [undefined, null]) {
    assert.ok(throwsExactly(() => testing.jsResult('Account[]', true, value), 'InvalidArg',
      `expected an array, got ${value}`) instanceof TypeError);
  }
  throwsExactly(() => testing.jsResult('Account[]', true, [ACCOUNT, without(ACCOUNT, 'name')]), 'InvalidArg',
    'Missing field `name`');
});

test('a stock order copies into the SDK order; sess follows the market type', WATCHDOG, () => {
  const sess = { Odd: 'Some("1")', IntradayOdd: 'Some("0")', Common: 'None', Fixing: 'None', Emg: 'None', EmgOdd: 'None' };
  for (const [marketType, expected] of Object.entries(sess)) {
    const text = testing.roundTrip('JsOrder->Order', { ...ORDER, marketType });
    assert.ok(text.includes(`market_type: ${marketType}, sess: ${expected}, date: None,`), text);
  }
  const text = testing.roundTrip('JsOrder->Order', without(ORDER, 'price', 'userDef'));
  assert.strictEqual(text, 'Order { oxtp: NewOrder, market_type: Common, sess: None, date: None, ' +
    'buy_sell: Buy, stock_no: "2330", price_type: Limit, price: None, quantity: 1000, ' +
    'time_in_force: ROD, order_type: Stock, user_def: None }');
});

test('a futures/options order is dated today (local) on TAIMEX; a spread leg is optional', WATCHDOG, () => {
  const day = (d) => `${d.getFullYear()}${String(d.getMonth() + 1).padStart(2, '0')}${String(d.getDate()).padStart(2, '0')}`;
  const before = day(new Date());
  const single = testing.roundTrip('JsFutOptOrder->FutOptOrder', FUTOPT_ORDER);
  const after = day(new Date());
  const date = /date: "(\d{8})"/.exec(single)[1];
  assert.ok(date === before || date === after, single);
  assert.ok(single.includes('market: "TAIMEX"'), single);
  assert.ok(single.includes('lot: 2,') && single.includes('symbol2: None, buy_sell2: None'), single);
  const spread = testing.roundTrip('JsFutOptOrder->FutOptOrder', { ...FUTOPT_ORDER, symbol2: 'TXFB4', buySell2: 'Buy' });
  assert.ok(spread.includes('symbol2: "TXFB4", buy_sell2: Buy'), spread);
});

test('argument objects are read alike by the engine-side reader and property by property', WATCHDOG, () => {
  // Each getter counts its reads: a record read once reads each property once.
  let reads = 0;
  const counted = (value) => ({ get() { reads += 1; return value; }, enumerable: true });
  class OrderLike {
    get buySell() { reads += 1; return 'Sell'; }
    get symbol() { reads += 1; return '2317'; }
  }
  const cases = [
    ['a plain object', () => ({ ...ORDER })],
    ['getters of a class', () => Object.assign(new OrderLike(), without(ORDER, 'buySell', 'symbol'))],
    ['own getters', () => Object.defineProperties(without(ORDER, 'price'), { price: counted('581') })],
    ['properties found on the prototype', () => Object.create({ ...ORDER })],
    ['a proxy', () => new Proxy({}, { get: (t, key) => ORDER[key] })],
    ['a required property set to undefined', () => ({ ...ORDER, symbol: undefined })],
    ['an optional property set to undefined or null', () => ({ ...ORDER, price: undefined, userDef: null })],
    ['a value of the wrong type', () => ({ ...ORDER, quantity: '1000' })],
    ['a getter that throws', () => Object.defineProperty({ ...ORDER }, 'marketType', {
      get() { throw new Error('no market type'); }, enumerable: true,
    })],
  ];
  const outcome = (make) => {
    reads = 0;
    try {
      const value = testing.roundTrip('JsOrder', make());
      return { value, reads };
    } catch (err) {
      return { error: { name: err.name, code: err.code, message: err.message } };
    }
  };
  const viaReader = cases.map(([, make]) => outcome(make));
  testing.recordMakers(false);
  let oneByOne;
  try {
    oneByOne = cases.map(([, make]) => outcome(make));
  } finally {
    testing.recordMakers(true);
  }
  cases.forEach(([what], i) => assert.deepStrictEqual(viaReader[i], oneByOne[i], what));
  assert.deepStrictEqual(viaReader[1].value, { ...ORDER, buySell: 'Sell', symbol: '2317' });
  assert.strictEqual(viaReader[1].reads, 2);
  assert.strictEqual(viaReader[2].reads, 1);
  assert.ok(viaReader[5].error && viaReader[8].error && viaReader[7].error);
});
