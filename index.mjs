// The ES module entry: the same addon as require('zelan_js'), its classes and
// enumerations as named exports.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const zelan = require('./index.js');

export const {
  CoreSdk, Stock, Accounting, FutOpt, FutOptAccounting, TovikRealtime,
  ConditionMarketType, ConditionOrderType, ConditionPriceType, TradingType, Operator, TriggerContent,
  TimeSliceOrderType, StopSign, ConditionStatus, HistoryStatus, Direction, BSAction, TimeInForce,
  OrderType, FutOptOrderType, PriceType, FutOptPriceType, MarketType, Market, FutOptMarketType, Oxtp,
  CallPut, StockType, FutOptConditionMarketType, FutOptConditionOrderType, FutOptConditionPriceType,
} = zelan;
