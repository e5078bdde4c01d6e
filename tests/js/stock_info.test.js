'use strict';
// The Stock class's information, quote, reservation and transfer methods
// against the sandbox gateway: the request bodies (exact keys, texts and
// numbers), the refusals that send nothing, one table of reply shapes per
// method with the key order of every result, the arguments that throw, and
// the sandbox's gateway mode.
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
const EMPTY_DATA = '無資料';
const parseFailure = (reason) => `回傳格式解析失敗: 原因 ${reason} 請洽所屬營業員`;

function splitFrame(text) {
  const { header, bodyText } = splitFrameText(text);
  return { header, body: JSON.parse(bodyText) };
}

let sandbox;
let sdk;
let stock;

async function sentFrames() {
  const { frames } = await sandbox.command({ cmd: 'records' });
  await sandbox.command({ cmd: 'clear' });
  return frames.filter((f) => f.type === 'text').map((f) => splitFrame(f.data));
}

const script = (oprn, body) => sandbox.command({ cmd: 'script', oprn, header: OK_HEADER, body });
const ANSWERED = ['RepXBIFSINS', 'GetNFSLists', 'JetXPJDXJOB', 'VetXBFTXORD', 'LetXBFTXORD'];

// Today in UTC, as the quote requests send it.
const utcToday = () => new Date().toISOString().slice(0, 10).replace(/-/g, '');

test.before(async () => {
  ({ sandbox, sdk } = await startScriptedSession('stock-info-test', {
    answers: Object.fromEntries(ANSWERED.map((oprn) => [oprn, {}])),
  }));
  stock = sdk.stock;
});

test.after(() => endScriptedSession(sandbox, sdk));

test('every method sends exactly its own body, unsigned', WATCHDOG, async () => {
  const common = { comp: '6460', sett: '1234567', clerk: '32800', domn: '1', sbdm: '0', _json: 1 };
  const date = utcToday();
  const calls = [
    ['daytradeAndStockInfo', ['2330'], 'ICPXBI', 'RepXBIFSINS', { ...common, lino: '0', symb: '2330', _mref: '2' }],
    ['marginQuota', [' 2330 '], 'ICPXBI', 'RepXBIFSINS', { ...common, lino: '0', symb: ' 2330 ', _mref: '2' }],
    ['querySymbolQuote', ['2330'], 'TASBSComMgmt', 'GetNFSLists', { ...common, lino: '0', symb: '2330', date }],
    ['querySymbolQuote', ['2330', 'Fixing'], 'TASBSComMgmt', 'GetNFSLists', { ...common, lino: '30', symb: '2330', date }],
    ['querySymbolQuote', ['2330', 'IntradayOdd'], 'TASBSComMgmt', 'GetNFSLists', { ...common, lino: '20', symb: '2330', date }],
    ...[[[], '0', ',[0]@JSON'], [[null, []], '0', ',[]@JSON'], [['Common', ['Stock']], '0', ',[0]@JSON'],
      [['Fixing', ['CovertBond', 'Stock']], '30', ',[1,0]@JSON'], [['IntradayOdd', ['EtfAndEtn', 'EtfAndEtn']], '20', ',[3,3]@JSON'],
    ].map(([args, lino, revi]) => ['querySymbolSnapshot', args, 'XCPRAL', 'JetXPJDXJOB', {
      domn: '1', peri: '0', date, lino, mode: '2', comp: '0', ptid: 'PUBLIC', file: 'LISTS', revi, jdst: '0', _json: 1,
    }]),
    ['reserveCash', [1000], 'ICPXBF', 'VetXBFTXORD', { ...common, _form: '100', lino: '100', symb: 'TWD', txsh: '1000' }],
    ['queryReserves', [], 'ICPXBF', 'LetXBFTXORD', { ...common, _form: '100', _oxtz: '120' }],
    ['reserveStock', ['2330', 1500], 'ICPXBF', 'VetXBFTXORD', { ...common, _form: '110', lino: '100', symb: '2330', txsh: '1500' }],
    ['reserveStock', ['', 9007199254740991], 'ICPXBF', 'VetXBFTXORD', { ...common, _form: '110', lino: '100', symb: '', txsh: '9007199254740991' }],
    ['queryReservedStocks', [], 'ICPXBF', 'LetXBFTXORD', { ...common, _form: '110' }],
    ['transferStock', ['9A95', '0001234', '2330', 1], 'ICPXBF', 'VetXBFTXORD', {
      ...common, _form: '120', symb: '2330', txsh: '1', op_b: '9A95', op_a: '0001234',
    }],
    ['queryTransfers', [], 'ICPXBF', 'LetXBFTXORD', { ...common, _form: '120', _oxtp: '0' }],
    ['queryTransfers', [null, '20261231'], 'ICPXBF', 'LetXBFTXORD', { ...common, _form: '120', _oxtp: '0', rtdt: '20261231' }],
    ['queryTransfers', ['2026/12/01', undefined, '2330'], 'ICPXBF', 'LetXBFTXORD', {
      ...common, _form: '120', _oxtp: '0', date: '2026/12/01', symb: '2330',
    }],
    ['queryTransferInventory', [], 'ICPXBF', 'LetXBFTXORD', { ...common, _form: '120', _oxtp: '120' }],
  ];
  for (const [method, args, intf, oprn, body] of calls) {
    stock[method](ACCOUNT, ...args);
    const frames = await sentFrames();
    const what = `${method}(${JSON.stringify(args)})`;
    assert.strictEqual(frames.length, 1, what);
    assert.deepStrictEqual(frames[0].header, { _intf: intf, _oprn: oprn, _requestID: frames[0].header._requestID }, what);
    assert.deepStrictEqual(frames[0].body, body, what);
  }
});

test('refused values return their message and send nothing', WATCHDOG, async () => {
  const cases = [
    ['reserveCash', [0], '預繳金額必須大於 0，收到 0'],
    ['reserveCash', [-5], '預繳金額必須大於 0，收到 -5'],
    ['reserveStock', ['2330', 0], '圈券股數必須大於 0，收到 0'],
    ['reserveStock', ['2330', -1000], '圈券股數必須大於 0，收到 -1000'],
    ['transferStock', ['9A95', '0001234', '2330', 0], '匯撥股數必須大於 0，收到 0'],
    ['transferStock', ['9A95', '0001234', '2330', -1], '匯撥股數必須大於 0，收到 -1'],
    ['querySymbolQuote', ['2330', 'Odd'], '不支援此 MarketType'],
    ['querySymbolQuote', ['2330', 'Emg'], '不支援此 MarketType'],
    ['querySymbolQuote', ['2330', 'EmgOdd'], '不支援此 MarketType'],
    ['querySymbolSnapshot', ['UnSupported'], '不支援此 MarketType'],
    ['querySymbolSnapshot', ['Odd', ['Stock']], '不支援此 MarketType'],
  ];
  for (const [method, args, message] of cases) {
    const result = stock[method](ACCOUNT, ...args);
    assert.deepStrictEqual(result, { isSuccess: false, message }, `${method}(${args})`);
    assert.deepStrictEqual(Object.keys(result), ['isSuccess', 'message']);
  }
  // A quantity that is not a whole number, or beyond 64 bits, is refused by
  // the binding as every whole-number argument is (never cut to 2 or 0).
  for (const [quantity, shown] of [[2.9, '2.9'], [0.5, '0.5'], [NaN, 'NaN'], [Infinity, 'Infinity'],
    [1e21, '1e+21']]) {
    assert.throws(() => stock.transferStock(ACCOUNT, '9A95', '0001234', '2330', quantity),
      (err) => err instanceof RangeError && err.code === 'InvalidArg' && err.message ===
        `argument 5 \`quantity\`: expected a whole number for a 64-bit integer, received Number(${shown})`,
      shown);
  }
  // The account is checked before the value.
  const other = { ...ACCOUNT, account: '7654321' };
  for (const [method, args] of [['reserveCash', [0]], ['transferStock', ['1', '2', '3', 0]], ['querySymbolQuote', ['1', 'Odd']],
    ['querySymbolSnapshot', []], ['daytradeAndStockInfo', ['1']], ['marginQuota', ['1']], ['queryTransfers', []]]) {
    assert.deepStrictEqual(stock[method](other, ...args), { isSuccess: false, message: '帳號類別錯誤' }, method);
  }
  assert.strictEqual((await sentFrames()).length, 0);
});

test('arguments of the wrong type throw before anything is sent', WATCHDOG, async () => {
  const throwing = [
    ['reserveCash', ['1000']],
    ['reserveCash', [1000.5]],
    ['reserveStock', [2330, 1000]],
    ['reserveStock', ['2330', 2000.9]],
    ['transferStock', ['9A95', '0001234', '2330', '1']],
    ['transferStock', ['9A95', '0001234', '2330']],
    ['queryTransfers', [20261201]],
    ['querySymbolQuote', ['2330', 'common']],
    ['querySymbolSnapshot', ['Common', 'Stock']],
    ['querySymbolSnapshot', ['Common', ['Stock', 'stock']]],
    ['daytradeAndStockInfo', [2330]],
    ['marginQuota', []],
  ];
  for (const [method, args] of throwing) assert.throws(() => stock[method](ACCOUNT, ...args), /.+/, `${method}(${args})`);
  assert.throws(() => stock.queryReserves({ ...ACCOUNT, name: undefined }), { message: 'argument 1 `account`: Missing field `name`' });
  assert.strictEqual((await sentFrames()).length, 0);
});

// ---------------------------------------------------------------- reply shapes

const gaugeReply = (list) => ({ XBIFSINSS: { XBIFSINSS: [{ XPIGAUGES: { XPIGAUGES: list } }] } });
const QUOTE = {
  mark: 'TAIEX', symb: '2330', bord: '3', lino: 20, shar: 1, refe: 580, txun: 1, time: '093001',
  snul: 638, snll: 522, snop: 581, snhi: 590, snlo: 575, sndp: 585.5, snvo: 12345678901, sntn: 3, sntu: 4,
  sndv: 5, sndt: 6, sndm: 7, snbp: 585, snbv: 8, snap: 586, snav: 9, other: 'ignored',
};
const QUOTE_JS = {
  market: 'TAIEX', symbol: '2330', istibOrPsb: true, marketType: 'IntradayOdd', status: 1, referencePrice: 580,
  unit: 1, updateTime: '093001', limitupPrice: 638, limitdownPrice: 522, openPrice: 581, highPrice: 590,
  lowPrice: 575, lastPrice: 585.5, totalVolume: 12345678901, totalTransaction: 3, totalValue: 4, lastSize: 5,
  lastTransaction: 6, lastValue: 7, bidPrice: 585, bidVolume: 8, askPrice: 586, askVolume: 9,
};
const BARE_QUOTE = { mark: 'TAIEX', symb: '2317', bord: '03', lino: 10, txun: 1000, time: '0930' };
const BARE_QUOTE_JS = { market: 'TAIEX', symbol: '2317', istibOrPsb: false, marketType: 'UnDefined', unit: 1000, updateTime: '0930' };
const xbf = (node) => ({ XBFTXORDS: node });
const xbfList = (list) => xbf({ XBFTXORDS: list });
const TRANSFER = { txse: '7', txdt: '20261213', txtm: '101010', symb: '2330', txsh: 1000, op_b: '9A95', op_a: '0001234', txst: 2 };
const TRANSFER_JS = {
  seqNo: '7', date: '20261213', time: '101010', stockNo: '2330', quantity: 1000, targetBranchNo: '9A95',
  targetAccount: '0001234', status: 2,
};
const BARE_TRANSFER_JS = { seqNo: '', date: '', time: '', stockNo: '2330', quantity: 0, targetBranchNo: '', targetAccount: '', status: 0 };
const LIST_SHAPES = (item, itemJs, bareJs) => [
  ['status only', {}, { isSuccess: true, data: [] }],
  ['node a text', xbf('x'), { isSuccess: true, data: [] }],
  ['list missing', xbf({}), { isSuccess: true, data: [] }],
  ['list null', xbfList(null), { isSuccess: true, data: [] }],
  ['one object', xbfList(item), { isSuccess: true, data: [itemJs] }],
  ['an array', xbfList([item, { symb: '2330' }]), { isSuccess: true, data: [itemJs, bareJs] }],
  ['second without symb', xbfList([item, { txsh: 1 }]), { isSuccess: false, message: parseFailure('missing field `symb`') }],
  ['list a text', xbfList('none'), { isSuccess: false, message: parseFailure('invalid type: string "none", expected a sequence') }],
  ['list a number', xbfList(0), { isSuccess: false, message: parseFailure('invalid type: integer `0`, expected a sequence') }],
  ['list a boolean', xbfList(true), { isSuccess: false, message: parseFailure('invalid type: boolean `true`, expected a sequence') }],
];

const SHAPES = {
  daytradeAndStockInfo: ['RepXBIFSINS', ['2330'], [
    ['no path', {}, { isSuccess: false, message: EMPTY_TARGET }],
    ['only margin entries', gaugeReply([{ ggno: 3, ggdd: '1' }]), { isSuccess: false, message: EMPTY_DATA }],
    ['empty list', gaugeReply([]), { isSuccess: false, message: EMPTY_DATA }],
    ['one entry', gaugeReply([{ ggno: 1, symb: '2330', ggdd: 'D', ggso: 1, ggsr: 2, gglo: 3, gglr: 4, ggif: 5, ggax: 0 }]), {
      isSuccess: true,
      data: {
        stockNo: '2330', date: 'D', daytradeOrigQuota: 1, daytradeTradableQuota: 2, precollectSingle: 3,
        precollectAccumulate: 4, status: 5, dispositionStatus: '0',
      },
    }],
    ['two merged', gaugeReply([{ ggno: 1, ggdd: 'D1', ggso: 10, ggsr: 9 }, { ggno: 2, symb: 'X', ggdd: 'D2', gglo: 7, gglr: 8, ggax: 'A' }]), {
      isSuccess: true,
      data: { date: 'D1', daytradeOrigQuota: 10, daytradeTradableQuota: 9, precollectSingle: 7, precollectAccumulate: 8, dispositionStatus: '"A"' },
    }],
    ['an entry without ggdd', gaugeReply([{ ggno: 1 }]), { isSuccess: false, message: 'missing field `ggdd`' }],
    ['an entry without ggno', gaugeReply([{ ggdd: '1' }]), { isSuccess: false, message: 'missing field `ggno`' }],
    ['list an object', gaugeReply({}), { isSuccess: false, message: 'invalid type: map, expected a sequence' }],
  ]],
  marginQuota: ['RepXBIFSINS', ['2330'], [
    ['no path', {}, { isSuccess: false, message: EMPTY_TARGET }],
    ['no margin entry', gaugeReply([{ ggno: 1, ggdd: '1' }]), { isSuccess: false, message: EMPTY_DATA }],
    ['date only', gaugeReply([{ ggno: 1 }, { ggno: 3, ggdd: 'M' }]), { isSuccess: true, data: { date: 'M' } }],
    ['the first of two', gaugeReply([{ ggno: 3, symb: '2330', ggdd: 'M', ggso: 1, ggsr: 2, gglo: 3, gglr: 4, gglx: 60, ggsx: 90 }, { ggno: 3, ggdd: 'N' }]), {
      isSuccess: true,
      data: {
        stockNo: '2330', date: 'M', shortsellOrigQuota: 1, shortsellTradableQuota: 2, marginOrigQuota: 3,
        marginTradableQuota: 4, marginRatio: 60, shortRatio: 90,
      },
    }],
    ['a margin entry without ggdd', gaugeReply([{ ggno: 3 }]), { isSuccess: false, message: 'missing field `ggdd`' }],
  ]],
  querySymbolQuote: ['GetNFSLists', ['2330'], [
    ['no quote', {}, { isSuccess: false, message: EMPTY_TARGET }],
    ['full', { NFSLISTS: QUOTE }, { isSuccess: true, data: QUOTE_JS }],
    ['required only', { NFSLISTS: BARE_QUOTE }, { isSuccess: true, data: BARE_QUOTE_JS }],
    ['bord a number', { NFSLISTS: { ...BARE_QUOTE, bord: 3 } }, { isSuccess: false, message: 'invalid type: integer `3`, expected a string' }],
    ['without mark', { NFSLISTS: { ...BARE_QUOTE, mark: undefined } }, { isSuccess: false, message: 'missing field `mark`' }],
  ]],
  querySymbolSnapshot: ['JetXPJDXJOB', [], [
    ['no list', {}, { isSuccess: false, message: EMPTY_TARGET }],
    ['inner not a list', { NFSLISTSS: { NFSLISTSS: {} } }, { isSuccess: false, message: EMPTY_TARGET }],
    ['empty', { NFSLISTSS: { NFSLISTSS: [] } }, { isSuccess: true, data: [] }],
    ['two', { NFSLISTSS: { NFSLISTSS: [QUOTE, BARE_QUOTE] } }, { isSuccess: true, data: [QUOTE_JS, BARE_QUOTE_JS] }],
    ['second without time', { NFSLISTSS: { NFSLISTSS: [QUOTE, { ...BARE_QUOTE, time: undefined }] } },
      { isSuccess: false, message: 'missing field `time`' }],
  ]],
  reserveCash: ['VetXBFTXORD', [1000], [
    ['no node', {}, { isSuccess: false, message: EMPTY_TARGET }],
    ['full', xbf({ txse: '1', txdt: '20261213', txtm: '0930', comp: 6460, sett: '1234567', symb: 'TWD', txsh: 1000, txst: 1 }), {
      isSuccess: true,
      data: { seqNo: '1', date: '20261213', time: '0930', branchNo: '6460', account: '1234567', currency: 'TWD', amount: 1000, status: 1 },
    }],
    ['defaults', xbf({ comp: 64.5, sett: '1' }), {
      isSuccess: true, data: { seqNo: '', date: '', time: '', branchNo: '64.5', account: '1', currency: '', amount: 0, status: 0 },
    }],
    ['comp a string', xbf({ comp: '6460', sett: '1' }), { isSuccess: false, message: parseFailure('invalid type: string "6460", expected f64') }],
    ['without sett', xbf({ comp: 6460 }), { isSuccess: false, message: parseFailure('missing field `sett`') }],
  ]],
  queryReserves: ['LetXBFTXORD', [], [
    ['no node', {}, { isSuccess: false, message: EMPTY_TARGET }],
    ['with detail entries', xbf({ comp: 6460, sett: '1', txsh: 5, txks: 1, txxs: 2, XBFTXORDS: [{ bad: true }] }), {
      isSuccess: true, data: { branchNo: '6460', account: '1', currency: '', reservedAmount: 5, returnedAmount: 1, orderedAmount: 2 },
    }],
    ['txks null', xbf({ comp: 6460, sett: '1', txks: null }), { isSuccess: false, message: parseFailure('invalid type: null, expected i64') }],
  ]],
  reserveStock: ['VetXBFTXORD', ['2330', 1000], [
    ['no node', {}, { isSuccess: false, message: EMPTY_TARGET }],
    ['full', xbf({ txse: '3', symb: '2330', txsh: 1000 }), { isSuccess: true, data: { seqNo: '3', stockNo: '2330', reservedShare: 1000 } }],
    ['symb only', xbf({ symb: '2330' }), { isSuccess: true, data: { seqNo: '', stockNo: '2330', reservedShare: 0 } }],
    ['without symb', xbf({ txse: '3' }), { isSuccess: false, message: parseFailure('missing field `symb`') }],
  ]],
  queryReservedStocks: ['LetXBFTXORD', [], LIST_SHAPES({ symb: '2330', mark: 'TAISDAQ', txsh: 2000 },
    { stockNo: '2330', market: 'Taisdaq', reservedShare: 2000 }, { stockNo: '2330', market: 'Unsupported', reservedShare: 0 })],
  transferStock: ['VetXBFTXORD', ['9A95', '0001234', '2330', 1000], [
    ['no node', {}, { isSuccess: false, message: EMPTY_TARGET }],
    ['full', xbf(TRANSFER), { isSuccess: true, data: TRANSFER_JS }],
    ['symb only', xbf({ symb: '2330' }), { isSuccess: true, data: BARE_TRANSFER_JS }],
    ['txsh a fraction', xbf({ symb: '2330', txsh: 1.5 }), { isSuccess: false, message: parseFailure('invalid type: floating point `1.5`, expected i64') }],
  ]],
  queryTransfers: ['LetXBFTXORD', [], LIST_SHAPES(TRANSFER, TRANSFER_JS, BARE_TRANSFER_JS)],
  queryTransferInventory: ['LetXBFTXORD', [], LIST_SHAPES({ symb: '2330', mark: 'OTHER', txsh: 3 },
    { stockNo: '2330', market: 'Unsupported', availableShare: 3 }, { stockNo: '2330', market: 'Unsupported', availableShare: 0 })],
};

test('each method turns every reply shape into its result', WATCHDOG, async () => {
  for (const [method, [oprn, args, cases]] of Object.entries(SHAPES)) {
    for (const [name, reply, expected] of cases) {
      await script(oprn, reply);
      const result = stock[method](ACCOUNT, ...args);
      assert.deepStrictEqual(result, expected, `${method}: ${name}`);
      assert.deepStrictEqual(Object.keys(result), Object.keys(expected), `${method}: ${name}`);
      if (result.isSuccess) {
        assert.strictEqual(JSON.stringify(result.data), JSON.stringify(expected.data), `${method}: ${name} (key order)`);
      }
    }
  }
  const failed = { TAStatus: { date: '20261213', time: '093000', code: 1, count: 0, erro: '1', cause: '[E99]系統忙碌' } };
  for (const [method, [oprn, args]] of Object.entries(SHAPES)) {
    await script(oprn, failed);
    const result = stock[method](ACCOUNT, ...args);
    assert.strictEqual(result.isSuccess, false, method);
    assert.deepStrictEqual(result, { isSuccess: false, message: '[E99]系統忙碌' }, method);
  }
  for (const oprn of ANSWERED) await script(oprn, {});
  await sentFrames();
});

// ---------------------------------------------------------------- gateway mode

test('the sandbox gateway answers every method with plausible figures', WATCHDOG, async () => {
  const gateway = await startSandbox({ args: ['--gateway'] });
  const { user } = await gateway.command({ cmd: 'gateway_user' });
  const sdk2 = new zelan.CoreSdk('stock-info-gateway', 30, 2, `ws://127.0.0.1:${gateway.wsPort}/TASP/XCPXWS`);
  try {
    const login = sdk2.login(user.personalId, user.password, user.certPath, user.certPass);
    assert.strictEqual(login.isSuccess, true, login.message);
    const account = login.data.find((a) => a.accountType === 'stock');
    const s = sdk2.stock;
    const ok = (result, what) => {
      assert.strictEqual(result.isSuccess, true, `${what}: ${result.message}`);
      return result.data;
    };

    const info = ok(s.daytradeAndStockInfo(account, '2330'), 'daytradeAndStockInfo');
    assert.strictEqual(info.stockNo, '2330');
    assert.match(info.date, /^\d{8}$/);
    assert.ok(info.daytradeTradableQuota <= info.daytradeOrigQuota);
    const margin = ok(s.marginQuota(account, '2330'), 'marginQuota');
    assert.ok(margin.marginTradableQuota <= margin.marginOrigQuota);
    assert.strictEqual(margin.marginRatio, 60);

    const quote = ok(s.querySymbolQuote(account, '2330'), 'querySymbolQuote');
    assert.strictEqual(quote.symbol, '2330');
    assert.strictEqual(quote.marketType, 'Common');
    assert.ok(quote.limitdownPrice <= quote.lastPrice && quote.lastPrice <= quote.limitupPrice);
    assert.deepStrictEqual(s.querySymbolQuote(account, '9999'), { isSuccess: false, message: EMPTY_TARGET });
    const fixing = ok(s.querySymbolQuote(account, '2330', 'Fixing'), 'fixing quote');
    assert.strictEqual(fixing.marketType, 'Fixing');
    assert.strictEqual(fixing.lastPrice, undefined);
    const etfs = ok(s.querySymbolSnapshot(account, 'Common', ['EtfAndEtn']), 'querySymbolSnapshot');
    assert.deepStrictEqual(etfs.map((q) => q.symbol), ['0050', '00679B']);
    assert.ok(ok(s.querySymbolSnapshot(account), 'snapshot').length >= 4);

    const cash = ok(s.reserveCash(account, 50000), 'reserveCash');
    assert.deepStrictEqual([cash.currency, cash.amount, cash.branchNo], ['TWD', 50000, String(account.branchNo)]);
    assert.strictEqual(ok(s.queryReserves(account), 'queryReserves').reservedAmount, 50000);
    ok(s.reserveStock(account, '2330', 1000), 'reserveStock');
    assert.deepStrictEqual(ok(s.queryReservedStocks(account), 'queryReservedStocks'),
      [{ stockNo: '2330', market: 'Taiex', reservedShare: 1000 }]);
    const refused = s.reserveStock(account, '2330', 5000);
    assert.strictEqual(refused.isSuccess, false);

    const before = ok(s.queryTransferInventory(account), 'queryTransferInventory');
    const held = before.find((i) => i.stockNo === '2317').availableShare;
    const transfer = ok(s.transferStock(account, '6460', '0054321', '2317', 1000), 'transferStock');
    assert.deepStrictEqual([transfer.stockNo, transfer.quantity, transfer.targetBranchNo, transfer.targetAccount],
      ['2317', 1000, '6460', '0054321']);
    const after = ok(s.queryTransferInventory(account), 'inventory after');
    assert.strictEqual(after.find((i) => i.stockNo === '2317').availableShare, held - 1000);
    const transfers = ok(s.queryTransfers(account, null, null, '2317'), 'queryTransfers');
    assert.deepStrictEqual(transfers, [transfer]);
    assert.deepStrictEqual(ok(s.queryTransfers(account, null, null, '2330'), 'none of 2330'), []);

    // The realized queries take their trading date from the same answer.
    ok(sdk2.accounting.realizedGainsAndLoses(account), 'realizedGainsAndLoses');
  } finally {
    sdk2.logout();
    sdk2.shutdown();
    await gateway.stop();
  }
});
