'use strict';
// Futures: one futures order through `sdk.futopt`.
//
//   npm run demo futopt               (starts the sandbox gateway and runs this)
//   node examples/futopt.js           (against a gateway named by the environment)
//
// Log in with the certificate, place a limit order for 2 lots of the TAIEX
// futures expiring in December this year, see its order report and its first
// fill arrive as callbacks, lower its price, cancel the rest, log out.
const { CoreSdk, BSAction, FutOptMarketType, FutOptPriceType, TimeInForce, FutOptOrderType } = require('..');
const { settings, step, show, recorder, mustSucceed } = require('./support');

// The fields of a futures/options order result worth reading at a glance.
function futoptLine(order) {
  if (!order) return '(no order record)';
  return [`seq ${order.seqNo}`, `order ${order.orderNo ?? '-'}`,
    `${order.buySell} ${order.symbol} ${order.expiryDate}`, `${order.lot} lots @ ${order.afterPrice ?? order.price ?? order.priceType}`,
    `left ${order.afterLot}`, `filled ${order.filledLot ?? 0}`, `status ${order.status}`].join(', ');
}

async function main() {
  const cfg = settings(['gatewayUrl', 'personalId', 'password', 'certPath', 'certPass']);
  const calls = recorder();

  step(`Connect to ${cfg.gatewayUrl} and register the futures/options callbacks`);
  const sdk = new CoreSdk('futopt-example', undefined, undefined, cfg.gatewayUrl);
  sdk.innerSetOnEvent((err, [code]) => calls.record('event', code));
  sdk.innerSetOnFutoptOrder((err, result) => {
    show('order report', result.isSuccess ? futoptLine(result.data) : `failed: ${result.message}`);
    calls.record('order', result.data);
  });
  sdk.innerSetOnFutoptOrderChanged((err, result) => {
    show('order changed', result.isSuccess ? futoptLine(result.data) : `failed: ${result.message}`);
    calls.record('changed', result.data);
  });
  sdk.setOnFutoptFilled((err, fill) => {
    if (err) return show('fill error', err.message);
    show('fill', `${fill.filledNo}: ${fill.buySell} ${fill.symbol} ${fill.expiryDate} ${fill.filledLot} @ ${fill.filledPrice}`);
    return calls.record('fill', fill);
  });

  step(`Log in as ${cfg.personalId}`);
  const accounts = mustSucceed('login', sdk.login(cfg.personalId, cfg.password, cfg.certPath, cfg.certPass));
  const account = accounts.find((a) => a.accountType === 'futopt');
  show('account', `${account.branchNo}-${account.account}`);

  // A futures symbol: product, month letter ('A' January .. 'L' December),
  // the last digit of the year.
  const symbol = `TXFL${String(new Date().getFullYear()).slice(-1)}`;
  step(`Place a limit order: buy 2 lots of ${symbol} at 22000`);
  const placed = mustSucceed('placeOrder', sdk.futopt.placeOrder(account, {
    buySell: BSAction.Buy,
    symbol,
    price: '22000',
    lot: 2,
    marketType: FutOptMarketType.Future,
    priceType: FutOptPriceType.Limit,
    timeInForce: TimeInForce.ROD,
    orderType: FutOptOrderType.New,
    userDef: 'futopt',
  }));
  show('placed', futoptLine(placed));
  await calls.next('order', (o) => o && o.seqNo === placed.seqNo);
  await calls.next('fill', (f) => f.seqNo === placed.seqNo);

  step('Lower the price to 21990');
  const lower = sdk.futopt.makeModifyPriceObj(placed, '21990');
  show('repriced', futoptLine(mustSucceed('modifyPrice', sdk.futopt.modifyPrice(account, lower))));

  step('Cancel what is left');
  show('cancelled', futoptLine(mustSucceed('cancelOrder', sdk.futopt.cancelOrder(account, placed))));
  await calls.next('changed', (o) => o && o.seqNo === placed.seqNo && o.afterLot === 0);

  step('Log out');
  sdk.logout();
  await calls.next('event', (code) => code === '302');
  sdk.shutdown();
  process.stdout.write('\nDone.\n');
}

main().then(() => process.exit(0), (e) => {
  process.stderr.write(`\nfutopt example failed: ${e.message}\n`);
  process.exit(1);
});
