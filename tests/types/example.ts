// A typed program against zelan_js, checked by `tsc --noEmit --strict`
// (tests/js/types.test.js). It is compiled, never run. In `refused`, each
// line under an expect-error directive must stay an error: the declarations
// refuse what the addon refuses.
import {
  Account, BSAction, CoreSdk, FilledData, MarketType, Order, OrderResult, OrderType, PriceType, Result,
  TimeInForce, TovikRealtime, FutOptOrder, Condition, ConditionOrder,
} from 'zelan_js';

function mustSucceed<T>(what: string, result: Result<T>): T {
  if (!result.isSuccess) throw new Error(`${what} failed: ${result.message}`);
  return result.data;
}

export function session(url: string, id: string, password: string, certPath: string): void {
  const sdk = new CoreSdk('typed-example', 30, 2, url);
  sdk.innerSetOnEvent((err, event) => {
    if (err) return;
    const [code, message]: [string, string] = event;
    console.log(code, message);
  });
  sdk.innerSetOnOrder((_err, report) => {
    if (report.isSuccess) console.log(report.data.seqNo, report.data.buySell);
  });
  sdk.setOnFilled((err: Error | null, fill: FilledData) => {
    if (!err) console.log(fill.filledNo, fill.filledQty * fill.filledPrice);
  });

  const accounts: Account[] = mustSucceed('login', sdk.login(id, password, certPath));
  const account = accounts.find((a) => a.accountType === 'stock');
  if (account === undefined) throw new Error('no stock account');

  const order: Order = {
    buySell: BSAction.Buy, symbol: '2330', price: '580', quantity: 2000,
    marketType: MarketType.Common, priceType: PriceType.Limit,
    timeInForce: TimeInForce.ROD, orderType: OrderType.Stock, userDef: 'note1',
  };
  const placed: OrderResult = mustSucceed('placeOrder', sdk.stock.placeOrder(account, order));
  const lower = sdk.stock.makeModifyPriceObj(placed, '575');
  mustSucceed('modifyPrice', sdk.stock.modifyPrice(account, lower));
  mustSucceed('modifyQuantity', sdk.stock.modifyQuantity(account, sdk.stock.makeModifyQuantityObj(placed, 1000)));
  mustSucceed('cancelOrder', sdk.stock.cancelOrder(account, placed, true));

  const futures: FutOptOrder = {
    buySell: 'Sell', symbol: 'TXFA7', price: '22000', lot: 1,
    marketType: 'Future', priceType: 'Limit', timeInForce: 'ROD', orderType: 'Auto',
  };
  const margin = sdk.futopt.queryEstimateMargin(account, futures);
  if (margin.isSuccess) console.log(margin.data.estimateMargin.toFixed(0));

  const condition: Condition = {
    marketType: 'Reference', symbol: '2881', trigger: 'MatchedPrice', triggerValue: '80', comparison: 'LessThan',
  };
  const then: ConditionOrder = {
    buySell: 'Buy', symbol: '2881', price: '66', quantity: 1000, marketType: 'Common', priceType: 'Limit',
    timeInForce: 'ROD', orderType: 'Stock',
  };
  const placedCondition = sdk.stock.singleCondition(account, '20261214', '20261214', 'Full', condition, then);
  if (placedCondition.isSuccess) console.log(placedCondition.data.guid ?? '(no guid)');

  const positions = sdk.accounting.inventories(account);
  if (positions.isSuccess) for (const p of positions.data) console.log(p.stockNo, p.tradableQty, p.odd.tradableQty);

  const url2: string = sdk.realtimeWsUrl('speed');
  const done: true = sdk.logout();
  sdk.shutdown();
  console.log(url2, done, new TovikRealtime().zelanWsUrl);
}

export function refused(sdk: CoreSdk, account: Account, placed: OrderResult): void {
  // @ts-expect-error a side is 'Buy' or 'Sell', case and all
  const side: BSAction = 'buy';
  // @ts-expect-error quantity is a number
  const bad: Order = { ...({} as Order), quantity: '1000' };
  // @ts-expect-error the failure carries no data
  const failed: Result<number> = { isSuccess: false, data: 1 };
  const r = sdk.stock.placeOrder(account, bad);
  // @ts-expect-error data exists only once isSuccess is known to be true
  console.log(r.data, side, failed);
  // @ts-expect-error the realtime modes are 'speed' and 'normal'
  sdk.realtimeWsUrl('fast');
  // @ts-expect-error a FutOpt order result is not a stock order result
  sdk.futopt.cancelOrder(account, placed);
}
