'use strict';
// The same session as quickstart.js, logged in with an API key instead of the
// password (the certificate still signs the second login step and the orders),
// with a price change before the cancellation.
//
//   node examples/demo.js apikey      (starts the sandbox gateway and runs this)
//   node examples/apikey.js           (against a gateway named by the environment)
const { CoreSdk, BSAction, MarketType, PriceType, TimeInForce, OrderType } = require('..');
const { settings, step, show, orderLine, fillLine, recorder, mustSucceed } = require('./support');

async function main() {
  const cfg = settings(['gatewayUrl', 'personalId', 'apiKey', 'certPath', 'certPass']);
  const calls = recorder();

  step(`Connect to ${cfg.gatewayUrl}`);
  const sdk = new CoreSdk('apikey-example', undefined, undefined, cfg.gatewayUrl);

  step('Register the callbacks');
  sdk.innerSetOnEvent((err, event) => {
    show('event', `${event[0]} ${event[1]}`);
    calls.record('event', event[0]);
  });
  sdk.innerSetOnOrder((err, result) => {
    show('order report', result.isSuccess ? orderLine(result.data) : `failed: ${result.message}`);
    calls.record('order', result.data);
  });
  sdk.innerSetOnOrderChanged((err, result) => {
    show('order changed', result.isSuccess ? orderLine(result.data) : `failed: ${result.message}`);
    calls.record('changed', result.data);
  });
  sdk.setOnFilled((err, fill) => {
    if (err) {
      show('fill error', err.message);
      return;
    }
    show('fill', fillLine(fill));
    calls.record('fill', fill);
  });

  step(`Log in as ${cfg.personalId} with an API key`);
  const accounts = mustSucceed('apikeyLogin', sdk.apikeyLogin(cfg.personalId, cfg.apiKey, cfg.certPath, cfg.certPass));
  for (const a of accounts) show('account', `${a.accountType} ${a.branchNo}-${a.account} ${a.name}`);
  await calls.next('event', (code) => code === '200');
  const account = accounts.find((a) => a.accountType === 'stock');

  step('Place a limit order: sell 3 lots of 2317 at 105');
  const placed = mustSucceed('placeOrder', sdk.stock.placeOrder(account, {
    buySell: BSAction.Sell,
    symbol: '2317',
    price: '105',
    quantity: 3000,
    marketType: MarketType.Common,
    priceType: PriceType.Limit,
    timeInForce: TimeInForce.ROD,
    orderType: OrderType.Stock,
  }));
  show('placed', orderLine(placed));
  await calls.next('order', (o) => o && o.seqNo === placed.seqNo);
  await calls.next('fill', (f) => f.seqNo === placed.seqNo);

  step('Lower the price of the rest to 104');
  const lower = sdk.stock.makeModifyPriceObj(placed, '104');
  const repriced = mustSucceed('modifyPrice', sdk.stock.modifyPrice(account, lower));
  show('repriced', `${orderLine(repriced)}, now @ ${repriced.afterPrice}`);
  await calls.next('changed', (o) => o && o.seqNo === placed.seqNo);

  step('Cancel the rest');
  const cancelled = mustSucceed('cancelOrder', sdk.stock.cancelOrder(account, placed));
  show('cancelled', orderLine(cancelled));
  await calls.next('changed', (o) => o && o.seqNo === placed.seqNo && o.status === 30);

  step('Log out');
  show('logout', String(sdk.logout()));
  await calls.next('event', (code) => code === '302');
  sdk.shutdown();
  process.stdout.write('\nDone.\n');
}

main().then(() => process.exit(0), (e) => {
  process.stderr.write(`\napikey example failed: ${e.message}\n`);
  process.exit(1);
});
