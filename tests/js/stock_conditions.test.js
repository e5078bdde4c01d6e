'use strict';
// The single and multi-condition methods of Stock against the sandbox: the
// tunnel frame (header, signed body, the "request" text byte for byte), the
// refusals returned before anything is sent, the judging of the web API's
// answer, and the sandbox gateway's own answer.
const test = require('node:test');
const assert = require('node:assert');

const { startSandbox } = require('../../tools/sandbox/client');
const { ACCOUNT, PERSONAL_ID, sentFrames, scriptedLogin, script, verifiedBody, utcDate } =
  require('./gateway_frames');

const WATCHDOG = { timeout: 30000 };
const PLACE = 'AtxXBFTXORD';

let sandbox;
let sdk;
let stock;

const START = utcDate();
const END = utcDate(30);
const EMPTY_SYMBOL = 'Symbol should not be null and empty. Please recheck the symbol input.';

const CONDITION = {
  marketType: 'Reference', symbol: '2330', trigger: 'MatchedPrice', triggerValue: '580.5',
  comparison: 'GreaterThanOrEqual',
};
const ORDER = {
  buySell: 'Buy', symbol: '2330', price: '580.5', quantity: 2000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
};
const TPSL = {
  stopSign: 'UntilEnd',
  tp: { timeInForce: 'ROD', priceType: 'Limit', orderType: 'Stock', targetPrice: '640', price: '640' },
  sl: { timeInForce: 'ROD', priceType: 'Market', orderType: 'Stock', targetPrice: '520.355' },
  endDate: END.replace(/\//g, ''),
  intraday: false,
};

function answer(replyCode, guid, advisory = '') {
  return { RESPONSE: { SmartOrderResponse: guid === undefined ? {} : { GUID: guid }, reply: { replyCode, advisory } } };
}

// The content of the order above, for the account of the test login.
function content(fields = {}) {
  const c = {
    ID: PERSONAL_ID, IPAddress: '127.0.0.1', InputMark: '0', acno: '1234567', amount: 0, buySell: 'B',
    convertKind: '0', convertValue: 0, dayTradeID: '', diff: 0, leadingCode: '01', marketType: 'T',
    notify: 'O', offsetType: ' ', orderCond: ' ', orderKind: '0', price: 58050, priceMark: '0',
    stockNos: 2, stockNosLimit: 0, telNo: 0, ticketID: '2330', unit: '6460', ...fields,
  };
  return `{${Object.keys(c).sort().map((k) => `${JSON.stringify(k)}:${JSON.stringify(c[k])}`).join(',')}}`;
}

function contract({ kind = '1301', level = '0', sc1, si1, sc2, si2, end = END, stop = 'F' }) {
  return `{"autoCancelMark":"","endDate":"${end}","endTime":"","orderKindNo":"${kind}",` +
    `"orderLevel":"${level}","sc1":${JSON.stringify(sc1)}${sc2 === undefined ? '' : `,"sc2":${JSON.stringify(sc2)}`},` +
    `"si1":${si1}${si2 === undefined ? '' : `,"si2":${si2}`},"stDate":"${START}","stopSign":"${stop}",` +
    '"subscribeCh":"32802","subscribeUser":"A123456789"}';
}

// The one tunnel request sent since the last call: its header and its
// verified body.
async function onlyPlacing() {
  const frames = await sentFrames(sandbox, PLACE);
  assert.strictEqual(frames.length, 1, `expected one ${PLACE} frame, got ${frames.length}`);
  return { header: frames[0].header, body: verifiedBody(frames[0].bodyText) };
}

test.before(async () => {
  sandbox = await startSandbox();
  await script(sandbox, PLACE, answer('0', 'g-0001'));
  sdk = await scriptedLogin(sandbox, 'condition-test');
  stock = sdk.stock;
});

test.after(async () => {
  if (sdk) {
    sdk.logout();
    sdk.shutdown();
  }
  if (sandbox) await sandbox.stop();
});

test('singleCondition sends "Subscribe" with the contract as its request text', WATCHDOG, async () => {
  const result = stock.singleCondition(ACCOUNT, START, END, 'Full', CONDITION, ORDER);
  assert.deepStrictEqual(result, { isSuccess: true, data: { guid: 'g-0001' } });
  const { header, body } = await onlyPlacing();
  assert.deepStrictEqual(Object.keys(header), ['_intf', '_oprn', '_requestID']);
  assert.strictEqual(header._intf, 'LTWKAVRED');
  assert.deepStrictEqual(Object.keys(body), ['_json', 'domn', 'request', 'sbdm', 'webapi']);
  assert.strictEqual(body.webapi, 'Subscribe');
  assert.strictEqual(body.domn, '1');
  assert.strictEqual(body.sbdm, '0');
  assert.strictEqual(body._json, 1);
  assert.strictEqual(body.request, contract({ sc1: 'T,2330,MP,58050,1', si1: content() }));
});

test('multiCondition with one condition sends what singleCondition sends', WATCHDOG, async () => {
  const single = stock.singleCondition(ACCOUNT, START.replace(/\//g, ''), END, 'Full', CONDITION, ORDER, null);
  const a = (await onlyPlacing()).body;
  const multi = stock.multiCondition(ACCOUNT, START, END, 'Full', [CONDITION], ORDER, undefined);
  const b = (await onlyPlacing()).body;
  assert.deepStrictEqual(single, multi);
  assert.strictEqual(a.request, b.request);

  const two = stock.multiCondition(ACCOUNT, START, END, 'Partial',
    [CONDITION, { ...CONDITION, trigger: 'BidPrice', triggerValue: '12.355', comparison: 'LessThan' }],
    { ...ORDER, marketType: 'IntradayOdd', quantity: 10, priceType: 'Market', price: undefined });
  assert.strictEqual(two.isSuccess, true, two.message);
  assert.strictEqual((await onlyPlacing()).body.request, contract({
    kind: '1305', stop: 'P', sc1: 'S,2330,MP,58050,1;S,2330,BP,1236,6',
    si1: content({ leadingCode: '03', stockNos: 10, price: 0, priceMark: '1' }),
  }));
});

test('a take-profit/stop-loss wrapper sends "Subscribe2" with "sO_C" and "sO_P"', WATCHDOG, async () => {
  const result = stock.singleCondition(ACCOUNT, START, END, 'Full', CONDITION, ORDER, TPSL);
  assert.strictEqual(result.isSuccess, true, result.message);
  const { body } = await onlyPlacing();
  assert.strictEqual(body.webapi, 'Subscribe2');
  const leg = { buySell: 'S', offsetType: '1' };
  const child = contract({
    level: '1', stop: 'N', sc1: 'T,2330,MP,64000,1', si1: content({ ...leg, price: 64000 }),
    sc2: 'T,2330,MP,52036,2', si2: content({ ...leg, price: 0, priceMark: '1' }),
  });
  assert.strictEqual(body.request,
    `{"sO_C":${child},"sO_P":${contract({ sc1: 'T,2330,MP,58050,1', si1: content() })}}`);
});

test('refusals come back in message and send nothing', WATCHDOG, async () => {
  const cases = [
    [{ account: { ...ACCOUNT, account: '7777777' } }, '帳號類別錯誤'],
    // One account type: the stock account relabelled "futopt" is refused,
    // never placed with the futures close codes.
    [{ account: { ...ACCOUNT, accountType: 'futopt' }, tpsl: TPSL }, '帳號類別錯誤'],
    [{ conditions: [] }, 'Parameter conditions error, please check document'],
    ...['', 'abc', '-15', '15 '].map((triggerValue) => [{ conditions: [{ ...CONDITION, triggerValue }] },
      'Parameter triggerValue error, please check document']),
    ...['', 'abc', '-15', '15 '].map((targetPrice) => [{ tpsl: { ...TPSL, sl: { ...TPSL.sl, targetPrice } } },
      `Price should be numbers with up to 2 decimal places, input is ${targetPrice}`]),
    [{ tpsl: { ...TPSL, tp: { ...TPSL.tp, price: '-640' } } },
      'Price should be numbers with up to 2 decimal places, input is -640'],
    [{ order: { ...ORDER, quantity: 2500 } }, 'Quantity must be multiply of 1000, input is 2500'],
    [{ order: { ...ORDER, price: '580.555' } },
      'Price should be numbers with up to 2 decimal places, input is 580.555'],
    [{ tpsl: { stopSign: 'Full' }, end: 'not a date' }, 'TP / SL 物件不得皆為空值，請檢查輸入參數'],
    [{ tpsl: { ...TPSL, sl: { ...TPSL.sl, trigger: 'Time' } } },
      'TPSLOrder TriggerContent Only Support  BidPirce , AskPrice, MatchPrice'],
    [{ start: '2026-01-01' }, '日期格式錯誤'],
    [{ end: utcDate(91) }, 'Conditional orders only support 90-day validity period.'],
    [{ end: utcDate(-1) }, 'Conditional orders only support 90-day validity period.'],
    [{ conditions: [CONDITION, { ...CONDITION, symbol: '2317' }] }, '多條件的 symbol 要相同'],
    [{ conditions: [{ ...CONDITION, triggerValue: '1;N,TIME,TT,0,1' }] },
      'Parameter triggerValue error, please check document'],
    [{ conditions: [{ ...CONDITION, symbol: '2330,2317' }] },
      'Parameter symbol error, please check document'],
    // A condition always names its symbol, whichever condition of the list
    // and whatever its trading type.
    ...[[{ ...CONDITION, symbol: '' }], [CONDITION, { ...CONDITION, symbol: '' }],
      [{ ...CONDITION, symbol: '', marketType: 'Scheduled', trigger: 'Time', triggerValue: '100000' }],
    ].map((conditions) => [{ conditions }, EMPTY_SYMBOL]),
  ];
  for (const [c, message] of cases) {
    const result = stock.multiCondition(c.account ?? ACCOUNT, c.start ?? START, c.end ?? END, 'Full',
      c.conditions ?? [CONDITION], c.order ?? ORDER, c.tpsl);
    assert.deepStrictEqual(result, { isSuccess: false, message }, message);
  }
  for (const tpsl of [undefined, TPSL]) {
    assert.deepStrictEqual(stock.singleCondition(ACCOUNT, START, END, 'Full', { ...CONDITION, symbol: '' }, ORDER, tpsl),
      { isSuccess: false, message: EMPTY_SYMBOL });
  }
  assert.strictEqual(stock.singleCondition(ACCOUNT, START, utcDate(90), 'Full', CONDITION, ORDER).isSuccess, true);
  assert.strictEqual((await sentFrames(sandbox, PLACE)).length, 1);
});

test('the web API\'s answer decides the result', WATCHDOG, async () => {
  const cases = [
    [answer('0', 'g-9'), { isSuccess: true, data: { guid: 'g-9' } }],
    [answer('0'), { isSuccess: true, data: {} }],
    [{ RESPONSE: { SmartOrderDTResponse: { GUID: null }, reply: { replyCode: '0', advisory: '' } } },
      { isSuccess: true, data: {} }],
    [answer('E01', 'g-9', '超過委託時間'), { isSuccess: false, message: '超過委託時間' }],
    [answer('00', 'g-9', 'x'), { isSuccess: false, message: 'x' }],
    [{ other: 1 }, { isSuccess: false, message: 'invalid type: null, expected struct ConditionResult' }],
    [{ RESPONSE: { SmartOrderResponse: {} } }, { isSuccess: false, message: 'missing field `reply`' }],
  ];
  try {
    for (const [reply, expected] of cases) {
      await script(sandbox, PLACE, reply);
      assert.deepStrictEqual(stock.singleCondition(ACCOUNT, START, END, 'Full', CONDITION, ORDER), expected);
    }
  } finally {
    await script(sandbox, PLACE, answer('0', 'g-0001'));
    await sentFrames(sandbox, PLACE);
  }
});

test('arguments that cannot be read throw before anything is sent', WATCHDOG, async () => {
  assert.throws(() => stock.multiCondition(ACCOUNT, START, END, 'Full', CONDITION, ORDER));
  assert.throws(() => stock.singleCondition(ACCOUNT, START, END, 'full', CONDITION, ORDER),
    /`"full"` does not match any variant of enum `StopSign`/);
  assert.throws(() => stock.multiCondition(ACCOUNT, START, END, 'Full',
    [CONDITION, { ...CONDITION, symbol: undefined }], ORDER), /Missing field `symbol`/);
  assert.throws(() => stock.singleCondition(ACCOUNT, START, END, 'Full',
    { ...CONDITION, marketType: 'Common' }, ORDER), /on Condition\.marketType/);
  assert.throws(() => stock.singleCondition(ACCOUNT, START, END, 'Full', CONDITION,
    { ...ORDER, quantity: 2000.5 }));
  assert.throws(() => stock.singleCondition(ACCOUNT, START, END, 'Full', CONDITION, ORDER,
    { tp: TPSL.tp }), /Missing field `stopSign`/);
  assert.strictEqual((await sentFrames(sandbox, PLACE)).length, 0);
});

test('the sandbox gateway places conditional orders and keeps them', WATCHDOG, async () => {
  const gateway = await startSandbox({ args: ['--gateway'] });
  const { user } = await gateway.command({ cmd: 'gateway_user' });
  const live = new (require('../..').CoreSdk)('condition-gateway-test', 30, 2,
    `ws://127.0.0.1:${gateway.wsPort}/TASP/XCPXWS`);
  try {
    const login = live.login(user.personalId, user.password, user.certPath, user.certPass);
    assert.strictEqual(login.isSuccess, true, login.message);
    const account = login.data.find((a) => a.accountType === 'stock');
    const first = live.stock.singleCondition(account, START, END, 'Full', CONDITION, ORDER);
    assert.strictEqual(first.isSuccess, true, first.message);
    assert.match(first.data.guid, /^[0-9a-f-]{36}$/);
    const second = live.stock.multiCondition(account, START, END, 'Full', [CONDITION], ORDER, TPSL);
    assert.strictEqual(second.isSuccess, true, second.message);
    assert.notStrictEqual(second.data.guid, first.data.guid);
  } finally {
    live.logout();
    live.shutdown();
    await gateway.stop();
  }
});

test('the sandbox\'s answer file records accepted orders and refuses foreign accounts', () => {
  const conditions = require('../../tools/sandbox/answers/conditions');
  const STOCK_ACCOUNT = { comp: 6460, ptid: '0012345' };
  const ctx = {
    STOCK_ACCOUNT, FUTOPT_ACCOUNT: { comp: 1590, ptid: '9876543' }, guard: () => null, log: () => {},
    ok: (oprn, members) => ({ TASystem: { oprn }, ...members }),
  };
  const answerOf = conditions(ctx);
  const header = { _oprn: PLACE, _intf: 'LTWKAVRED' };
  const si1 = { unit: '6460', acno: '0012345' };
  const before = conditions.store.length;
  const ok = answerOf({}, header, { webapi: 'Subscribe', domn: '1', request: JSON.stringify({ si1 }) });
  assert.strictEqual(ok.RESPONSE.reply.replyCode, '0');
  assert.strictEqual(conditions.store.length, before + 1);
  assert.strictEqual(conditions.store.at(-1).guid, ok.RESPONSE.SmartOrderResponse.GUID);
  assert.deepStrictEqual(conditions.store.at(-1).account, { branchNo: '6460', account: '0012345', domain: '1' });
  const foreign = answerOf({}, header, { webapi: 'Subscribe', domn: '1',
    request: JSON.stringify({ si1: { unit: '6460', acno: '1' } }) });
  assert.deepStrictEqual(foreign.RESPONSE.reply, { replyCode: '9003', advisory: '帳號錯誤' });
  const futoptSide = answerOf({}, header, { webapi: 'Subscribe', domn: '2', request: JSON.stringify({ si1 }) });
  assert.strictEqual(futoptSide.RESPONSE.reply.replyCode, '9003');
  assert.strictEqual(answerOf({}, { ...header, _intf: 'ICPXBF' }, {}), null);
  assert.strictEqual(conditions.store.length, before + 1);
});
