'use strict';
// The Accounting class against the sandbox gateway: the request bodies of
// every query, the result objects (key order, absent versus present, 64-bit
// totals), one table of reply shapes per method, the arguments that throw,
// and the plausible figures of the sandbox's gateway mode.
const test = require('node:test');
const assert = require('node:assert');

const zelan = require('../..');
const { startSandbox } = require('../../tools/sandbox/client');

const WATCHDOG = { timeout: 30000 };
const {
  ACCOUNT, splitFrame: splitFrameText, startScriptedSession, endScriptedSession,
} = require('./gateway_frames');
const OK_HEADER = { Z: 0, _code: 0 };
const EMPTY_TARGET = '查無資料';
const parseFailure = (reason) => `回傳格式解析失敗: 原因 ${reason} 請洽所屬營業員`;

// A request frame as its header object and its parsed body.
function splitFrame(text) {
  const { header, bodyText } = splitFrameText(text);
  return { header, body: JSON.parse(bodyText) };
}

// ---------------------------------------------------------------- scripted gateway

let sandbox;
let sdk;
let accounting;

async function sentFrames() {
  const { frames } = await sandbox.command({ cmd: 'records' });
  await sandbox.command({ cmd: 'clear' });
  return frames.filter((f) => f.type === 'text').map((f) => splitFrame(f.data));
}

const script = (oprn, body) => sandbox.command({ cmd: 'script', oprn, header: OK_HEADER, body });
const INFO_REPLY = {
  XBIFSINSS: { XBIFSINSS: [{ XPIGAUGES: { XPIGAUGES: [{ ggno: 3, ggdd: '20261212' }, { ggno: 1, ggdd: '20261211' }] } }] },
};

test.before(async () => {
  // Every query is answered (a query without an answer would wait for good).
  ({ sandbox, sdk } = await startScriptedSession('accounting-test', {
    answers: {
      RepXBIFSINS: INFO_REPLY,
      ...Object.fromEntries(['WktXBFTXAcc', 'RepXBBASLDR', 'MTMXPXFIAST', 'RepXBBOPLDR'].map((o) => [o, {}])),
    },
  }));
  accounting = sdk.accounting;
});

test.after(() => endScriptedSession(sandbox, sdk));

test('every query sends its own body, unsigned, with the account and the stock defaults', WATCHDOG, async () => {
  const common = { comp: '6460', sett: '1234567', clerk: '32800', domn: '1', sbdm: '0', _json: 1 };
  const calls = [
    ['inventories', [], 'WktXBFTXAcc', 'ICPXBF', { lino: '0', sess: '0', txcp: 'IK1SBB' }],
    ['bankRemain', [], 'RepXBBASLDR', 'ICPXBB', { asac: '0', txcp: '-' }],
    ['unrealizedGainsAndLoses', [], 'RepXBBASLDR', 'ICPXBB', { _oxtp: '301', asac: '0', txcp: 'ZLS' }],
    ['maintenance', [], 'MTMXPXFIAST', 'XCPRAL', { mode: '0', txcp: '1001', asac: '0', ptid: '1234567' }],
    ['querySettlement', ['3d'], 'RepXBBOPLDR', 'ICPXBB', { _oxtp: '300', asac: '0', peri: '5' }],
  ];
  for (const [method, args, oprn, intf, own] of calls) {
    accounting[method](ACCOUNT, ...args);
    const frames = await sentFrames();
    assert.strictEqual(frames.length, 1, method);
    assert.deepStrictEqual(frames[0].header, { _intf: intf, _oprn: oprn, _requestID: frames[0].header._requestID }, method);
    assert.deepStrictEqual(frames[0].body, { ...common, ...own }, method);
  }
  // The realized queries ask for the information date of 1101 first and
  // send it as both dates.
  for (const method of ['realizedGainsAndLoses', 'realizedGainsAndLosesSummary']) {
    accounting[method](ACCOUNT);
    const frames = await sentFrames();
    assert.deepStrictEqual(frames.map((f) => [f.header._intf, f.header._oprn]),
      [['ICPXBI', 'RepXBIFSINS'], ['ICPXBB', 'RepXBBOPLDR']], method);
    assert.deepStrictEqual(frames[0].body, { ...common, lino: '0', symb: '1101', _mref: '2' }, method);
    assert.deepStrictEqual(frames[1].body, {
      ...common, _oxtp: '301', asac: '0', peri: '9', txcp: 'QRN', agld: '20261211', date: '20261211',
    }, method);
  }
});

test('querySettlement sends period 5 for exactly "3d" and 0 for any other text', WATCHDOG, async () => {
  for (const range of ['3d', '0d', '3D', '7d', '', ' 3d']) accounting.querySettlement(ACCOUNT, range);
  const periods = (await sentFrames()).map((f) => f.body.peri);
  assert.deepStrictEqual(periods, ['5', '0', '0', '0', '0', '0']);
});

test('arguments that are not an account or a range throw and send nothing', WATCHDOG, async () => {
  assert.throws(() => accounting.querySettlement(ACCOUNT), /.+/);
  assert.throws(() => accounting.querySettlement(ACCOUNT, 3), /.+/);
  assert.throws(() => accounting.inventories({ ...ACCOUNT, name: undefined }), { message: 'argument 1 `account`: Missing field `name`' });
  assert.throws(() => accounting.bankRemain('6460-1234567'), /.+/);
  assert.throws(() => zelan.Accounting.prototype.inventories.call({}, ACCOUNT), /.+/);
  assert.throws(() => new zelan.Accounting().maintenance(ACCOUNT), { message: 'Accounting instance has no client' });
  assert.strictEqual((await sentFrames()).length, 0);
  for (const method of ['inventories', 'bankRemain', 'unrealizedGainsAndLoses', 'maintenance',
    'realizedGainsAndLoses', 'realizedGainsAndLosesSummary']) {
    assert.deepStrictEqual(accounting[method]({ ...ACCOUNT, account: '7654321' }),
      { isSuccess: false, message: '帳號類別錯誤' }, method);
  }
  assert.deepStrictEqual(accounting.querySettlement({ ...ACCOUNT, account: '7654321' }, '0d'),
    { isSuccess: false, message: '帳號類別錯誤' });
  assert.strictEqual((await sentFrames()).length, 0);
});

// One table of reply shapes per method: [name, reply body, expected result].
const INVENTORY = {
  date: '20261213', ptid: '1234567', comp: 6460, symb: '2330', fsno: 0,
  fsda: 1000, fsdo: 2000, fsdr: 3000, fsdm: 4000, fsdz: 5000, fsca: 6000, fsco: 7000, fscr: 8000, fscm: 9000,
  fsde: 5, fsdb: 6, fsdv: 7, fsdn: 8, fsdw: 9, fsce: 10, fscb: 11, fscv: 12, fscn: 13,
};
const INVENTORY_JS = {
  date: '20261213', account: '1234567', branchNo: '6460', stockNo: '2330', orderType: 'Stock',
  lastdayQty: 1000, buyQty: 2000, buyFilledQty: 3000, buyValue: 4000, todayQty: 5000, tradableQty: 6000,
  sellQty: 7000, sellFilledQty: 8000, sellValue: 9000,
  odd: { lastdayQty: 5, buyQty: 6, buyFilledQty: 7, buyValue: 8, todayQty: 9, tradableQty: 10, sellQty: 11, sellFilledQty: 12, sellValue: 13 },
};
const ZERO_ODD = Object.fromEntries(Object.keys(INVENTORY_JS.odd).map((k) => [k, 0]));
const inventoryReply = (list) => ({ XBFTXACC: { XBBACCFSS: { XBBACCFSS: list } } });

const bankReply = (list) => ({ XBBASLDRS: { XBBASLDRS: [{ XBBASLDRS: { XBBASLDRS: list } }] } });
const TWD = { comp: 6460, sett: '1234567', curr: 'TWD', dbor: 9007199254740991, dbpr: 120000 };
const NOT_SUPPORTED = '此帳戶之交割銀行不在銀行餘額查詢支援範圍，目前支援範圍請參閱官方文件或洽營業員';

const UNREALIZED = {
  date: '20261213', sett: '1234567', comp: 6460, symb: '2330', losh: 1, astr: 5, aspr: 35.25,
  asvs: 2000, assh: 1000, jodo30060: -1200, joco30060: 0,
};
const unrealizedReply = (list) => ({ XBBASLDRS: { XBBASLDRS: [{ XBBASSETS: { XBBASSETS: list } }] } });

const realizedReply = (list) => ({ XBBOPACCS: { XBBOPACCS: [{ XBBOPRNSS: { XBBOPRNSS: list } }] } });
const REALIZED = {
  date: '20261211', comp: 6460, sett: '1234567', symb: '2330', losh: 1, opsh: 1000, oppr: 10,
  astr: 0, XBBOPAST: [{ jodo10060: 500, joco10060: null }],
};

const SHAPES = {
  inventories: ['WktXBFTXAcc', [], [
    ['status only', {}, { isSuccess: true, data: [] }],
    ['XBFTXACC null', { XBFTXACC: null }, { isSuccess: true, data: [] }],
    ['no inner list', { XBFTXACC: { XBBACCFSS: {} } }, { isSuccess: true, data: [] }],
    ['empty list', inventoryReply([]), { isSuccess: true, data: [] }],
    ['cash and margin', inventoryReply([INVENTORY, { ...INVENTORY, fsno: 3 }]),
      { isSuccess: true, data: [INVENTORY_JS, { ...INVENTORY_JS, orderType: 'Margin', odd: ZERO_ODD }] }],
    ['list an object', inventoryReply({}), { isSuccess: false, message: parseFailure('invalid type: map, expected a sequence') }],
    ['second fails', inventoryReply([INVENTORY, { ...INVENTORY, fsda: 1.5 }]),
      { isSuccess: false, message: parseFailure('invalid type: floating point `1.5`, expected i32') }],
  ]],
  bankRemain: ['RepXBBASLDR', [], [
    ['USD then TWD', bankReply([{ ...TWD, curr: 'USD' }, TWD]), {
      isSuccess: true,
      data: { branchNo: '6460', account: '1234567', currency: 'TWD', balance: 9007199254740991, availableBalance: 120000 },
    }],
    ['no list', {}, { isSuccess: false, message: EMPTY_TARGET }],
    ['empty list', bankReply([]), { isSuccess: false, message: NOT_SUPPORTED }],
    ['twd in lower case', bankReply([{ ...TWD, curr: 'twd' }]), { isSuccess: false, message: NOT_SUPPORTED }],
    ['second TWD lacks dbor', bankReply([TWD, { ...TWD, dbor: undefined }]), { isSuccess: false, message: 'missing field `dbor`' }],
  ]],
  unrealizedGainsAndLoses: ['RepXBBASLDR', [], [
    ['status only', {}, { isSuccess: true, data: [] }],
    ['one', unrealizedReply([UNREALIZED]), {
      isSuccess: true,
      data: [{
        date: '20261213', account: '1234567', branchNo: '6460', stockNo: '2330', buySell: 'Buy',
        orderType: 'UnSupported', costPrice: 35.25, tradableQty: 2000, todayQty: 1000,
        unrealizedProfit: -1200, unrealizedLoss: 0,
      }],
    }],
    ['profit null', unrealizedReply([{ ...UNREALIZED, jodo30060: null }]),
      { isSuccess: false, message: parseFailure('invalid type: null, expected i32') }],
  ]],
  maintenance: ['MTMXPXFIAST', [], [
    ['status only', {}, { isSuccess: false, message: EMPTY_TARGET }],
    ['full', {
      XPXFIAST: {
        scvd: '20261212', ptid: '7777777', comp: 6460, dbor: 100, cror: 20, crpr: 5, scrn: 1.5,
        XPXFSINSS: { XPXFSINSS: [{ symb: '2317', cixx: 'M1', txtr: null }, { symb: '2330', cixx: 'M2', txtr: 3, dbba: 1.5, txsh: 2000 }] },
      },
    }, {
      isSuccess: true,
      data: {
        date: '20261212', branchNo: '6460', account: '7777777',
        maintenanceSummary: { marginValue: 100, shortsellValue: 20, marginLoanAmt: 5, maintenanceRatio: 1.5 },
        maintenanceDetail: [{ stockNo: '2317', orderNo: 'M1' },
          { stockNo: '2330', orderNo: 'M2', orderType: 'Margin', quantity: 2000, collateral: 1.5 }],
      },
    }],
    ['summary present but unreadable', { XPXFIAST: { dbor: 100, cror: 20, crpr: 5 } },
      { isSuccess: false, message: parseFailure('missing field `scrn`') }],
    ['ptid a number', { XPXFIAST: { ptid: 1 } }, { isSuccess: false, message: 'Maintenance Data Format Error' }],
  ]],
  querySettlement: ['RepXBBOPLDR', ['0d'], [
    ['status only', {}, { isSuccess: false, message: EMPTY_TARGET }],
    ['no ptid', { XBBOPACCS: { comp: 6460, XBBOPACCS: [] } }, { isSuccess: false, message: EMPTY_TARGET }],
    ['empty list', { XBBOPACCS: { ptid: '1234567', comp: -3, XBBOPACCS: [] } },
      { isSuccess: true, data: { account: { branchNo: '-3', account: '1234567' }, details: [] } }],
    ['a day with values and one without', {
      XBBOPACCS: {
        ptid: '1234567', comp: 6460,
        XBBOPACCS: [
          { date: '20261211', XBBOPLDRS: { XBBOPLDRS: [{ setd: '20261215', dbor1000: 100, curr: 'TWD' }] } },
          { date: '20261212', XBBOPLDRS: null },
        ],
      },
    }, {
      isSuccess: true,
      data: {
        account: { branchNo: '6460', account: '1234567' },
        details: [
          { date: '20261211', settlementDate: '20261215', sellSettlement: 100, totalBsValue: 0, totalFee: 0, totalTax: 0, totalSettlementAmount: 100, currency: 'TWD' },
          { date: '20261212' },
        ],
      },
    }],
    ['buy settlement negated', {
      XBBOPACCS: { ptid: '1', comp: 1, XBBOPACCS: [{ date: '1', XBBOPLDRS: { XBBOPLDRS: [{ setd: '1', cror1000: 1 }] } }] },
    }, { isSuccess: true, data: { account: { branchNo: '1', account: '1' }, details: [{ date: '1', settlementDate: '1', buySettlement: -1, totalBsValue: 0, totalFee: 0, totalTax: 0, totalSettlementAmount: -1 }] } }],
    ['values unreadable', {
      XBBOPACCS: { ptid: '1', comp: 1, XBBOPACCS: [{ date: '1', XBBOPLDRS: 'x' }] },
    }, { isSuccess: false, message: parseFailure('invalid type: string "x", expected struct Wrapper') }],
    ['reply a list of two', [1, 2], { isSuccess: false, message: 'invalid length 2, expected fewer elements in array' }],
  ]],
  realizedGainsAndLoses: ['RepXBBOPLDR', [], [
    ['status only', {}, { isSuccess: true, data: [] }],
    ['nothing at the pointer', { XBBOPACCS: { XBBOPACCS: [] } }, { isSuccess: true, data: [] }],
    ['one', realizedReply([REALIZED]), {
      isSuccess: true,
      data: [{
        date: '20261211', branchNo: '6460', account: '1234567', stockNo: '2330', buySell: 'Buy', filledQty: 1000,
        filledPrice: 10, orderType: 'Stock', realizedProfit: 500, realizedLoss: 0,
      }],
    }],
    ['list an object', realizedReply({}), { isSuccess: false, message: parseFailure('invalid type: map, expected a sequence') }],
    ['reply a text', 'x', { isSuccess: false, message: 'invalid type: string "x", expected struct RealizedResponse' }],
  ]],
};

test('each method turns every reply shape into its result', WATCHDOG, async () => {
  for (const [method, [oprn, args, cases]] of Object.entries(SHAPES)) {
    for (const [name, reply, expected] of cases) {
      await script(oprn, reply);
      const result = accounting[method](ACCOUNT, ...args);
      assert.deepStrictEqual(result, expected, `${method}: ${name}`);
      assert.deepStrictEqual(Object.keys(result), Object.keys(expected), `${method}: ${name}`);
      if (result.isSuccess) assert.deepStrictEqual(JSON.stringify(result.data), JSON.stringify(expected.data), `${method}: ${name} (key order)`);
    }
  }
  await sentFrames();
});

test('the realized summary groups by stock, side and order type', WATCHDOG, async () => {
  await script('RepXBBOPLDR', realizedReply([
    REALIZED,
    { ...REALIZED, comp: 9999, opsh: 2000, oppr: 13, XBBOPAST: [{ jodo10060: 0, joco10060: 200 }] },
    { ...REALIZED, astr: 10, opsh: 1000, oppr: 12 },
    { ...REALIZED, symb: '0050', opsh: 0, oppr: 150, XBBOPAST: [] },
  ]));
  const result = accounting.realizedGainsAndLosesSummary(ACCOUNT);
  assert.strictEqual(result.isSuccess, true, result.message);
  const row = (stockNo, orderType, filledQty, filledAvgPrice, realizedProfitAndLoss) => ({
    startDate: '20261211', endDate: '20261211', branchNo: '6460', account: '1234567', stockNo,
    buySell: 'Buy', orderType, filledQty, filledAvgPrice, realizedProfitAndLoss,
  });
  const byKey = (a, b) => `${a.stockNo}${a.orderType}`.localeCompare(`${b.stockNo}${b.orderType}`);
  assert.deepStrictEqual([...result.data].sort(byKey), [
    row('0050', 'Stock', 0, 0, 0), row('2330', 'DayTrade', 1000, 12, 500), row('2330', 'Stock', 3000, 12, 300),
  ].sort(byKey));
  for (const r of result.data) assert.deepStrictEqual(Object.keys(r), Object.keys(row('', '', 0, 0, 0)));
  await sentFrames();
});

test('a failing information query is the realized queries\' failure and sends nothing more', WATCHDOG, async () => {
  const cases = [
    [{ XBIFSINSS: { XBIFSINSS: [{ XPIGAUGES: { XPIGAUGES: [{ ggno: 3, ggdd: '1' }] } }] } }, '無資料'],
    [{}, EMPTY_TARGET],
    [{ TAStatus: { code: 9001, erro: '1', cause: 'x' }, XBIFSINSS: INFO_REPLY.XBIFSINSS }, null],
  ];
  for (const [reply, message] of cases) {
    await script('RepXBIFSINS', reply);
    for (const method of ['realizedGainsAndLoses', 'realizedGainsAndLosesSummary']) {
      const result = accounting[method](ACCOUNT);
      assert.strictEqual(result.isSuccess, false, method);
      if (message !== null) assert.strictEqual(result.message, message, method);
    }
    const oprns = (await sentFrames()).map((f) => f.header._oprn);
    assert.deepStrictEqual(oprns, ['RepXBIFSINS', 'RepXBIFSINS']);
  }
  await script('RepXBIFSINS', INFO_REPLY);
});

// ---------------------------------------------------------------- gateway mode

test('the sandbox gateway answers every query with plausible figures', WATCHDOG, async () => {
  const gateway = await startSandbox({ args: ['--gateway'] });
  const { user } = await gateway.command({ cmd: 'gateway_user' });
  const sdk2 = new zelan.CoreSdk('accounting-gateway', 30, 2, `ws://127.0.0.1:${gateway.wsPort}/TASP/XCPXWS`);
  try {
    const login = sdk2.login(user.personalId, user.password, user.certPath, user.certPass);
    assert.strictEqual(login.isSuccess, true, login.message);
    const account = login.data.find((a) => a.accountType === 'stock');
    const a = sdk2.accounting;

    const inventories = a.inventories(account);
    assert.strictEqual(inventories.isSuccess, true, inventories.message);
    assert.ok(inventories.data.length > 0);
    for (const p of inventories.data) assert.deepStrictEqual(Object.keys(p), Object.keys(INVENTORY_JS));

    const bank = a.bankRemain(account);
    assert.strictEqual(bank.isSuccess, true, bank.message);
    assert.strictEqual(bank.data.currency, 'TWD');
    assert.ok(bank.data.availableBalance <= bank.data.balance);

    const unrealized = a.unrealizedGainsAndLoses(account);
    assert.strictEqual(unrealized.isSuccess, true, unrealized.message);
    assert.ok(unrealized.data.length > 0);

    const maintenance = a.maintenance(account);
    assert.strictEqual(maintenance.isSuccess, true, maintenance.message);
    assert.strictEqual(maintenance.data.account, account.account);
    assert.ok(maintenance.data.maintenanceSummary.maintenanceRatio > 130);

    const settlement = a.querySettlement(account, '3d');
    assert.strictEqual(settlement.isSuccess, true, settlement.message);
    assert.deepStrictEqual(settlement.data.account, { branchNo: account.branchNo, account: account.account });
    assert.strictEqual(settlement.data.details.length, 3);
    for (const d of settlement.data.details.filter((x) => 'totalSettlementAmount' in x)) {
      assert.strictEqual(d.totalSettlementAmount, d.sellSettlement + d.buySettlement);
      assert.strictEqual(d.totalFee, d.buyFee + d.sellFee);
    }
    assert.strictEqual(a.querySettlement(account, '0d').data.details.length, 1);

    const realized = a.realizedGainsAndLoses(account);
    assert.strictEqual(realized.isSuccess, true, realized.message);
    assert.ok(realized.data.length > 0);
    const summary = a.realizedGainsAndLosesSummary(account);
    assert.strictEqual(summary.isSuccess, true, summary.message);
    const total = (rows, f) => rows.reduce((s, r) => s + f(r), 0);
    assert.strictEqual(total(summary.data, (r) => r.realizedProfitAndLoss),
      total(realized.data, (r) => r.realizedProfit - r.realizedLoss));
    assert.ok(summary.data.length < realized.data.length);
  } finally {
    sdk2.logout();
    sdk2.shutdown();
    await gateway.stop();
  }
});
