'use strict';
// Every class shows exactly its properties, in their fixed order.
const test = require('node:test');
const assert = require('node:assert');
const { zelan, WATCHDOG } = require('./helpers');

const PROTOTYPES = {
  CoreSdk: [
    'accounting', 'apikeyDmaLogin', 'apikeyLogin', 'constructor', 'dmaLogin',
    'exchangeRealtimeToken', 'futopt', 'futoptAccounting', 'innerSetOnEvent',
    'innerSetOnFutoptOrder', 'innerSetOnFutoptOrderChanged', 'innerSetOnOrder',
    'innerSetOnOrderChanged', 'login', 'logout', 'realtimeWsUrl', 'recoverEventData',
    'setOnFilled', 'setOnFutoptFilled', 'shutdown', 'stock',
  ],
  Stock: [
    'batchCancelOrder', 'batchModifyPrice', 'batchModifyQuantity', 'batchOrderDetail',
    'batchOrderLists', 'batchPlaceOrder', 'cancelConditionOrders', 'cancelOrder', 'constructor',
    'daytradeAndStockInfo', 'filledHistory', 'getConditionDaytradeById', 'getConditionHistory',
    'getConditionOrder', 'getConditionOrderById', 'getOrderResults', 'getOrderResultsDetail',
    'getTimeSliceOrder', 'getTrailHistory', 'getTrailOrder', 'makeModifyPriceObj',
    'makeModifyQuantityObj', 'marginQuota', 'modifyPrice', 'modifyQuantity', 'multiCondition',
    'multiConditionDayTrade', 'multiConditionStop', 'orderHistory', 'placeOrder',
    'queryReservedStocks', 'queryReserves', 'querySymbolQuote', 'querySymbolSnapshot',
    'queryTransferInventory', 'queryTransfers', 'reserveCash', 'reserveStock', 'singleCondition',
    'singleConditionDayTrade', 'singleConditionStop', 'timeSliceOrder', 'trailProfit',
    'transferStock',
  ],
  FutOpt: [
    'batchCancelOrder', 'batchModifyLot', 'batchModifyPrice', 'batchOrderDetail',
    'batchOrderLists', 'batchPlaceOrder', 'cancelConditionOrders', 'cancelOrder', 'constructor',
    'convertSymbol', 'filledHistory', 'getConditionHistory', 'getConditionOrder',
    'getConditionOrderById', 'getOrderResults', 'getOrderResultsDetail', 'getTimeSliceOrder',
    'getTrailHistory', 'getTrailOrder', 'makeModifyLotObj', 'makeModifyPriceObj', 'modifyLot',
    'modifyPrice', 'multiCondition', 'orderHistory', 'placeOrder', 'queryEstimateMargin',
    'singleCondition', 'timeSliceOrder', 'trailProfit',
  ],
  Accounting: [
    'bankRemain', 'constructor', 'inventories', 'maintenance', 'querySettlement',
    'realizedGainsAndLoses', 'realizedGainsAndLosesSummary', 'unrealizedGainsAndLoses',
  ],
  FutOptAccounting: [
    'closePositionRecord', 'constructor', 'queryHybridPosition', 'queryMarginEquity',
    'querySinglePosition',
  ],
};

test('each prototype has its properties in their order', WATCHDOG, () => {
  for (const [name, expected] of Object.entries(PROTOTYPES)) {
    assert.deepStrictEqual(Object.getOwnPropertyNames(zelan[name].prototype), expected, name);
  }
});

test('the service classes list their properties in byte order', WATCHDOG, () => {
  for (const name of ['Stock', 'FutOpt', 'Accounting', 'FutOptAccounting']) {
    const names = PROTOTYPES[name];
    assert.deepStrictEqual([...names].sort(), names, name);
  }
});

test('every method is writable, enumerable and configurable', WATCHDOG, () => {
  for (const name of Object.keys(PROTOTYPES)) {
    for (const [key, d] of Object.entries(Object.getOwnPropertyDescriptors(zelan[name].prototype))) {
      if (key === 'constructor' || d.get) continue;
      assert.ok(d.writable && d.enumerable && d.configurable, `${name}.${key}`);
    }
  }
});
