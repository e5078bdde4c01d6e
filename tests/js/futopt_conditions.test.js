'use strict';
// The conditional-order methods of FutOpt against the sandbox: the tunnel
// frames of singleCondition, multiCondition, trailProfit and timeSliceOrder
// ("request" byte for byte, "lino" at night, the 90- and 180-day UTC
// windows), the refusals returned before anything is sent, the answers, and
// the sandbox gateway's own answer.
const test = require('node:test');
const assert = require('node:assert');

const zelan = require('../..');
const { startSandbox } = require('../../tools/sandbox/client');
const { PERSONAL_ID, LOGIN_PARTY, FUTOPT_PARTY, sentFrames, scriptedLogin, script, verifiedBody, utcDate } =
  require('./gateway_frames');

const WATCHDOG = { timeout: 30000 };
const PLACE = 'AtxXBFTXORD';
const QUERY = 'GetXBFTXOrd';
const FUTOPT = { name: 'Tester', branchNo: '1590', account: '9876543', accountType: 'futopt' };
const STOCK = { name: 'Tester', branchNo: '6460', account: '1234567', accountType: 'stock' };

let sandbox;
let sdk;
let futopt;

const START = utcDate();
const END = utcDate(30);

// An option symbol: its product is not in the product-code table, so the
// gateway form is the symbol itself.
const SYMBOL = 'TXO18000L6';
// TAIEX futures of this year's December: a year digit the SDK takes in any
// year (it reads the digit as this year or the next).
const DECEMBER_FUTURE = `TXFL${new Date().getFullYear() % 10}`;
const CONDITION = {
  marketType: 'Reference', symbol: SYMBOL, trigger: 'MatchedPrice', triggerValue: '85.125',
  comparison: 'GreaterThanOrEqual',
};
const ORDER = {
  marketType: 'Option', buySell: 'Buy', symbol: SYMBOL, priceType: 'Limit', price: '85.5', lot: 2,
  timeInForce: 'ROD', orderType: 'New',
};
const TRAIL = {
  symbol: SYMBOL, price: '17500.5', direction: 'Down', tickNum: 10, buySell: 'Sell', lot: 2,
  priceType: 'Reference', diff: -3, timeInForce: 'IOC', orderType: 'Close',
};
const EMPTY_SYMBOL = 'Symbol should not be null and empty. Please recheck the symbol input.';
const SPLIT = { method: 'Type2', interval: 30, singleQuantity: 1, totalQuantity: 10, startTime: '093000',
  endTime: '130000' };

function answer(replyCode, guid, advisory = '') {
  return { RESPONSE: { SmartOrderResponse: guid === undefined ? {} : { GUID: guid }, reply: { replyCode, advisory } } };
}

// An object as compact JSON with its keys in byte order.
function sorted(object) {
  return `{${Object.keys(object).sort().map((k) => `${JSON.stringify(k)}:${object[k] !== null &&
    typeof object[k] === 'object' ? sorted(object[k]) : JSON.stringify(object[k])}`).join(',')}}`;
}

function content(fields = {}) {
  return {
    ID: PERSONAL_ID, IPAddress: '127.0.0.1', InputMark: '0', acno: '9876543', amount: 0, buySell: 'B',
    convertKind: '0', convertValue: 0, dayTradeID: '', diff: 0, marketType: 'O', notify: 'O',
    offsetType: ' ', openOffsetKind: '0', orderCond: ' ', orderKind: null, price: 8550, priceMark: '0',
    stockNos: 2, stockNosLimit: 0, telNo: 0, ticketID: SYMBOL, unit: '1590', ...fields,
  };
}

function contract({ kind, sc1, si1, start = START, end = END, stop = 'F' }) {
  return {
    autoCancelMark: '', endDate: end, endTime: '', orderKindNo: kind, orderLevel: '0', sc1, si1,
    stDate: start, stopSign: stop, subscribeCh: '32802', subscribeUser: PERSONAL_ID,
  };
}

async function onlyPlacing() {
  const frames = await sentFrames(sandbox, PLACE);
  assert.strictEqual(frames.length, 1, `expected one ${PLACE} frame, got ${frames.length}`);
  return { header: frames[0].header, body: verifiedBody(frames[0].bodyText) };
}

// A wire record of a futures conditional order of `acno`, and its
// JavaScript form.
function wireDetail(acno) {
  const child = {
    guid: null, acno, contentConvert: 'FITX202612 MP >= 22500', notifyConvert: '進場',
    buySellConvert: '買進', productConvert: '期權', priceConvert: '22500', stockNosConvert: '1',
    matchNosConvert: '0', stDate: '2026/12/13', statusCodeConvert: '洗價中', statusErrorConvert: '',
  };
  return {
    guid: 'g-7', batchNo: 'B7', sOrderLevel: '0', statusTime: '09:00:00', orderkindNoName: '期貨觸價單',
    ticketID: 'FITX202612', amount: '1', childBatchNo: '', acno, contentConvert: 'FITX202612 MP >= 22500',
    notifyConvert: '進場', buySellConvert: '買進', productConvert: '期權', priceConvert: '22500',
    stockNosConvert: '1', matchNosConvert: '0', subscribeTime: '08:59:00', stDate: '2026/12/13',
    statusCodeConvert: '洗價中', detailRecordsCount: '1', detailRecords: [child],
    parentChildRecordsCount: '0', parentChildRecords: [],
  };
}
const DETAIL_JS = {
  guid: 'g-7', batchNo: 'B7', orderLevel: '0', lastTime: '09:00:00', conditionType: '期貨觸價單',
  symbol: 'FITX202612', orderAmount: '1', childBatchNo: '', account: '9876543',
  conditionContent: 'FITX202612 MP >= 22500', action: '進場', conditionBuySell: '買進', conditionSymbol: '期權',
  conditionPrice: '22500', conditionVolume: '1', conditionFilledVolume: '0', createTime: '08:59:00',
  startDate: '2026/12/13', status: '洗價中', detailRecordsCount: '1',
  detailRecords: [{
    account: '9876543', conditionContent: 'FITX202612 MP >= 22500', action: '進場', conditionBuySell: '買進',
    conditionSymbol: '期權', conditionPrice: '22500', conditionVolume: '1', conditionFilledVolume: '0',
    startDate: '2026/12/13', status: '洗價中', errorMessage: '',
  }],
  tpslCount: '0', tpslRecord: [],
};
const listing = (...accounts) => ({
  RESPONSE: { responses: accounts.map(wireDetail), reply: { replyCode: '0', advisory: '查詢成功' } },
});

test.before(async () => {
  sandbox = await startSandbox();
  await script(sandbox, PLACE, answer('0', 'g-0001'));
  await script(sandbox, QUERY, listing('9876543'));
  sdk = await scriptedLogin(sandbox, 'futopt-conditions-test', [LOGIN_PARTY, FUTOPT_PARTY]);
  futopt = sdk.futopt;
});

test.after(async () => {
  if (sdk) {
    sdk.logout();
    sdk.shutdown();
  }
  if (sandbox) await sandbox.stop();
});

test('singleCondition and multiCondition send futures "Subscribe" contracts, "lino" at night', WATCHDOG, async () => {
  const single = futopt.singleCondition(FUTOPT, START, END, 'Full', CONDITION, ORDER);
  assert.deepStrictEqual(single, { isSuccess: true, data: { guid: 'g-0001' } });
  const { header, body } = await onlyPlacing();
  assert.strictEqual(header._intf, 'LTWKAVRED');
  assert.deepStrictEqual(Object.keys(body), ['_json', 'domn', 'request', 'sbdm', 'webapi']);
  assert.strictEqual(body.domn, '2');
  assert.strictEqual(body.webapi, 'Subscribe');
  assert.strictEqual(body.request, sorted(contract({ kind: '3301', sc1: `O,${SYMBOL},MP,8512,1`, si1: content() })));

  const night = futopt.multiCondition(FUTOPT, START, END, 'Partial',
    [CONDITION, { ...CONDITION, trigger: 'TotalQuantity', triggerValue: '500', comparison: 'LessThan' }],
    { ...ORDER, marketType: 'OptionNight', priceType: 'Market', price: undefined }, null);
  assert.strictEqual(night.isSuccess, true, night.message);
  const sent = (await onlyPlacing()).body;
  assert.strictEqual(sent.lino, '32');
  assert.strictEqual(sent.request, sorted(contract({
    kind: '3304', stop: 'P', sc1: `P,${SYMBOL},MP,8512,1;P,${SYMBOL},TQ,500,6`,
    si1: content({ marketType: 'P', price: 0, priceMark: '1' }),
  })));
});

test('trailProfit sends the trailing contract under "Subscribe"', WATCHDOG, async () => {
  const result = futopt.trailProfit(FUTOPT, START.replace(/\//g, ''), utcDate(90), 'Partial', TRAIL);
  assert.deepStrictEqual(result, { isSuccess: true, data: { guid: 'g-0001' } });
  const { body } = await onlyPlacing();
  assert.strictEqual(body.webapi, 'Subscribe');
  assert.strictEqual(body.domn, '2');
  assert.strictEqual(body.lino, undefined);
  const si1 = content({
    buySell: 'S', dayTradeID: null, diff: -3, leadingCode: '01', marketType: 'F', offsetType: '2',
    openOffsetKind: '1', orderCond: '2', orderKind: '', price: 0, priceMark: '7',
  });
  assert.strictEqual(body.request, sorted(contract({
    kind: '2305', stop: 'P', end: utcDate(90), sc1: `B,${SYMBOL},MP,1750050?1000,DT`, si1,
  })));
});

test('trailProfit rounds its base price half to even at hundredths; a third decimal is no refusal', WATCHDOG, async () => {
  for (const [price, hundredths] of [['12.355', '1236'], ['17500.125', '1750012'], ['12.345', '1234']]) {
    const result = futopt.trailProfit(FUTOPT, START, END, 'Full', { ...TRAIL, price });
    assert.deepStrictEqual(result, { isSuccess: true, data: { guid: 'g-0001' } }, price);
    const request = JSON.parse((await onlyPlacing()).body.request);
    assert.deepStrictEqual([request.sc1, request.si1.price], [`B,${SYMBOL},MP,${hundredths}?1000,DT`, 0]);
  }
});

test('timeSliceOrder sends "pso" with "po" and "Description"', WATCHDOG, async () => {
  const cases = [
    [{ ...ORDER, marketType: 'FutureNight', symbol: DECEMBER_FUTURE }, SPLIT, '31', '2303', 'N,TIME,TT,093000,1', 10],
    [ORDER, { ...SPLIT, method: 'Type1', endTime: undefined, totalQuantity: undefined }, undefined, '3303',
      'N,TIME,TT,093000,1', null],
    [ORDER, { ...SPLIT, method: 'Type5', startTime: '100000' }, undefined, '3303', 'N,TIME,TT,091000,1', 0],
  ];
  for (const [order, split, lino, kind, sc1, total] of cases) {
    const result = futopt.timeSliceOrder(FUTOPT, START, utcDate(180), 'UntilEnd', split, order);
    assert.deepStrictEqual(result, { isSuccess: true, data: { guid: 'g-0001' } }, kind);
    const { body } = await onlyPlacing();
    assert.strictEqual(body.webapi, 'SplitSmartOrder');
    assert.strictEqual(body.lino, lino);
    const methods = { Type1: '41', Type2: '46', Type5: '17' };
    const description = { endTime: split.endTime ?? null, interval: 30, method: methods[split.method],
      singleQuantity: 1, startTime: split.startTime, totalQuantity: total };
    // A futures symbol travels as the gateway's product code and the expiry
    // month ("TXF", December of this year: "FITX" and this year's December).
    const ticketID = JSON.parse(body.request).pso.po.si1.ticketID;
    if (order.symbol === DECEMBER_FUTURE) assert.strictEqual(ticketID, `FITX${new Date().getFullYear()}12`);
    const po = contract({ kind, sc1, end: utcDate(180), stop: 'N',
      si1: content({ marketType: order.marketType === 'FutureNight' ? 'G' : 'O', ticketID }) });
    assert.strictEqual(body.request, `{"pso":{"Description":${sorted(description)},"po":${sorted(po)}}}`);
    if (order.symbol === SYMBOL) assert.strictEqual(ticketID, SYMBOL);
  }
});

test('refusals come back in message and send nothing', WATCHDOG, async () => {
  const trail = (c) => futopt.trailProfit(c.account ?? FUTOPT, c.start ?? START, c.end ?? END, 'Full',
    { ...TRAIL, ...c.order });
  const slice = (c) => futopt.timeSliceOrder(c.account ?? FUTOPT, c.start ?? START, c.end ?? END, 'Full',
    { ...SPLIT, ...c.split }, { ...ORDER, ...c.order });
  const single = (c) => futopt.singleCondition(c.account ?? FUTOPT, START, c.end ?? END, 'Full',
    { ...CONDITION, ...c.condition }, { ...ORDER, ...c.order });
  const multi = (c) => futopt.multiCondition(FUTOPT, START, END, 'Full', c.conditions, { ...ORDER, ...c.order });
  const cases = [
    [trail, { account: STOCK }, '帳號類別錯誤'],
    [trail, { order: { price: '17,500' } }, 'Price should be numbers with up to 2 decimal places, input is 17,500'],
    [trail, { order: { price: 'abc' } }, 'Price should be numbers with up to 2 decimal places, input is abc'],
    [trail, { order: { priceType: 'Market' }, end: 'x' }, 'ConditionPriceType 錯誤'],
    [trail, { order: { tickNum: 30000000 } }, 'Parameter tick_num error, please check document'],
    [trail, { order: { tickNum: 0 } }, 'Parameter tick_num error, please check document'],
    [trail, { order: { tickNum: -5 } }, 'Parameter tick_num error, please check document'],
    [trail, { order: { price: '-17500' } }, 'Price should be numbers with up to 2 decimal places, input is -17500'],
    [trail, { order: { price: '+17500' } }, 'Price should be numbers with up to 2 decimal places, input is +17500'],
    // One account type: the futures account relabelled "stock" is refused.
    [trail, { account: { ...FUTOPT, accountType: 'stock' } }, '帳號類別錯誤'],
    [single, { condition: { triggerValue: '' } }, 'Parameter triggerValue error, please check document'],
    [trail, { order: { symbol: 'TXO1800?L6' } }, 'Parameter symbol error, please check document'],
    [trail, { start: '2026-01-01' }, '日期格式錯誤'],
    [trail, { end: utcDate(91) }, 'Conditional orders only support 90-day validity period.'],
    [trail, { end: utcDate(-1) }, 'Conditional orders only support 90-day validity period.'],
    [slice, { account: STOCK }, '帳號類別錯誤'],
    [slice, { order: { price: undefined } }, 'Must Provide Price'],
    [slice, { split: { method: 'Type1' } }, 'Parameter end_time error, please check document'],
    [slice, { split: { method: 'Type4' } }, 'Parameter total_quantity error, please check document'],
    [slice, { split: { method: 'Type7', totalQuantity: undefined } },
      'Parameter total_quantity error, please check document'],
    [slice, { split: { startTime: '09\u0000' } }, 'Parameter startTime error, please check document'],
    [slice, { end: utcDate(181) }, 'Time Slice Order condition orders only support 180-day validity period.'],
    [single, { account: STOCK }, '帳號類別錯誤'],
    [single, { condition: { triggerValue: '1;N,TIME,TT,0,1' } }, 'Parameter triggerValue error, please check document'],
    [single, { order: { marketType: 'FutureNight' }, condition: { marketType: 'Scheduled', trigger: 'Time' } },
      'Time Condition Not Support FutureNight or OptionNight'],
    // Every condition names its symbol.
    [single, { condition: { symbol: '' } }, EMPTY_SYMBOL],
    [multi, { conditions: [CONDITION, { ...CONDITION, symbol: '' }] }, EMPTY_SYMBOL],
    [multi, { conditions: [{ ...CONDITION, symbol: '' }], order: { marketType: 'OptionNight' } }, EMPTY_SYMBOL],
    // A split counts lots and seconds, on every method.
    [slice, { split: { singleQuantity: -1000 } }, 'Quantity must >= 1, input is -1000'],
    [slice, { split: { method: 'Type5', singleQuantity: 0 } }, 'Quantity must >= 1, input is 0'],
    [slice, { split: { totalQuantity: 0 } }, 'Quantity must >= 1, input is 0'],
    [slice, { split: { method: 'Type7', totalQuantity: -1000 },
      order: { marketType: 'FutureNight', symbol: DECEMBER_FUTURE } }, 'Quantity must >= 1, input is -1000'],
    [slice, { split: { interval: 0 } }, 'Parameter interval error, please check document'],
    [slice, { split: { method: 'Type6', totalQuantity: undefined, interval: -30 } },
      'Parameter interval error, please check document'],
  ];
  for (const [method, c, message] of cases) {
    assert.deepStrictEqual(method(c), { isSuccess: false, message }, message);
  }
  assert.strictEqual((await sentFrames(sandbox, PLACE)).length, 0);
});

// A stock trailing order on the same session (its account is the login's
// stock account).
const STOCK_TRAIL = {
  symbol: '2330', price: '600.5', direction: 'Up', percentage: 5, buySell: 'Sell', quantity: 3000,
  priceType: 'MatchedPrice', diff: 1, timeInForce: 'ROD', orderType: 'Stock',
};

test('a trailing diff or tick distance beyond 32 bits is refused, never wrapped; the edges go out exactly', WATCHDOG, async () => {
  const fields = [
    ['Stock diff', (diff) => sdk.stock.trailProfit(STOCK, START, END, 'Full', { ...STOCK_TRAIL, diff }), 'diff'],
    ['FutOpt diff', (diff) => futopt.trailProfit(FUTOPT, START, END, 'Full', { ...TRAIL, diff }), 'diff'],
    ['FutOpt tickNum', (tickNum) => futopt.trailProfit(FUTOPT, START, END, 'Full', { ...TRAIL, tickNum }),
      'tick_num'],
  ];
  // Each of these wraps into the 32-bit range to a value that would pass.
  const beyond = [2 ** 32 + 5, 2 ** 31, -(2 ** 31) - 1, 2 ** 53, -(2 ** 53), 2 ** 32 + 10];
  for (const [name, place, field] of fields) {
    for (const value of beyond) {
      assert.deepStrictEqual(place(value),
        { isSuccess: false, message: `Parameter ${field} error, please check document` }, `${name} ${value}`);
    }
  }
  assert.strictEqual((await sentFrames(sandbox, PLACE)).length, 0);

  for (const [name, place] of fields.slice(0, 2)) {
    for (const diff of [2 ** 31 - 1, -(2 ** 31)]) {
      assert.deepStrictEqual(place(diff), { isSuccess: true, data: { guid: 'g-0001' } }, `${name} ${diff}`);
      assert.strictEqual(JSON.parse((await onlyPlacing()).body.request).si1.diff, diff, `${name} ${diff}`);
    }
  }
});

test('the web API\'s answer decides the result', WATCHDOG, async () => {
  const cases = [
    [answer('0'), { isSuccess: true, data: {} }],
    [answer('E01', 'g-9', '超過委託時間'), { isSuccess: false, message: '超過委託時間' }],
  ];
  try {
    for (const [reply, expected] of cases) {
      await script(sandbox, PLACE, reply);
      assert.deepStrictEqual(futopt.trailProfit(FUTOPT, START, END, 'Full', TRAIL), expected);
      assert.deepStrictEqual(futopt.timeSliceOrder(FUTOPT, START, END, 'Full', SPLIT, ORDER), expected);
    }
  } finally {
    await script(sandbox, PLACE, answer('0', 'g-0001'));
    await sentFrames(sandbox, PLACE);
  }
});

test('arguments that cannot be read throw before anything is sent', WATCHDOG, async () => {
  assert.throws(() => futopt.trailProfit(FUTOPT, START, END, 'full', TRAIL),
    /`"full"` does not match any variant of enum `StopSign`/);
  assert.throws(() => futopt.trailProfit(FUTOPT, START, END, 'Full', { ...TRAIL, lot: 1.5 }));
  assert.throws(() => futopt.trailProfit(FUTOPT, START, END, 'Full', { ...TRAIL, tickNum: undefined }),
    /Missing field `tickNum`/);
  assert.throws(() => futopt.timeSliceOrder(FUTOPT, START, END, 'Full', { ...SPLIT, method: 'Type8' }, ORDER));
  assert.throws(() => futopt.multiCondition(FUTOPT, START, END, 'Full', CONDITION, ORDER));
  assert.throws(() => futopt.multiCondition(FUTOPT, START, END, 'Full',
    [CONDITION, { ...CONDITION, triggerValue: undefined }], ORDER), /Missing field `triggerValue`/);
  assert.strictEqual((await sentFrames(sandbox, PLACE)).length, 0);
});

test('the queries send their web APIs, "marketType" letters and "lino", and list ConditionDetail objects', WATCHDOG, async () => {
  const ACCOUNT_KEYS = '"acno":"9876543","marketType":"F"';
  const cases = [
    [() => futopt.getConditionOrder(FUTOPT), 'QCT01', 'F', undefined,
      `{${ACCOUNT_KEYS},"orderBy":"","orderKindNo":"0","telno":"0","unit":"1590"}`],
    [() => futopt.getConditionOrder(FUTOPT, undefined, 'Type3'), 'QCT03', 'F', undefined, null],
    [() => futopt.getConditionOrder(FUTOPT, 'OptionNight'), 'QCT01', 'P', '32', null],
    [() => futopt.getConditionOrder(FUTOPT, 'Option', 'Type11'), 'QCT11', 'O', undefined, null],
    [() => futopt.getConditionHistory(FUTOPT, '20261201', '2026/12/10'), 'QCH01', 'F', undefined,
      '{"acno":"9876543","endDate":"2026/12/10","marketType":"F","orderBy":"","stDate":"2026/12/01","telno":"0","unit":"1590"}'],
    [() => futopt.getConditionHistory(FUTOPT, '20261201', '20261201', null, 'Type6'), 'QCH06', 'F', undefined, null],
    [() => futopt.getConditionHistory(FUTOPT, '20261201', '20261201', 'FutureNight', 'Type2'), 'QCH02', 'G', '31', null],
    [() => futopt.getTrailOrder(FUTOPT, 'FutureNight'), 'QMT01', 'G', '31',
      '{"acno":"9876543","marketType":"G","orderKindNo":"2305","telno":"0","unit":"1590"}'],
    [() => futopt.getTrailOrder(FUTOPT), 'QMT01', 'F', undefined, null],
    [() => futopt.getTrailHistory(FUTOPT, '2026/12/01', '20261213', 'Option'), 'QMH01', 'O', undefined,
      '{"acno":"9876543","endDate":"2026/12/13","marketType":"O","stDate":"2026/12/01","telno":"0","unit":"1590"}'],
    [() => futopt.getTimeSliceOrder(FUTOPT, 'B7'), 'QByBatchNo', undefined, undefined, '{"batchNo":"B7"}'],
    [() => futopt.getTimeSliceOrder(FUTOPT, 'B7', 'OptionNight'), 'QByBatchNo', undefined, '32', null],
    [() => futopt.getConditionOrderById(FUTOPT, 'g-7', null), 'QByGuid', undefined, undefined,
      '{"dtfguid":"null","dtguid":"null","guid":"g-7"}'],
  ];
  for (const [call, webapi, letter, lino, request] of cases) {
    assert.deepStrictEqual(call(), { isSuccess: true, data: [DETAIL_JS] }, webapi);
    const frames = await sentFrames(sandbox, QUERY);
    assert.strictEqual(frames.length, 1, webapi);
    const body = JSON.parse(frames[0].bodyText);
    assert.strictEqual(body.webapi, webapi);
    assert.strictEqual(body.domn, '2', webapi);
    assert.strictEqual(body.lino, lino, webapi);
    assert.ok(!('_sign' in body), webapi);
    assert.strictEqual(JSON.parse(body.request).marketType, letter, webapi);
    if (request !== null) assert.strictEqual(body.request, request, webapi);
  }
});

test('cancelConditionOrders sends "CancelSubScribe" signed and returns the advisory text', WATCHDOG, async () => {
  try {
    await script(sandbox, PLACE, { RESPONSE: { reply: { replyCode: '0', advisory: '刪單成功' } } });
    assert.deepStrictEqual(futopt.cancelConditionOrders(FUTOPT, 'g-7'), { isSuccess: true, data: '刪單成功' });
    let { body } = await onlyPlacing();
    assert.strictEqual(body.webapi, 'CancelSubScribe');
    assert.strictEqual(body.domn, '2');
    assert.strictEqual(body.lino, undefined);
    assert.strictEqual(body.request, `{"cancelCH":"32802","cancelUser":"${PERSONAL_ID}","guid":"g-7"}`);
    assert.deepStrictEqual(futopt.cancelConditionOrders(FUTOPT, 'g-7', 'FutureNight'),
      { isSuccess: true, data: '刪單成功' });
    ({ body } = await onlyPlacing());
    assert.strictEqual(body.lino, '31');
  } finally {
    await script(sandbox, PLACE, answer('0', 'g-0001'));
    await sentFrames(sandbox, PLACE);
  }
});

test('query refusals come back in message and send nothing; bad enumeration texts throw', WATCHDOG, async () => {
  const refusals = [
    [() => futopt.getConditionOrder(STOCK), '帳號類別錯誤'],
    [() => futopt.getTrailOrder({ ...FUTOPT, account: '1111111' }), '帳號類別錯誤'],
    [() => futopt.cancelConditionOrders(STOCK, 'g-7'), '帳號類別錯誤'],
    [() => futopt.getConditionHistory(FUTOPT, '2026-12-01', '20261201'), '日期格式錯誤'],
    [() => futopt.getTrailHistory(FUTOPT, '20261201', 'x'), '日期格式錯誤'],
    [() => futopt.getTimeSliceOrder({ ...FUTOPT, account: '1111111' }, 'B7'), '帳號類別錯誤'],
    [() => futopt.getConditionOrderById({ ...FUTOPT, accountType: 'bond' }, 'g-7'), '帳號類別錯誤'],
  ];
  for (const [call, message] of refusals) assert.deepStrictEqual(call(), { isSuccess: false, message }, message);
  assert.throws(() => futopt.getConditionOrder(FUTOPT, undefined, 'Type12'), /ConditionStatus/);
  assert.throws(() => futopt.getConditionOrder(FUTOPT, 'future'),
    /does not match any variant of enum `FutOptConditionMarketType`/);
  assert.throws(() => futopt.getConditionHistory(FUTOPT, '20261201', '20261201', 'Type1'),
    /FutOptConditionMarketType/);
  assert.throws(() => futopt.getTimeSliceOrder(FUTOPT));
  assert.strictEqual((await sentFrames(sandbox, QUERY)).length, 0);
  assert.strictEqual((await sentFrames(sandbox, PLACE)).length, 0);
});

test('the sandbox gateway places, lists and cancels futures conditional orders', WATCHDOG, async () => {
  const gateway = await startSandbox({ args: ['--gateway'] });
  const { user } = await gateway.command({ cmd: 'gateway_user' });
  const live = new zelan.CoreSdk('futopt-condition-gateway-test', 30, 2,
    `ws://127.0.0.1:${gateway.wsPort}/TASP/XCPXWS`);
  try {
    const login = live.login(user.personalId, user.password, user.certPath, user.certPass);
    assert.strictEqual(login.isSuccess, true, login.message);
    const account = login.data.find((a) => a.accountType === 'futopt');
    const results = [
      live.futopt.trailProfit(account, START, END, 'Full', TRAIL),
      live.futopt.timeSliceOrder(account, START, END, 'Full', SPLIT, { ...ORDER, marketType: 'FutureNight' }),
      live.futopt.singleCondition(account, START, END, 'Full', CONDITION, ORDER),
    ];
    for (const r of results) {
      assert.strictEqual(r.isSuccess, true, r.message);
      assert.match(r.data.guid, /^[0-9a-f-]{36}$/);
    }
    assert.strictEqual(new Set(results.map((r) => r.data.guid)).size, 3);
    const [trail, slice, single] = results.map((r) => r.data.guid);
    const ok = (result) => {
      assert.strictEqual(result.isSuccess, true, result.message);
      return result.data;
    };
    const f = live.futopt;
    const open = ok(f.getConditionOrder(account)).map((d) => d.guid);
    assert.ok(open.includes(slice) && open.includes(single) && !open.includes(trail), open.join());
    assert.deepStrictEqual(ok(f.getTrailOrder(account)).map((d) => d.guid), [trail]);
    assert.deepStrictEqual(ok(f.getConditionOrderById(account, single)).map((d) => d.guid), [single]);
    const batchNo = ok(f.getConditionOrder(account, 'FutureNight')).find((d) => d.guid === slice).batchNo;
    assert.deepStrictEqual(ok(f.getTimeSliceOrder(account, batchNo, 'FutureNight')).map((d) => d.guid), [slice]);
    assert.strictEqual(typeof ok(f.cancelConditionOrders(account, trail)), 'string');
    assert.deepStrictEqual(ok(f.getTrailOrder(account)), []);
    assert.deepStrictEqual(ok(f.getTrailHistory(account, utcDate(-1), utcDate(1))).map((d) => d.guid), [trail]);
    assert.ok(ok(f.getConditionHistory(account, utcDate(-1), utcDate(1))).some((d) => d.guid === single));
  } finally {
    live.logout();
    live.shutdown();
    await gateway.stop();
  }
});
