'use strict';
// Result objects of the methods: key order, absent-means-not-set, and the
// data shapes built by the field tables.
const test = require('node:test');
const assert = require('node:assert');
const { testing, WATCHDOG, throwsExactly } = require('./helpers');

const ORDER = Object.freeze({
  date: '2024/01/02', seqNo: '1', branchNo: '6460', account: '26', marketType: 'Common',
  isPreOrder: true, lastTime: '10:00:00',
});
const CHILD = Object.freeze({
  account: '26', conditionContent: 'c', action: 'a', conditionBuySell: 'Buy',
  conditionSymbol: '2330', conditionPrice: '580', conditionVolume: '1', conditionFilledVolume: '0',
  startDate: '2024/01/02', status: 's', errorMessage: '',
});
const DETAIL = Object.freeze({
  guid: 'g', batchNo: 'b', orderLevel: '0', lastTime: 't', conditionType: 'k', parentGuid: 'p',
  symbol: '2330', orderAmount: '0', childBatchNo: 'cb', account: '26', conditionContent: 'c',
  action: 'a', conditionBuySell: 'Buy', conditionSymbol: '2330', conditionPrice: '580',
  conditionVolume: '1', conditionFilledVolume: '0', createTime: 'ct', startDate: 'sd',
  status: 'st', errorMessage: 'em', detailRecordsCount: '1', detailRecords: [{ guid: 'x', ...CHILD }],
  tpslCount: '0', tpslRecord: [],
});

test('a success has isSuccess then data; a failure isSuccess then message', WATCHDOG, () => {
  const cases = [
    ['OrderResult', ORDER],
    ['OrderResult[]', [ORDER, ORDER]],
    ['ConditionDetail[]', [DETAIL]],
    ['string', 'cancelled'],
  ];
  for (const [name, data] of cases) {
    const ok = testing.jsResult(name, true, data);
    assert.deepStrictEqual(Object.keys(ok), ['isSuccess', 'data'], name);
    assert.strictEqual(ok.isSuccess, true);
    assert.deepStrictEqual(ok.data, data, name);
    const failed = testing.jsResult(name, false, '查無資料');
    assert.strictEqual(JSON.stringify(failed), '{"isSuccess":false,"message":"查無資料"}', name);
  }
  assert.deepStrictEqual(testing.jsResult('OrderResult[]', true, []), { isSuccess: true, data: [] });
});

test('a placement answer without a GUID is an empty data object', WATCHDOG, () => {
  assert.deepStrictEqual(testing.jsResult('ConditionOrderResult', true, {}), { isSuccess: true, data: {} });
  assert.deepStrictEqual(testing.jsResult('ConditionOrderResult', true, { guid: 'G1' }).data, { guid: 'G1' });
});

test('a condition detail leaves out its absent fields and keeps the order of the rest', WATCHDOG, () => {
  const bare = { ...DETAIL };
  delete bare.conditionType;
  delete bare.parentGuid;
  delete bare.errorMessage;
  const keys = Object.keys(testing.roundTrip('ConditionDetail', bare));
  assert.strictEqual(keys[keys.indexOf('lastTime') + 1], 'symbol');
  assert.strictEqual(keys[keys.indexOf('status') + 1], 'detailRecordsCount');
  const full = testing.roundTrip('ConditionDetail', DETAIL);
  assert.deepStrictEqual(Object.keys(full), Object.keys(DETAIL));
  assert.deepStrictEqual(Object.keys(full.detailRecords[0]), ['guid', ...Object.keys(CHILD)]);
  const noGuid = testing.roundTrip('ConditionDetail', { ...DETAIL, detailRecords: [{ ...CHILD, errorMessage: '錯誤' }] });
  assert.strictEqual(Object.keys(noGuid.detailRecords[0])[0], 'account');
  assert.strictEqual(noGuid.detailRecords[0].errorMessage, '錯誤');
});

test('a list element that fails names its record, not its index', WATCHDOG, () => {
  const bad = { ...ORDER };
  delete bad.lastTime;
  throwsExactly(() => testing.jsResult('OrderResult[]', true, [ORDER, bad]), 'InvalidArg',
    'Missing field `lastTime`');
  throwsExactly(() => testing.jsResult('OrderResult[]', true, [ORDER, { ...ORDER, price: 'x' }]),
    'NumberExpected', 'expected a number for a double, received String on OrderResult.price');
});
