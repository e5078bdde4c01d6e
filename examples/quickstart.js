'use strict';
// Quickstart: one trading session with a certificate login.
//
//   npm run demo                      (starts the sandbox gateway and runs this)
//   node examples/quickstart.js       (against a gateway named by the environment)
//
// Connect, register the callbacks, log in with the personal id, the password
// and the PKCS#12 certificate, place a stock order, see its order report and
// its first fill arrive as callbacks, cancel the rest, list the inventories,
// log out.
const { CoreSdk, BSAction, MarketType, PriceType, TimeInForce, OrderType } = require('..');
const { settings, step, show, orderLine, fillLine, recorder, mustSucceed } = require('./support');

async function main() {
  const cfg = settings(['gatewayUrl', 'personalId', 'password', 'certPath', 'certPass']);
  const calls = recorder();

  step(`Connect to ${cfg.gatewayUrl}`);
  // Arguments: client text, heartbeat seconds, missed pongs allowed, gateway URL.
  const sdk = new CoreSdk('quickstart', undefined, undefined, cfg.gatewayUrl);
  show('connected', 'CoreSdk constructed');

  step('Register the callbacks');
  sdk.innerSetOnEvent((err, event) => {
    const [code, message] = event;  // e.g. ["200", "logged in"]
    show('event', `${code} ${message}`);
    calls.record('event', code);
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
  show('registered', 'event, order, order changed, filled');

  step(`Log in as ${cfg.personalId} with the certificate ${cfg.certPath}`);
  const accounts = mustSucceed('login', sdk.login(cfg.personalId, cfg.password, cfg.certPath, cfg.certPass));
  for (const a of accounts) show('account', `${a.accountType} ${a.branchNo}-${a.account} ${a.name}`);
  await calls.next('event', (code) => code === '200');
  const account = accounts.find((a) => a.accountType === 'stock');

  step('Place a limit order: buy 2 lots of 2330 at 580');
  const order = {
    buySell: BSAction.Buy,
    symbol: '2330',
    price: '580',
    quantity: 2000,
    marketType: MarketType.Common,
    priceType: PriceType.Limit,
    timeInForce: TimeInForce.ROD,
    orderType: OrderType.Stock,
    userDef: 'quickstart',
  };
  const placed = mustSucceed('placeOrder', sdk.stock.placeOrder(account, order));
  show('placed', orderLine(placed));

  step('Wait for the order report and the fill the gateway pushes');
  await calls.next('order', (o) => o && o.seqNo === placed.seqNo);
  await calls.next('fill', (f) => f.seqNo === placed.seqNo);

  step('Cancel what is left of the order');
  const cancelled = mustSucceed('cancelOrder', sdk.stock.cancelOrder(account, placed));
  show('cancelled', orderLine(cancelled));
  await calls.next('changed', (o) => o && o.seqNo === placed.seqNo);

  step('List the inventories of the account');
  const inventories = mustSucceed('inventories', sdk.accounting.inventories(account));
  for (const p of inventories) {
    show('inventory', `${p.stockNo} ${p.orderType} today ${p.todayQty} (+${p.odd.todayQty} odd), `
      + `tradable ${p.tradableQty}, bought today ${p.buyFilledQty}`);
  }

  step('Log out');
  show('logout', String(sdk.logout()));
  await calls.next('event', (code) => code === '302');
  sdk.shutdown();
  process.stdout.write('\nDone.\n');
}

main().then(() => process.exit(0), (e) => {
  process.stderr.write(`\nquickstart failed: ${e.message}\n`);
  process.exit(1);
});
