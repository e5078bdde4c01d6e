'use strict';
// What a futures and options order puts on the wire, through the FutOpt
// methods against a scripted sandbox gateway whose series lists give option
// scales of 10, 100, 0 and -10: exact strike texts, night orders' margin
// asked as the day market, spread legs in pairs, no negative lot change,
// strike scales of 0 or below refused, and the symbols' dates read from the
// pinned clock (local calendar for the symbol year, UTC+8 for convertSymbol).
// A refusal sends nothing and returns its exact text.
const test = require('node:test');
const assert = require('node:assert');

const { zelan, testing, throwsExactly } = require('./helpers');
const {
  verifiedBody, unsignedBody, sentFrames, script, startScriptedSession, endScriptedSession, LOGIN_PARTY,
  FUTOPT_PARTY,
} = require('./gateway_frames');

const WATCHDOG = { timeout: 30000 };
const FUTOPT = { name: 'Tester', branchNo: '1590', account: '9876543', accountType: 'futopt' };
const STATUS_OK = { date: '20261213', time: '093000', code: 0, count: 1, erro: '0' };
const PAIRS = 'symbol2 and buySell2 must be given together';
const NAME_ERROR = 'Symbol Name error';

const WIRE_ORDER = {
  _oxtp: 0, domn: 2, date: '20261213', lino: 2, sess: 0, txse: '00000007', comp: 1590,
  sett: '9876543', comm: 'F0007', asty: 2, mark: 'TAIMEX', symb: 'TGO', txun: 1, curr: 'TWD',
  exdt: 202612, stpr: 1000.1, capu: 1, losh: 1, txpt: 0, txpr: 150, txsh: 1, txvs: 1, txcn: 0,
  txtr: 0, txst: 10, txex: 0, txem: 0, txtm: '091500000',
};

// The symbols decode with this year's digit in the host's time zone.
const YEAR = new Date().getFullYear();
const YD = String(YEAR % 10);
const OPTION = { buySell: 'Buy', symbol: `TGO10001C${YD}`, lot: 1, price: '150', marketType: 'Option',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'New' };
const FUTURE = { ...OPTION, symbol: `TXFC${YD}`, marketType: 'Future', price: '22850' };
const LOT_CHANGE = { txse: '00000007', orderNo: 'F0007', date: '20261213', asty: '1', symbol: 'TGO',
  marketType: 'Option', newQuantity: 0 };

let sandbox;
let sdk;
let futopt;

// The request bodies (texts) of `oprn` since the last call.
const sentTexts = async (oprn) => (await sentFrames(sandbox, oprn)).map((f) => f.bodyText);
const signedBodies = async (oprn) => (await sentTexts(oprn)).map(verifiedBody);

// The instant of a UTC+8 wall-clock time, and of a local one, in ms.
const utc8 = (y, m, d, hh, mm = 0, ss = 0) => Date.UTC(y, m - 1, d, hh, mm, ss) - 8 * 3600 * 1000;
const local = (y, m, d, hh, mm) => new Date(y, m - 1, d, hh, mm).getTime();

const ORDER_KEYS = { _json: 1, _oxtp: '0', clerk: '32800', comp: '1590', domn: '2', mark: 'TAIMEX', sbdm: '0',
  sett: '9876543' };

test.before(async () => {
  ({ sandbox, sdk } = await startScriptedSession('futopt-order-values-test', {
    addon: zelan,
    parties: [LOGIN_PARTY, FUTOPT_PARTY],
    series: { TAStatus: STATUS_OK, NFOMACOMS: { NFOMACOMS: [
      { txsy: 'TXF', symb: 'FITX', sptp: null, orsy: null, type: 1 },
      { txsy: 'TXO', symb: 'TXO', sptp: 10, orsy: '', type: 2 },
      { txsy: 'TGO', symb: 'TGO', sptp: 100, orsy: '', type: 2 },
      { txsy: 'TZO', symb: 'TZO', sptp: 0, orsy: '', type: 2 },
      { txsy: 'TNO', symb: 'TNO', sptp: -10, orsy: '', type: 2 }] } },
  }));
  futopt = sdk.futopt;
  await script(sandbox, 'SetXBFTXOrd', { TAStatus: STATUS_OK, XBFTXORD: WIRE_ORDER });
  await script(sandbox, 'BatXBFTXOrd', { TASystem: { oprn: 'BatXBFTXOrd' }, TAStatus: STATUS_OK,
    XBFTXORDS: { TAStatus: STATUS_OK, XBFTXORDS: [WIRE_ORDER] } });
  await script(sandbox, 'WktXBFTXAcc', { TAStatus: STATUS_OK, XBFTXACC: { date: '20261213', curr: 'TWD', joco500: 1 } });
});

test.after(async () => {
  testing.pinClock(null);
  await endScriptedSession(sandbox, sdk);
});

test('strike texts are exact decimals in orders, batches, second legs and the margin', WATCHDOG, async () => {
  const spread = { ...OPTION, symbol2: `TGO09999O${YD}`, buySell2: 'Sell' };
  assert.strictEqual(futopt.placeOrder(FUTOPT, spread).isSuccess, true);
  assert.deepStrictEqual(await signedBodies('SetXBFTXOrd'), [{
    ...ORDER_KEYS, capu: '1', exdt: `${YEAR}03`, lino: '2', losh: '1', secp: '2', seed: `${YEAR}03`, sels: '2',
    sesp: '999.9', sesy: 'TGO', stpr: '1000.1', symb: 'TGO', txcn: '0', txpr: '150', txpt: '0', txsh: 1, txtr: '0',
  }]);

  assert.strictEqual(futopt.batchPlaceOrder(FUTOPT, [OPTION, { ...OPTION, symbol: `TXO20001C${YD}` }]).isSuccess, true);
  const [batch] = await signedBodies('BatXBFTXOrd');
  assert.deepStrictEqual([batch.stpr1, batch.stpr2], ['1000.1', '20001']);

  assert.strictEqual(futopt.queryEstimateMargin(FUTOPT, spread).isSuccess, true);
  assert.deepStrictEqual(await sentTexts('WktXBFTXAcc'), [
    `{"_json":1,"_oxtp":"600","capu":"1","clerk":"32800","comp":"1590","domn":"2","exdt":"${YEAR}03","lino":"2",`
    + `"losh":"1","mark":"TAIMEX","sbdm":"0","secp":"2","seed":"${YEAR}03","sels":"2","sesp":"999.9","sesy":"TGO",`
    + '"sett":"9876543","stpr":"1000.1","symb":"TGO","txsh":1}']);
});

test('the margin of a night order is asked as its day market', WATCHDOG, async () => {
  for (const [order, lino] of [[{ ...FUTURE, marketType: 'FutureNight' }, '1'],
    [{ ...OPTION, marketType: 'OptionNight' }, '2']]) {
    assert.strictEqual(futopt.queryEstimateMargin(FUTOPT, order).isSuccess, true);
    const [text] = await sentTexts('WktXBFTXAcc');
    assert.strictEqual(unsignedBody(text).lino, lino, order.marketType);
  }
});

test('refusals before sending: lone second legs, negative lot changes, strike scales of 0 or below', WATCHDOG, async () => {
  const refused = (message) => ({ isSuccess: false, message });
  const cases = [
    [() => futopt.placeOrder(FUTOPT, { ...FUTURE, symbol2: `TXFD${YD}` }), PAIRS],
    [() => futopt.placeOrder(FUTOPT, { ...FUTURE, buySell2: 'Sell' }), PAIRS],
    [() => futopt.batchPlaceOrder(FUTOPT, [FUTURE, { ...FUTURE, buySell2: 'Buy' }]), PAIRS],
    [() => futopt.queryEstimateMargin(FUTOPT, { ...FUTURE, symbol2: `TXFD${YD}` }), PAIRS],
    [() => futopt.modifyLot(FUTOPT, { ...LOT_CHANGE, newQuantity: -1 }), 'Quantity must >= 0, input is -1'],
    [() => futopt.batchModifyLot(FUTOPT, [LOT_CHANGE, { ...LOT_CHANGE, newQuantity: -2 }]),
      'Quantity must >= 0, input is -2'],
    [() => futopt.placeOrder(FUTOPT, { ...OPTION, symbol: `TZO20000C${YD}` }), NAME_ERROR],
    [() => futopt.placeOrder(FUTOPT, { ...OPTION, symbol: `TNO20000C${YD}` }), NAME_ERROR],
    [() => futopt.placeOrder(FUTOPT, { ...OPTION, symbol2: `TNO20000C${YD}`, buySell2: 'Sell' }), NAME_ERROR],
    [() => futopt.batchPlaceOrder(FUTOPT, [OPTION, { ...OPTION, symbol: `TNO20000C${YD}` }]), NAME_ERROR],
    [() => futopt.queryEstimateMargin(FUTOPT, { ...OPTION, symbol: `TZO20000C${YD}` }), NAME_ERROR],
    [() => futopt.queryEstimateMargin(FUTOPT, { ...OPTION, symbol: `TNO20000C${YD}` }), NAME_ERROR],
  ];
  for (const [call, message] of cases) assert.deepStrictEqual(call(), refused(message), message);
  const { frames } = await sandbox.command({ cmd: 'records' });
  assert.deepStrictEqual(frames.filter((f) => f.type === 'text'), [], 'nothing sent');

  for (const [strike, callPut] of [[2000, 'Call'], [2000, 'Put'], [0, 'Call']]) {
    for (const symbol of ['TZO', 'TNO']) {
      assert.throws(() => futopt.convertSymbol(symbol, `${YEAR}12`, strike, callPut),
        (err) => err.code === 'GenericFailure' && err.message === NAME_ERROR, `${symbol} ${strike}`);
    }
  }
  assert.strictEqual(futopt.convertSymbol('TGO', `${YEAR}12`, 20.5, 'Call'), `TGO02050L${YD}`);
});

test('convertSymbol refuses a strike that is no finite number, beyond 64 bits or negative', WATCHDOG, () => {
  const convert = (strike, callPut) => () => futopt.convertSymbol('TXO', `${YEAR}12`, strike, callPut);
  const outOfRange = [NaN, Infinity, -Infinity, 2 ** 63, 2 ** 64, -(2 ** 64), 1e300, -(2 ** 63) * 1.5];
  // Within 64 bits but negative, or beyond them once scaled (TXO: 10).
  const badPart = [-5, -0.01, -(2 ** 63), 2 ** 62, 9.3e17];
  for (const callPut of ['Call', 'Put']) {
    for (const strike of outOfRange) {
      const err = throwsExactly(convert(strike, callPut), 'InvalidArg', 'argument 3 `strike`: expected a finite '
        + `number within the 64-bit range, received Number(${String(strike)})`);
      assert.strictEqual(Object.getPrototypeOf(err), RangeError.prototype, String(strike));
    }
    for (const strike of badPart) {
      throwsExactly(convert(strike, callPut), 'GenericFailure', 'Parameter strike error, please check document');
    }
  }
  // The edges that pass: zero of either sign, the largest scaled strike.
  const cases = [[0, 'Call', `TXO00000L${YD}`], [-0, 'Put', `TXO00000X${YD}`],
    [9.2e17, 'Call', `TXO9200000000000000000L${YD}`]];
  for (const [strike, callPut, symbol] of cases) assert.strictEqual(convert(strike, callPut)(), symbol);
});

test('convertSymbol rounds the scaled strike to the nearest whole number, a half away from zero', WATCHDOG, () => {
  // [symbol (scale), strike, the strike as written]: half-way products go up,
  // not to the even neighbour; the product is the double-precision one.
  const cases = [
    ['TXO', 2050.25, '20503'],     // 20502.5
    ['TXO', 2050.35, '20504'],     // 20503.5
    ['TXO', 2050.24, '20502'],
    ['TXO', 2050.26, '20503'],
    ['TXO', 0.05, '00001'],        // 0.5
    ['TGO', 20.005, '02001'],      // 2000.5
    ['TGO', 1.005, '00100'],       // 100.49999999999999
  ];
  for (const [symbol, strike, written] of cases) {
    assert.strictEqual(futopt.convertSymbol(symbol, `${YEAR}12`, strike, 'Call'), `${symbol}${written}L${YD}`,
      `${symbol} ${strike}`);
  }
});

test('a lot change to 0 is sent', WATCHDOG, async () => {
  assert.strictEqual(futopt.modifyLot(FUTOPT, LOT_CHANGE).isSuccess, true);
  assert.deepStrictEqual((await signedBodies('SetXBFTXOrd')).map((b) => [b._oxtp, b.ttva]), [['20', 0]]);
  assert.strictEqual(futopt.batchModifyLot(FUTOPT, [LOT_CHANGE]).isSuccess, true);
  assert.deepStrictEqual((await signedBodies('BatXBFTXOrd')).map((b) => [b._oxtp, b.ttva1]), [['20', 0]]);
});

test('the symbol year follows the pinned local calendar at the turn of the year', WATCHDOG, async () => {
  const cases = [
    [local(2025, 12, 31, 23, 30), 'TXFL5', '202512'],
    [local(2025, 12, 31, 23, 30), 'TXFA6', '202601'],
    [local(2025, 12, 31, 23, 30), 'TXFA7', 'Year value error, input is 7'],
    [local(2026, 1, 1, 0, 30), 'TXFL5', 'Year value error, input is 5'],
    [local(2026, 1, 1, 0, 30), 'TXFA7', '202701'],
  ];
  for (const [now, symbol, expiry] of cases) {
    testing.pinClock(now);
    const result = futopt.placeOrder(FUTOPT, { ...FUTURE, symbol });
    testing.pinClock(null);
    const bodies = await signedBodies('SetXBFTXOrd');
    if (expiry.startsWith('Year')) {
      assert.deepStrictEqual([result, bodies], [{ isSuccess: false, message: expiry }, []], symbol);
    } else {
      assert.strictEqual(result.isSuccess, true, symbol);
      assert.deepStrictEqual(bodies.map((b) => [b.symb, b.exdt]), [['FITX', expiry]], symbol);
    }
  }
});

test('convertSymbol takes the year at UTC+8, across its midnight', WATCHDOG, () => {
  const cases = [
    [utc8(2025, 12, 31, 23, 59, 59), '202512', 'TXFL5'],
    [utc8(2025, 12, 31, 23, 59, 59), '202701', null],
    [utc8(2026, 1, 1, 0), '202512', null],
    [utc8(2026, 1, 1, 0), '202701', 'TXFA7'],
  ];
  for (const [now, expiry, expected] of cases) {
    testing.pinClock(now);
    try {
      if (expected) {
        assert.strictEqual(futopt.convertSymbol('FITX', expiry), expected);
      } else {
        assert.throws(() => futopt.convertSymbol('FITX', expiry),
          (err) => err.code === 'GenericFailure' && err.message === 'expiry_date', expiry);
      }
    } finally {
      testing.pinClock(null);
    }
  }
});
