'use strict';
// The conditional-order queries, the cancellation and the TP/SL stop,
// day-trade, time-slice and trailing-profit placings of Stock against the
// sandbox: the tunnel frames (web API, "request" text, signed or not), the
// ConditionDetail objects, the refusals returned before anything is sent,
// the judging of the answers, and the sandbox gateway that keeps what it
// accepted so that a user can place, list and cancel.
const test = require('node:test');
const assert = require('node:assert');

const { startSandbox } = require('../../tools/sandbox/client');
const { ACCOUNT, PERSONAL_ID, LOGIN_PARTY, FUTOPT_PARTY, sentFrames, scriptedLogin, script, verifiedBody, utcDate } =
  require('./gateway_frames');

const WATCHDOG = { timeout: 30000 };
const PLACE = 'AtxXBFTXORD';
const QUERY = 'GetXBFTXOrd';

let sandbox;
let sdk;
let stock;

// Today at UTC+8, "%Y/%m/%d".
function gatewayDate() {
  return new Date(Date.now() + 8 * 3600000).toISOString().slice(0, 10).replace(/-/g, '/');
}
const START = utcDate();
const END = utcDate(30);

const CONDITION = {
  marketType: 'Reference', symbol: '2330', trigger: 'MatchedPrice', triggerValue: '580',
  comparison: 'GreaterThanOrEqual',
};
const ORDER = {
  buySell: 'Buy', symbol: '2330', price: '580', quantity: 2000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
};
const TRAIL = {
  symbol: '2330', price: '600.5', direction: 'Up', percentage: 5, buySell: 'Sell', quantity: 3000,
  priceType: 'MatchedPrice', diff: 1, timeInForce: 'ROD', orderType: 'Stock',
};
const SPLIT = {
  method: 'Type2', interval: 60, singleQuantity: 1000, totalQuantity: 5000, startTime: '090000',
  endTime: '133000',
};
const DAY_TRADE = { dayTradeEndTime: '131500', autoCancel: true, price: '590', priceType: 'Limit' };
const TPSL = {
  stopSign: 'Full', sl: { timeInForce: 'ROD', priceType: 'Market', orderType: 'Stock', targetPrice: '560' },
};

// A wire record of a conditional order of `acno`, and its JavaScript form.
const WIRE_CHILD = {
  guid: null, acno: '1234567', contentConvert: '2330 MP >= 580', notifyConvert: '進場',
  buySellConvert: '買進', productConvert: '現股', priceConvert: '580', stockNosConvert: '2',
  matchNosConvert: '0', stDate: '2026/12/13', statusCodeConvert: '洗價中', statusErrorConvert: '',
};
function wireDetail(acno, guid = 'g-1') {
  return {
    guid, batchNo: 'B1', sOrderLevel: '0', statusTime: '09:00:00', orderkindNoName: '觸價單',
    ticketID: '2330', amount: '2', childBatchNo: '', acno, contentConvert: '2330 MP >= 580',
    notifyConvert: '進場', buySellConvert: '買進', productConvert: '現股', priceConvert: '580',
    stockNosConvert: '2', matchNosConvert: '0', subscribeTime: '08:59:00', stDate: '2026/12/13',
    statusCodeConvert: '洗價中', detailRecordsCount: '1', detailRecords: [WIRE_CHILD],
    parentChildRecordsCount: '0', parentChildRecords: [], GUID: 'ignored',
  };
}
const DETAIL_JS = {
  guid: 'g-1', batchNo: 'B1', orderLevel: '0', lastTime: '09:00:00', conditionType: '觸價單',
  symbol: '2330', orderAmount: '2', childBatchNo: '', account: '1234567',
  conditionContent: '2330 MP >= 580', action: '進場', conditionBuySell: '買進', conditionSymbol: '現股',
  conditionPrice: '580', conditionVolume: '2', conditionFilledVolume: '0', createTime: '08:59:00',
  startDate: '2026/12/13', status: '洗價中', detailRecordsCount: '1',
  detailRecords: [{
    account: '1234567', conditionContent: '2330 MP >= 580', action: '進場', conditionBuySell: '買進',
    conditionSymbol: '現股', conditionPrice: '580', conditionVolume: '2', conditionFilledVolume: '0',
    startDate: '2026/12/13', status: '洗價中', errorMessage: '',
  }],
  tpslCount: '0', tpslRecord: [],
};
const listing = (...accounts) => ({
  RESPONSE: { responses: accounts.map((a) => wireDetail(a)), reply: { replyCode: '0', advisory: '查詢成功' } },
});
const placed = (guid) => ({ RESPONSE: { SmartOrderResponse: { GUID: guid }, reply: { replyCode: '0', advisory: '' } } });

// The only tunnel request of `oprn` sent since the last call, its body
// checked for the signature it must (or must not) carry.
async function onlyFrame(oprn) {
  const frames = await sentFrames(sandbox, oprn);
  assert.strictEqual(frames.length, 1, `expected one ${oprn} frame, got ${frames.length}`);
  const body = oprn === PLACE ? verifiedBody(frames[0].bodyText) : JSON.parse(frames[0].bodyText);
  if (oprn === QUERY) for (const key of ['_sigs', '_sigf', '_sign']) assert.ok(!(key in body), key);
  assert.strictEqual(frames[0].header._intf, 'LTWKAVRED');
  assert.deepStrictEqual(Object.keys(body).sort(), ['_json', 'domn', 'request', 'sbdm', 'webapi']);
  assert.strictEqual(body.domn, '1');
  return body;
}

test.before(async () => {
  sandbox = await startSandbox();
  await script(sandbox, PLACE, placed('g-0001'));
  await script(sandbox, QUERY, listing('1234567'));
  sdk = await scriptedLogin(sandbox, 'condition-orders-test', [LOGIN_PARTY, FUTOPT_PARTY]);
  stock = sdk.stock;
});

test.after(async () => {
  if (sdk) {
    sdk.logout();
    sdk.shutdown();
  }
  if (sandbox) await sandbox.stop();
});

test('each query sends its web API and request text, unsigned, and lists ConditionDetail objects', WATCHDOG, async () => {
  const ACCOUNT_REQUEST = '"acno":"1234567","marketType":"T"';
  const cases = [
    [() => stock.getConditionOrder(ACCOUNT), 'QCT01',
      `{${ACCOUNT_REQUEST},"orderBy":"","orderKindNo":"0","telno":"0","unit":"6460"}`],
    [() => stock.getConditionOrder(ACCOUNT, null), 'QCT01', null],
    [() => stock.getConditionOrder(ACCOUNT, 'Type3'), 'QCT03', null],
    [() => stock.getConditionOrder(ACCOUNT, 'Type11'), 'QCT11', null],
    [() => stock.getConditionHistory(ACCOUNT, '20261201', '2026/12/10'), 'QCH01',
      '{"acno":"1234567","endDate":"2026/12/10","marketType":"T","orderBy":"","stDate":"2026/12/01","telno":"0","unit":"6460"}'],
    [() => stock.getConditionHistory(ACCOUNT, '20261201', '20261201', 'Type6'), 'QCH06', null],
    [() => stock.getTimeSliceOrder(ACCOUNT, 'B0001'), 'QByBatchNo', '{"batchNo":"B0001"}'],
    [() => stock.getConditionOrderById(ACCOUNT, 'g-1'), 'QByGuid', '{"dtfguid":"null","dtguid":"null","guid":"g-1"}'],
    [() => stock.getConditionDaytradeById(ACCOUNT, ''), 'QByGuidDT', '{"guid":""}'],
    [() => stock.getTrailOrder(ACCOUNT), 'QMT01',
      `{${ACCOUNT_REQUEST},"orderKindNo":"1308","telno":"0","unit":"6460"}`],
    [() => stock.getTrailHistory(ACCOUNT, '2026/12/01', '20261213'), 'QMH01',
      '{"acno":"1234567","endDate":"2026/12/13","marketType":"T","stDate":"2026/12/01","telno":"0","unit":"6460"}'],
  ];
  for (const [call, webapi, request] of cases) {
    assert.deepStrictEqual(call(), { isSuccess: true, data: [DETAIL_JS] }, webapi);
    const body = await onlyFrame(QUERY);
    assert.strictEqual(body.webapi, webapi);
    if (request !== null) assert.strictEqual(body.request, request, webapi);
  }
});

test('cancelConditionOrders sends "CancelSubScribe" signed and returns the advisory text', WATCHDOG, async () => {
  try {
    await script(sandbox, PLACE, { RESPONSE: { reply: { replyCode: '0', advisory: '刪單成功' } } });
    assert.deepStrictEqual(stock.cancelConditionOrders(ACCOUNT, 'g-7'), { isSuccess: true, data: '刪單成功' });
    const body = await onlyFrame(PLACE);
    assert.strictEqual(body.webapi, 'CancelSubScribe');
    assert.strictEqual(body.request, `{"cancelCH":"32802","cancelUser":"${PERSONAL_ID}","guid":"g-7"}`);
    await script(sandbox, PLACE, { RESPONSE: [{ replyCode: 'E2', advisory: '查無此條件單' }] });
    assert.deepStrictEqual(stock.cancelConditionOrders(ACCOUNT, 'g-7'), { isSuccess: false, message: '查無此條件單' });
  } finally {
    await script(sandbox, PLACE, placed('g-0001'));
    await sentFrames(sandbox, PLACE);
  }
});

test('the placings send their web APIs signed, with their contracts', WATCHDOG, async () => {
  const trail = stock.trailProfit(ACCOUNT, START.replace(/\//g, ''), END, 'UntilEnd', TRAIL);
  assert.deepStrictEqual(trail, { isSuccess: true, data: { guid: 'g-0001' } });
  let body = await onlyFrame(PLACE);
  assert.strictEqual(body.webapi, 'Subscribe');
  assert.strictEqual(body.request, `{"autoCancelMark":"","endDate":"${END}","endTime":"",` +
    '"orderKindNo":"1308","orderLevel":"0","sc1":"A,2330,MP,60050?500,U","si1":{"ID":"A123456789",' +
    '"IPAddress":"127.0.0.1","InputMark":"0","acno":"1234567","amount":0,"buySell":"S","convertKind":"0",' +
    '"convertValue":0,"dayTradeID":null,"diff":1,"leadingCode":"01","marketType":"T","notify":"O",' +
    '"offsetType":"2","orderCond":" ","orderKind":"0","price":0,"priceMark":"4","stockNos":3,' +
    '"stockNosLimit":0,"telNo":0,"ticketID":"2330","unit":"6460"},' +
    `"stDate":"${START}","stopSign":"N","subscribeCh":"32802","subscribeUser":"A123456789"}`);

  assert.strictEqual(stock.timeSliceOrder(ACCOUNT, START, utcDate(180), 'Full', SPLIT, ORDER).isSuccess, true);
  body = await onlyFrame(PLACE);
  assert.strictEqual(body.webapi, 'SplitSmartOrder');
  const slice = JSON.parse(body.request);
  assert.deepStrictEqual(Object.keys(slice.pso), ['Description', 'po']);
  assert.ok(body.request.startsWith('{"pso":{"Description":{"endTime":"133000","interval":60,"method":"46",' +
    '"singleQuantity":1,"startTime":"090000","totalQuantity":5},"po":{'), body.request);
  assert.strictEqual(slice.pso.po.sc1, 'N,TIME,TT,090000,1');
  assert.strictEqual(slice.pso.po.orderKindNo, '1303');
  // A Limit base price beyond the content's 32-bit hundredths travels in the
  // trigger alone; the content's price stays 0.
  assert.strictEqual(stock.trailProfit(ACCOUNT, START, END, 'Full',
    { ...TRAIL, priceType: 'Limit', price: '21474836.48' }).isSuccess, true);
  const big = JSON.parse((await onlyFrame(PLACE)).request);
  assert.deepStrictEqual([big.sc1, big.si1.price, big.si1.priceMark], ['A,2330,MP,2147483648?500,U', 0, '0']);

  const stop = stock.singleConditionStop(ACCOUNT, START, END, 'Full', CONDITION, ORDER,
    [{ ...CONDITION, symbol: '2317', comparison: 'LessThanOrEqual', triggerValue: '98.5' }]);
  assert.strictEqual(stop.isSuccess, true, stop.message);
  body = await onlyFrame(PLACE);
  assert.strictEqual(body.webapi, 'SubscribeAPI');
  const contracts = JSON.parse(body.request);
  assert.deepStrictEqual(Object.keys(contracts), ['sO_P', 'sO_PEO']);
  assert.strictEqual(contracts.sO_P.orderKindNo, '1310');
  assert.strictEqual(contracts.sO_PEO.sc1, 'T,2317,MP,9850,2');
  assert.strictEqual(contracts.sO_PEO.si1.notify, 'C');
  // The multi form with a third list and a wrapper.
  assert.strictEqual(stock.multiConditionStop(ACCOUNT, START, END, 'Full', [CONDITION], ORDER,
    [CONDITION], [], TPSL).isSuccess, true);
  assert.deepStrictEqual(Object.keys(JSON.parse((await onlyFrame(PLACE)).request)), ['sO_C', 'sO_P', 'sO_PEO']);

  const today = gatewayDate();
  const dayTrade = stock.singleConditionDayTrade(ACCOUNT, 'Partial', '130000', CONDITION,
    { ...ORDER, orderType: 'DayTrade' }, DAY_TRADE);
  assert.strictEqual(dayTrade.isSuccess, true, dayTrade.message);
  body = await onlyFrame(PLACE);
  assert.strictEqual(body.webapi, 'SubscribeDT');
  const day = JSON.parse(body.request);
  assert.deepStrictEqual(Object.keys(day), ['sO_DT', 'sO_P']);
  assert.deepStrictEqual([day.sO_P.stDate, day.sO_P.endDate, day.sO_DT.endDate], [today, today, today]);
  assert.deepStrictEqual([day.sO_P.endTime, day.sO_P.autoCancelMark, day.sO_P.stopSign], ['130000', 'Y', 'P']);
  assert.strictEqual(day.sO_DT.sc1, 'N,TIME,TT,131500,1');
  assert.strictEqual(day.sO_DT.si1.buySell, 'S');
  // The flag omitted and false send the same request; true adds the final close.
  assert.strictEqual(stock.multiConditionDayTrade(ACCOUNT, 'Partial', '130000', [CONDITION],
    { ...ORDER, orderType: 'DayTrade' }, DAY_TRADE, null, false).isSuccess, true);
  assert.strictEqual((await onlyFrame(PLACE)).request, body.request);
  assert.strictEqual(stock.multiConditionDayTrade(ACCOUNT, 'Full', '130000', [CONDITION], ORDER, DAY_TRADE,
    TPSL, true).isSuccess, true);
  const all = JSON.parse((await onlyFrame(PLACE)).request);
  assert.deepStrictEqual(Object.keys(all), ['sO_C', 'sO_DT', 'sO_DTF', 'sO_P']);
  assert.deepStrictEqual(Object.values(all).map((c) => c.orderLevel), ['1', '2', '3', '0']);
});

test('refusals come back in message and send nothing', WATCHDOG, async () => {
  const other = { ...ACCOUNT, account: '7777777' };
  // The session's futures account: the type the login stored decides.
  const futopt = { name: 'Tester', branchNo: '1590', account: '9876543', accountType: 'futopt' };
  const TYPE = '帳號類別錯誤';
  const DATE = '日期格式錯誤';
  const cases = [
    [() => stock.getConditionOrder(other), TYPE],
    [() => stock.getConditionOrderById(other, 'g'), TYPE],
    [() => stock.getConditionDaytradeById(other, 'g'), TYPE],
    [() => stock.getConditionHistory(futopt, '20261201', '20261201'), TYPE],
    [() => stock.getConditionHistory(ACCOUNT, '2026-12-01', '20261201'), DATE],
    [() => stock.getTimeSliceOrder(other, 'B1'), TYPE],
    [() => stock.getTrailOrder(futopt), TYPE],
    [() => stock.getTrailHistory(ACCOUNT, '20261201', '12/01/2026'), DATE],
    [() => stock.cancelConditionOrders(other, 'g'), TYPE],
    [() => stock.trailProfit(futopt, START, END, 'Full', TRAIL), TYPE],
    [() => stock.trailProfit(ACCOUNT, START, END, 'Full', { ...TRAIL, quantity: 2500 }),
      'Quantity must be multiply of 1000, input is 2500'],
    [() => stock.trailProfit(ACCOUNT, START, END, 'Full', { ...TRAIL, quantity: 999 }),
      'Quantity must be multiply of 1000, input is 999'],
    [() => stock.trailProfit(ACCOUNT, START, END, 'Full', { ...TRAIL, price: '1e3' }),
      'Price should be numbers with up to 2 decimal places, input is 1e3'],
    [() => stock.trailProfit(ACCOUNT, START, END, 'Full', { ...TRAIL, percentage: 30000000 }),
      'Parameter percentage error, please check document'],
    [() => stock.trailProfit(ACCOUNT, START, END, 'Full', { ...TRAIL, symbol: '2330,MP,1?1,U;A' }),
      'Parameter symbol error, please check document'],
    [() => stock.trailProfit(ACCOUNT, START, utcDate(91), 'Full', TRAIL),
      'Conditional orders only support 90-day validity period.'],
    [() => stock.timeSliceOrder(ACCOUNT, START, utcDate(181), 'Full', SPLIT, ORDER),
      'Time Slice Order condition orders only support 180-day validity period.'],
    [() => stock.timeSliceOrder(ACCOUNT, START, END, 'Full', { ...SPLIT, method: 'Type1' }, ORDER),
      'Parameter end_time error, please check document'],
    [() => stock.timeSliceOrder(ACCOUNT, START, END, 'Full', { ...SPLIT, method: 'Type6' }, ORDER),
      'Parameter total_quantity error, please check document'],
    [() => stock.timeSliceOrder(other, START, END, 'Full', SPLIT, ORDER), TYPE],
    [() => stock.singleConditionStop(ACCOUNT, START, END, 'Full', CONDITION, ORDER,
      [CONDITION, { ...CONDITION, symbol: '2317' }]), '多條件的 symbol 要相同'],
    [() => stock.multiConditionStop(ACCOUNT, START, END, 'Full', [CONDITION], ORDER, [CONDITION], null,
      { stopSign: 'Full' }), 'TP / SL 物件不得皆為空值，請檢查輸入參數'],
    [() => stock.singleConditionDayTrade(futopt, 'Full', '130000', CONDITION, ORDER, DAY_TRADE), TYPE],
    [() => stock.singleConditionDayTrade(ACCOUNT, 'Full', '130000', CONDITION, ORDER,
      { ...DAY_TRADE, dayTradeEndTime: '1315,00' }), 'Parameter dayTradeEndTime error, please check document'],
    // One account type: the session's stock account relabelled "futopt"
    // reaches no query or placing, whatever the method.
    ...[
      () => stock.getTrailOrder({ ...ACCOUNT, accountType: 'futopt' }),
      () => stock.getConditionOrder({ ...ACCOUNT, accountType: 'futopt' }),
      () => stock.getConditionOrderById({ ...ACCOUNT, accountType: 'futopt' }, 'g'),
      () => stock.trailProfit({ ...ACCOUNT, accountType: 'futopt' }, START, END, 'Full', TRAIL),
    ].map((call) => [call, TYPE]),
    // Prices never change sign; no empty orders; time slices in whole lots.
    [() => stock.singleConditionDayTrade(ACCOUNT, 'Full', '130000', CONDITION, ORDER,
      { ...DAY_TRADE, price: '-12.5' }), 'Price should be numbers with up to 2 decimal places, input is -12.5'],
    [() => stock.trailProfit(ACCOUNT, START, END, 'Full', { ...TRAIL, price: '+600.5' }),
      'Price should be numbers with up to 2 decimal places, input is +600.5'],
    [() => stock.trailProfit(ACCOUNT, START, END, 'Full', { ...TRAIL, symbol: '' }),
      'Symbol should not be null and empty. Please recheck the symbol input.'],
    [() => stock.multiConditionDayTrade(ACCOUNT, 'Full', '130000', [], ORDER, DAY_TRADE),
      'Parameter conditions error, please check document'],
    [() => stock.multiConditionStop(ACCOUNT, START, END, 'Full', [], ORDER, [CONDITION]),
      'Parameter conditions error, please check document'],
    [() => stock.singleConditionStop(ACCOUNT, START, END, 'Full', CONDITION, ORDER, []),
      'Parameter secondConditions error, please check document'],
    ...[[1500, 5000, 1500], [500, 5000, 500], [-1000, 5000, -1000], [1000, 2500, 2500], [0, 5000, 0]].map(
      ([singleQuantity, totalQuantity, input]) => [
        () => stock.timeSliceOrder(ACCOUNT, START, END, 'Full', { ...SPLIT, singleQuantity, totalQuantity }, ORDER),
        input >= 1 ? `Quantity must be multiply of 1000, input is ${input}` : `Quantity must >= 1, input is ${input}`]),
    // A split counts shares and seconds on every method and market, in lots
    // or not.
    ...[
      ['Type5', 'Common', { singleQuantity: -1000 }, 'Quantity must >= 1, input is -1000'],
      ['Type7', 'Common', { singleQuantity: 0 }, 'Quantity must >= 1, input is 0'],
      ['Type5', 'Fixing', { totalQuantity: 0 }, 'Quantity must >= 1, input is 0'],
      ['Type2', 'Odd', { singleQuantity: -1000 }, 'Quantity must >= 1, input is -1000'],
      ['Type2', 'IntradayOdd', { singleQuantity: 0 }, 'Quantity must >= 1, input is 0'],
      ['Type3', 'Odd', { totalQuantity: -1000 }, 'Quantity must >= 1, input is -1000'],
      ['Type2', 'Common', { interval: 0 }, 'Parameter interval error, please check document'],
      ['Type2', 'Common', { interval: -30 }, 'Parameter interval error, please check document'],
      ['Type7', 'Common', { interval: 0 }, 'Parameter interval error, please check document'],
      ['Type2', 'IntradayOdd', { interval: -30 }, 'Parameter interval error, please check document'],
    ].map(([method, marketType, numbers, message]) => [
      () => stock.timeSliceOrder(ACCOUNT, START, END, 'Full', { ...SPLIT, method, ...numbers },
        { ...ORDER, marketType, quantity: marketType.endsWith('Odd') ? 500 : ORDER.quantity }),
      message]),
    // A trailing percentage counts, as a futures tick count does.
    ...[0, -500].map((percentage) => [() => stock.trailProfit(ACCOUNT, START, END, 'Full', { ...TRAIL, percentage }),
      'Parameter percentage error, please check document']),
    // Every condition names its symbol: the entry, the exit and the third
    // lists of the stops, the day trades' conditions.
    ...[
      () => stock.singleConditionStop(ACCOUNT, START, END, 'Full', { ...CONDITION, symbol: '' }, ORDER, [CONDITION]),
      () => stock.singleConditionStop(ACCOUNT, START, END, 'Full', CONDITION, ORDER, [{ ...CONDITION, symbol: '' }]),
      () => stock.multiConditionStop(ACCOUNT, START, END, 'Full', [CONDITION, { ...CONDITION, symbol: '' }], ORDER,
        [CONDITION]),
      () => stock.multiConditionStop(ACCOUNT, START, END, 'Full', [CONDITION], ORDER, [CONDITION],
        [{ ...CONDITION, symbol: '' }], TPSL),
      () => stock.singleConditionDayTrade(ACCOUNT, 'Full', '130000', { ...CONDITION, symbol: '' }, ORDER, DAY_TRADE),
      () => stock.multiConditionDayTrade(ACCOUNT, 'Full', '130000', [CONDITION, { ...CONDITION, symbol: '' }], ORDER,
        DAY_TRADE, TPSL, true),
    ].map((call) => [call, 'Symbol should not be null and empty. Please recheck the symbol input.']),
  ];
  for (const [call, message] of cases) assert.deepStrictEqual(call(), { isSuccess: false, message }, message);
  assert.strictEqual((await sentFrames(sandbox, PLACE)).length, 0);
  assert.strictEqual((await sentFrames(sandbox, QUERY)).length, 0);
});

test('the answers of the queries are judged and filtered', WATCHDOG, async () => {
  const cases = [
    [listing('7654321', '1234567'), () => stock.getConditionOrderById(ACCOUNT, 'g'), { isSuccess: true, data: [DETAIL_JS] }],
    [listing('7654321'), () => stock.getConditionDaytradeById(ACCOUNT, 'g'), { isSuccess: true, data: [] }],
    [listing('7654321', '1234567'), () => stock.getTimeSliceOrder(ACCOUNT, 'B1'), { isSuccess: true, data: [DETAIL_JS] }],
    [listing(), () => stock.getTrailOrder(ACCOUNT), { isSuccess: true, data: [] }],
    [{ RESPONSE: { reply: { replyCode: 'E1', advisory: '查無資料' } } }, () => stock.getConditionOrder(ACCOUNT),
      { isSuccess: false, message: '查無資料' }],
    [{ RESPONSE: { reply: { replyCode: '0', advisory: '' } } }, () => stock.getConditionOrder(ACCOUNT),
      { isSuccess: false, message: '回傳格式解析失敗: 原因 missing field `responses` 請洽所屬營業員' }],
    [{ other: 1 }, () => stock.getConditionDaytradeById(ACCOUNT, 'g'),
      { isSuccess: false, message: 'invalid type: null, expected struct ConditionDetailResult' }],
    [{ RESPONSE: { responses: [{ ...wireDetail('1234567'), acno: undefined }], reply: { replyCode: '0', advisory: '' } } },
      () => stock.getConditionHistory(ACCOUNT, '20261201', '20261201'), { isSuccess: false, message: 'missing field `acno`' }],
  ];
  try {
    for (const [reply, call, expected] of cases) {
      await script(sandbox, QUERY, reply);
      assert.deepStrictEqual(call(), expected);
    }
  } finally {
    await script(sandbox, QUERY, listing('1234567'));
    await sentFrames(sandbox, QUERY);
  }
});

test('arguments that cannot be read throw before anything is sent', WATCHDOG, async () => {
  assert.throws(() => stock.getConditionOrder(ACCOUNT, 'Type12'),
    /`"Type12"` does not match any variant of enum `ConditionStatus`/);
  assert.throws(() => stock.getConditionHistory(ACCOUNT, '20261201', '20261201', 'Type7'),
    /does not match any variant of enum `HistoryStatus`/);
  assert.throws(() => stock.getConditionOrderById(ACCOUNT, 5), /StringExpected|string/);
  assert.throws(() => stock.trailProfit(ACCOUNT, START, END, 'Full', { ...TRAIL, diff: undefined }),
    /Missing field `diff`/);
  assert.throws(() => stock.trailProfit(ACCOUNT, START, END, 'Full', { ...TRAIL, quantity: 3000.5 }),
    /on TrailOrder\.quantity/);
  assert.throws(() => stock.singleConditionDayTrade(ACCOUNT, 'full', '130000', CONDITION, ORDER, DAY_TRADE),
    /`"full"` does not match any variant of enum `StopSign`/);
  assert.throws(() => stock.timeSliceOrder(ACCOUNT, START, END, 'Full', { ...SPLIT, interval: undefined }, ORDER),
    /Missing field `interval`/);
  // A fractional interval is refused, never cut to whole seconds.
  assert.throws(() => stock.timeSliceOrder(ACCOUNT, START, END, 'Full', { ...SPLIT, interval: 30.5 }, ORDER),
    /on SplitDescription\.interval/);
  assert.throws(() => stock.multiConditionStop(ACCOUNT, START, END, 'Full', [CONDITION], ORDER, CONDITION),
    /not an array/);
  assert.strictEqual((await sentFrames(sandbox, PLACE)).length, 0);
  assert.strictEqual((await sentFrames(sandbox, QUERY)).length, 0);
});

test('the sandbox gateway lists and cancels what it accepted', WATCHDOG, async () => {
  const gateway = await startSandbox({ args: ['--gateway'] });
  const { user } = await gateway.command({ cmd: 'gateway_user' });
  const live = new (require('../..').CoreSdk)('condition-orders-gateway', 30, 2,
    `ws://127.0.0.1:${gateway.wsPort}/TASP/XCPXWS`);
  const ok = (result) => {
    assert.strictEqual(result.isSuccess, true, result.message);
    return result.data;
  };
  try {
    const login = live.login(user.personalId, user.password, user.certPath, user.certPass);
    const account = ok(login).find((a) => a.accountType === 'stock');
    const s = live.stock;
    const stop = ok(s.singleConditionStop(account, START, END, 'Full', CONDITION, ORDER, [CONDITION], null, TPSL));
    const day = ok(s.singleConditionDayTrade(account, 'Full', '130000', CONDITION,
      { ...ORDER, orderType: 'DayTrade' }, DAY_TRADE, null, true));
    const slice = ok(s.timeSliceOrder(account, START, END, 'Full', SPLIT, ORDER));
    const trail = ok(s.trailProfit(account, START, END, 'Full', TRAIL));

    const open = ok(s.getConditionOrder(account));
    const guids = open.map((d) => d.guid);
    for (const placedOrder of [stop, day, slice]) assert.ok(guids.includes(placedOrder.guid), placedOrder.guid);
    assert.ok(!guids.includes(trail.guid), 'trailing-profit orders are listed by getTrailOrder');
    for (const d of open) assert.strictEqual(d.account, account.account);
    const stopDetail = open.find((d) => d.guid === stop.guid);
    assert.strictEqual(stopDetail.tpslRecord.length, 1);
    assert.strictEqual(stopDetail.detailRecords.length, 1);
    assert.strictEqual(stopDetail.status, '洗價中');

    assert.deepStrictEqual(ok(s.getTrailOrder(account)).map((d) => d.guid), [trail.guid]);
    assert.deepStrictEqual(ok(s.getConditionOrderById(account, day.guid)).map((d) => d.guid), [day.guid]);
    assert.deepStrictEqual(ok(s.getConditionDaytradeById(account, day.guid)).map((d) => d.guid), [day.guid]);
    assert.deepStrictEqual(ok(s.getConditionDaytradeById(account, stop.guid)), []);
    const batchNo = open.find((d) => d.guid === slice.guid).batchNo;
    assert.deepStrictEqual(ok(s.getTimeSliceOrder(account, batchNo)).map((d) => d.guid), [slice.guid]);

    assert.strictEqual(typeof ok(s.cancelConditionOrders(account, stop.guid)), 'string');
    assert.deepStrictEqual(s.cancelConditionOrders(account, stop.guid),
      { isSuccess: false, message: '此條件單已刪除' });
    assert.deepStrictEqual(s.cancelConditionOrders(account, 'no-such-order'),
      { isSuccess: false, message: '查無此條件單' });
    assert.ok(!ok(s.getConditionOrder(account)).some((d) => d.guid === stop.guid));
    const history = ok(s.getConditionHistory(account, utcDate(-1), utcDate(1)));
    assert.strictEqual(history.find((d) => d.guid === stop.guid).status, '已刪除');
    assert.deepStrictEqual(ok(s.getTrailHistory(account, utcDate(-1), utcDate(1))).map((d) => d.guid), [trail.guid]);
  } finally {
    live.logout();
    live.shutdown();
    await gateway.stop();
  }
});
