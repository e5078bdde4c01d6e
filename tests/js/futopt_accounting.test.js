'use strict';
// FutOptAccounting against the sandbox gateway: the exact request bodies of
// its four queries, the result objects (figures hand-computed from every
// wire key, optional properties left out, `spreads` null without legs), the
// outcome of each reply shape, the argument refusals, and the sandbox's own
// gateway answering the four queries.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const zelan = require('../..');
const { throwsExactly } = require('./helpers');
const { startSandbox } = require('../../tools/sandbox/client');

const WATCHDOG = { timeout: 30000 };
const FUTOPT = { name: 'Tester', branchNo: '1590', account: '9876543', accountType: 'futopt' };
const STOCK = { name: 'Tester', branchNo: '6460', account: '1234567', accountType: 'stock' };
const INTF = 'TAOBBInvMgmt';
const OK_HEADER = { Z: 0, _code: 0 };
const {
  splitFrame, startScriptedSession, endScriptedSession, LOGIN_PARTY, FUTOPT_PARTY,
} = require('./gateway_frames');

let sandbox;
let sdk;
let accounting;

async function script(oprn, body) {
  await sandbox.command({ cmd: 'script', oprn, header: OK_HEADER, body });
}

// The requests on "TAOBBInvMgmt" since the last call.
async function sentFrames() {
  const { frames } = await sandbox.command({ cmd: 'records' });
  await sandbox.command({ cmd: 'clear' });
  return frames.filter((f) => f.type === 'text').map((f) => splitFrame(f.data))
    .filter((f) => f.header._intf === INTF);
}

test.before(async () => {
  ({ sandbox, sdk } = await startScriptedSession('futopt-accounting-test',
    { parties: [LOGIN_PARTY, FUTOPT_PARTY] }));
  accounting = sdk.futoptAccounting;
});

test.after(() => endScriptedSession(sandbox, sdk));

// ------------------------------------------------------------------ bodies

test('each query sends its exact body, unsigned, with "dwel" and "qlookup" typed as the gateway wants', WATCHDOG, async () => {
  await script('GetCAFMAFun', { CAFMAFUNS: { CAFMAFUNS: [] } });
  await script('GetOBBInvoi', { OBBINVOIS: { OBBINVOIS: [] } });
  await script('GetOBBPosit', { OBBPOSITS: { OBBPOSITS: [] } });
  // The login's clerk travels in the session's common part with "domn".
  const account = '"clerk":"32800","comp":"1590"';
  const common = '"domn":"2"';
  const cases = [
    [() => accounting.queryMarginEquity(FUTOPT), 'GetCAFMAFun',
      `{"_json":1,"bkma":"0",${account},${common},"qcategory":"200","qlookup":"1","sbdm":"0","sett":"9876543"}`],
    [() => accounting.closePositionRecord(FUTOPT, '2024/01/02'), 'GetOBBInvoi',
      `{"_json":1,${account},"date":"2024/01/02",${common},"dwel":3,"qcategory":"9","qlookup":"31","sbdm":"0","sett":"9876543"}`],
    [() => accounting.closePositionRecord(FUTOPT, '20240102', null), 'GetOBBInvoi',
      `{"_json":1,${account},"date":"20240102",${common},"dwel":3,"qcategory":"9","qlookup":"31","sbdm":"0","sett":"9876543"}`],
    [() => accounting.closePositionRecord(FUTOPT, '2024-01-02', '2024-13-45', 'ignored'), 'GetOBBInvoi',
      `{"_json":1,${account},"date":"2024-01-02","date1":"2024-13-45",${common},"dwel":3,"qcategory":"9","qlookup":"31","sbdm":"0","sett":"9876543"}`],
    [() => accounting.querySinglePosition(FUTOPT), 'GetOBBPosit',
      `{"_json":1,${account},${common},"dwel":4,"lino":0,"polt":1,"polt1":99999,"qcategory":"100","qlookup":31,"sbdm":"0","sett":"9876543"}`],
    [() => accounting.queryHybridPosition(FUTOPT), 'GetOBBPosit',
      `{"_json":1,${account},${common},"qcategory":"800","sbdm":"0","sett":"9876543"}`],
  ];
  for (const [call, oprn, body] of cases) {
    const result = call();
    assert.deepStrictEqual(result, { isSuccess: true, data: [] }, body);
    const frames = await sentFrames();
    assert.strictEqual(frames.length, 1, body);
    assert.deepStrictEqual(Object.keys(frames[0].header), ['_intf', '_oprn', '_requestID']);
    assert.strictEqual(frames[0].header._oprn, oprn);
    assert.strictEqual(frames[0].bodyText, body);
  }
});

// ------------------------------------------------------------------ figures

test('queryMarginEquity: all 27 properties, each figure from its own keys', WATCHDOG, async () => {
  await script('GetCAFMAFun', { CAFMAFUNS: { CAFMAFUNS: [{
    date: '20240102', comp: 1590, sett: 9876543, curr: 'TWD',
    dbor0: 1000.5, cror0: 200.25, dbor1: 50, cror1: 30, dbor10: 5, cror10: 20, dbor14: 1, cror14: 3,
    dbor20: 2, cror20: 9, dbor60: 400, cror60: 150, dbor70: 60, cror70: 70, dbor90: 1000, cror90: 300,
    dbor360: 90, cror360: 125, dbor500: 1200, cror500: 5000, dbpr500: 100, crpr500: 4000,
    dbvl500: 10, crvl500: 3500, dbif500: 7, crif500: 8, dbor900: 9000, cror900: 500,
    dbor1000: 6000, cror1000: 250, dbvl1006: 11, cror1006: 12, dbor1060: 300, cror1060: 80,
    dbor1070: 900, cror1070: 400, dbor60001: 1, cror60001: 4,
  }, { date: '20240102', comp: 1590, sett: 9876543, curr: 'USD' }] } });
  const zero = {
    yesterdayBalance: 0, todayBalance: 0, initialMargin: 0, maintenanceMargin: 0, clearingMargin: 0,
    todayEquity: 0, todayDeposit: 0, todayWithdrawal: 0, todayTradingFee: 0, todayTradingTax: 0,
    receivablePremium: 0, payablePremium: 0, excessMargin: 0, availableMargin: 0, disgorgement: 0,
    optPnl: 0, optValue: 0, optLongValue: 0, optShortValue: 0, futRealizedPnl: 0,
    futUnrealizedPnl: 0, buyLot: 0, sellLot: 0,
  };
  const result = accounting.queryMarginEquity(FUTOPT);
  assert.strictEqual(result.isSuccess, true, result.message);
  assert.deepStrictEqual(result.data, [{
    date: '20240102', branchNo: '1590', account: '9876543', currency: 'TWD',
    yesterdayBalance: 800.25, todayBalance: 700, initialMargin: 3800, maintenanceMargin: 3900,
    clearingMargin: 3490, todayEquity: 8500, todayDeposit: 50, todayWithdrawal: 30,
    todayTradingFee: 17, todayTradingTax: 7, receivablePremium: 60, payablePremium: 70,
    excessMargin: 4700, availableMargin: 5750, disgorgement: 12, optPnl: 220, optValue: 500,
    optLongValue: 900, optShortValue: 400, futRealizedPnl: 250, futUnrealizedPnl: -35, buyLot: 4,
    sellLot: 1,
  }, { date: '20240102', branchNo: '1590', account: '9876543', currency: 'USD', ...zero }]);
  // Property order as well as values.
  assert.deepStrictEqual(Object.keys(result.data[0]), ['date', 'branchNo', 'account', 'currency',
    ...Object.keys(zero)]);
  assert.deepStrictEqual(Object.keys(result), ['isSuccess', 'data']);
});

test('querySinglePosition: figures, choices, and optional properties left out', WATCHDOG, async () => {
  const base = { date: '20240102', comp: 1590, sett: 9876543, coli: 1, comm: 'c001', symb: 'TXO',
    exdt: 202406, losh: 2, lots: 3, polt: 2 };
  await script('GetOBBPosit', { OBBPOSITS: { OBBPOSITS: [{
    ...base, stpr: 185000, capu: 1, pric: 125.5, ortr: 0, curr500: 'TWD', curr: 'USD', jocd360: '1229',
    jodo360: 500, joco360: 120, jodo500: 1000, joco500: 8000, jocr500: 6000, jodr500: 500,
    jocv500: 5000, jodv500: 250, jodo1060: 300, joco1060: 100, jocd1060: '1230.5', jodo70: 50, joco70: 80,
  }, { ...base, stpr: null, capu: 0, losh: 7, ortr: 4, jodo360: 500, jodo1060: 300, joco1060: 100 }] } });
  const result = accounting.querySinglePosition(FUTOPT);
  assert.strictEqual(result.isSuccess, true, result.message);
  const head = { date: '20240102', branchNo: '1590', account: '9876543', positionKind: 1, orderNo: 'c001',
    symbol: 'TXO', expiryDate: '202406' };
  assert.deepStrictEqual(result.data, [{
    ...head, strikePrice: 18500, callPut: 'Call', buySell: 'Sell', price: 125.5, origLots: 3,
    tradableLot: 2, orderType: 'New', currency: 'TWD', profitOrLoss: 380, marketPrice: '1230.5',
    initialMargin: 7000, maintenanceMargin: 5500, clearingMargin: 4750, premium: -30,
  }, {
    ...head, callPut: 'UnSupported', buySell: 'UnDefined', origLots: 3, tradableLot: 2,
    orderType: 'FdayTrade', profitOrLoss: 200, marketPrice: '0.0', initialMargin: 0,
    maintenanceMargin: 0, clearingMargin: 0, premium: 0,
  }]);
  assert.deepStrictEqual(Object.keys(result.data[0]), ['date', 'branchNo', 'account', 'positionKind',
    'orderNo', 'symbol', 'expiryDate', 'strikePrice', 'callPut', 'buySell', 'price', 'origLots',
    'tradableLot', 'orderType', 'currency', 'profitOrLoss', 'marketPrice', 'initialMargin',
    'maintenanceMargin', 'clearingMargin', 'premium']);
});

test('queryHybridPosition: spreads null without legs, a list with them, legs without isSpread', WATCHDOG, async () => {
  const base = { date: '20240102', comp: 1590, sett: 9876543, lino: 0, coli: 1, symb: 'TXO',
    exdt: 202406, losh: 1, lots: 1, polt: 1 };
  const full = { ...base, lino: 20, coli: 2, stpr: 105000, capu: 2, pric: 88, lots: 4, polt: 3,
    ortr: 1, curr: 'TWD', joco: 9000, jocd360: '1229', jocr500: 1000, jodr500: 250, jocv500: 800,
    jodv500: 100, joci500: 12000, jodi500: 2000, jodo1060: 300, joco1060: 100, jodo1070: 900,
    joco1070: 400, jocd1060: '1230.5', jodo1360: 700, joco1360: 150, jodo70: 50, joco70: 20 };
  await script('GetOBBPosit', { OBBPOSITS: { OBBPOSITS: [
    { ...full, OBBPOSIT: [full, base] },
    base,
    { ...base, OBBPOSIT: [] },
  ] } });
  const result = accounting.queryHybridPosition(FUTOPT);
  assert.strictEqual(result.isSuccess, true, result.message);
  const common = { date: '20240102', branchNo: '1590', account: '9876543' };
  const fullLeg = { ...common, positionKind: 2, symbol: 'TXO', expiryDate: '202406', strikePrice: 10500,
    callPut: 'Put', buySell: 'Buy', price: 88, origLots: 4, tradableLot: 3, orderType: 'Close',
    currency: 'TWD', marketPrice: '1230.5', initialMargin: 9000, maintenanceMargin: 750,
    clearingMargin: 700, initialMarginAllSingle: 10000, optValue: 500, optLongValue: 900,
    optShortValue: 400, profitOrLoss: 550, premium: 30 };
  const bareLeg = { ...common, positionKind: 1, symbol: 'TXO', expiryDate: '202406', buySell: 'Buy',
    origLots: 1, tradableLot: 1, marketPrice: '0.0', initialMargin: 0, maintenanceMargin: 0,
    clearingMargin: 0, initialMarginAllSingle: 0, optValue: 0, optLongValue: 0, optShortValue: 0,
    profitOrLoss: 0, premium: 0 };
  const position = (leg, isSpread, spreads) => {
    const { date, branchNo, account, ...rest } = leg;
    return { date, branchNo, account, isSpread, ...rest, spreads };
  };
  assert.deepStrictEqual(result.data, [
    position(fullLeg, true, [fullLeg, bareLeg]),
    position(bareLeg, false, null),
    position(bareLeg, false, []),
  ]);
  assert.deepStrictEqual(Object.keys(result.data[0]).slice(0, 5),
    ['date', 'branchNo', 'account', 'isSpread', 'positionKind']);
  assert.strictEqual(Object.keys(result.data[0]).at(-1), 'spreads');
  assert.ok(result.data[0].spreads.every((leg) => !('isSpread' in leg) && !('spreads' in leg)));
});

test('closePositionRecord: fee and tax from the journal, rows without one passed over', WATCHDOG, async () => {
  const entry = (jono, joco, jodo) => ({ jono, curr: 'TWD', acco: 'a', joco, jocr: 0, jocv: 0, joci: 0,
    jodo, jodr: 0, jodv: 0, jodi: 0 });
  const base = { date: '20240102', comp: 1590, sett: 9876543, coli: 1, comm: 'c001', ortr: 4,
    mark: 'F', symb: 'TXO', exdt: 202406, losh: 2, pric: 18000.5, lots: 2 };
  await script('GetOBBInvoi', { OBBINVOIS: { OBBINVOIS: [
    { ...base, stpr: 185000, capu: 7, CAFJOURNS: { CAFJOURNS: [entry(10, 55, 5), entry(20, 0, 3), entry(30, 9, 0)] } },
    { ...base, comm: 'subtotal' },
    { ...base, comm: 'null', CAFJOURNS: null },
    { ...base, comm: 'c002', ortr: 9, CAFJOURNS: { CAFJOURNS: [] } },
  ] } });
  const result = accounting.closePositionRecord(FUTOPT, '20240101');
  assert.strictEqual(result.isSuccess, true, result.message);
  const record = { date: '20240102', branchNo: '1590', account: '9876543', positionKind: 1,
    orderNo: 'c001', orderType: 'FdayTrade', market: 'F', symbol: 'TXO', expiryDate: '202406' };
  assert.deepStrictEqual(result.data, [
    { ...record, strikePrice: 18500, callPut: 'UnDefined', buySell: 'Sell', price: 18000.5, origLots: 2,
      transactionFee: 50, tax: -3 },
    { ...record, orderNo: 'c002', orderType: 'UnSupported', buySell: 'Sell', price: 18000.5, origLots: 2 },
  ]);
  assert.deepStrictEqual(Object.keys(result.data[0]), ['date', 'branchNo', 'account', 'positionKind',
    'orderNo', 'orderType', 'market', 'symbol', 'expiryDate', 'strikePrice', 'callPut', 'buySell',
    'price', 'origLots', 'transactionFee', 'tax']);
});

// ------------------------------------------------------------------ reply shapes

test('each reply shape gives its result, for every query', WATCHDOG, async () => {
  const PARSE = (reason) => `回傳格式解析失敗: 原因 ${reason} 請洽所屬營業員`;
  const queries = [
    { name: 'queryMarginEquity', oprn: 'GetCAFMAFun', outer: 'CAFMAFUNS', call: () => accounting.queryMarginEquity(FUTOPT),
      wrap: (t) => t, bad: { date: 'd', comp: '1590', sett: 1, curr: 'TWD' },
      badText: 'invalid type: string "1590", expected f64' },
    { name: 'closePositionRecord', oprn: 'GetOBBInvoi', outer: 'OBBINVOIS', call: () => accounting.closePositionRecord(FUTOPT, '20240101'),
      wrap: PARSE, bad: { date: 'd' }, badText: 'missing field `comp`' },
    { name: 'querySinglePosition', oprn: 'GetOBBPosit', outer: 'OBBPOSITS', call: () => accounting.querySinglePosition(FUTOPT),
      wrap: (t) => t, bad: { date: 'd', comp: 1, sett: 1, coli: 1, comm: 'c', symb: 's', exdt: 1, capu: 5, losh: 1, lots: 1, polt: 1 },
      badText: '5 parse CallPut to Enum error' },
    { name: 'queryHybridPosition', oprn: 'GetOBBPosit', outer: 'OBBPOSITS', call: () => accounting.queryHybridPosition(FUTOPT),
      wrap: (t) => t, bad: { date: 'd', comp: 1, sett: 1, coli: 1, symb: 's', exdt: 1, losh: 1, lots: 1, polt: 1 },
      badText: 'missing field `lino`' },
  ];
  const shapes = [
    { shape: 'no list', body: () => ({}), expect: () => ({ isSuccess: false, message: '查無資料' }) },
    { shape: 'list path, no inner list', body: (q) => ({ [q.outer]: {} }), expect: () => ({ isSuccess: false, message: '查無資料' }) },
    { shape: 'empty list', body: (q) => ({ [q.outer]: { [q.outer]: [] } }), expect: () => ({ isSuccess: true, data: [] }) },
    { shape: 'an object, not a list', body: (q) => ({ [q.outer]: { [q.outer]: {} } }),
      expect: (q) => ({ isSuccess: false, message: q.wrap('invalid type: map, expected a sequence') }) },
    { shape: 'an unreadable element', body: (q) => ({ [q.outer]: { [q.outer]: [q.bad] } }),
      expect: (q) => ({ isSuccess: false, message: q.wrap(q.badText) }) },
    { shape: 'a failing status', body: () => ({ TAStatus: { date: '', time: '', code: 9001, count: 0, cause: '查詢失敗', erro: '1' } }),
      expect: () => ({ isSuccess: false }) },
  ];
  for (const q of queries) {
    for (const s of shapes) {
      await script(q.oprn, s.body(q));
      const result = q.call();
      const expected = s.expect(q);
      if (expected.message === undefined && !expected.isSuccess) {
        assert.strictEqual(result.isSuccess, false, `${q.name}: ${s.shape}`);
        assert.strictEqual(typeof result.message, 'string', `${q.name}: ${s.shape}`);
        assert.ok(!('data' in result), `${q.name}: ${s.shape}`);
      } else {
        assert.deepStrictEqual(result, expected, `${q.name}: ${s.shape}`);
      }
    }
  }
  await sentFrames();
});

// ------------------------------------------------------------------ refusals

test('refusals: arguments thrown, accounts and overflows returned, nothing sent for a refused call', WATCHDOG, async () => {
  const named = (code, prefix) => (e) => e.code === code && e.message.startsWith(prefix);
  assert.throws(() => accounting.closePositionRecord(FUTOPT), named('StringExpected', 'argument 2 `startDate`: '));
  assert.throws(() => accounting.closePositionRecord(FUTOPT, 20240101), named('StringExpected', 'argument 2 `startDate`: '));
  assert.throws(() => accounting.closePositionRecord(FUTOPT, '20240101', 5), named('StringExpected', 'argument 3 `endDate`: '));
  throwsExactly(() => accounting.queryMarginEquity({ branchNo: '1590', account: '9876543', accountType: 'futopt' }),
    'InvalidArg', 'argument 1 `account`: Missing field `name`');
  throwsExactly(() => zelan.FutOptAccounting.prototype.queryMarginEquity.call(sdk.accounting, FUTOPT),
    'InvalidArg', 'Failed to unwrap exclusive reference of `JsFutOptAccounting` type from napi value');
  assert.throws(() => new zelan.FutOptAccounting().querySinglePosition(FUTOPT), (e) => e.code === 'GenericFailure');
  for (const call of [() => accounting.queryMarginEquity(STOCK), () => accounting.queryHybridPosition(STOCK),
    () => accounting.querySinglePosition({ ...FUTOPT, account: '0000000' }),
    () => accounting.closePositionRecord(STOCK, '20240101')]) {
    assert.deepStrictEqual(call(), { isSuccess: false, message: '帳號類別錯誤' });
  }
  assert.deepStrictEqual(await sentFrames(), []);

  // A figure out of a double's range is refused by name, never sent on as Infinity.
  await script('GetCAFMAFun', { CAFMAFUNS: { CAFMAFUNS: [{ date: 'd', comp: 1, sett: 1, curr: 'TWD',
    dbor500: 1e308, dbor900: 1e308 }] } });
  assert.deepStrictEqual(accounting.queryMarginEquity(FUTOPT),
    { isSuccess: false, message: 'amount overflow in `excessMargin`' });
  await sentFrames();
});

// ------------------------------------------------------------------ the sandbox gateway

test('the sandbox gateway answers the four queries', WATCHDOG, async () => {
  const gateway = await startSandbox({ args: ['--gateway'] });
  const { user } = await gateway.command({ cmd: 'gateway_user' });
  const own = new zelan.CoreSdk('futopt-accounting-gateway', 30, 2, `ws://127.0.0.1:${gateway.wsPort}/TASP/XCPXWS`);
  try {
    const login = own.login(user.personalId, user.password, user.certPath, user.certPass);
    assert.strictEqual(login.isSuccess, true, login.message);
    const account = login.data.find((a) => a.accountType === 'futopt');
    const fa = own.futoptAccounting;
    const equity = fa.queryMarginEquity(account);
    assert.strictEqual(equity.isSuccess, true, equity.message);
    assert.strictEqual(equity.data.length, 1);
    const e = equity.data[0];
    assert.strictEqual(e.todayBalance, e.yesterdayBalance + e.todayDeposit - e.todayWithdrawal
      + e.futRealizedPnl - e.todayTradingFee - e.todayTradingTax + e.receivablePremium - e.payablePremium);
    assert.strictEqual(e.todayEquity, e.todayBalance + e.futUnrealizedPnl + e.optValue);
    assert.strictEqual(e.excessMargin, e.todayEquity - e.initialMargin);
    const single = fa.querySinglePosition(account);
    assert.strictEqual(single.isSuccess, true, single.message);
    assert.strictEqual(single.data.length, 2);
    const hybrid = fa.queryHybridPosition(account);
    assert.strictEqual(hybrid.isSuccess, true, hybrid.message);
    assert.deepStrictEqual(hybrid.data.map((p) => [p.isSpread, p.spreads && p.spreads.length]), [[false, null], [true, 2]]);
    const closed = fa.closePositionRecord(account, '20240101');
    assert.strictEqual(closed.isSuccess, true, closed.message);
    assert.deepStrictEqual(closed.data.map((r) => [r.orderNo, r.transactionFee, r.tax]), [['F0003', 60, 91], ['O0004', 50, 5]]);
    const stock = login.data.find((a) => a.accountType === 'stock');
    assert.deepStrictEqual(fa.queryMarginEquity(stock), { isSuccess: false, message: '帳號類別錯誤' });
  } finally {
    own.logout();
    own.shutdown();
    await gateway.stop();
  }
});
