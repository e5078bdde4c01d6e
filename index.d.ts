// Type declarations of zelan_js: the six classes, their records and the 26
// enumerations. Every method is synchronous: it returns when its work is done
// (order methods when the gateway has answered); none returns a promise.
//
// Numbers marked "64-bit" are whole numbers read and written with N-API's
// 64-bit conversions: beyond 2^53 they lose precision as any JavaScript number.

// ---------------------------------------------------------------- enumerations
// Each enumeration is a plain object whose properties hold their own names
// (`BSAction.Buy === 'Buy'`); a value of the type is one of those names.

type EnumObject<T extends string> = { readonly [K in T]: K };

export type ConditionMarketType = 'Common' | 'Fixing' | 'Odd' | 'IntradayOdd';
export declare const ConditionMarketType: EnumObject<ConditionMarketType>;

export type ConditionOrderType = 'Stock' | 'Margin' | 'Short' | 'DayTrade';
export declare const ConditionOrderType: EnumObject<ConditionOrderType>;

export type ConditionPriceType =
  | 'Limit' | 'Market' | 'BidPrice' | 'AskPrice' | 'MatchedPrice' | 'LimitUp' | 'LimitDown' | 'Reference';
export declare const ConditionPriceType: EnumObject<ConditionPriceType>;

export type TradingType = 'Reference' | 'Index' | 'Scheduled';
export declare const TradingType: EnumObject<TradingType>;

export type Operator = 'GreaterThanOrEqual' | 'LessThanOrEqual' | 'GreaterThan' | 'LessThan';
export declare const Operator: EnumObject<Operator>;

export type TriggerContent = 'BidPrice' | 'AskPrice' | 'MatchedPrice' | 'TotalQuantity' | 'TotalValue' | 'Time';
export declare const TriggerContent: EnumObject<TriggerContent>;

export type TimeSliceOrderType = 'Type1' | 'Type2' | 'Type3' | 'Type4' | 'Type5' | 'Type6' | 'Type7';
export declare const TimeSliceOrderType: EnumObject<TimeSliceOrderType>;

export type StopSign = 'Full' | 'Partial' | 'UntilEnd';
export declare const StopSign: EnumObject<StopSign>;

export type ConditionStatus =
  | 'Type1' | 'Type2' | 'Type3' | 'Type4' | 'Type5' | 'Type6' | 'Type7' | 'Type8' | 'Type9' | 'Type10' | 'Type11';
export declare const ConditionStatus: EnumObject<ConditionStatus>;

export type HistoryStatus = 'Type1' | 'Type2' | 'Type3' | 'Type4' | 'Type5' | 'Type6';
export declare const HistoryStatus: EnumObject<HistoryStatus>;

export type Direction = 'Up' | 'Down';
export declare const Direction: EnumObject<Direction>;

export type BSAction = 'Buy' | 'Sell' | 'UnSupported' | 'UnDefined';
export declare const BSAction: EnumObject<BSAction>;

export type TimeInForce = 'ROD' | 'FOK' | 'IOC' | 'UnSupported' | 'UnDefined';
export declare const TimeInForce: EnumObject<TimeInForce>;

export type OrderType = 'Stock' | 'Margin' | 'Short' | 'SBL' | 'DayTrade' | 'UnSupported' | 'UnDefined';
export declare const OrderType: EnumObject<OrderType>;

export type FutOptOrderType = 'New' | 'Close' | 'Auto' | 'FdayTrade' | 'UnSupported' | 'UnDefined';
export declare const FutOptOrderType: EnumObject<FutOptOrderType>;

export type PriceType = 'Limit' | 'Market' | 'LimitUp' | 'LimitDown' | 'Reference' | 'UnSupported' | 'UnDefined';
export declare const PriceType: EnumObject<PriceType>;

export type FutOptPriceType = 'Limit' | 'Market' | 'RangeMarket' | 'Reference' | 'UnSupported' | 'UnDefined';
export declare const FutOptPriceType: EnumObject<FutOptPriceType>;

export type MarketType =
  | 'Common' | 'Fixing' | 'Odd' | 'IntradayOdd' | 'Emg' | 'EmgOdd' | 'UnSupported' | 'UnDefined';
export declare const MarketType: EnumObject<MarketType>;

/** Only in results (`market` of reserved and transferable stocks). */
export type Market = 'Taiex' | 'Taisdaq' | 'Taiemg' | 'Unsupported';
export declare const Market: EnumObject<Market>;

export type FutOptMarketType = 'Future' | 'Option' | 'FutureNight' | 'OptionNight' | 'UnSupported' | 'UnDefined';
export declare const FutOptMarketType: EnumObject<FutOptMarketType>;

/** The gateway's operation kinds; never read from JavaScript. */
export type Oxtp =
  | 'NewOrder' | 'ModifyPrice' | 'ModifyQuantity' | 'CancelOrder' | 'BatchOrderList' | 'BatchOrderDetail'
  | 'EstimateMargin' | 'UnSupported' | 'UnDefined';
export declare const Oxtp: EnumObject<Oxtp>;

export type CallPut = 'Call' | 'Put' | 'UnSupported' | 'UnDefined';
export declare const CallPut: EnumObject<CallPut>;

export type StockType = 'Stock' | 'CovertBond' | 'EtfAndEtn';
export declare const StockType: EnumObject<StockType>;

export type FutOptConditionMarketType = 'Future' | 'Option' | 'FutureNight' | 'OptionNight';
export declare const FutOptConditionMarketType: EnumObject<FutOptConditionMarketType>;

export type FutOptConditionOrderType = 'New' | 'Close';
export declare const FutOptConditionOrderType: EnumObject<FutOptConditionOrderType>;

export type FutOptConditionPriceType = ConditionPriceType | 'RangeMarket';
export declare const FutOptConditionPriceType: EnumObject<FutOptConditionPriceType>;

// ---------------------------------------------------------------- results

/**
 * What most methods return: the data on success, the failure's text
 * otherwise. Failures of the binding itself (a wrong argument type, a missing
 * property) are thrown as `Error`s whose `code` names an N-API status.
 */
export type Result<T> = { isSuccess: true; data: T } | { isSuccess: false; message: string };

/** The session event: a three-digit code ("100", "200", "300", ...) and its message. */
export type SessionEvent = [code: string, message: string];

/** A callback as Node-API delivers it: null and the value, or an error alone (the value then undefined). */
export type Callback<T> = (err: Error | null, value: T) => void;

// ---------------------------------------------------------------- session records

/** A trading account, as a login returns it; the first argument of the service methods. */
export interface Account {
  name: string;
  branchNo: string;
  account: string;
  /** "stock" or "futopt". */
  accountType: string;
}

/** One summary of events missed during a gap (`CoreSdk.recoverEventData`). */
export interface RecoverRecord {
  branchNo: string;
  account: string;
  /** "stock", "futopt" or "". */
  accountType: string;
  /** "order", "filled" or "". */
  recoverType: string;
  /** 64-bit. */
  recoverCount: number;
}

// ---------------------------------------------------------------- stock records

/** A new stock order (`Stock.placeOrder`, `Stock.batchPlaceOrder`). */
export interface Order {
  buySell: BSAction;
  symbol: string;
  /** Price as text ("580", "580.5"); left out for price types that carry none. */
  price?: string;
  /** Shares, 64-bit. */
  quantity: number;
  marketType: MarketType;
  priceType: PriceType;
  timeInForce: TimeInForce;
  orderType: OrderType;
  /** A user-defined note of up to 10 letters or digits. */
  userDef?: string;
}

/** One modification step of a stock order. */
export interface OrderDetail {
  functionType?: number;
  modifiedTime: string;
  beforeQty?: number;
  afterQty?: number;
  beforePrice?: number;
  afterPrice?: number;
  filledMoney?: number;
  status?: number;
  errMsg?: string;
}

/** A stock order as the gateway last reported it. */
export interface OrderResult {
  functionType?: number;
  date: string;
  seqNo: string;
  branchNo: string;
  account: string;
  orderNo?: string;
  assetType?: number;
  market?: string;
  marketType: MarketType;
  stockNo?: string;
  buySell?: BSAction;
  priceType?: PriceType;
  price?: number;
  /** 64-bit. */
  quantity?: number;
  timeInForce?: TimeInForce;
  orderType?: OrderType;
  isPreOrder: boolean;
  status?: number;
  afterPriceType?: PriceType;
  afterPrice?: number;
  unit?: number;
  afterQty?: number;
  filledQty?: number;
  /** 64-bit. */
  filledMoney?: number;
  beforeQty?: number;
  beforePrice?: number;
  userDef?: string;
  lastTime: string;
  details?: OrderDetail[];
  errorMessage?: string;
}

/** A price change, made by `Stock.makeModifyPriceObj`. */
export interface ModifyPrice {
  txse: string;
  orderNo: string;
  date: string;
  asty: string;
  priceType: PriceType;
  stockNo: string;
  newPrice?: string;
  newPriceType?: PriceType;
  marketType: MarketType;
}

/** A quantity change, made by `Stock.makeModifyQuantityObj`. */
export interface ModifyQuantity {
  txse: string;
  orderNo: string;
  date: string;
  asty: string;
  marketType: MarketType;
  stockNo: string;
  /** 64-bit. */
  newQuantity: number;
}

/** One batch of the batch list (`batchOrderLists`), the argument of `batchOrderDetail`. */
export interface BatchResult {
  functionType: number;
  date: string;
  branchNo: string;
  account: string;
  batchSeqNo: string;
}

/** One stock fill: `Stock.filledHistory` and the fill callback. */
export interface FilledData {
  date: string;
  branchNo: string;
  account: string;
  orderNo: string;
  stockNo: string;
  buySell: BSAction;
  orderType: OrderType;
  seqNo?: string;
  filledNo: string;
  filledAvgPrice: number;
  filledQty: number;
  filledPrice: number;
  filledTime: string;
  userDef?: string;
}

/** A stock quote (`querySymbolQuote`, `querySymbolSnapshot`). */
export interface SymbolQuote {
  market: string;
  symbol: string;
  istibOrPsb: boolean;
  marketType: MarketType;
  status?: number;
  referencePrice?: number;
  unit: number;
  updateTime: string;
  limitupPrice?: number;
  limitdownPrice?: number;
  openPrice?: number;
  highPrice?: number;
  lowPrice?: number;
  lastPrice?: number;
  totalVolume?: number;
  totalTransaction?: number;
  totalValue?: number;
  lastSize?: number;
  lastTransaction?: number;
  lastValue?: number;
  bidPrice?: number;
  bidVolume?: number;
  askPrice?: number;
  askVolume?: number;
}

/** `Stock.daytradeAndStockInfo` data. */
export interface DaytradeAndStockInfo {
  stockNo?: string;
  date: string;
  daytradeOrigQuota?: number;
  daytradeTradableQuota?: number;
  precollectSingle?: number;
  precollectAccumulate?: number;
  status?: number;
  dispositionStatus?: string;
}

/** `Stock.marginQuota` data. */
export interface MarginQuota {
  stockNo?: string;
  date: string;
  shortsellOrigQuota?: number;
  shortsellTradableQuota?: number;
  marginOrigQuota?: number;
  marginTradableQuota?: number;
  marginRatio?: number;
  shortRatio?: number;
}

// ---------------------------------------------------------------- conditional orders

/** A trigger condition. `marketType` takes a `TradingType`. */
export interface Condition {
  marketType: TradingType;
  symbol: string;
  trigger: TriggerContent;
  triggerValue: string;
  comparison: Operator;
}

/** The stock order placed when the condition is met. */
export interface ConditionOrder {
  buySell: BSAction;
  symbol: string;
  price?: string;
  /** 64-bit. */
  quantity: number;
  marketType: ConditionMarketType;
  priceType: ConditionPriceType;
  timeInForce: TimeInForce;
  orderType: ConditionOrderType;
}

/** The closing part of a day-trade conditional order. */
export interface ConditionDayTrade {
  dayTradeEndTime: string;
  autoCancel: boolean;
  price?: string;
  priceType: ConditionPriceType;
}

/** A stock take-profit or stop-loss order. */
export interface TPSLOrder {
  timeInForce: TimeInForce;
  priceType: ConditionPriceType;
  orderType: ConditionOrderType;
  targetPrice: string;
  price?: string;
  trigger?: TriggerContent;
}

/** Take-profit and stop-loss of a stock conditional order. */
export interface TPSLWrapper {
  stopSign: StopSign;
  tp?: TPSLOrder;
  sl?: TPSLOrder;
  endDate?: string;
  intraday?: boolean;
}

/** A stock trailing-profit order; every number is a whole number (a fraction is refused, never cut). */
export interface TrailOrder {
  symbol: string;
  price: string;
  direction: Direction;
  percentage: number;
  buySell: BSAction;
  /** 64-bit; whole lots (a multiple of 1000). */
  quantity: number;
  priceType: ConditionPriceType;
  diff: number;
  timeInForce: TimeInForce;
  orderType: ConditionOrderType;
}

/**
 * How a time-slice order is cut. `endTime` is required for every method but `Type1` (which takes none);
 * `totalQuantity` is required for `Type5` and `Type7` and refused for `Type4` and `Type6`.
 */
export interface SplitDescription {
  method: TimeSliceOrderType;
  interval: number;
  /** 64-bit. */
  singleQuantity: number;
  /** 64-bit. */
  totalQuantity?: number;
  startTime: string;
  endTime?: string;
}

/** The result of placing a conditional order; `guid` is missing when the gateway sent none. */
export interface ConditionOrderResult {
  guid?: string;
}

/** A child or take-profit/stop-loss record of a conditional order. */
export interface ParentChildRecord {
  guid?: string;
  account: string;
  conditionContent: string;
  action: string;
  conditionBuySell: string;
  conditionSymbol: string;
  conditionPrice: string;
  conditionVolume: string;
  conditionFilledVolume: string;
  startDate: string;
  status: string;
  errorMessage: string;
}

/** A conditional order as the conditional-order queries return it. */
export interface ConditionDetail {
  guid: string;
  batchNo: string;
  orderLevel: string;
  lastTime: string;
  conditionType?: string;
  parentGuid?: string;
  symbol: string;
  orderAmount: string;
  childBatchNo: string;
  account: string;
  conditionContent: string;
  action: string;
  conditionBuySell: string;
  conditionSymbol: string;
  conditionPrice: string;
  conditionVolume: string;
  conditionFilledVolume: string;
  createTime: string;
  startDate: string;
  status: string;
  errorMessage?: string;
  detailRecordsCount: string;
  detailRecords: ParentChildRecord[];
  tpslCount: string;
  tpslRecord: ParentChildRecord[];
}

// ---------------------------------------------------------------- reservations and transfers

/** `Stock.reserveCash` data. */
export interface ReserveCashRecord {
  seqNo: string;
  date: string;
  time: string;
  branchNo: string;
  account: string;
  currency: string;
  /** 64-bit. */
  amount: number;
  /** The gateway's status code of the reservation. */
  status: number;
}

/** `Stock.queryReserves` data. */
export interface ReserveCashSummary {
  branchNo: string;
  account: string;
  currency: string;
  reservedAmount: number;
  returnedAmount: number;
  orderedAmount: number;
}

/** `Stock.reserveStock` data. */
export interface ReserveStockRecord {
  seqNo: string;
  stockNo: string;
  reservedShare: number;
}

/** An element of `Stock.queryReservedStocks` data. */
export interface ReserveStockItem {
  stockNo: string;
  market: Market;
  reservedShare: number;
}

/** An element of `Stock.queryTransferInventory` data. */
export interface TransferInventoryItem {
  stockNo: string;
  market: Market;
  availableShare: number;
}

/** `Stock.transferStock` data, and an element of `Stock.queryTransfers` data. */
export interface TransferRecord {
  seqNo: string;
  date: string;
  time: string;
  stockNo: string;
  quantity: number;
  targetBranchNo: string;
  targetAccount: string;
  status: number;
}

// ---------------------------------------------------------------- futures and options records

/** A new futures/options order; `buySell2` and `symbol2` are the second leg of a spread, given together or not at all. */
export interface FutOptOrder {
  buySell: BSAction;
  symbol: string;
  buySell2?: BSAction;
  symbol2?: string;
  price?: string;
  /** 32-bit: at most 2147483647 (a larger lot throws a RangeError). */
  lot: number;
  marketType: FutOptMarketType;
  priceType: FutOptPriceType;
  timeInForce: TimeInForce;
  orderType: FutOptOrderType;
  userDef?: string;
}

/** One modification step of a futures/options order. */
export interface FutOptOrderDetail {
  functionType?: number;
  modifiedTime: string;
  beforeLot?: number;
  afterLot?: number;
  beforePrice?: number;
  afterPrice?: number;
  filledMoney?: number;
  errorMessage?: string;
  status?: number;
  errMsg?: string;
}

/** A futures/options order as the gateway last reported it. */
export interface FutOptOrderResult {
  functionType?: number;
  date: string;
  seqNo: string;
  branchNo: string;
  account: string;
  orderNo?: string;
  assetType?: number;
  market?: string;
  marketType: FutOptMarketType;
  symbol?: string;
  unit?: number;
  currency?: string;
  expiryDate?: string;
  strikePrice?: number;
  callPut?: CallPut;
  buySell?: BSAction;
  symbolLeg2?: string;
  expiryDateLeg2?: string;
  strikePriceLeg2?: number;
  callPutLeg2?: CallPut;
  buySellLeg2?: BSAction;
  priceType?: FutOptPriceType;
  price?: number;
  afterPrice?: number;
  lot?: number;
  afterLot?: number;
  timeInForce?: TimeInForce;
  orderType?: FutOptOrderType;
  status?: number;
  isPreOrder: boolean;
  afterPriceType?: FutOptPriceType;
  filledLot?: number;
  filledMoney?: number;
  beforeLot?: number;
  beforePrice?: number;
  userDef?: string;
  lastTime: string;
  details?: FutOptOrderDetail[];
  errorMessage?: string;
}

/** A futures/options price change, made by `FutOpt.makeModifyPriceObj`. */
export interface FutOptModifyPrice {
  txse: string;
  orderNo: string;
  date: string;
  asty: string;
  marketType: FutOptMarketType;
  priceType: FutOptPriceType;
  stockNo: string;
  newPrice?: string;
  newPriceType?: FutOptPriceType;
}

/** A futures/options lot change, made by `FutOpt.makeModifyLotObj`. */
export interface FutOptModifyLot {
  txse: string;
  orderNo: string;
  date: string;
  asty: string;
  marketType: FutOptMarketType;
  symbol: string;
  /** The new lot count, 32-bit: at most 2147483647 (a larger one throws a RangeError). */
  newQuantity: number;
}

/** One futures/options fill: `FutOpt.filledHistory` and the fill callback. */
export interface FutOptFilledData {
  date: string;
  branchNo: string;
  account: string;
  orderNo: string;
  symbol: string;
  buySell: BSAction;
  orderType: FutOptOrderType;
  seqNo?: string;
  userDef?: string;
  filledNo: string;
  filledAvgPrice: number;
  filledLot: number;
  filledPrice: number;
  filledTime: string;
  expiryDate?: string;
  strikePrice?: number;
  callPut?: CallPut;
  symbolLeg2?: string;
  expiryDateLeg2?: string;
  strikePriceLeg2?: number;
  callPutLeg2?: CallPut;
  buySellLeg2?: BSAction;
}

/** The futures/options order placed when the condition is met. */
export interface FutOptConditionOrder {
  marketType: FutOptConditionMarketType;
  buySell: BSAction;
  symbol: string;
  priceType: FutOptConditionPriceType;
  price?: string;
  lot?: number;
  timeInForce: TimeInForce;
  orderType: FutOptConditionOrderType;
}

export interface FutOptTPSLOrder {
  timeInForce: TimeInForce;
  priceType: FutOptConditionPriceType;
  orderType: FutOptConditionOrderType;
  targetPrice: string;
  price?: string;
  trigger?: TriggerContent;
}

export interface FutOptTPSLWrapper {
  stopSign: StopSign;
  tp?: FutOptTPSLOrder;
  sl?: FutOptTPSLOrder;
  endDate?: string;
  intraday?: boolean;
}

/**
 * A futures/options trailing order: `tickNum` in place of a percentage, `lot` of a quantity; every number is a
 * whole number. `tickNum` × 100 and `diff` must fit in 32 bits (refused otherwise, never wrapped).
 */
export interface FutOptTrailOrder {
  symbol: string;
  price: string;
  direction: Direction;
  tickNum: number;
  buySell: BSAction;
  lot: number;
  priceType: FutOptConditionPriceType;
  diff: number;
  timeInForce: TimeInForce;
  orderType: FutOptConditionOrderType;
}

/** `FutOpt.queryEstimateMargin` data. */
export interface EstimateMargin {
  date: string;
  currency: string;
  estimateMargin: number;
}

// ---------------------------------------------------------------- account query records

export interface BankRemain {
  branchNo: string;
  account: string;
  currency: string;
  balance: number;
  availableBalance: number;
}

/** Quantities of one inventory line, whole lots or odd lots. */
export interface InventoryQuantities {
  lastdayQty: number;
  buyQty: number;
  buyFilledQty: number;
  buyValue: number;
  todayQty: number;
  tradableQty: number;
  sellQty: number;
  sellFilledQty: number;
  sellValue: number;
}

export interface StockInventory extends InventoryQuantities {
  date: string;
  account: string;
  branchNo: string;
  stockNo: string;
  orderType: OrderType;
  odd: InventoryQuantities;
}

export interface MaintenanceSummary {
  marginValue: number;
  shortsellValue: number;
  shortsellMargin?: number;
  collateral?: number;
  marginLoanAmt: number;
  maintenanceRatio: number;
}

export interface MaintenanceDetail {
  stockNo: string;
  orderNo: string;
  orderType?: OrderType;
  quantity?: number;
  price?: number;
  costPrice?: number;
  shortsellMargin?: number;
  collateral?: number;
  marginLoanAmt?: number;
  maintenanceRatio?: number;
  collateralInterest?: number;
  marginInterest?: number;
  shortsellInterest?: number;
}

export interface Maintenance {
  date: string;
  branchNo: string;
  account: string;
  maintenanceSummary: MaintenanceSummary;
  maintenanceDetail: MaintenanceDetail[];
}

export interface SettlementDetail {
  date: string;
  settlementDate?: string;
  buyValue?: number;
  buyFee?: number;
  buySettlement?: number;
  buyTax?: number;
  sellValue?: number;
  sellFee?: number;
  sellSettlement?: number;
  sellTax?: number;
  totalBsValue?: number;
  totalFee?: number;
  totalTax?: number;
  totalSettlementAmount?: number;
  currency?: string;
}

export interface Settlement {
  account: { branchNo: string; account: string };
  details: SettlementDetail[];
}

export interface Unrealized {
  date: string;
  account: string;
  branchNo: string;
  stockNo: string;
  buySell: BSAction;
  orderType: OrderType;
  costPrice: number;
  tradableQty: number;
  todayQty: number;
  unrealizedProfit: number;
  unrealizedLoss: number;
}

export interface Realized {
  date: string;
  branchNo: string;
  account: string;
  stockNo: string;
  buySell: BSAction;
  filledQty: number;
  filledPrice: number;
  orderType: OrderType;
  realizedProfit: number;
  realizedLoss: number;
}

export interface RealizedSummary {
  startDate: string;
  endDate: string;
  branchNo: string;
  account: string;
  stockNo: string;
  buySell: BSAction;
  orderType: OrderType;
  filledQty: number;
  filledAvgPrice: number;
  realizedProfitAndLoss: number;
}

export interface ClosePositionRecord {
  date: string;
  branchNo: string;
  account: string;
  positionKind: number;
  orderNo: string;
  orderType: FutOptOrderType;
  market: string;
  symbol: string;
  expiryDate: string;
  strikePrice?: number;
  callPut?: CallPut;
  buySell: BSAction;
  price: number;
  origLots: number;
  transactionFee?: number;
  tax?: number;
}

/** One leg of a hybrid position. */
export interface SpreadLeg {
  date: string;
  branchNo: string;
  account: string;
  positionKind: number;
  symbol: string;
  expiryDate: string;
  strikePrice?: number;
  callPut?: CallPut;
  buySell: BSAction;
  price?: number;
  origLots: number;
  tradableLot: number;
  orderType?: FutOptOrderType;
  currency?: string;
  marketPrice: string;
  initialMargin: number;
  maintenanceMargin: number;
  clearingMargin: number;
  initialMarginAllSingle: number;
  optValue: number;
  optLongValue: number;
  optShortValue: number;
  profitOrLoss: number;
  premium: number;
}

export interface HybridPosition extends SpreadLeg {
  isSpread: boolean;
  spreads: SpreadLeg[] | null;
}

export interface MarginEquity {
  date: string;
  branchNo: string;
  account: string;
  currency: string;
  yesterdayBalance: number;
  todayBalance: number;
  initialMargin: number;
  maintenanceMargin: number;
  clearingMargin: number;
  todayEquity: number;
  todayDeposit: number;
  todayWithdrawal: number;
  todayTradingFee: number;
  todayTradingTax: number;
  receivablePremium: number;
  payablePremium: number;
  excessMargin: number;
  availableMargin: number;
  disgorgement: number;
  optPnl: number;
  optValue: number;
  optLongValue: number;
  optShortValue: number;
  futRealizedPnl: number;
  futUnrealizedPnl: number;
  buyLot: number;
  sellLot: number;
}

export interface SinglePosition {
  date: string;
  branchNo: string;
  account: string;
  positionKind: number;
  orderNo: string;
  symbol: string;
  expiryDate: string;
  strikePrice?: number;
  callPut?: CallPut;
  buySell: BSAction;
  price?: number;
  origLots: number;
  tradableLot: number;
  orderType?: FutOptOrderType;
  currency?: string;
  profitOrLoss: number;
  marketPrice: string;
  initialMargin: number;
  maintenanceMargin: number;
  clearingMargin: number;
  premium: number;
}

// ---------------------------------------------------------------- classes

/**
 * The session. The constructor connects to the gateway at once (and throws
 * when it cannot). A `CoreSdk` keeps the process alive until `logout()` or
 * `shutdown()`: its connection and registered callbacks hold the event loop.
 */
export declare class CoreSdk {
  /**
   * @param clientText written into every login request
   * @param pingInterval heartbeat interval in seconds (absent or negative: 30)
   * @param missedPongLimit missed pongs after which the connection is given up (absent: 2; 0 or less: never)
   * @param gatewayUrl the gateway's WebSocket URL (`wss://`; `ws://` has no TLS), read by the WHATWG URL rules
   */
  constructor(clientText: string, pingInterval?: number | null, missedPongLimit?: number | null,
    gatewayUrl?: string | null);

  readonly stock: Stock;
  readonly accounting: Accounting;
  readonly futopt: FutOpt;
  readonly futoptAccounting: FutOptAccounting;

  login(personalId: string, password: string, certPath: string, certPass?: string | null): Result<Account[]>;
  apikeyLogin(personalId: string, apiKey: string, certPath: string, certPass?: string | null): Result<Account[]>;
  dmaLogin(personalId: string, password: string): Result<Account[]>;
  apikeyDmaLogin(personalId: string, apiKey: string): Result<Account[]>;
  /** Disconnects and releases the callbacks; always true. The event "302" follows. */
  logout(): true;
  /** Clears the callbacks and stops their delivery; the connection stays. */
  shutdown(): void;
  /** The market-data token; throws on failure. */
  exchangeRealtimeToken(): string;
  /** The market-data stream URL of the mode; throws for another mode. */
  realtimeWsUrl(mode: 'speed' | 'normal'): string;
  recoverEventData(): Result<RecoverRecord[]>;

  innerSetOnEvent(callback: Callback<SessionEvent>): void;
  innerSetOnOrder(callback: Callback<Result<OrderResult>>): void;
  innerSetOnOrderChanged(callback: Callback<Result<OrderResult>>): void;
  setOnFilled(callback: Callback<FilledData>): void;
  innerSetOnFutoptOrder(callback: Callback<Result<FutOptOrderResult>>): void;
  innerSetOnFutoptOrderChanged(callback: Callback<Result<FutOptOrderResult>>): void;
  setOnFutoptFilled(callback: Callback<FutOptFilledData>): void;
}

/** Stock trading: `sdk.stock` (an instance made with `new Stock()` has no session and its calls throw). */
export declare class Stock {
  constructor();

  placeOrder(account: Account, order: Order, unblock?: boolean | null): Result<OrderResult>;
  cancelOrder(account: Account, order: OrderResult, unblock?: boolean | null): Result<OrderResult>;
  modifyPrice(account: Account, change: ModifyPrice, unblock?: boolean | null): Result<OrderResult>;
  modifyQuantity(account: Account, change: ModifyQuantity, unblock?: boolean | null): Result<OrderResult>;
  /** A price change of the order; with a price and no type, the type is Limit. Throws on failure. */
  makeModifyPriceObj(order: OrderResult, price?: string | null, priceType?: PriceType | null): ModifyPrice;
  /** A quantity change of the order. Throws on failure. */
  makeModifyQuantityObj(order: OrderResult, quantity: number): ModifyQuantity;

  batchPlaceOrder(account: Account, orders: Order[]): Result<OrderResult[]>;
  batchCancelOrder(account: Account, orders: OrderResult[]): Result<OrderResult[]>;
  batchModifyPrice(account: Account, changes: ModifyPrice[]): Result<OrderResult[]>;
  batchModifyQuantity(account: Account, changes: ModifyQuantity[]): Result<OrderResult[]>;
  batchOrderLists(account: Account): Result<BatchResult[]>;
  batchOrderDetail(account: Account, batch: BatchResult): Result<OrderResult[]>;

  getOrderResults(account: Account): Result<OrderResult[]>;
  getOrderResultsDetail(account: Account): Result<OrderResult[]>;
  orderHistory(account: Account, startDate: string, endDate?: string | null): Result<OrderResult[]>;
  filledHistory(account: Account, startDate?: string | null, endDate?: string | null): Result<FilledData[]>;

  daytradeAndStockInfo(account: Account, symbol: string): Result<DaytradeAndStockInfo>;
  marginQuota(account: Account, symbol: string): Result<MarginQuota>;
  querySymbolQuote(account: Account, symbol: string, marketType?: MarketType | null): Result<SymbolQuote>;
  querySymbolSnapshot(account: Account, marketType?: MarketType | null,
    stockTypes?: StockType[] | null): Result<SymbolQuote[]>;

  singleCondition(account: Account, startDate: string, endDate: string, stopSign: StopSign, condition: Condition,
    order: ConditionOrder, tpsl?: TPSLWrapper | null): Result<ConditionOrderResult>;
  multiCondition(account: Account, startDate: string, endDate: string, stopSign: StopSign, conditions: Condition[],
    order: ConditionOrder, tpsl?: TPSLWrapper | null): Result<ConditionOrderResult>;
  singleConditionStop(account: Account, startDate: string, endDate: string, stopSign: StopSign, condition: Condition,
    order: ConditionOrder, secondConditions: Condition[], thirdConditions?: Condition[] | null,
    tpsl?: TPSLWrapper | null): Result<ConditionOrderResult>;
  multiConditionStop(account: Account, startDate: string, endDate: string, stopSign: StopSign,
    conditions: Condition[], order: ConditionOrder, secondConditions: Condition[],
    thirdConditions?: Condition[] | null, tpsl?: TPSLWrapper | null): Result<ConditionOrderResult>;
  singleConditionDayTrade(account: Account, stopSign: StopSign, endTime: string, condition: Condition,
    order: ConditionOrder, dayTrade: ConditionDayTrade, tpsl?: TPSLWrapper | null,
    isDayTrade?: boolean | null): Result<ConditionOrderResult>;
  multiConditionDayTrade(account: Account, stopSign: StopSign, endTime: string, conditions: Condition[],
    order: ConditionOrder, dayTrade: ConditionDayTrade, tpsl?: TPSLWrapper | null,
    isDayTrade?: boolean | null): Result<ConditionOrderResult>;
  timeSliceOrder(account: Account, startDate: string, endDate: string, stopSign: StopSign, split: SplitDescription,
    order: ConditionOrder): Result<ConditionOrderResult>;
  trailProfit(account: Account, startDate: string, endDate: string, stopSign: StopSign,
    order: TrailOrder): Result<ConditionOrderResult>;

  getConditionOrder(account: Account, status?: ConditionStatus | null): Result<ConditionDetail[]>;
  getConditionOrderById(account: Account, guid: string): Result<ConditionDetail[]>;
  getConditionDaytradeById(account: Account, guid: string): Result<ConditionDetail[]>;
  getConditionHistory(account: Account, startDate: string, endDate: string,
    status?: HistoryStatus | null): Result<ConditionDetail[]>;
  getTimeSliceOrder(account: Account, batchNo: string): Result<ConditionDetail[]>;
  getTrailOrder(account: Account): Result<ConditionDetail[]>;
  getTrailHistory(account: Account, startDate: string, endDate: string): Result<ConditionDetail[]>;
  /** `data` is the gateway's advisory text. */
  cancelConditionOrders(account: Account, guid: string): Result<string>;

  reserveCash(account: Account, amount: number): Result<ReserveCashRecord>;
  queryReserves(account: Account): Result<ReserveCashSummary>;
  reserveStock(account: Account, stockNo: string, shares: number): Result<ReserveStockRecord>;
  queryReservedStocks(account: Account): Result<ReserveStockItem[]>;
  transferStock(account: Account, targetBranchNo: string, targetAccount: string, stockNo: string,
    quantity: number): Result<TransferRecord>;
  queryTransfers(account: Account, startDate?: string | null, endDate?: string | null,
    stockNo?: string | null): Result<TransferRecord[]>;
  queryTransferInventory(account: Account): Result<TransferInventoryItem[]>;
}

/** Futures and options trading: `sdk.futopt`. */
export declare class FutOpt {
  constructor();

  placeOrder(account: Account, order: FutOptOrder, unblock?: boolean | null): Result<FutOptOrderResult>;
  cancelOrder(account: Account, order: FutOptOrderResult, unblock?: boolean | null): Result<FutOptOrderResult>;
  modifyPrice(account: Account, change: FutOptModifyPrice, unblock?: boolean | null): Result<FutOptOrderResult>;
  modifyLot(account: Account, change: FutOptModifyLot, unblock?: boolean | null): Result<FutOptOrderResult>;
  makeModifyPriceObj(order: FutOptOrderResult, price?: string | null,
    priceType?: FutOptPriceType | null): FutOptModifyPrice;
  makeModifyLotObj(order: FutOptOrderResult, lot: number): FutOptModifyLot;

  batchPlaceOrder(account: Account, orders: FutOptOrder[]): Result<FutOptOrderResult[]>;
  batchCancelOrder(account: Account, orders: FutOptOrderResult[]): Result<FutOptOrderResult[]>;
  batchModifyPrice(account: Account, changes: FutOptModifyPrice[]): Result<FutOptOrderResult[]>;
  batchModifyLot(account: Account, changes: FutOptModifyLot[]): Result<FutOptOrderResult[]>;
  batchOrderLists(account: Account): Result<BatchResult[]>;
  batchOrderDetail(account: Account, batch: BatchResult): Result<FutOptOrderResult[]>;

  getOrderResults(account: Account, marketType?: FutOptMarketType | null): Result<FutOptOrderResult[]>;
  getOrderResultsDetail(account: Account, marketType?: FutOptMarketType | null): Result<FutOptOrderResult[]>;
  orderHistory(account: Account, startDate: string, endDate: string,
    marketType?: FutOptMarketType | null): Result<FutOptOrderResult[]>;
  filledHistory(account: Account, marketType: FutOptMarketType, startDate: string,
    endDate?: string | null): Result<FutOptFilledData[]>;

  singleCondition(account: Account, startDate: string, endDate: string, stopSign: StopSign, condition: Condition,
    order: FutOptConditionOrder, tpsl?: FutOptTPSLWrapper | null): Result<ConditionOrderResult>;
  multiCondition(account: Account, startDate: string, endDate: string, stopSign: StopSign,
    conditions: Condition[], order: FutOptConditionOrder,
    tpsl?: FutOptTPSLWrapper | null): Result<ConditionOrderResult>;
  timeSliceOrder(account: Account, startDate: string, endDate: string, stopSign: StopSign, split: SplitDescription,
    order: FutOptConditionOrder): Result<ConditionOrderResult>;
  trailProfit(account: Account, startDate: string, endDate: string, stopSign: StopSign,
    order: FutOptTrailOrder): Result<ConditionOrderResult>;

  getConditionOrder(account: Account, marketType?: FutOptConditionMarketType | null,
    status?: ConditionStatus | null): Result<ConditionDetail[]>;
  getConditionOrderById(account: Account, guid: string,
    marketType?: FutOptConditionMarketType | null): Result<ConditionDetail[]>;
  getConditionHistory(account: Account, startDate: string, endDate: string,
    marketType?: FutOptConditionMarketType | null, status?: HistoryStatus | null): Result<ConditionDetail[]>;
  getTimeSliceOrder(account: Account, batchNo: string,
    marketType?: FutOptConditionMarketType | null): Result<ConditionDetail[]>;
  getTrailOrder(account: Account, marketType?: FutOptConditionMarketType | null): Result<ConditionDetail[]>;
  getTrailHistory(account: Account, startDate: string, endDate: string,
    marketType?: FutOptConditionMarketType | null): Result<ConditionDetail[]>;
  cancelConditionOrders(account: Account, guid: string,
    marketType?: FutOptConditionMarketType | null): Result<string>;

  queryEstimateMargin(account: Account, order: FutOptOrder): Result<EstimateMargin>;
  /** The exchange's symbol from its parts (expiry as "YYYYMM"); throws on failure. */
  convertSymbol(symbol: string, date: string, strike?: number | null, callPut?: CallPut | null): string;
}

/** Stock account queries: `sdk.accounting`. */
export declare class Accounting {
  constructor();

  bankRemain(account: Account): Result<BankRemain>;
  inventories(account: Account): Result<StockInventory[]>;
  maintenance(account: Account): Result<Maintenance>;
  querySettlement(account: Account, range: string): Result<Settlement>;
  unrealizedGainsAndLoses(account: Account): Result<Unrealized[]>;
  realizedGainsAndLoses(account: Account): Result<Realized[]>;
  realizedGainsAndLosesSummary(account: Account): Result<RealizedSummary[]>;
}

/** Futures and options account queries: `sdk.futoptAccounting`. */
export declare class FutOptAccounting {
  constructor();

  closePositionRecord(account: Account, startDate: string, endDate?: string | null): Result<ClosePositionRecord[]>;
  queryHybridPosition(account: Account): Result<HybridPosition[]>;
  queryMarginEquity(account: Account): Result<MarginEquity[]>;
  querySinglePosition(account: Account): Result<SinglePosition[]>;
}

/** The fixed service endpoints; constructor arguments are ignored. */
export declare class TovikRealtime {
  constructor(...ignored: unknown[]);
  /** The trading gateway's default URL. */
  readonly zelanWsUrl: string;
  /** The market-data REST service. */
  readonly realtimeRestUrl: string;
  /** The market-data streams, normal and speed mode. */
  readonly realtimeWsNormalUrl: string;
  readonly realtimeWsSpeedUrl: string;
}
