'use strict';
// The single futures and options order methods of FutOpt against the
// sandbox gateway (gateway mode: its series lists fill the symbol maps at
// login, it checks every signature and answers and pushes like a gateway):
// the request bodies, the FutOptOrderResult objects, the refusals returned
// as results before anything is sent, the pushed order, change and fill
// reports reaching their callbacks, the change-request builders, and a
// FutOpt made by `new FutOpt()`.
const test = require('node:test');
const assert = require('node:assert');

const zelan = require('../..');
const { until } = require('./helpers');
const { splitFrame } = require('./gateway_frames');
const { startSandbox } = require('../../tools/sandbox/client');

const WATCHDOG = { timeout: 30000 };
const CANNOT_MODIFY = '此單無法進行刪改，請使用委託查詢此單狀態';
const FUTOPT_RESULT_KEYS = ['functionType', 'date', 'seqNo', 'branchNo', 'account', 'orderNo',
  'assetType', 'market', 'marketType', 'symbol', 'unit', 'currency', 'expiryDate', 'strikePrice',
  'callPut', 'buySell', 'symbolLeg2', 'expiryDateLeg2', 'strikePriceLeg2', 'callPutLeg2',
  'buySellLeg2', 'priceType', 'price', 'afterPrice', 'lot', 'afterLot', 'timeInForce', 'orderType',
  'status', 'isPreOrder', 'afterPriceType', 'filledLot', 'filledMoney', 'beforeLot', 'beforePrice',
  'userDef', 'lastTime', 'details', 'errorMessage'];

// The symbols decode with this year's digit in the host's time zone.
const YEAR = String(new Date().getFullYear());
const DIGIT = YEAR.slice(-1);
const ORDER = {
  buySell: 'Buy', symbol: `TXFL${DIGIT}`, price: '22000', lot: 2, marketType: 'Future',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'New',
};

let sandbox;
let sdk;
let futopt;
let account;
let stockAccount;
const reports = { orders: [], changes: [], fills: [], events: [] };

// The order requests sent since the last call: [{header, body}], the body's
// signature checked for presence and removed.
async function orderFrames() {
  const { frames } = await sandbox.command({ cmd: 'records' });
  await sandbox.command({ cmd: 'clear' });
  return frames.filter((f) => f.type === 'text').map((f) => splitFrame(f.data))
    .filter((f) => f.header._oprn === 'SetXBFTXOrd')
    .map(({ header, bodyText }) => {
      const { _sigs: sigs, _sigf: sigf, _sign: sign, ...body } = JSON.parse(bodyText);
      assert.ok(sigs && sigf && sign, `not signed: ${bodyText}`);
      return { header, body };
    });
}

test.before(async () => {
  sandbox = await startSandbox({ args: ['--gateway'] });
  const { user } = await sandbox.command({ cmd: 'gateway_user' });
  sdk = new zelan.CoreSdk('futopt-orders-test', 30, 2, `ws://127.0.0.1:${sandbox.wsPort}/TASP/XCPXWS`);
  const login = sdk.login(user.personalId, user.password, user.certPath, user.certPass);
  assert.strictEqual(login.isSuccess, true, login.message);
  account = login.data.find((a) => a.accountType === 'futopt');
  stockAccount = login.data.find((a) => a.accountType === 'stock');
  futopt = sdk.futopt;
  sdk.innerSetOnFutoptOrder((err, value) => reports.orders.push(value));
  sdk.innerSetOnFutoptOrderChanged((err, value) => reports.changes.push(value));
  sdk.setOnFutoptFilled((err, value) => reports.fills.push(value));
  sdk.innerSetOnEvent((err, value) => reports.events.push(value));
  await sandbox.command({ cmd: 'clear' });
});

test.after(async () => {
  if (sdk) {
    sdk.logout();
    sdk.shutdown();
  }
  if (sandbox) await sandbox.stop();
});

test('placeOrder sends the signed futures body and its reports reach the callbacks', WATCHDOG, async () => {
  const result = futopt.placeOrder(account, ORDER);
  assert.deepStrictEqual(Object.keys(result), ['isSuccess', 'data']);
  const { data } = result;
  assert.deepStrictEqual(Object.keys(data), FUTOPT_RESULT_KEYS.filter((k) => k in data));
  for (const k of ['date', 'seqNo', 'branchNo', 'account', 'marketType', 'isPreOrder', 'lastTime']) {
    assert.ok(k in data, k);
  }
  assert.strictEqual(data.branchNo, '1590');
  assert.strictEqual(data.account, account.account);
  assert.strictEqual(data.marketType, 'Future');
  assert.strictEqual(data.symbol, 'FITX');
  assert.strictEqual(data.expiryDate, `${YEAR}12`);
  assert.strictEqual(data.buySell, 'Buy');
  assert.strictEqual(data.priceType, 'Limit');
  assert.strictEqual(data.price, 22000);
  assert.strictEqual(data.lot, 2);
  assert.strictEqual(data.orderType, 'New');

  const [frame, ...more] = await orderFrames();
  assert.strictEqual(more.length, 0);
  assert.deepStrictEqual(frame.header, { _intf: 'ICPXBF', _oprn: 'SetXBFTXOrd', _requestID: frame.header._requestID });
  assert.deepStrictEqual(frame.body, {
    _json: 1, _oxtp: '0', clerk: '32800', comp: '1590', domn: '2', exdt: `${YEAR}12`, lino: '1',
    losh: '1', mark: 'TAIMEX', sbdm: '0', sett: account.account, symb: 'FITX', txcn: '0',
    txpr: '22000', txpt: '0', txsh: 2, txtr: '0',
  });

  await until(() => reports.orders.some((r) => r.data.seqNo === data.seqNo)
    && reports.fills.some((f) => f.seqNo === data.seqNo), 'the order report and the fill');
  const report = reports.orders.find((r) => r.data.seqNo === data.seqNo);
  assert.strictEqual(report.isSuccess, true);
  assert.strictEqual(report.data.symbol, 'FITX');
  const fill = reports.fills.find((f) => f.seqNo === data.seqNo);
  assert.strictEqual(fill.orderNo, data.orderNo);
  assert.strictEqual(fill.filledLot, 1);
  assert.strictEqual(fill.expiryDate, `${YEAR}12`);
});

test('an option order carries its strike and call/put; a spread its second leg', WATCHDOG, async () => {
  const option = futopt.placeOrder(account, {
    ...ORDER, symbol: `TXO20000X${DIGIT}`, marketType: 'Option', price: '125.5', userDef: 'Opt1',
  });
  assert.strictEqual(option.isSuccess, true, option.message);
  assert.strictEqual(option.data.symbol, 'TXO');
  assert.strictEqual(option.data.strikePrice, 20000);
  assert.strictEqual(option.data.callPut, 'Put');
  assert.strictEqual(option.data.userDef, 'Opt1');
  const spread = futopt.placeOrder(account, {
    ...ORDER, symbol2: `MXFA${DIGIT}`, buySell2: 'Sell', priceType: 'Market', price: undefined,
    marketType: 'FutureNight', timeInForce: 'IOC',
  });
  assert.strictEqual(spread.isSuccess, true, spread.message);
  assert.strictEqual(spread.data.marketType, 'FutureNight');
  assert.strictEqual(spread.data.symbolLeg2, 'FIMTX');

  const bodies = (await orderFrames()).map((f) => f.body);
  assert.deepStrictEqual(bodies, [{
    _json: 1, _oxtp: '0', capu: '2', clerk: '32800', clor: 'Opt1', comp: '1590', domn: '2',
    exdt: `${YEAR}12`, lino: '2', losh: '1', mark: 'TAIMEX', sbdm: '0', sett: account.account,
    stpr: '20000', symb: 'TXO', txcn: '0', txpr: '125.5', txpt: '0', txsh: 2, txtr: '0',
  }, {
    _json: 1, _oxtp: '0', clerk: '32800', comp: '1590', domn: '2', exdt: `${YEAR}12`, lino: '31',
    losh: '1', mark: 'TAIMEX', sbdm: '0', seed: `${YEAR}01`, sels: '2', sesy: 'FIMTX',
    sett: account.account, symb: 'FITX', txcn: '20', txpr: null, txpt: '10', txsh: 2, txtr: '0',
  }]);
});

test('unblock only adds "_asyn": 2; the call waits for the reply either way', WATCHDOG, async () => {
  for (const unblock of [undefined, false, null, true]) {
    const result = futopt.placeOrder(account, ORDER, unblock);
    assert.strictEqual(result.isSuccess, true, result.message);
    assert.ok(result.data.seqNo);
  }
  const bodies = (await orderFrames()).map((f) => f.body);
  assert.deepStrictEqual(bodies.map((b) => b._asyn), [undefined, undefined, undefined, 2]);
  assert.throws(() => futopt.placeOrder(account, ORDER, 1), (err) => err.code === 'BooleanExpected');
});

test('refused orders come back as results and send nothing', WATCHDOG, async () => {
  const claimsFutopt = { ...stockAccount, accountType: 'futopt' };
  const cases = [
    [{ ...ORDER, symbol: '' }, account, 'Symbol should not be null and empty. Please recheck the symbol input.'],
    [{ ...ORDER, lot: 0 }, account, 'Quantity must >= 1, input is 0'],
    [{ ...ORDER, price: undefined }, account, 'Must Provide Price'],
    [{ ...ORDER, price: '1e3' }, account, 'Price should be numbers with up to 2 decimal places, input is 1e3'],
    [{ ...ORDER, priceType: 'Market' }, account, 'Price should be empty'],
    [{ ...ORDER, marketType: 'Option' }, account, 'Symbol length is not long enough'],
    [{ ...ORDER, symbol: `TXFZ${DIGIT}` }, account, 'Symbol month part error'],
    [{ ...ORDER, symbol: `ZZFL${DIGIT}` }, account, 'Symbol Name error'],
    [ORDER, stockAccount, '帳號類別錯誤'],
    [ORDER, claimsFutopt, '帳號類別錯誤'],
    [ORDER, { ...account, account: '0000000' }, '帳號類別錯誤'],
  ];
  for (const [order, who, message] of cases) {
    assert.deepStrictEqual(futopt.placeOrder(who, order), { isSuccess: false, message }, message);
  }
  assert.deepStrictEqual(await orderFrames(), []);
});

test('argument failures are thrown before anything runs', WATCHDOG, async () => {
  const cases = [
    [() => futopt.placeOrder(account, { ...ORDER, lot: undefined }), 'InvalidArg',
      'argument 2 `order`: Missing field `lot`'],
    [() => futopt.placeOrder(account, { ...ORDER, marketType: 'Stock' }), 'InvalidArg',
      'argument 2 `order`: value `"Stock"` does not match any variant of enum `FutOptMarketType` on JsFutOptOrder.marketType'],
    [() => futopt.placeOrder({ ...account, name: undefined }, ORDER), 'InvalidArg',
      'argument 1 `account`: Missing field `name`'],
  ];
  for (const [call, code, message] of cases) {
    assert.throws(call, (err) => {
      assert.strictEqual(err.code, code, err.message);
      assert.strictEqual(err.message, message);
      return true;
    });
  }
  // Lots are whole numbers: a fraction is refused, never cut.
  for (const lot of [1.5, NaN, Infinity, '2']) {
    assert.throws(() => futopt.placeOrder(account, { ...ORDER, lot }),
      (err) => err.message.startsWith('argument 2 `order`: ') && err.message.endsWith(' on JsFutOptOrder.lot'),
      String(lot));
  }
  assert.deepStrictEqual(await orderFrames(), []);
});

test('a lot beyond 32 bits is refused before sending; the largest 32-bit lot goes out exactly', WATCHDOG, async () => {
  const placed = futopt.placeOrder(account, ORDER).data;
  const change = futopt.makeModifyLotObj(placed, 1);
  await sandbox.command({ cmd: 'clear' });
  // The gateway's replies carry an order's lots in 32-bit fields: a larger
  // lot could be placed and its reply never read.
  const methods = [
    ['placeOrder', (lot) => futopt.placeOrder(account, { ...ORDER, lot }), 'order', 'JsFutOptOrder.lot'],
    ['batchPlaceOrder', (lot) => futopt.batchPlaceOrder(account, [ORDER, { ...ORDER, lot }]), 'orders',
      'JsFutOptOrder.lot'],
    ['makeModifyLotObj', (lot) => futopt.makeModifyLotObj(placed, lot), 'lot', ''],
    ['modifyLot', (lot) => futopt.modifyLot(account, { ...change, newQuantity: lot }), 'change',
      'FutOptModifyLot.newQuantity'],
    ['batchModifyLot', (lot) => futopt.batchModifyLot(account, [change, { ...change, newQuantity: lot }]), 'changes',
      'FutOptModifyLot.newQuantity'],
  ];
  for (const lot of [2 ** 31, 2 ** 32, 2 ** 32 + 2, 2 ** 53]) {
    for (const [name, call, argument, field] of methods) {
      const message = `argument 2 \`${argument}\`: expected a whole number for a 32-bit integer, `
        + `received Number(${lot})${field ? ` on ${field}` : ''}`;
      assert.throws(() => call(lot), (err) => {
        assert.ok(err instanceof RangeError, `${name} ${lot}: ${err}`);
        assert.deepStrictEqual([err.code, err.message], ['InvalidArg', message], `${name} ${lot}`);
        return true;
      });
    }
  }
  const { frames } = await sandbox.command({ cmd: 'records' });
  assert.deepStrictEqual(frames.filter((f) => f.type === 'text'), []);

  const largest = 2 ** 31 - 1;
  const result = futopt.placeOrder(account, { ...ORDER, lot: largest });
  assert.strictEqual(result.isSuccess, true, result.message);
  assert.strictEqual(result.data.lot, largest);
  const [frame] = await orderFrames();
  assert.strictEqual(frame.body.txsh, largest);
  const results = futopt.getOrderResults(account);
  assert.strictEqual(results.isSuccess, true, results.message);
  assert.ok(results.data.some((r) => r.seqNo === result.data.seqNo && r.lot === largest));
});

test('price and lot changes and the cancellation of a placed order', WATCHDOG, async () => {
  const placed = futopt.placeOrder(account, { ...ORDER, lot: 5 }).data;
  await until(() => reports.fills.some((f) => f.seqNo === placed.seqNo), 'the first fill');
  const price = futopt.makeModifyPriceObj(placed, '22010.50');
  assert.deepStrictEqual(price, {
    txse: placed.seqNo, orderNo: placed.orderNo, date: placed.date, asty: '1', marketType: 'Future',
    priceType: 'Limit', stockNo: 'FITX', newPrice: '22010.50', newPriceType: 'Limit',
  });
  assert.deepStrictEqual(Object.keys(price), ['txse', 'orderNo', 'date', 'asty', 'marketType',
    'priceType', 'stockNo', 'newPrice', 'newPriceType']);
  const repriced = futopt.modifyPrice(account, price);
  assert.strictEqual(repriced.isSuccess, true, repriced.message);
  assert.strictEqual(repriced.data.afterPrice, 22010.5);

  const lot = futopt.makeModifyLotObj(placed, 2);
  assert.deepStrictEqual(lot, {
    txse: placed.seqNo, orderNo: placed.orderNo, date: placed.date, asty: '1', marketType: 'Future',
    symbol: 'FITX', newQuantity: 2,
  });
  assert.deepStrictEqual(Object.keys(lot), ['txse', 'orderNo', 'date', 'asty', 'marketType', 'symbol', 'newQuantity']);
  const relotted = futopt.modifyLot(account, lot, true);
  assert.strictEqual(relotted.isSuccess, true, relotted.message);
  assert.strictEqual(relotted.data.afterLot, 2);

  const cancelled = futopt.cancelOrder(account, placed);
  assert.strictEqual(cancelled.isSuccess, true, cancelled.message);
  assert.strictEqual(cancelled.data.afterLot, 0);
  const again = futopt.cancelOrder(account, placed);
  assert.deepStrictEqual(again, { isSuccess: false, message: '此委託已無法刪改' });

  const { orderNo, ...noOrderNo } = placed;
  const { symbol, ...noSymbol } = placed;
  assert.deepStrictEqual(futopt.cancelOrder(account, noSymbol), { isSuccess: false, message: CANNOT_MODIFY });
  // The price check of the placement judges a changed price too.
  for (const [change, message] of [
    [{ ...price, newPrice: 'abc', newPriceType: undefined }, 'Price should be numbers with up to 2 decimal places, input is abc'],
    [futopt.makeModifyPriceObj(placed, undefined, 'Limit'), 'Must Provide Price'],
    [futopt.makeModifyPriceObj(placed, '1', 'Market'), 'Price should be empty'],
    [futopt.makeModifyPriceObj(placed), 'Not enough parameter to modify price'],
  ]) {
    assert.deepStrictEqual(futopt.modifyPrice(account, change), { isSuccess: false, message });
  }

  const frames = await orderFrames();
  const bodies = frames.map((f) => f.body).slice(1);  // after the placement
  const common = { _json: 1, clerk: '32800', comp: '1590', domn: '2', sbdm: '0', sett: account.account };
  assert.deepStrictEqual(bodies, [
    { ...common, _oxtp: '15', asty: '1', comm: placed.orderNo, date: placed.date, symb: 'FITX',
      ttpt: '0', ttra: '22010.50', txse: placed.seqNo },
    { ...common, _asyn: 2, _oxtp: '20', asty: '1', comm: placed.orderNo, date: placed.date,
      symb: 'FITX', ttva: 2, txse: placed.seqNo },
    { ...common, _oxtp: '30', comm: placed.orderNo, date: placed.date, symb: 'FITX', txse: placed.seqNo },
    { ...common, _oxtp: '30', comm: placed.orderNo, date: placed.date, symb: 'FITX', txse: placed.seqNo },
  ]);
  assert.ok(noOrderNo);
  await until(() => reports.changes.filter((r) => r.data.seqNo === placed.seqNo).length >= 3,
    'the three change reports');
});

test('the change-request builders', WATCHDOG, async () => {
  const bare = new zelan.FutOpt();
  const placed = {
    date: '20261213', seqNo: 'F0000001', branchNo: '1590', account: '9876543', marketType: 'OptionNight',
    isPreOrder: false, lastTime: '093000000', symbol: 'TXO', priceType: 'Market',
  };
  const base = { txse: 'F0000001', orderNo: '', date: '20261213', asty: '1', marketType: 'OptionNight',
    priceType: 'Market', stockNo: 'TXO' };
  assert.deepStrictEqual(bare.makeModifyPriceObj(placed), base);
  assert.deepStrictEqual(bare.makeModifyPriceObj(placed, null, null), base);
  assert.deepStrictEqual(bare.makeModifyPriceObj(placed, undefined, 'Market'), { ...base, newPriceType: 'Market' });
  assert.deepStrictEqual(bare.makeModifyPriceObj(placed, '5'), { ...base, newPrice: '5', newPriceType: 'Limit' });
  assert.deepStrictEqual(bare.makeModifyPriceObj(placed, '5', 'RangeMarket'),
    { ...base, newPrice: '5', newPriceType: 'RangeMarket' });
  assert.deepStrictEqual(bare.makeModifyLotObj(placed, 0),
    { txse: 'F0000001', orderNo: '', date: '20261213', asty: '1', marketType: 'OptionNight', symbol: 'TXO', newQuantity: 0 });

  const { symbol, ...noSymbol } = placed;
  const { priceType, ...noPriceType } = placed;
  const throwsWith = (fn, code, message) => assert.throws(fn, (err) => {
    assert.strictEqual(err.code, code, err.message);
    if (message) assert.strictEqual(err.message, message);
    return true;
  });
  throwsWith(() => bare.makeModifyPriceObj(noSymbol, '1'), 'GenericFailure', CANNOT_MODIFY);
  throwsWith(() => bare.makeModifyPriceObj(noPriceType, '1'), 'GenericFailure', CANNOT_MODIFY);
  throwsWith(() => bare.makeModifyLotObj(noSymbol, 1), 'GenericFailure', CANNOT_MODIFY);
  assert.strictEqual(bare.makeModifyLotObj(noPriceType, 1).newQuantity, 1);
  throwsWith(() => bare.makeModifyPriceObj(placed, '1', 'Limited'), 'InvalidArg',
    'argument 3 `priceType`: value `"Limited"` does not match any variant of enum `FutOptPriceType`');
  throwsWith(() => bare.makeModifyLotObj(placed, '1'), 'NumberExpected');
  throwsWith(() => bare.makeModifyLotObj(placed, 1.5), 'InvalidArg');
  throwsWith(() => bare.makeModifyLotObj({ ...placed, seqNo: undefined }, 1), 'InvalidArg',
    'argument 1 `order`: Missing field `seqNo`');
});

test('a FutOpt without a client throws from its order methods; a foreign receiver is refused', WATCHDOG, async () => {
  const bare = new zelan.FutOpt();
  const placed = { date: '20261213', seqNo: 'F1', branchNo: '1590', account: '9876543', marketType: 'Future',
    isPreOrder: false, lastTime: '0', symbol: 'FITX', priceType: 'Limit' };
  for (const call of [
    () => bare.placeOrder(account, ORDER),
    () => bare.cancelOrder(account, placed),
    () => bare.modifyPrice(account, bare.makeModifyPriceObj(placed, '1')),
    () => bare.modifyLot(account, bare.makeModifyLotObj(placed, 1), true),
  ]) {
    assert.throws(call, (err) => err.code === 'GenericFailure' && err.message === 'FutOpt instance has no client');
  }
  for (const method of ['placeOrder', 'cancelOrder', 'modifyPrice', 'modifyLot', 'makeModifyPriceObj', 'makeModifyLotObj']) {
    assert.throws(() => futopt[method].call({}, account, ORDER), (err) => err.code === 'InvalidArg'
      && err.message === 'Failed to unwrap exclusive reference of `JsFutOpt` type from napi value', method);
  }
  assert.deepStrictEqual(await orderFrames(), []);
});

test('user-defined texts: cut to 10 bytes or cleared, with their events', WATCHDOG, async () => {
  const before = reports.events.length;
  const long = futopt.placeOrder(account, { ...ORDER, userDef: 'ABCDEFGHIJKL' });
  assert.strictEqual(long.isSuccess, true, long.message);
  const invalid = futopt.placeOrder(account, { ...ORDER, userDef: '單-1' });
  assert.strictEqual(invalid.isSuccess, true, invalid.message);
  const bodies = (await orderFrames()).map((f) => f.body);
  assert.strictEqual(bodies[0].clor, 'ABCDEFGHIJ');
  assert.ok(!('clor' in bodies[1]));
  await until(() => reports.events.length >= before + 2, 'the two notices');
  assert.deepStrictEqual(reports.events.slice(before).map(([code]) => code), ['400', '401']);
});
