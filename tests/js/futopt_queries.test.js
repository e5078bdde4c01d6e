'use strict';
// The order queries, fills and batch reads of FutOpt against a scripted
// sandbox gateway: their exact unsigned bodies (the trading date with the
// 05:00 night shift and the local batch-list date, pinned by the test
// clock), one table of reply shapes and their outcomes, the argument
// refusals, and the sandbox's own gateway answering them.
const test = require('node:test');
const assert = require('node:assert');

const { zelan, testing } = require('./helpers');
const { startSandbox } = require('../../tools/sandbox/client');
const {
  splitFrame, unsignedBody, verifiedBody, localToday, startScriptedSession, endScriptedSession,
  LOGIN_PARTY, FUTOPT_PARTY,
} = require('./gateway_frames');

const WATCHDOG = { timeout: 30000 };
const FUTOPT = { name: 'Tester', branchNo: '1590', account: '9876543', accountType: 'futopt' };
const STOCK = { name: 'Tester', branchNo: '6460', account: '1234567', accountType: 'stock' };
const OK_HEADER = { Z: 0, _code: 0 };
const STATUS_OK = { date: '20261213', time: '093000', code: 0, count: 1, erro: '0' };
const NOT_FOUND = '查無資料';
const DATE_FORMAT = '日期格式錯誤';
const DATE_RANGE = 'Maximum query period is 30 days. Please adjust the parameters.';

const WIRE_ORDER = {
  _oxtp: 0, domn: 2, date: '20261213', lino: 2, sess: 0, txse: '00000007', comp: 1590,
  sett: '9876543', comm: 'F0007', asty: 2, mark: 'TAIMEX', symb: 'TXO', txun: 1, curr: 'TWD',
  exdt: 202612, stpr: 230000, capu: 1, losh: 2, txpt: 0, txpr: 150, txsh: 2, txvs: 2, txcn: 0,
  txtr: 0, txst: 10, txex: 0, txem: 0, clor: 'call', txtm: '091500000',
  XBFTXSTTS: { XBFTXSTTS: [{ tttp: 15, tttm: '091600000', ttor: 160, ttra: 150 }] },
};
const WIRE_FILL = {
  date: '20261213', comp: 1590, sett: '9876543', comm: 'F0001', symb: 'FITX', losh: 1, txtr: 0,
  txse: '00000001', clor: 'n1', fxse: 'FF1', agpr: 22850, agsh: 1, fxpr: 22850, fxtm: '084502000',
  exdt: 202612,
};
const WIRE_BATCH = { _oxtp: 10, date: '20261213', comp: 1590, sett: '9876543', txse: 'B0000001' };

let sandbox;
let sdk;
let futopt;

async function script(oprn, body) {
  await sandbox.command({ cmd: 'script', oprn, header: OK_HEADER, body });
}

// The unsigned bodies (texts) of the requests of `oprn` since the last call.
async function sentBodies(oprn) {
  const { frames } = await sandbox.command({ cmd: 'records' });
  await sandbox.command({ cmd: 'clear' });
  return frames.filter((f) => f.type === 'text').map((f) => splitFrame(f.data))
    .filter((f) => f.header._oprn === oprn)
    .map((f) => {
      assert.deepStrictEqual(f.header, { _intf: 'ICPXBF', _oprn: oprn, _requestID: f.header._requestID });
      unsignedBody(f.bodyText);
      return f.bodyText;
    });
}

// The instant of a UTC+8 wall-clock time, in milliseconds.
function utc8(y, m, d, hh, mm = 0, ss = 0) {
  return Date.UTC(y, m - 1, d, hh, mm, ss) - 8 * 3600 * 1000;
}

test.before(async () => {
  // The testing build, whose clock the tests pin.
  ({ sandbox, sdk } = await startScriptedSession('futopt-query-test', {
    addon: zelan,
    parties: [LOGIN_PARTY, FUTOPT_PARTY],
    // Every series list of the login: TAIEX futures and TXO options.
    series: { TAStatus: STATUS_OK, NFOMACOMS: { NFOMACOMS: [
      { txsy: 'TXF', symb: 'FITX', sptp: null, orsy: null, type: 1 },
      { txsy: 'TXO', symb: 'TXO', sptp: 10, orsy: '', type: 2 }] } },
  }));
  futopt = sdk.futopt;
});

test.after(async () => {
  testing.pinClock(null);
  await endScriptedSession(sandbox, sdk);
});

// The keys every body of this class carries (the login's clerk included).
const HEAD = '"_json":1';
const ACCOUNT_KEYS = '"clerk":"32800","comp":"1590"';
const TAIL = '"sbdm":"0","sett":"9876543"';

// ------------------------------------------------------------------ bodies

test('getOrderResults and getOrderResultsDetail: the trading date at UTC+8 and the markets', WATCHDOG, async () => {
  await script('GetXBFTXOrd', { TAStatus: STATUS_OK, XBFTXORDS: { XBFTXORDS: [] } });
  const cases = [
    [utc8(2024, 3, 6, 4, 59, 59), () => futopt.getOrderResults(FUTOPT, 'FutureNight'), '"date":"20240305"', '"lino":"31"'],
    [utc8(2024, 3, 6, 5), () => futopt.getOrderResults(FUTOPT, 'FutureNight'), '"date":"20240306"', '"lino":"31"'],
    [utc8(2025, 1, 1, 2), () => futopt.getOrderResults(FUTOPT, 'OptionNight'), '"date":"20241231"', '"lino":"32"'],
    [utc8(2025, 1, 1, 2), () => futopt.getOrderResults(FUTOPT), '"date":"20250101"', '"lino":[1,2,31,32]'],
    [utc8(2025, 1, 1, 2), () => futopt.getOrderResults(FUTOPT, null), '"date":"20250101"', '"lino":[1,2,31,32]'],
    [utc8(2024, 3, 6, 23, 30), () => futopt.getOrderResults(FUTOPT, 'Future'), '"date":"20240306"', '"lino":"1"'],
  ];
  for (const [now, call, date, lino] of cases) {
    testing.pinClock(now);
    assert.deepStrictEqual(call(), { isSuccess: true, data: [] });
    assert.deepStrictEqual(await sentBodies('GetXBFTXOrd'),
      [`{${HEAD},"_zero":0,${ACCOUNT_KEYS},${date},"domn":"2",${lino},${TAIL}}`]);
  }
  testing.pinClock(utc8(2024, 3, 6, 4));
  assert.deepStrictEqual(futopt.getOrderResultsDetail(FUTOPT, 'OptionNight'), { isSuccess: true, data: [] });
  assert.deepStrictEqual(await sentBodies('GetXBFTXOrd'),
    [`{${HEAD},"_verb":"1","_zero":0,${ACCOUNT_KEYS},"date":"20240305","domn":"2","lino":"32",${TAIL}}`]);
  testing.pinClock(null);
});

test('orderHistory: date pairs, the 30-day rule and the market', WATCHDOG, async () => {
  await script('GetXBFTXOrd', { TAStatus: STATUS_OK, XBFTXORDS: { XBFTXORDS: [] } });
  const sent = (date, date1, lino) =>
    `{${HEAD},"_verb":"1","_zero":0,${ACCOUNT_KEYS},"date":"${date}","date1":"${date1}","domn":"2",${lino},${TAIL}}`;
  const cases = [
    [['2024/1/5', '20240204'], { isSuccess: true, data: [] }, sent('20240105', '20240204', '"lino":[1,2,31,32]')],
    [['20240210', '2024/01/05', 'Option'], { isSuccess: true, data: [] }, sent('20240210', '20240105', '"lino":"2"')],
    [['2024/01/05', '20240205'], { isSuccess: false, message: DATE_RANGE }, null],
    [['2024-01-05', '20240105'], { isSuccess: false, message: DATE_FORMAT }, null],
    [['20240105', '20240231'], { isSuccess: false, message: DATE_FORMAT }, null],
  ];
  for (const [args, result, body] of cases) {
    assert.deepStrictEqual(futopt.orderHistory(FUTOPT, ...args), result, args.join(' '));
    assert.deepStrictEqual(await sentBodies('GetXBFTXOrd'), body ? [body] : [], args.join(' '));
  }
});

test('filledHistory: the market, the start date and an optional end', WATCHDOG, async () => {
  await script('GetXBFTXFIL', { TAStatus: STATUS_OK, XBFTXFILS: { XBFTXFILS: [] } });
  const sent = (lino, dates) => `{${HEAD},"_zero":0,${ACCOUNT_KEYS},${dates},"domn":"2","lino":"${lino}",${TAIL}}`;
  const cases = [
    [['Future', '2000/1/1'], { isSuccess: true, data: [] }, sent('1', '"date":"20000101"')],
    [['FutureNight', '20240105', null], { isSuccess: true, data: [] }, sent('31', '"date":"20240105"')],
    [['OptionNight', '2024/1/5', '20240204'], { isSuccess: true, data: [] },
      sent('32', '"date":"20240105","date1":"20240204"')],
    [['Option', '20240105', '20240205'], { isSuccess: false, message: DATE_RANGE }, null],
    [['Option', '2024.01.05'], { isSuccess: false, message: DATE_FORMAT }, null],
  ];
  for (const [args, result, body] of cases) {
    assert.deepStrictEqual(futopt.filledHistory(FUTOPT, ...args), result, args.join(' '));
    assert.deepStrictEqual(await sentBodies('GetXBFTXFIL'), body ? [body] : [], args.join(' '));
  }
});

test('batchOrderLists asks for the local date; batchOrderDetail sends a listed batch back', WATCHDOG, async () => {
  await script('BatXBFTXOrd', { TASystem: { oprn: 'BatXBFTXOrd' }, TAStatus: STATUS_OK,
    XBFTXORDS: { TAStatus: STATUS_OK, XBFTXORDS: [WIRE_BATCH] } });
  // Just after local midnight: the new local day, whatever the day at UTC+8.
  const probe = new Date(2026, 11, 13, 0, 0, 30);
  testing.pinClock(probe.getTime());
  const lists = futopt.batchOrderLists(FUTOPT);
  testing.pinClock(null);
  assert.deepStrictEqual(lists, { isSuccess: true, data: [
    { functionType: 10, date: '20261213', branchNo: '1590', account: '9876543', batchSeqNo: 'B0000001' }] });
  assert.deepStrictEqual(await sentBodies('BatXBFTXOrd'),
    [`{${HEAD},"_oxtp":"120",${ACCOUNT_KEYS},"date":"${localToday(probe)}","domn":"2",${TAIL}}`]);

  await script('BatXBFTXOrd', { TASystem: { oprn: 'BatXBFTXOrd' }, TAStatus: STATUS_OK,
    XBFTXORDS: { TAStatus: STATUS_OK, XBFTXORDS: [WIRE_ORDER] } });
  const detail = futopt.batchOrderDetail(FUTOPT, { ...lists.data[0], branchNo: '0000', functionType: 99 });
  assert.strictEqual(detail.isSuccess, true, detail.message);
  assert.deepStrictEqual(detail.data.map((o) => [o.seqNo, o.marketType, o.symbol, o.lot]),
    [['00000007', 'Option', 'TXO', 2]]);
  assert.deepStrictEqual(await sentBodies('BatXBFTXOrd'),
    [`{${HEAD},"_oxtp":"100",${ACCOUNT_KEYS},"date":"20261213","domn":"2",${TAIL},"txse":"B0000001"}`]);
});

// ------------------------------------------------------------------ replies

test('every reply shape of the order, fill and batch queries gives its outcome', WATCHDOG, async () => {
  const failing = { date: '20261213', time: '093000', code: 9001, count: 0, erro: '1', cause: '[E99]系統忙碌' };
  const parseFailure = (why) => `回傳格式解析失敗: 原因 ${why} 請洽所屬營業員`;
  const orders = (list) => ({ TAStatus: STATUS_OK, XBFTXORDS: { XBFTXORDS: list } });
  const fills = (list) => ({ TAStatus: STATUS_OK, XBFTXFILS: { XBFTXFILS: list } });
  const batch = (members, status = STATUS_OK) => ({ TASystem: { oprn: 'BatXBFTXOrd' }, TAStatus: status,
    XBFTXORDS: { TAStatus: status, ...members } });
  const today = () => futopt.getOrderResults(FUTOPT);
  const history = () => futopt.orderHistory(FUTOPT, '20261201', '20261213');
  const filled = () => futopt.filledHistory(FUTOPT, 'Future', '20261213');
  const lists = () => futopt.batchOrderLists(FUTOPT);
  const detail = () => futopt.batchOrderDetail(FUTOPT,
    { functionType: 10, date: '20261213', branchNo: '1590', account: '9876543', batchSeqNo: 'B0000001' });
  const cases = [
    ['orders', 'GetXBFTXOrd', orders([WIRE_ORDER, { ...WIRE_ORDER, txse: '00000008' }]), today, 2],
    ['orders, empty', 'GetXBFTXOrd', orders([]), history, 0],
    ['orders, no list', 'GetXBFTXOrd', { TAStatus: STATUS_OK }, today, NOT_FOUND],
    ['orders, failing status', 'GetXBFTXOrd', { TAStatus: failing }, history, '[E99]系統忙碌'],
    ['orders, a bad element', 'GetXBFTXOrd', orders([WIRE_ORDER, { date: '20261213' }]), today,
      parseFailure('missing field `domn`')],
    ['fills', 'GetXBFTXFIL', fills([WIRE_FILL, WIRE_FILL]), filled, 2],
    ['fills, empty', 'GetXBFTXFIL', fills([]), filled, 0],
    ['fills, no inner list', 'GetXBFTXFIL', { TAStatus: STATUS_OK, XBFTXFILS: {} }, filled, NOT_FOUND],
    ['fills, none', 'GetXBFTXFIL', { TAStatus: STATUS_OK }, filled, NOT_FOUND],
    ['fills, the second bad', 'GetXBFTXFIL', fills([WIRE_FILL, { ...WIRE_FILL, agsh: 'x' }, 'y']), filled,
      parseFailure('invalid type: string "x", expected i32')],
    ['fills, not a list', 'GetXBFTXFIL', { TAStatus: STATUS_OK, XBFTXFILS: { XBFTXFILS: {} } }, filled,
      parseFailure('invalid type: map, expected a sequence')],
    ['batch list', 'BatXBFTXOrd', batch({ XBFTXORDS: [WIRE_BATCH] }), lists, 1],
    ['batch list, no list', 'BatXBFTXOrd', batch({}), lists, 0],
    ['batch list, the batch refused', 'BatXBFTXOrd', batch({}, failing), lists, '[E99]系統忙碌'],
    ['batch list, "comp" a text', 'BatXBFTXOrd', batch({ XBFTXORDS: [{ ...WIRE_BATCH, comp: '1590' }] }), lists,
      parseFailure('invalid type: string "1590", expected f64')],
    ['batch detail', 'BatXBFTXOrd', batch({ XBFTXORDS: [WIRE_ORDER] }, failing), detail, 1],
    ['batch detail, no list', 'BatXBFTXOrd', { TAStatus: STATUS_OK }, detail, 0],
    ['batch detail, failing status', 'BatXBFTXOrd', { TAStatus: failing }, detail, '[E99]系統忙碌'],
  ];
  for (const [name, oprn, reply, call, expected] of cases) {
    await script(oprn, reply);
    const result = call();
    if (typeof expected === 'number') {
      assert.strictEqual(result.isSuccess, true, `${name}: ${result.message}`);
      assert.deepStrictEqual(Object.keys(result), ['isSuccess', 'data'], name);
      assert.strictEqual(result.data.length, expected, name);
    } else {
      assert.deepStrictEqual(result, { isSuccess: false, message: expected }, name);
    }
  }
});

test('orders and fills come back as the exact objects', WATCHDOG, async () => {
  await script('GetXBFTXOrd', { TAStatus: STATUS_OK, XBFTXORDS: { XBFTXORDS: [WIRE_ORDER] } });
  const [order] = futopt.getOrderResultsDetail(FUTOPT).data;
  assert.strictEqual(order.seqNo, '00000007');
  assert.strictEqual(order.branchNo, '1590');
  assert.strictEqual(order.marketType, 'Option');
  assert.strictEqual(order.callPut, 'Call');
  assert.strictEqual(order.buySell, 'Sell');
  assert.strictEqual(order.strikePrice, 23000);
  assert.strictEqual(order.userDef, 'call');
  assert.deepStrictEqual(order.details.map((d) => [d.functionType, d.beforePrice, d.afterPrice]), [[15, 160, 150]]);

  await script('GetXBFTXFIL', { TAStatus: STATUS_OK, XBFTXFILS: { XBFTXFILS: [WIRE_FILL] } });
  assert.deepStrictEqual(futopt.filledHistory(FUTOPT, 'Future', '20261213').data, [{
    date: '20261213', branchNo: '1590', account: '9876543', orderNo: 'F0001', symbol: 'FITX',
    buySell: 'Buy', orderType: 'New', seqNo: '00000001', userDef: 'n1', filledNo: 'FF1',
    filledAvgPrice: 22850, filledLot: 1, filledPrice: 22850, filledTime: '084502000', expiryDate: '202612',
  }]);
});

// ------------------------------------------------------------------ arguments

test('arguments that cannot be read throw before anything is sent; a stock account is refused', WATCHDOG, async () => {
  await sandbox.command({ cmd: 'clear' });
  const throwsCode = (fn, code, start) => {
    assert.throws(fn, (err) => err.code === code && err.message.startsWith(start), start);
  };
  throwsCode(() => futopt.getOrderResults(FUTOPT, 'Night'), 'InvalidArg',
    'argument 2 `marketType`: value `"Night"` does not match any variant of enum `FutOptMarketType`');
  throwsCode(() => futopt.orderHistory(FUTOPT, '20240105'), 'StringExpected', 'argument 3 `endDate`: ');
  throwsCode(() => futopt.filledHistory(FUTOPT, undefined, '20240105'), 'StringExpected', 'argument 2 `marketType`: ');
  throwsCode(() => futopt.batchOrderDetail(FUTOPT, { date: '20261213', branchNo: '1590', account: '9876543', batchSeqNo: 'B' }),
    'InvalidArg', 'argument 2 `batch`: Missing field `functionType`');
  for (const oprn of ['GetXBFTXOrd', 'GetXBFTXFIL', 'BatXBFTXOrd']) assert.deepStrictEqual(await sentBodies(oprn), []);

  assert.deepStrictEqual(futopt.getOrderResults(STOCK), { isSuccess: false, message: '帳號類別錯誤' });
  assert.deepStrictEqual(futopt.batchOrderLists(STOCK), { isSuccess: false, message: '帳號類別錯誤' });
  assert.deepStrictEqual(await sentBodies('GetXBFTXOrd'), []);
});

// ------------------------------------------------------------------ change batches

const PRICE_CHANGE = { txse: '00000007', orderNo: 'F0007', date: '20261213', asty: '1', marketType: 'Option',
  priceType: 'Limit', stockNo: 'TXO', newPrice: '155' };
const LOT_CHANGE = { txse: '00000007', orderNo: 'F0007', date: '20261213', asty: '1', symbol: 'TXO',
  marketType: 'OptionNight', newQuantity: 1 };
const LIMIT_TEXT = 'Exceeded the maximum limit for batch orders per order. Please reduce the number of '
  + 'orders in the batch order. Max of 30 orders.';

// The signed bodies of the batch entries since the last call.
async function signedBatchBodies() {
  const { frames } = await sandbox.command({ cmd: 'records' });
  await sandbox.command({ cmd: 'clear' });
  return frames.filter((f) => f.type === 'text').map((f) => splitFrame(f.data))
    .filter((f) => f.header._oprn === 'BatXBFTXOrd').map((f) => verifiedBody(f.bodyText));
}

test('price, lot and cancel batches send one signed body each, numbered, with the local date', WATCHDOG, async () => {
  await script('BatXBFTXOrd', { TASystem: { oprn: 'BatXBFTXOrd' }, TAStatus: STATUS_OK,
    XBFTXORDS: { TAStatus: STATUS_OK, XBFTXORDS: [WIRE_ORDER] } });
  const now = new Date(2026, 11, 13, 0, 0, 5);
  testing.pinClock(now.getTime());
  const prices = futopt.batchModifyPrice(FUTOPT, [PRICE_CHANGE,
    { ...PRICE_CHANGE, txse: '00000008', marketType: 'UnSupported', newPrice: undefined, newPriceType: 'Reference' },
    { ...PRICE_CHANGE, txse: '00000009', marketType: 'FutureNight', newPriceType: 'Limit' }]);
  const lots = futopt.batchModifyLot(FUTOPT, [LOT_CHANGE]);
  const cancels = futopt.batchCancelOrder(FUTOPT, [
    { date: '20261213', seqNo: '00000007', branchNo: '1590', account: '9876543', orderNo: 'F0007',
      marketType: 'Option', isPreOrder: false, lastTime: '091500000' },
    { date: '20261213', seqNo: '00000008', branchNo: '1590', account: '9876543', marketType: 'Future',
      isPreOrder: false, lastTime: '091500000' }]);
  testing.pinClock(null);
  for (const result of [prices, lots, cancels]) {
    assert.strictEqual(result.isSuccess, true, result.message);
    assert.deepStrictEqual(result.data.map((o) => o.seqNo), ['00000007']);
  }
  const fixed = { _json: 1, clerk: '32800', comp: '1590', date: localToday(now), domn: '2', sbdm: '0', sett: '9876543' };
  assert.deepStrictEqual(await signedBatchBodies(), [
    { ...fixed, _oxtp: '15', lino1: '2', txse1: '00000007', ttra1: '155', lino2: '', txse2: '00000008', ttpt2: '21',
      lino3: '31', txse3: '00000009', ttra3: '155', ttpt3: '0' },
    { ...fixed, _oxtp: '20', lino1: '32', txse1: '00000007', ttva1: 1 },
    { ...fixed, _oxtp: '30', lino1: '2', comm1: 'F0007', lino2: '1', comm2: null },
  ]);
});

test('change batches: the count, the price check and unreadable arguments refuse them', WATCHDOG, async () => {
  const refusals = [
    [() => futopt.batchModifyPrice(FUTOPT, Array(31).fill({ ...PRICE_CHANGE, newPrice: 'abc' })), LIMIT_TEXT],
    [() => futopt.batchModifyPrice(FUTOPT, [PRICE_CHANGE, { ...PRICE_CHANGE, newPrice: 'NaN' }]),
      'Price should be numbers with up to 2 decimal places, input is NaN'],
    [() => futopt.batchModifyLot(FUTOPT, Array(31).fill(LOT_CHANGE)), LIMIT_TEXT],
    [() => futopt.batchModifyPrice(STOCK, [PRICE_CHANGE]), '帳號類別錯誤'],
  ];
  for (const [call, message] of refusals) assert.deepStrictEqual(call(), { isSuccess: false, message });
  const throwsCode = (fn, code, message) => {
    assert.throws(fn, (err) => err.code === code && err.message === message, message);
  };
  throwsCode(() => futopt.batchCancelOrder(FUTOPT, { seqNo: '1' }), 'InvalidArg',
    'argument 2 `orders`: Given napi value is not an array');
  throwsCode(() => futopt.batchModifyLot(FUTOPT, [LOT_CHANGE, LOT_CHANGE, { ...LOT_CHANGE, symbol: undefined }]),
    'InvalidArg', 'argument 2 `changes`: Missing field `symbol`');
  assert.deepStrictEqual(await signedBatchBodies(), []);
});

test('convertSymbol throws its failures as GenericFailure', WATCHDOG, () => {
  const throwsCode = (fn, message) => {
    assert.throws(fn, (err) => err.code === 'GenericFailure' && err.message === message, message);
  };
  throwsCode(() => futopt.convertSymbol('FITX', '202613'), 'expiry_date format error, should be YYYYMM');
  throwsCode(() => futopt.convertSymbol('FITX', '203012'), 'expiry_date');
  throwsCode(() => futopt.convertSymbol('FIZZ', `${new Date().getFullYear() + 1}01`), 'Symbol Name error');
  const year = new Date().getFullYear() + 1;  // this year or the next at UTC+8
  assert.strictEqual(futopt.convertSymbol('FITX', `${year}03`), `TXFC${year % 10}`);
});

// ------------------------------------------------------------------ estimated margin

// December of this year, by the local calendar's year digit.
const YEAR = new Date().getFullYear();
const YD = String(YEAR % 10);
const FUTURE_ORDER = { buySell: 'Buy', symbol: `TXFL${YD}`, lot: 2, price: '22850', marketType: 'Future',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'New' };
const OPTION_ORDER = { buySell: 'Sell', symbol: `TXO23000L${YD}`, lot: 1, price: '150', marketType: 'Option',
  priceType: 'Limit', timeInForce: 'IOC', orderType: 'Auto', userDef: 'opt1' };

test('queryEstimateMargin sends the decoded order unsigned and returns date, currency and the margin', WATCHDOG, async () => {
  await script('WktXBFTXAcc', { TAStatus: STATUS_OK,
    XBFTXACC: { date: '20261213', curr: 'TWD', joco500: 184000, jodo500: 2000 } });
  const futures = futopt.queryEstimateMargin(FUTOPT, { ...FUTURE_ORDER, userDef: 'bad text!' });
  assert.deepStrictEqual(futures, { isSuccess: true, data: { date: '20261213', currency: 'TWD', estimateMargin: 182000 } });
  assert.deepStrictEqual(Object.keys(futures.data), ['date', 'currency', 'estimateMargin']);
  assert.strictEqual(futopt.queryEstimateMargin(FUTOPT, OPTION_ORDER).isSuccess, true);
  assert.deepStrictEqual(await sentBodies('WktXBFTXAcc'), [
    `{${HEAD},"_oxtp":"600",${ACCOUNT_KEYS},"domn":"2","exdt":"${YEAR}12","lino":"1","losh":"1","mark":"TAIMEX",${TAIL},"symb":"FITX","txsh":2}`,
    `{${HEAD},"_oxtp":"600","capu":"1",${ACCOUNT_KEYS},"domn":"2","exdt":"${YEAR}12","lino":"2","losh":"2","mark":"TAIMEX",${TAIL},"stpr":"23000","symb":"TXO","txsh":1}`,
  ]);

  const outcomes = [
    [{ ...FUTURE_ORDER, price: undefined }, 'Must Provide Price', null],
    [{ ...FUTURE_ORDER, symbol: `ZZZL${YD}` }, 'Symbol Name error', null],
    [{ ...FUTURE_ORDER, symbol: `TXFZ${YD}` }, 'Symbol month part error', null],
  ];
  for (const [order, message] of outcomes) {
    assert.deepStrictEqual(futopt.queryEstimateMargin(FUTOPT, order), { isSuccess: false, message }, message);
  }
  assert.deepStrictEqual(await sentBodies('WktXBFTXAcc'), []);
  await script('WktXBFTXAcc', { TAStatus: STATUS_OK });
  assert.deepStrictEqual(futopt.queryEstimateMargin(FUTOPT, FUTURE_ORDER), { isSuccess: false, message: NOT_FOUND });
  await script('WktXBFTXAcc', { TAStatus: STATUS_OK, XBFTXACC: { curr: 'TWD' } });
  assert.deepStrictEqual(futopt.queryEstimateMargin(FUTOPT, FUTURE_ORDER),
    { isSuccess: false, message: 'missing field `date`' });
  assert.throws(() => futopt.queryEstimateMargin(FUTOPT, { ...FUTURE_ORDER, priceType: undefined }),
    (err) => err.code === 'InvalidArg' && err.message === 'argument 2 `order`: Missing field `priceType`');
});

// ------------------------------------------------------------------ placement batches

test('batchPlaceOrder: one signed body, the orders decoded and numbered, no date', WATCHDOG, async () => {
  await script('BatXBFTXOrd', { TASystem: { oprn: 'BatXBFTXOrd' }, TAStatus: STATUS_OK,
    XBFTXORDS: { TAStatus: STATUS_OK, XBFTXORDS: [WIRE_ORDER, WIRE_ORDER, WIRE_ORDER] } });
  const placed = futopt.batchPlaceOrder(FUTOPT, [FUTURE_ORDER, OPTION_ORDER,
    { ...FUTURE_ORDER, marketType: 'UnSupported', symbol: 'ANY1', priceType: 'Market', price: undefined, lot: 1 }]);
  assert.strictEqual(placed.isSuccess, true, placed.message);
  assert.strictEqual(placed.data.length, 3);
  const fixed = { _json: 1, _oxtp: '10', clerk: '32800', comp: '1590', domn: '2', sbdm: '0', sett: '9876543' };
  assert.deepStrictEqual(await signedBatchBodies(), [{
    ...fixed,
    lino1: '1', losh1: '1', symb1: 'FITX', mark1: 'TAIMEX', exdt1: `${YEAR}12`, txpt1: '0', txpr1: '22850', txsh1: 2,
    txcn1: '0', txtr1: '0',
    lino2: '2', losh2: '2', symb2: 'TXO', mark2: 'TAIMEX', exdt2: `${YEAR}12`, txpt2: '0', txpr2: '150', txsh2: 1,
    txcn2: '20', txtr2: '6', capu2: '1', stpr2: '23000', clor2: 'opt1',
    lino3: 'UnSupported', losh3: '1', symb3: 'ANY1', mark3: 'TAIMEX', exdt3: '', txpt3: '10', txpr3: null, txsh3: 1,
    txcn3: '0', txtr3: '0',
  }]);

  const refusals = [
    [Array(31).fill(FUTURE_ORDER), LIMIT_TEXT],
    [[FUTURE_ORDER, { ...FUTURE_ORDER, symbol: '' }],
      'Symbol should not be null and empty. Please recheck the symbol input.'],
    [[FUTURE_ORDER, { ...FUTURE_ORDER, symbol: `ZZZL${YD}` }], 'Symbol Name error'],
  ];
  for (const [orders, message] of refusals) {
    assert.deepStrictEqual(futopt.batchPlaceOrder(FUTOPT, orders), { isSuccess: false, message }, message);
  }
  assert.deepStrictEqual(await signedBatchBodies(), []);
  assert.throws(() => futopt.batchPlaceOrder(FUTOPT, FUTURE_ORDER),
    (err) => err.code === 'InvalidArg' && err.message === 'argument 2 `orders`: Given napi value is not an array');
});

// ------------------------------------------------------------------ the sandbox gateway

test('the sandbox gateway answers the order queries, fills, batches and the estimated margin', WATCHDOG, async () => {
  const gateway = await startSandbox({ args: ['--gateway'] });
  const { user } = await gateway.command({ cmd: 'gateway_user' });
  const live = new zelan.CoreSdk('futopt-query-gateway-test', 30, 2,
    `ws://127.0.0.1:${gateway.wsPort}/TASP/XCPXWS`);
  try {
    const login = live.login(user.personalId, user.password, user.certPath, user.certPass);
    assert.strictEqual(login.isSuccess, true, login.message);
    const account = login.data.find((a) => a.accountType === 'futopt');
    const f = live.futopt;
    const all = f.getOrderResults(account);
    assert.strictEqual(all.isSuccess, true, all.message);
    assert.ok(all.data.length >= 3);
    assert.ok(all.data.every((o) => o.account === account.account));
    const options = f.getOrderResultsDetail(account, 'Option');
    assert.ok(options.data.length >= 1);
    assert.ok(options.data.every((o) => o.marketType === 'Option'));
    assert.ok(options.data.some((o) => Array.isArray(o.details)));
    assert.deepStrictEqual(f.orderHistory(account, '2020/01/01', '2020/01/31'), { isSuccess: true, data: [] });
    const today = all.data[0].date;
    const fills = f.filledHistory(account, 'Future', today);
    assert.strictEqual(fills.isSuccess, true, fills.message);
    assert.ok(fills.data.length >= 1);
    assert.strictEqual(fills.data[0].account, account.account);
    assert.deepStrictEqual(f.batchOrderLists(account), { isSuccess: true, data: [] });
    assert.strictEqual(f.convertSymbol('FITX', `${YEAR}12`), `TXFL${YD}`);

    // Batches through the single-order road of the sandbox.
    const order = { buySell: 'Buy', symbol: `TXFL${YD}`, lot: 2, price: '22850', marketType: 'Future',
      priceType: 'Limit', timeInForce: 'ROD', orderType: 'New' };
    const margin = f.queryEstimateMargin(account, order);
    assert.strictEqual(margin.isSuccess, true, margin.message);
    assert.strictEqual(margin.data.estimateMargin, 368000);
    const placed = f.batchPlaceOrder(account, [order, { ...order, lot: 3 }]);
    assert.strictEqual(placed.isSuccess, true, placed.message);
    assert.deepStrictEqual(placed.data.map((o) => [o.symbol, o.lot, o.status]), [['FITX', 2, 10], ['FITX', 3, 10]]);
    const batches = f.batchOrderLists(account);
    assert.deepStrictEqual(batches.data.map((b) => b.functionType), [10]);
    assert.deepStrictEqual(f.batchOrderDetail(account, batches.data[0]).data.map((o) => o.seqNo),
      placed.data.map((o) => o.seqNo));
    const [first, second] = placed.data;
    const change = { txse: first.seqNo, orderNo: first.orderNo, date: first.date, asty: '1', marketType: 'Future',
      priceType: 'Limit', stockNo: first.symbol };
    const price = f.batchModifyPrice(account, [{ ...change, newPrice: '22800' }]);
    assert.strictEqual(price.isSuccess, true, price.message);
    assert.strictEqual(price.data[0].afterPrice, 22800);
    const lot = f.batchModifyLot(account, [{ ...change, symbol: second.symbol, txse: second.seqNo, newQuantity: 1 }]);
    assert.strictEqual(lot.isSuccess, true, lot.message);
    assert.strictEqual(lot.data[0].afterLot, 1);
    const cancel = f.batchCancelOrder(account, [first]);
    assert.strictEqual(cancel.isSuccess, true, cancel.message);
    assert.strictEqual(cancel.data[0].afterLot, 0);
    assert.strictEqual(f.batchOrderLists(account).data.length, 4);
  } finally {
    live.logout();
    live.shutdown();
    await gateway.stop();
  }
});
