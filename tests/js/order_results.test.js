'use strict';
// JavaScript forms of order results, change steps and fills.
const test = require('node:test');
const assert = require('node:assert');
const { testing, WATCHDOG, throwsExactly, testSdk, until } = require('./helpers');

const MINIMAL = Object.freeze({
  date: '2024/01/02', seqNo: '00000000001', branchNo: '6460', account: '26',
  marketType: 'Common', isPreOrder: false, lastTime: '10:00:00.000',
});
const FULL = Object.freeze({
  functionType: 0, date: '2024/01/02', seqNo: '00000000001', branchNo: '6460', account: '26',
  orderNo: 'x0001', assetType: 0, market: 'TAIEX', marketType: 'Common', stockNo: '2330',
  buySell: 'Buy', priceType: 'Limit', price: 580.5, quantity: 2 ** 40, timeInForce: 'ROD',
  orderType: 'Stock', isPreOrder: false, status: 10, afterPriceType: 'Limit', afterPrice: 581,
  unit: 1000, afterQty: 2000, filledQty: 0, filledMoney: 5, beforeQty: 2000, beforePrice: 580.5,
  userDef: 'u', lastTime: '10:00:00.000',
  details: [{ functionType: 10, modifiedTime: '10:00:00', beforeQty: 2 ** 40, afterQty: 0,
    beforePrice: 1.5, afterPrice: 2.5, filledMoney: 0.5, status: 10, errMsg: 'e' }],
  errorMessage: 'none',
});
const FUTOPT_MINIMAL = Object.freeze({ ...MINIMAL, marketType: 'Future' });
const FILL = Object.freeze({
  date: '2024/01/02', branchNo: '6460', account: '26', orderNo: 'x1', stockNo: '2330',
  buySell: 'Sell', orderType: 'DayTrade', seqNo: 's', filledNo: 'f1', filledAvgPrice: 580.5,
  filledQty: 1000, filledPrice: 580, filledTime: '10:00:00', userDef: 'u',
});

test('an order result with only its required fields has exactly seven keys', WATCHDOG, () => {
  for (const [record, value] of [['OrderResult', MINIMAL], ['FutOptOrderResult', FUTOPT_MINIMAL]]) {
    const out = testing.roundTrip(record, value);
    assert.deepStrictEqual(Object.keys(out),
      ['date', 'seqNo', 'branchNo', 'account', 'marketType', 'isPreOrder', 'lastTime'], record);
  }
});

test('a full order result keeps every key in table order and reads back the same', WATCHDOG, () => {
  const out = testing.roundTrip('OrderResult', { extra: 1, ...FULL });
  assert.deepStrictEqual(Object.keys(out), Object.keys(FULL));
  assert.deepStrictEqual(out, { ...FULL });
  assert.deepStrictEqual(testing.roundTrip('OrderResult', out), out);
  const empty = testing.roundTrip('OrderResult', { ...MINIMAL, details: [] });
  assert.deepStrictEqual(empty.details, []);
});

test('order result reading failures carry their exact texts', WATCHDOG, () => {
  const missing = ['date', 'seqNo', 'branchNo', 'account', 'marketType', 'isPreOrder', 'lastTime'];
  for (const key of missing) {
    for (const [record, full] of [['OrderResult', MINIMAL], ['FutOptOrderResult', FUTOPT_MINIMAL]]) {
      const value = { ...full };
      delete value[key];
      throwsExactly(() => testing.roundTrip(record, value), 'InvalidArg', `Missing field \`${key}\``);
    }
  }
  throwsExactly(() => testing.roundTrip('OrderResult', { ...MINIMAL, details: {} }), 'InvalidArg',
    'Given napi value is not an array on OrderResult.details');
  throwsExactly(() => testing.roundTrip('OrderResult', { ...MINIMAL, details: ['x'] }), 'ObjectExpected',
    'expected an object, got String("x") on OrderResult.details');
  throwsExactly(() => testing.roundTrip('OrderResult', { ...MINIMAL, details: [{}] }), 'InvalidArg',
    'Missing field `modifiedTime` on OrderResult.details');
  throwsExactly(() => testing.roundTrip('OrderResult', { ...MINIMAL, buySell: 'buy' }), 'InvalidArg',
    'value `"buy"` does not match any variant of enum `BSAction` on OrderResult.buySell');
  throwsExactly(() => testing.roundTrip('FutOptOrderResult', { ...MINIMAL }), 'InvalidArg',
    'value `"Common"` does not match any variant of enum `FutOptMarketType` on FutOptOrderResult.marketType');
  assert.throws(() => testing.roundTrip('OrderResult', { ...MINIMAL, orderNo: null }),
    (e) => e.code === 'StringExpected' && e.message.endsWith(' on OrderResult.orderNo'));
  assert.throws(() => testing.roundTrip('OrderResult',
    { ...MINIMAL, details: [{ modifiedTime: 't', beforePrice: 'x' }] }),
  (e) => e.code === 'NumberExpected' &&
    e.message.endsWith(' on OrderDetail.beforePrice on OrderResult.details'));
  assert.throws(() => testing.roundTrip('FutOptOrderResult', { ...FUTOPT_MINIMAL, strikePriceLeg2: '1' }),
    (e) => e.code === 'NumberExpected' && e.message.endsWith(' on FutOptOrderResult.strikePriceLeg2'));
});

test('fallback market types are written and read back unchanged', WATCHDOG, () => {
  for (const marketType of ['UnSupported', 'UnDefined']) {
    assert.strictEqual(testing.roundTrip('OrderResult', { ...MINIMAL, marketType }).marketType, marketType);
    assert.strictEqual(testing.roundTrip('FutOptOrderResult', { ...MINIMAL, marketType }).marketType, marketType);
  }
});

test('32-bit fields take their whole range unchanged and refuse beyond it; 64-bit ones take more', WATCHDOG, () => {
  const out = testing.roundTrip('FutOptOrderResult', { ...FUTOPT_MINIMAL, lot: 2 ** 40, afterLot: 2 ** 31 - 1,
    beforeLot: -(2 ** 31), status: -0 });
  assert.deepStrictEqual([out.lot, out.afterLot, out.beforeLot, out.status], [2 ** 40, 2 ** 31 - 1, -(2 ** 31), 0]);
  throwsExactly(() => testing.roundTrip('FutOptOrderResult', { ...FUTOPT_MINIMAL, afterLot: 2 ** 32 + 7 }),
    'InvalidArg', 'expected a whole number for a 32-bit integer, received Number(4294967303) on FutOptOrderResult.afterLot');
});

test('order reports reach the order callbacks as result objects', WATCHDOG, async () => {
  const sdk = testSdk();
  const stock = [];
  const futopt = [];
  sdk.innerSetOnOrder((err, v) => stock.push([err, v]));
  sdk.innerSetOnFutoptOrderChanged((err, v) => futopt.push([err, v]));
  testing.injectRecord(sdk, 0, 'OrderResult', FULL, undefined);
  testing.injectRecord(sdk, 0, 'OrderResult', MINIMAL, '[E001]rejected');
  testing.injectRecord(sdk, 4, 'FutOptOrderResult', FUTOPT_MINIMAL, null);
  await until(() => stock.length === 2 && futopt.length === 1, 'the reports');
  assert.deepStrictEqual(stock[0], [null, { isSuccess: true, data: { ...FULL } }]);
  assert.deepStrictEqual(Object.keys(stock[1][1]), ['isSuccess', 'data', 'message']);
  assert.strictEqual(stock[1][1].isSuccess, false);
  assert.strictEqual(stock[1][1].message, '[E001]rejected');
  assert.deepStrictEqual(futopt[0], [null, { isSuccess: true, data: { ...FUTOPT_MINIMAL } }]);
  sdk.shutdown();
});

test('stock fills reach setOnFilled as (null, fill) or (error)', WATCHDOG, async () => {
  const sdk = testSdk();
  const fills = [];
  sdk.setOnFilled((...args) => fills.push(args));
  testing.injectRecord(sdk, 2, 'FilledData', FILL, undefined);
  const partial = { ...FILL };
  delete partial.seqNo;
  delete partial.userDef;
  testing.injectRecord(sdk, 2, 'FilledData', partial, undefined);
  testing.injectRecord(sdk, 2, 'FilledData', FILL, '[X]bad fill');
  await until(() => fills.length === 3, 'the fills');
  assert.deepStrictEqual(fills[0], [null, { ...FILL }]);
  assert.deepStrictEqual(Object.keys(fills[0][1]), Object.keys(FILL));
  assert.deepStrictEqual(Object.keys(fills[1][1]), ['date', 'branchNo', 'account', 'orderNo', 'stockNo',
    'buySell', 'orderType', 'filledNo', 'filledAvgPrice', 'filledQty', 'filledPrice', 'filledTime']);
  assert.strictEqual(fills[2].length, 1);
  assert.strictEqual(fills[2][0].message, '[X]bad fill');
  assert.strictEqual(fills[2][0].code, 'GenericFailure');
  sdk.shutdown();
});

test('futures/options fills reach setOnFutoptFilled; absent optional fields are left out', WATCHDOG, async () => {
  const sdk = testSdk();
  const fills = [];
  sdk.setOnFutoptFilled((...args) => fills.push(args));
  const fill = {
    date: '2024/01/02', branchNo: '6460', account: '26', orderNo: 'x1', symbol: 'TXF',
    buySell: 'Buy', orderType: 'New', filledNo: 'f1', filledAvgPrice: 17000.5, filledLot: 1,
    filledPrice: 17000, filledTime: '10:00:00',
  };
  testing.injectRecord(sdk, 5, 'FutOptFilledData', fill, undefined);
  testing.injectRecord(sdk, 5, 'FutOptFilledData', { ...fill, seqNo: 's', callPutLeg2: 'Put' }, undefined);
  await until(() => fills.length === 2, 'the fills');
  assert.deepStrictEqual(Object.keys(fills[0][1]), Object.keys(fill));
  assert.deepStrictEqual(fills[0], [null, fill]);
  assert.deepStrictEqual(Object.keys(fills[1][1]), ['date', 'branchNo', 'account', 'orderNo', 'symbol',
    'buySell', 'orderType', 'seqNo', 'filledNo', 'filledAvgPrice', 'filledLot', 'filledPrice',
    'filledTime', 'callPutLeg2']);
  sdk.shutdown();
});

test('a full futures/options order result keeps its 39 keys in table order', WATCHDOG, () => {
  const full = {
    functionType: 0, date: 'd', seqNo: 's', branchNo: 'b', account: 'a', orderNo: 'o', assetType: 1,
    market: 'TAIMEX', marketType: 'Option', symbol: 'TXO', unit: 1, currency: 'TWD', expiryDate: '202401',
    strikePrice: 17000, callPut: 'Call', buySell: 'Buy', symbolLeg2: 'TXO', expiryDateLeg2: '202402',
    strikePriceLeg2: 17100, callPutLeg2: 'Put', buySellLeg2: 'Sell', priceType: 'Limit', price: 10.5,
    afterPrice: 11, lot: 2, afterLot: 2, timeInForce: 'ROD', orderType: 'New', status: 10,
    isPreOrder: false, afterPriceType: 'RangeMarket', filledLot: 0, filledMoney: 0.5, beforeLot: 2,
    beforePrice: 10.5, userDef: 'u', lastTime: 't',
    details: [{ functionType: 10, modifiedTime: 'm', beforeLot: 2, afterLot: 1, beforePrice: 1,
      afterPrice: 2, filledMoney: 3, errorMessage: 'e', status: 4, errMsg: 'x' }],
    errorMessage: 'none',
  };
  assert.strictEqual(Object.keys(full).length, 39);
  const out = testing.roundTrip('FutOptOrderResult', full);
  assert.deepStrictEqual(out, full);
  assert.deepStrictEqual(Object.keys(out), Object.keys(full));
  assert.deepStrictEqual(Object.keys(out.details[0]), Object.keys(full.details[0]));
  const onlyErrMsg = testing.roundTrip('FutOptOrderResult', { ...full, details: [{ modifiedTime: 'm', errMsg: 'x' }] });
  assert.deepStrictEqual(onlyErrMsg.details, [{ modifiedTime: 'm', errMsg: 'x' }]);
});

test('objects made property by property are the same as those of the record makers', WATCHDOG, () => {
  const cases = [['OrderResult', MINIMAL], ['OrderResult', FULL], ['FutOptOrderResult', FUTOPT_MINIMAL],
    ['FilledData', FILL], ['FilledData', { ...FILL, userDef: undefined }]];
  const results = () => [testing.jsResult('OrderResult', true, FULL), testing.jsResult('OrderResult', false, 'bad')]
    .map((o) => [Object.keys(o), o]);
  const make = () => [...cases.map(([r, v]) => { const o = testing.roundTrip(r, v); return [Object.keys(o), o]; }),
    ...results()];
  const made = make();
  testing.recordMakers(false);
  try {
    assert.deepStrictEqual(make(), made);
  } finally {
    testing.recordMakers(true);
  }
  assert.ok(!('userDef' in made[4][1]));
  assert.deepStrictEqual(made[1][1], { ...FULL });
  assert.deepStrictEqual(made[5][0], ['isSuccess', 'data']);
  assert.deepStrictEqual(made[6], [['isSuccess', 'message'], { isSuccess: false, message: 'bad' }]);
});
