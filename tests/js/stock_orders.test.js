'use strict';
// The single stock order methods of Stock against the sandbox gateway: the
// request bodies (keys, values, number kinds, signature), the OrderResult
// objects, the refusals returned as results, the user-defined-text events,
// pushed reports reaching their callbacks, and a Stock made by `new Stock()`.
const test = require('node:test');
const assert = require('node:assert');
const { performance } = require('node:perf_hooks');

const zelan = require('../..');
const { startSandbox } = require('../../tools/sandbox/client');
const { CERT_FILE, CERT_PASS, PERSONAL_ID, ACCOUNT, splitFrame, verifiedBody, push } = require('./gateway_frames');
const { until } = require('./until');

const WATCHDOG = { timeout: 30000 };

const ORDER_REPLY = {
  XBFTXORD: {
    _oxtp: 0, domn: 1, date: '20261213', lino: 0, sess: 0, txse: '00000000001', comp: 6460,
    sett: '1234567', comm: 'x0001', asty: 1, symb: '2881', losh: 1, txpt: 0, txpr: 66.5,
    txsh: 2000, txcn: 0, txst: 10, txtr: 0, clor: 'Note1', txtm: '093000000',
  },
};

let sandbox;
let sdk;
let stock;

// The order requests sent since the last call, as [header, body text] pairs.
async function orderFrames() {
  const { frames } = await sandbox.command({ cmd: 'records' });
  await sandbox.command({ cmd: 'clear' });
  return frames.filter((f) => f.type === 'text')
    .map((f) => splitFrame(f.data))
    .filter((f) => f.header._oprn === 'SetXBFTXOrd');
}

test.before(async () => {
  sandbox = await startSandbox();
  const personal = { ptid: PERSONAL_ID, lmor: 'wss://127.0.0.1' };
  await sandbox.command({
    cmd: 'script',
    oprn: 'AthMFAAUTHN',
    header: { Z: 0, _code: 0 },
    body: {
      XPSAUTHN: personal,
      XPPPARTYS: { XPPPARTYS: [{ comp: 6460, ptid: '1234567', domn: 1, mode: 0, chst_25: 0,
        name: 'Tester' }] },
    },
  });
  await sandbox.command({ cmd: 'script', oprn: 'GetNFOMacomExt', header: { Z: 0, _code: 0 },
    body: { TAStatus: { date: '', time: '', code: 1, count: 0, cause: 'none', erro: '1' } } });
  await sandbox.command({ cmd: 'script', oprn: 'SetXBFTXOrd', header: { Z: 0, _code: 0 },
    body: ORDER_REPLY });
  sdk = new zelan.CoreSdk('stock-test', 30, 2, `ws://127.0.0.1:${sandbox.wsPort}/TASP/XCPXWS`);
  const login = sdk.login(PERSONAL_ID, 'password', CERT_FILE, CERT_PASS);
  assert.strictEqual(login.isSuccess, true, login.message);
  stock = sdk.stock;
  await sandbox.command({ cmd: 'clear' });
});

test.after(async () => {
  if (sdk) {
    sdk.logout();
    sdk.shutdown();
  }
  if (sandbox) await sandbox.stop();
});

const ORDER = {
  buySell: 'Buy', symbol: '2881', price: '66.5', quantity: 2000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
};

test('placeOrder sends the signed order body and returns the OrderResult', WATCHDOG, async () => {
  const result = stock.placeOrder(ACCOUNT, ORDER);
  assert.deepStrictEqual(Object.keys(result), ['isSuccess', 'data']);
  assert.strictEqual(result.isSuccess, true);
  const ORDER_RESULT_KEYS = ['functionType', 'date', 'seqNo', 'branchNo', 'account', 'orderNo',
    'assetType', 'market', 'marketType', 'stockNo', 'buySell', 'priceType', 'price', 'quantity',
    'timeInForce', 'orderType', 'isPreOrder', 'status', 'afterPriceType', 'afterPrice', 'unit',
    'afterQty', 'filledQty', 'filledMoney', 'beforeQty', 'beforePrice', 'userDef', 'lastTime',
    'details', 'errorMessage'];
  assert.deepStrictEqual(Object.keys(result.data),
    ORDER_RESULT_KEYS.filter((k) => Object.keys(result.data).includes(k)));
  for (const k of ['date', 'seqNo', 'branchNo', 'account', 'marketType', 'isPreOrder', 'lastTime']) {
    assert.ok(k in result.data, k);
  }
  assert.strictEqual(result.data.seqNo, '00000000001');
  assert.strictEqual(result.data.orderNo, 'x0001');
  assert.strictEqual(result.data.stockNo, '2881');
  assert.strictEqual(result.data.quantity, 2000);
  assert.strictEqual(result.data.marketType, 'Common');

  const [frame, ...more] = await orderFrames();
  assert.strictEqual(more.length, 0);
  assert.deepStrictEqual(Object.keys(frame.header), ['_intf', '_oprn', '_requestID']);
  assert.strictEqual(frame.header._intf, 'ICPXBF');
  assert.strictEqual(typeof frame.header._requestID, 'string');
  assert.deepStrictEqual(verifiedBody(frame.bodyText), {
    _json: 1, _oxtp: '0', clerk: '32800', comp: '6460', domn: '1', lino: '0', losh: '1',
    sbdm: '0', sett: '1234567', symb: '2881', txcn: '0', txpr: '66.5', txpt: '0', txsh: 2000,
    txtr: '0',
  });
});

test('unblock only adds "_asyn": 2; an absent or false unblock sends the same body', WATCHDOG, async () => {
  const market = { ...ORDER, priceType: 'Market', price: undefined, marketType: 'IntradayOdd',
    quantity: 10, userDef: 'Note1' };
  for (const unblock of [undefined, false, null, true]) {
    const result = stock.placeOrder(ACCOUNT, market, unblock);
    assert.strictEqual(result.isSuccess, true, result.message);
  }
  const bodies = (await orderFrames()).map((f) => verifiedBody(f.bodyText));
  assert.strictEqual(bodies.length, 4);
  const expected = {
    _json: 1, _oxtp: '0', clerk: '32800', clor: 'Note1', comp: '6460', domn: '1', lino: '20',
    losh: '1', sbdm: '0', sess: '0', sett: '1234567', symb: '2881', txcn: '0', txpr: null,
    txpt: '10', txsh: 10, txtr: '0',
  };
  for (const body of bodies.slice(0, 3)) assert.deepStrictEqual(body, expected);
  assert.deepStrictEqual(bodies[3], { ...expected, _asyn: 2 });
});

test('refused orders are results with the check text and send nothing', WATCHDOG, async () => {
  const cases = [
    [{ ...ORDER, quantity: 1500 }, 'Quantity must be multiply of 1000, input is 1500'],
    [{ ...ORDER, quantity: 500000 }, 'Quantity must small or equal to 499000, input is 500000'],
    [{ ...ORDER, quantity: 0 }, 'Quantity must >= 1, input is 0'],
    [{ ...ORDER, marketType: 'Odd', quantity: 1000 }, 'Quantity must < 1000, input is 1000'],
    [{ ...ORDER, symbol: '' }, 'Symbol should not be null and empty. Please recheck the symbol input.'],
    [{ ...ORDER, price: undefined }, 'Must Provide Price'],
    [{ ...ORDER, price: '1e3' }, 'Price should be numbers with up to 2 decimal places, input is 1e3'],
    [{ ...ORDER, priceType: 'Market', price: '' }, 'Price should be empty'],
    [{ ...ORDER, buySell: 'UnSupported' }, 'No UnSupported or UnDefined type'],
  ];
  for (const [order, message] of cases) {
    const result = stock.placeOrder(ACCOUNT, order);
    assert.deepStrictEqual(result, { isSuccess: false, message }, message);
  }
  const other = { ...ACCOUNT, account: '7654321' };
  assert.deepStrictEqual(stock.placeOrder(other, ORDER), { isSuccess: false, message: '帳號類別錯誤' });
  const noSymbol = stock.placeOrder(ACCOUNT, ORDER).data;
  delete noSymbol.stockNo;
  assert.deepStrictEqual(stock.cancelOrder(ACCOUNT, noSymbol),
    { isSuccess: false, message: '此單無法進行刪改，請使用委託查詢此單狀態' });
  const change = stock.makeModifyPriceObj(stock.placeOrder(ACCOUNT, ORDER).data);
  assert.deepStrictEqual(stock.modifyPrice(ACCOUNT, change),
    { isSuccess: false, message: 'Not enough parameter to modify price' });
  const quantity = stock.makeModifyQuantityObj({ ...noSymbol, stockNo: '2881', marketType: 'Emg' }, 1500);
  assert.deepStrictEqual(stock.modifyQuantity(ACCOUNT, quantity),
    { isSuccess: false, message: 'Quantity must < 1000, input is 1500' });
  assert.strictEqual((await orderFrames()).length, 2);  // the two placements above only
});

test('cancel, price and quantity changes send their bodies', WATCHDOG, async () => {
  const placed = stock.placeOrder(ACCOUNT, ORDER).data;
  await orderFrames();
  const price = stock.makeModifyPriceObj(placed, '67');
  assert.deepStrictEqual(price, {
    txse: '00000000001', orderNo: 'x0001', date: '20261213', asty: '1', priceType: 'Limit',
    stockNo: '2881', newPrice: '67', newPriceType: 'Limit', marketType: 'Common',
  });
  const up = stock.makeModifyPriceObj(placed, undefined, 'LimitUp');
  assert.ok(!('newPrice' in up));
  const quantity = stock.makeModifyQuantityObj(placed, 1000);
  assert.deepStrictEqual(Object.keys(quantity),
    ['txse', 'orderNo', 'date', 'asty', 'marketType', 'stockNo', 'newQuantity']);

  for (const result of [stock.modifyPrice(ACCOUNT, price), stock.modifyPrice(ACCOUNT, up, true),
    stock.modifyQuantity(ACCOUNT, quantity), stock.cancelOrder(ACCOUNT, placed)]) {
    assert.strictEqual(result.isSuccess, true, result.message);
    assert.strictEqual(result.data.seqNo, '00000000001');
  }
  const bodies = (await orderFrames()).map((f) => verifiedBody(f.bodyText));
  const common = { _json: 1, asty: '1', clerk: '32800', comm: 'x0001', comp: '6460',
    date: '20261213', domn: '1', lino: '0', sbdm: '0', sett: '1234567', symb: '2881',
    txse: '00000000001' };
  assert.deepStrictEqual(bodies, [
    { ...common, _oxtp: '15', ttpt: '0', ttra: '67' },
    { ...common, _oxtp: '15', ttpt: '1', _asyn: 2 },
    { ...common, _oxtp: '20', ttva: 1000 },
    { ...common, _oxtp: '30' },
  ]);
});

test('a gateway refusal comes back as the result message', WATCHDOG, async () => {
  await sandbox.command({ cmd: 'script', oprn: 'SetXBFTXOrd', header: { Z: 0, _code: 0 },
    body: { TAStatus: { date: '20261213', time: '093000', code: 1, count: 0, erro: '1',
      cause: '[E01]餘額不足' } } });
  try {
    assert.deepStrictEqual(stock.placeOrder(ACCOUNT, ORDER),
      { isSuccess: false, message: '[E01]餘額不足' });
  } finally {
    await sandbox.command({ cmd: 'script', oprn: 'SetXBFTXOrd', header: { Z: 0, _code: 0 },
      body: ORDER_REPLY });
  }
  await orderFrames();
});

test('user-defined-text events reach the event callback as "400" and "401"', WATCHDOG, async () => {
  const events = [];
  sdk.innerSetOnEvent((err, value) => events.push(value));
  const long = stock.placeOrder(ACCOUNT, { ...ORDER, userDef: 'ABCDEFGHIJKL' });
  const invalid = stock.placeOrder(ACCOUNT, { ...ORDER, userDef: '單1' });
  assert.ok(long.isSuccess && invalid.isSuccess);
  const bodies = (await orderFrames()).map((f) => verifiedBody(f.bodyText));
  assert.strictEqual(bodies[0].clor, 'ABCDEFGHIJ');
  assert.ok(!('clor' in bodies[1]));
  // Only the user-defined-text notices (a login event may come first).
  const notices = () => events.filter(([code]) => code === '400' || code === '401');
  await until(() => notices().length >= 2, 'the two events');
  assert.deepStrictEqual(notices(), [
    ['400', '[委託單資訊] 自訂欄位長度超過10位元，您的文字[ABCDEFGHIJKL]，系統將進行自動截取；請檢視自訂欄位的長度。'],
    ['401', '[委託單資訊] 自訂欄位包含無效字元[單]，已清空該欄位；請使用英數字 (a-z, A-Z, 0-9)。'],
  ]);
});

test('pushed order, order-change and fill reports reach their callbacks', WATCHDOG, async () => {
  const orders = [];
  const changes = [];
  const fills = [];
  sdk.innerSetOnOrder((err, value) => orders.push(value));
  sdk.innerSetOnOrderChanged((err, value) => changes.push(value));
  sdk.setOnFilled((err, value) => fills.push(value));
  await push(sandbox, 'X.XBFTXORD', { ...ORDER_REPLY.XBFTXORD, txse: '00000000009' });
  await push(sandbox, 'X.XBFTXORD', { ...ORDER_REPLY.XBFTXORD, _oxtp: 15, txse: '00000000009' });
  await push(sandbox, 'X.XBFTXFIL', { domn: 1, date: '20261213', comp: 6460, sett: '1234567',
    comm: 'x0001', symb: '2881', losh: 1, txtr: 0, txse: '00000000009', fxse: 'f1', agpr: 66.5,
    agsh: 1000, fxpr: 66.5, fxtm: '093001000', clor: 'Note1' });
  await until(() => orders.length && changes.length && fills.length, 'the three reports');
  assert.strictEqual(orders[0].isSuccess, true);
  assert.strictEqual(orders[0].data.seqNo, '00000000009');
  assert.strictEqual(changes[0].isSuccess, true);
  assert.strictEqual(changes[0].data.seqNo, '00000000009');
  assert.strictEqual(fills[0].filledNo, 'f1');
  assert.strictEqual(fills[0].userDef, 'Note1');
});

// A fill pushed while the event loop idles wakes it with its callback: the
// callback may place an order there, and what it leaves for the microtask
// queue runs after it.
test('a fill callback of an idle event loop may place an order, and its promises settle', WATCHDOG, async () => {
  const seen = [];
  let settled;
  const promised = new Promise((resolve) => { settled = resolve; });
  sdk.setOnFilled((err, value) => {
    const result = stock.placeOrder(ACCOUNT, ORDER);
    seen.push([value.filledNo, result.isSuccess, result.data && result.data.seqNo]);
    Promise.resolve(value.filledNo).then(settled);
  });
  await orderFrames();
  await new Promise((resolve) => setTimeout(resolve, 50));  // the loop idles in its poll
  await push(sandbox, 'X.XBFTXFIL', { domn: 1, date: '20261213', comp: 6460, sett: '1234567',
    comm: 'x0001', symb: '2881', losh: 1, txtr: 0, txse: '00000000009', fxse: 'f2', agpr: 66.5,
    agsh: 1000, fxpr: 66.5, fxtm: '093001000', clor: 'Note1' });
  assert.strictEqual(await promised, 'f2');
  assert.deepStrictEqual(seen, [['f2', true, '00000000001']]);
  assert.strictEqual((await orderFrames()).length, 1);
  sdk.setOnFilled(() => {});
});

// Last: it ends the connection.
test('a lost connection ends the session: an order is refused without being sent', WATCHDOG, async () => {
  const events = [];
  sdk.innerSetOnEvent((err, value) => events.push(value));
  await orderFrames();
  await sandbox.command({ cmd: 'terminate' });
  await until(() => events.some(([code]) => code === '300'), 'the disconnect event');
  assert.deepStrictEqual(stock.placeOrder(ACCOUNT, ORDER),
    { isSuccess: false, message: 'Not Login Error' });
  // The ended connection leaves the event loop asleep (its socket, shut down
  // but still open, must not keep waking the loop).
  const before = performance.eventLoopUtilization();
  await new Promise((resolve) => setTimeout(resolve, 300));
  const busy = performance.eventLoopUtilization(before).utilization;
  assert.ok(busy < 0.5, `the event loop was busy ${(busy * 100).toFixed(0)} % of the time`);
});
