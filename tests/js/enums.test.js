'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { zelan, testing, WATCHDOG, throwsExactly } = require('./helpers');

// The exported enumerations, in registration order, with their variants in
// index order (the published interface).
const ENUMS = {
  ConditionMarketType: ['Common', 'Fixing', 'Odd', 'IntradayOdd'],
  ConditionOrderType: ['Stock', 'Margin', 'Short', 'DayTrade'],
  ConditionPriceType: ['Limit', 'Market', 'BidPrice', 'AskPrice', 'MatchedPrice', 'LimitUp', 'LimitDown', 'Reference'],
  TradingType: ['Reference', 'Index', 'Scheduled'],
  Operator: ['GreaterThanOrEqual', 'LessThanOrEqual', 'GreaterThan', 'LessThan'],
  TriggerContent: ['BidPrice', 'AskPrice', 'MatchedPrice', 'TotalQuantity', 'TotalValue', 'Time'],
  TimeSliceOrderType: ['Type1', 'Type2', 'Type3', 'Type4', 'Type5', 'Type6', 'Type7'],
  StopSign: ['Full', 'Partial', 'UntilEnd'],
  ConditionStatus: Array.from({ length: 11 }, (_, i) => `Type${i + 1}`),
  HistoryStatus: Array.from({ length: 6 }, (_, i) => `Type${i + 1}`),
  Direction: ['Up', 'Down'],
  BSAction: ['Buy', 'Sell', 'UnSupported', 'UnDefined'],
  TimeInForce: ['ROD', 'FOK', 'IOC', 'UnSupported', 'UnDefined'],
  OrderType: ['Stock', 'Margin', 'Short', 'SBL', 'DayTrade', 'UnSupported', 'UnDefined'],
  FutOptOrderType: ['New', 'Close', 'Auto', 'FdayTrade', 'UnSupported', 'UnDefined'],
  PriceType: ['Limit', 'Market', 'LimitUp', 'LimitDown', 'Reference', 'UnSupported', 'UnDefined'],
  FutOptPriceType: ['Limit', 'Market', 'RangeMarket', 'Reference', 'UnSupported', 'UnDefined'],
  MarketType: ['Common', 'Fixing', 'Odd', 'IntradayOdd', 'Emg', 'EmgOdd', 'UnSupported', 'UnDefined'],
  Market: ['Taiex', 'Taisdaq', 'Taiemg', 'Unsupported'],
  FutOptMarketType: ['Future', 'Option', 'FutureNight', 'OptionNight', 'UnSupported', 'UnDefined'],
  Oxtp: ['NewOrder', 'ModifyPrice', 'ModifyQuantity', 'CancelOrder', 'BatchOrderList', 'BatchOrderDetail', 'EstimateMargin', 'UnSupported', 'UnDefined'],
  CallPut: ['Call', 'Put', 'UnSupported', 'UnDefined'],
  StockType: ['Stock', 'CovertBond', 'EtfAndEtn'],
  FutOptConditionMarketType: ['Future', 'Option', 'FutureNight', 'OptionNight'],
  FutOptConditionOrderType: ['New', 'Close'],
  FutOptConditionPriceType: ['Limit', 'Market', 'BidPrice', 'AskPrice', 'MatchedPrice', 'LimitUp', 'LimitDown', 'Reference', 'RangeMarket'],
};

test('the 26 enumeration objects map each name to itself, in table order', WATCHDOG, () => {
  assert.strictEqual(Object.keys(ENUMS).length, 26);
  const exported = Object.keys(zelan).filter((k) => typeof zelan[k] === 'object');
  assert.deepStrictEqual(exported, Object.keys(ENUMS), 'registration order');
  for (const [name, variants] of Object.entries(ENUMS)) {
    const obj = zelan[name];
    assert.deepStrictEqual(Object.keys(obj), variants, name);
    for (const v of variants) assert.strictEqual(obj[v], v, `${name}.${v}`);
  }
});

test('reading a variant is exact; its index is the table position', WATCHDOG, () => {
  const ok = [['BSAction', 'Buy', 0], ['PriceType', 'UnSupported', 5], ['ConditionStatus', 'Type10', 9],
    ['ConditionStatus', 'Type11', 10], ['FutOptConditionPriceType', 'RangeMarket', 8]];
  for (const [e, text, index] of ok) assert.strictEqual(testing.readEnum(e, text), index, `${e} ${text}`);
  const mismatches = [
    ['BSAction', 'buy', '"buy"'],
    ['PriceType', 'Unsupported', '"Unsupported"'],
    ['ConditionStatus', 'Type12', '"Type12"'],
    ['HistoryStatus', 'Type7', '"Type7"'],
    ['MarketType', '', '""'],
    ['MarketType', ' Common', '" Common"'],
    ['TimeInForce', 'RO\nD', '"RO\\nD"'],
    ['TimeInForce', 'a"b\\c\t', '"a\\"b\\\\c\\t"'],
  ];
  for (const [e, text, shown] of mismatches) {
    throwsExactly(() => testing.readEnum(e, text), 'InvalidArg',
      `value \`${shown}\` does not match any variant of enum \`${e}\``);
  }
});

test('a value that is not a string fails the enumeration reader with StringExpected', WATCHDOG, () => {
  for (const value of [1, true, null, undefined, {}, ['Buy']]) {
    let caught;
    try { testing.readEnum('BSAction', value); } catch (e) { caught = e; }
    assert.ok(caught, String(value));
    assert.strictEqual(caught.code, 'StringExpected');
    assert.ok(caught.message.startsWith('Failed to convert napi value into enum `BSAction`. StringExpected, '),
      caught.message);
  }
});

test('an optional enumeration argument is absent for undefined and null only', WATCHDOG, () => {
  assert.strictEqual(testing.optionalArg('MarketType', undefined), null);
  assert.strictEqual(testing.optionalArg('MarketType', null), null);
  assert.strictEqual(testing.optionalArg('MarketType', 'Odd'), 'Odd');
  throwsExactly(() => testing.optionalArg('ConditionStatus', 'Type12'), 'InvalidArg',
    'value `"Type12"` does not match any variant of enum `ConditionStatus`');
  throwsExactly(() => testing.optionalArg('HistoryStatus', ''), 'InvalidArg',
    'value `""` does not match any variant of enum `HistoryStatus`');
});

test('the exported objects are plain and changing them changes no reading', WATCHDOG, () => {
  const saved = zelan.BSAction.Buy;
  zelan.BSAction.Buy = 'Sell';
  try {
    assert.strictEqual(testing.readEnum('BSAction', 'Buy'), 0);
  } finally {
    zelan.BSAction.Buy = saved;
  }
});
