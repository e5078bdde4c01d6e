'use strict';
// The change-request builders of Stock, the reading of change requests by
// the modify methods, and a Stock made by `new Stock()` (no client): its
// order methods throw before anything could be sent, its builders work.
const test = require('node:test');
const assert = require('node:assert');

const zelan = require('../..');

const ACCOUNT = { name: 'Tester', branchNo: '6460', account: '1234567', accountType: 'stock' };
const ORDER = {
  buySell: 'Buy', symbol: '2881', price: '66.5', quantity: 2000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
};
const PLACED = {
  functionType: 0, date: '20261213', seqNo: '00000000001', branchNo: '6460', account: '1234567',
  orderNo: 'x0001', marketType: 'IntradayOdd', stockNo: '2881', buySell: 'Buy',
  priceType: 'Limit', price: 66.5, quantity: 10, isPreOrder: false, lastTime: '093000000',
};
const CANNOT_MODIFY = '此單無法進行刪改，請使用委託查詢此單狀態';

function throwsWith(fn, code, message) {
  assert.throws(fn, (err) => {
    assert.strictEqual(err.code, code);
    assert.strictEqual(err.message, message);
    return true;
  });
}

test('makeModifyPriceObj fills the change from the order result', () => {
  const stock = new zelan.Stock();
  const base = { txse: '00000000001', orderNo: 'x0001', date: '20261213', asty: '1',
    priceType: 'Limit', stockNo: '2881' };
  assert.deepStrictEqual(stock.makeModifyPriceObj(PLACED, '67.5'),
    { ...base, newPrice: '67.5', newPriceType: 'Limit', marketType: 'IntradayOdd' });
  const market = stock.makeModifyPriceObj(PLACED, undefined, 'Market');
  assert.deepStrictEqual(market, { ...base, newPriceType: 'Market', marketType: 'IntradayOdd' });
  assert.deepStrictEqual(Object.keys(market),
    ['txse', 'orderNo', 'date', 'asty', 'priceType', 'stockNo', 'newPriceType', 'marketType']);
  assert.deepStrictEqual(stock.makeModifyPriceObj(PLACED, null, null),
    { ...base, marketType: 'IntradayOdd' });
  // Both given: kept as they are; modifyPrice's check judges them.
  assert.strictEqual(stock.makeModifyPriceObj(PLACED, '1', 'LimitUp').newPriceType, 'LimitUp');
  const { orderNo, ...noOrderNo } = PLACED;
  assert.strictEqual(stock.makeModifyPriceObj(noOrderNo, '1').orderNo, '');
});

test('makeModifyQuantityObj writes seven keys and does not check the quantity', () => {
  const stock = new zelan.Stock();
  const change = stock.makeModifyQuantityObj(PLACED, 1500);
  assert.deepStrictEqual(change, {
    txse: '00000000001', orderNo: 'x0001', date: '20261213', asty: '1',
    marketType: 'IntradayOdd', stockNo: '2881', newQuantity: 1500,
  });
  assert.deepStrictEqual(Object.keys(change),
    ['txse', 'orderNo', 'date', 'asty', 'marketType', 'stockNo', 'newQuantity']);
  const { priceType, ...noPriceType } = PLACED;
  assert.strictEqual(stock.makeModifyQuantityObj(noPriceType, 0).newQuantity, 0);
});

test('the builders refuse an order result that cannot be changed', () => {
  const stock = new zelan.Stock();
  const { stockNo, ...noSymbol } = PLACED;
  const { priceType, ...noPriceType } = PLACED;
  throwsWith(() => stock.makeModifyPriceObj(noSymbol, '1'), 'GenericFailure', CANNOT_MODIFY);
  throwsWith(() => stock.makeModifyPriceObj(noPriceType, '1'), 'GenericFailure', CANNOT_MODIFY);
  throwsWith(() => stock.makeModifyQuantityObj(noSymbol, 1000), 'GenericFailure', CANNOT_MODIFY);
  // Argument conversions fail first.
  assert.throws(() => stock.makeModifyQuantityObj(PLACED, '1000'),
    (err) => err.code === 'NumberExpected');
  assert.throws(() => stock.makeModifyQuantityObj(PLACED), (err) => err.code === 'NumberExpected');
  throwsWith(() => stock.makeModifyPriceObj(PLACED, '1', 'Limit '), 'InvalidArg',
    'argument 3 `priceType`: value `"Limit "` does not match any variant of enum `PriceType`');
  assert.throws(() => stock.makeModifyPriceObj(PLACED, 5), (err) => err.code === 'StringExpected');
});

test('a Stock without a client throws from its order methods after reading the arguments', () => {
  const stock = new zelan.Stock();
  const price = stock.makeModifyPriceObj(PLACED, '67');
  const quantity = stock.makeModifyQuantityObj(PLACED, 5);
  for (const call of [
    () => stock.placeOrder(ACCOUNT, ORDER),
    () => stock.placeOrder(ACCOUNT, ORDER, true, 'ignored extra'),
    () => stock.cancelOrder(ACCOUNT, PLACED),
    () => stock.modifyPrice(ACCOUNT, price),
    () => stock.modifyQuantity(ACCOUNT, quantity, false),
  ]) {
    throwsWith(call, 'GenericFailure', 'Stock instance has no client');
  }
  // Conversion failures come first and name the record and key.
  const cases = [
    [() => stock.placeOrder({ ...ACCOUNT, name: undefined }, ORDER), 'InvalidArg',
      'argument 1 `account`: Missing field `name`'],
    [() => stock.placeOrder(ACCOUNT, ORDER, 'yes'), 'BooleanExpected', null],
    [() => stock.modifyPrice(ACCOUNT, { asty: '1' }), 'InvalidArg',
      'argument 2 `change`: Missing field `txse`'],
    [() => stock.modifyPrice(ACCOUNT, { ...price, priceType: 'Limit ' }), 'InvalidArg',
      'argument 2 `change`: value `"Limit "` does not match any variant of enum `PriceType` on ModifyPrice.priceType'],
    [() => stock.modifyPrice(ACCOUNT, { ...price, newPrice: null }), 'StringExpected', null],
    [() => stock.modifyQuantity(ACCOUNT, { ...quantity, newQuantity: '5' }), 'NumberExpected',
      null],
    [() => stock.modifyQuantity(ACCOUNT, { ...quantity, stockNo: undefined }), 'InvalidArg',
      'argument 2 `change`: Missing field `stockNo`'],
    [() => stock.cancelOrder(ACCOUNT, { ...PLACED, seqNo: undefined }), 'InvalidArg',
      'argument 2 `order`: Missing field `seqNo`'],
  ];
  for (const [call, code, message] of cases) {
    assert.throws(call, (err) => {
      assert.strictEqual(err.code, code, err.message);
      if (message) assert.strictEqual(err.message, message);
      return true;
    });
  }
  assert.throws(() => stock.modifyPrice(ACCOUNT, { ...price, newPrice: null }),
    (err) => err.message.endsWith(' on ModifyPrice.newPrice'));
  assert.throws(() => stock.modifyQuantity(ACCOUNT, { ...quantity, newQuantity: '5' }),
    (err) => err.message.endsWith(' on ModifyQuantity.newQuantity'));
  // Extra keys are ignored: a change with a stray key reads like the plain one.
  throwsWith(() => stock.modifyPrice(ACCOUNT, { ...price, price: 'stray' }), 'GenericFailure',
    'Stock instance has no client');
});

test('a receiver of another class is refused', () => {
  const stock = new zelan.Stock();
  for (const method of ['placeOrder', 'cancelOrder', 'modifyPrice', 'modifyQuantity',
    'makeModifyPriceObj', 'makeModifyQuantityObj']) {
    throwsWith(() => stock[method].call({}, ACCOUNT, ORDER), 'InvalidArg',
      'Failed to unwrap exclusive reference of `JsStock` type from napi value');
  }
});
