'use strict';
// The order and fill queries of Stock against a scripted sandbox gateway:
// their unsigned bodies, the date pairs (formats, the 30-day rule, an end
// before the start), the outcomes of their replies (records, "查無資料",
// empty lists, reader failures), and a malformed calendar push that leaves
// the connection routing replies.
const test = require('node:test');
const assert = require('node:assert');

const { startSandbox } = require('../../tools/sandbox/client');
const {
  ACCOUNT, ORDER_RESULT_KEYS, unsignedBody, sentFrames, scriptedLogin, script, localToday,
  assertKeyOrder,
} = require('./gateway_frames');

const WATCHDOG = { timeout: 30000 };
const STATUS_OK = { date: '20261213', time: '093000', code: 0, count: 1, erro: '0' };
const WIRE_ORDER = {
  _oxtp: 0, domn: 1, date: '20261213', lino: 0, sess: 0, txse: '00000001', comp: 6460,
  sett: '1234567', comm: 'x0001', asty: 1, symb: '2881', losh: 1, txpt: 0, txpr: 66.5, txsh: 2000,
  txcn: 0, txst: 10, txtr: 0, clor: 'Note1', txtm: '093000000',
  XBFTXSTTS: { XBFTXSTTS: [{ tttp: 15, tttm: '093500000', ttor: 66.5, ttra: 67 }] },
};
const WIRE_FILL = {
  date: '20261213', comp: 6460, sett: '1234567', comm: 'x0001', symb: '2881', losh: 1, txtr: 0,
  txse: '00000001', fxse: 'f1', agpr: 66.5, agsh: 1000, fxpr: 66.5, fxtm: '093001000', clor: 'Note1',
};
const ORDERS_REPLY = { TAStatus: STATUS_OK, XBFTXORDS: { XBFTXORDS: [WIRE_ORDER] } };
const FILLS_REPLY = { TAStatus: STATUS_OK, XBFTXFILS: { XBFTXFILS: [WIRE_FILL] } };
const FILL_KEYS = ['date', 'branchNo', 'account', 'orderNo', 'stockNo', 'buySell', 'orderType',
  'seqNo', 'filledNo', 'filledAvgPrice', 'filledQty', 'filledPrice', 'filledTime', 'userDef'];
const DATE_FORMAT = '日期格式錯誤';
const DATE_RANGE = 'Maximum query period is 30 days. Please adjust the parameters.';

let sandbox;
let sdk;
let stock;

test.before(async () => {
  sandbox = await startSandbox();
  sdk = await scriptedLogin(sandbox, 'stock-query-test');
  stock = sdk.stock;
  await script(sandbox, 'GetXBFTXOrd', ORDERS_REPLY);
  await script(sandbox, 'GetXBFTXFIL', FILLS_REPLY);
});

test.after(async () => {
  if (sdk) {
    sdk.logout();
    sdk.shutdown();
  }
  if (sandbox) await sandbox.stop();
});

// The unsigned bodies of the requests of `oprn` since the last call.
async function bodies(oprn) {
  return (await sentFrames(sandbox, oprn)).map((f) => {
    assert.deepStrictEqual(f.header, { _intf: 'ICPXBF', _oprn: oprn, _requestID: f.header._requestID });
    return unsignedBody(f.bodyText);
  });
}

const COMMON = { _json: 1, _zero: 0, clerk: '32800', comp: '6460', domn: '1', sbdm: '0', sett: '1234567' };

test('getOrderResults and getOrderResultsDetail ask for today and differ only in "_verb"', WATCHDOG, async () => {
  for (const result of [stock.getOrderResults(ACCOUNT), stock.getOrderResultsDetail(ACCOUNT)]) {
    assert.strictEqual(result.isSuccess, true, result.message);
    assert.deepStrictEqual(Object.keys(result), ['isSuccess', 'data']);
    assert.strictEqual(result.data.length, 1);
    assertKeyOrder(result.data[0], ORDER_RESULT_KEYS);
    assert.strictEqual(result.data[0].userDef, 'Note1');
    assert.deepStrictEqual(result.data[0].details.map((d) => d.afterPrice), [67]);
  }
  assert.deepStrictEqual(await bodies('GetXBFTXOrd'), [
    { ...COMMON, date: localToday() },
    { ...COMMON, date: localToday(), _verb: '1' },
  ]);
});

test('orderHistory: date pairs, their texts and what is sent', WATCHDOG, async () => {
  const cases = [
    ['2026/12/01', '20261231', { date: '20261201', date1: '20261231' }],
    ['20261201', '2027/01/01', DATE_RANGE],
    ['20261231', '20261201', { date: '20261231', date1: '20261201' }],
    ['2026/2/3', undefined, { date: '20260203' }],
    ['20261201', null, { date: '20261201' }],
    ['20261201', '', DATE_FORMAT],
    ['2026-12-01', undefined, DATE_FORMAT],
    ['', undefined, DATE_FORMAT],
    ['20260230', undefined, DATE_FORMAT],
    ['20261201', '2026/12/32', DATE_FORMAT],
  ];
  for (const [start, end, expected] of cases) {
    const result = stock.orderHistory(ACCOUNT, start, end);
    const sent = await bodies('GetXBFTXOrd');
    if (typeof expected === 'string') {
      assert.deepStrictEqual(result, { isSuccess: false, message: expected }, `${start} ${end}`);
      assert.strictEqual(sent.length, 0);
    } else {
      assert.strictEqual(result.isSuccess, true, result.message);
      assert.deepStrictEqual(sent, [{ ...COMMON, ...expected, _verb: 1 }], `${start} ${end}`);
    }
  }
  assert.throws(() => stock.orderHistory(ACCOUNT, 20261201));
  assert.throws(() => stock.orderHistory(ACCOUNT));
  assert.strictEqual((await bodies('GetXBFTXOrd')).length, 0);
});

test('filledHistory: today by default, the date pair rules, the fill objects', WATCHDOG, async () => {
  const cases = [
    [undefined, undefined, { date: localToday() }],
    [undefined, '2020/01/01', { date: localToday(), date1: '20200101' }],
    ['2026/12/01', '2026/12/31', { date: '20261201', date1: '20261231' }],
    ['20261201', '20270101', DATE_RANGE],
    ['20261231', '20261201', { date: '20261231', date1: '20261201' }],
    ['2026.12.01', undefined, DATE_FORMAT],
    [null, '', DATE_FORMAT],
  ];
  for (const [start, end, expected] of cases) {
    const result = stock.filledHistory(ACCOUNT, start, end);
    const sent = await bodies('GetXBFTXFIL');
    if (typeof expected === 'string') {
      assert.deepStrictEqual(result, { isSuccess: false, message: expected }, `${start} ${end}`);
      assert.strictEqual(sent.length, 0);
    } else {
      assert.strictEqual(result.isSuccess, true, result.message);
      assert.deepStrictEqual(result.data, [{
        date: '20261213', branchNo: '6460', account: '1234567', orderNo: 'x0001', stockNo: '2881',
        buySell: 'Buy', orderType: 'Stock', seqNo: '00000001', filledNo: 'f1', filledAvgPrice: 66.5,
        filledQty: 1000, filledPrice: 66.5, filledTime: '093001000', userDef: 'Note1',
      }]);
      assert.deepStrictEqual(Object.keys(result.data[0]), FILL_KEYS);
      assert.deepStrictEqual(sent, [{ ...COMMON, ...expected }], `${start} ${end}`);
    }
  }
});

test('replies: records, "查無資料", empty lists and reader failures', WATCHDOG, async () => {
  const noFillKeys = { ...WIRE_FILL };
  delete noFillKeys.txse;
  delete noFillKeys.clor;
  const cases = [
    ['GetXBFTXOrd', { TAStatus: STATUS_OK }, { isSuccess: false, message: '查無資料' }],
    ['GetXBFTXOrd', { TAStatus: STATUS_OK, XBFTXORDS: { XBFTXORDS: [] } }, { isSuccess: true, data: [] }],
    ['GetXBFTXOrd', { XBFTXORDS: { XBFTXORDS: [WIRE_ORDER, WIRE_ORDER, { ...WIRE_ORDER, date: undefined }] } },
      { isSuccess: false, message: '回傳格式解析失敗: 原因 missing field `date` 請洽所屬營業員' }],
    ['GetXBFTXOrd', { XBFTXORDS: { XBFTXORDS: [{ ...WIRE_ORDER, comp: '6460' }] } },
      { isSuccess: false, message: '回傳格式解析失敗: 原因 invalid type: string "6460", expected f64 請洽所屬營業員' }],
    ['GetXBFTXOrd', { TAStatus: { ...STATUS_OK, code: 1, erro: '1', cause: '[E99]查詢失敗' } },
      { isSuccess: false, message: '[E99]查詢失敗' }],
    ['GetXBFTXFIL', { TAStatus: STATUS_OK }, { isSuccess: false, message: '查無資料' }],
    ['GetXBFTXFIL', { XBFTXFILS: { XBFTXFILS: [] } }, { isSuccess: true, data: [] }],
    ['GetXBFTXFIL', { XBFTXFILS: { XBFTXFILS: 'none' } },
      { isSuccess: false, message: '回傳格式解析失敗: 原因 invalid type: string "none", expected a sequence 請洽所屬營業員' }],
    ['GetXBFTXFIL', { XBFTXFILS: { XBFTXFILS: [{ ...WIRE_FILL, agpr: undefined }] } },
      { isSuccess: false, message: '回傳格式解析失敗: 原因 missing field `agpr` 請洽所屬營業員' }],
    ['GetXBFTXFIL', { XBFTXFILS: { XBFTXFILS: [{ ...WIRE_FILL, agpr: '66.5' }] } },
      { isSuccess: false, message: '回傳格式解析失敗: 原因 invalid type: string "66.5", expected f64 請洽所屬營業員' }],
  ];
  try {
    for (const [oprn, reply, expected] of cases) {
      await script(sandbox, oprn, reply);
      const result = oprn === 'GetXBFTXOrd' ? stock.getOrderResults(ACCOUNT) : stock.filledHistory(ACCOUNT);
      assert.deepStrictEqual(result, expected, JSON.stringify(reply));
      if (oprn === 'GetXBFTXOrd') assert.deepStrictEqual(stock.orderHistory(ACCOUNT, '20261201'), expected);
    }
    await script(sandbox, 'GetXBFTXFIL', { XBFTXFILS: { XBFTXFILS: [noFillKeys] } });
    const fill = stock.filledHistory(ACCOUNT).data[0];
    assert.ok(!('seqNo' in fill) && !('userDef' in fill));
    // A reply that is a bare text holds no fills.
    await sandbox.command({ cmd: 'script', oprn: 'GetXBFTXFIL', header: { Z: 0, _code: 0 }, bodyText: '"none"' });
    assert.deepStrictEqual(stock.filledHistory(ACCOUNT), { isSuccess: true, data: [] });
  } finally {
    await script(sandbox, 'GetXBFTXOrd', ORDERS_REPLY);
    await script(sandbox, 'GetXBFTXFIL', FILLS_REPLY);
  }
  await sentFrames(sandbox, 'GetXBFTXOrd');
});

test('checks come first: a wrong account is refused before the dates are judged', WATCHDOG, async () => {
  const other = { ...ACCOUNT, account: '7654321' };
  for (const result of [stock.getOrderResults(other), stock.orderHistory(other, 'bad'),
    stock.filledHistory(other, 'bad'), stock.getOrderResultsDetail(other)]) {
    assert.deepStrictEqual(result, { isSuccess: false, message: '帳號類別錯誤' });
  }
  assert.strictEqual((await sentFrames(sandbox, 'GetXBFTXOrd')).length, 0);
});

test('a malformed calendar push is dropped and the next reply still arrives', WATCHDOG, async () => {
  const push = (body) => sandbox.command({ cmd: 'push',
    text: JSON.stringify({ _c: 'notify', _t: 'TW.A123456789.NGCCALND', U: 'u' }) + JSON.stringify(body) });
  await push({ domn: 1, sbdm: 0, lino: 0, mark: 'X1', sess: 0, c15: { tmno: 1 } });
  await push('not a calendar');
  await push({ domn: 1, sbdm: 0, lino: 0, mark: 'X1', sess: 0 });
  const result = stock.getOrderResults(ACCOUNT);
  assert.strictEqual(result.isSuccess, true, result.message);
  await sentFrames(sandbox, 'GetXBFTXOrd');
});
