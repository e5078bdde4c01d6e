'use strict';
// The batch methods of Stock against a scripted sandbox gateway: the signed
// batch bodies (numbered keys, number kinds, the batch limit), the quantity
// rules of batchModifyQuantity, the unsigned batch list and detail, the
// result objects and the refusals.
const test = require('node:test');
const assert = require('node:assert');

const { startSandbox } = require('../../tools/sandbox/client');
const {
  ACCOUNT, ORDER_RESULT_KEYS, verifiedBody, unsignedBody, sentFrames, scriptedLogin, script,
  localToday, assertKeyOrder,
} = require('./gateway_frames');

const WATCHDOG = { timeout: 30000 };
const BATCH = 'BatXBFTXOrd';
const LIMIT_TEXT = 'Exceeded the maximum limit for batch orders per order. Please reduce the '
  + 'number of orders in the batch order. Max of 30 orders.';

const ORDER = {
  buySell: 'Buy', symbol: '2881', price: '66.5', quantity: 2000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
};
const WIRE_ORDER = {
  _oxtp: 10, domn: 1, date: '20261213', lino: 0, sess: 0, comp: 6460, sett: '1234567',
  comm: 'x0001', asty: 1, symb: '2881', losh: 1, txpt: 0, txpr: 66.5, txsh: 2000, txcn: 0,
  txst: 10, txtr: 0, txtm: '093000000',
};
const STATUS_OK = { date: '20261213', time: '093000', code: 0, count: 1, erro: '0' };

// A batch reply with one order result per sequence number.
function batchReply(seqs) {
  return {
    TASystem: { oprn: BATCH },
    XBFTXORDS: { TAStatus: STATUS_OK, XBFTXORDS: seqs.map((txse) => ({ ...WIRE_ORDER, txse })) },
  };
}

const PLACED = {
  functionType: 0, date: '20261213', seqNo: '00000001', branchNo: '6460', account: '1234567',
  orderNo: 'x0001', marketType: 'Common', stockNo: '2881', buySell: 'Buy', priceType: 'Limit',
  price: 66.5, quantity: 2000, isPreOrder: false, lastTime: '093000000',
};

let sandbox;
let sdk;
let stock;

test.before(async () => {
  sandbox = await startSandbox();
  sdk = await scriptedLogin(sandbox, 'stock-batch-test');
  stock = sdk.stock;
  await script(sandbox, BATCH, batchReply(['00000001', '00000002']));
});

test.after(async () => {
  if (sdk) {
    sdk.logout();
    sdk.shutdown();
  }
  if (sandbox) await sandbox.stop();
});

const batchFrames = () => sentFrames(sandbox, BATCH);

test('batchPlaceOrder sends one signed body with numbered keys and returns the order results', WATCHDOG, async () => {
  const market = { ...ORDER, priceType: 'Market', price: undefined, marketType: 'IntradayOdd',
    quantity: 10, userDef: 'Note1' };
  const result = stock.batchPlaceOrder(ACCOUNT, [ORDER, market]);
  assert.strictEqual(result.isSuccess, true, result.message);
  assert.deepStrictEqual(Object.keys(result), ['isSuccess', 'data']);
  assert.strictEqual(result.data.length, 2);
  assert.deepStrictEqual(result.data.map((o) => o.seqNo), ['00000001', '00000002']);
  for (const order of result.data) assertKeyOrder(order, ORDER_RESULT_KEYS);
  assert.strictEqual(result.data[0].functionType, 10);

  const [frame, ...more] = await batchFrames();
  assert.strictEqual(more.length, 0);
  assert.deepStrictEqual(Object.keys(frame.header), ['_intf', '_oprn', '_requestID']);
  assert.strictEqual(frame.header._intf, 'ICPXBF');
  assert.deepStrictEqual(verifiedBody(frame.bodyText), {
    _json: 1, _oxtp: '10', clerk: '32800', comp: '6460', domn: '1', sbdm: '0', sett: '1234567',
    lino1: '0', sess1: '0', losh1: '1', symb1: '2881', txpt1: '0', txpr1: '66.5', txsh1: 2000,
    txcn1: '0', txtr1: '0',
    lino2: '20', sess2: '0', losh2: '1', symb2: '2881', txpt2: '10', txpr2: null, txsh2: 10,
    txcn2: '0', txtr2: '0', clor2: 'Note1',
  });
});

test('0, 1, 12 and 30 orders are sent; 31 are refused with the limit text and nothing is sent', WATCHDOG, async () => {
  for (const count of [0, 1, 12, 30]) {
    const result = stock.batchPlaceOrder(ACCOUNT, Array.from({ length: count }, () => ORDER));
    assert.strictEqual(result.isSuccess, true, `${count}: ${result.message}`);
    const frames = await batchFrames();
    assert.strictEqual(frames.length, 1, `${count}`);
    const body = verifiedBody(frames[0].bodyText);
    const numbered = Object.keys(body).filter((k) => /\d$/.test(k));
    assert.strictEqual(numbered.length, count * 9, `${count}`);
    assert.ok(!('lino0' in body) && !(`lino${count + 1}` in body));
    if (count === 12) {
      // Keys in byte order, in the body text and in the signature's key list.
      const order = JSON.parse(frames[0].bodyText)._sigf.split(',').filter((k) => k.startsWith('lino'));
      assert.deepStrictEqual(order, ['lino1', 'lino10', 'lino11', 'lino12', 'lino2', 'lino3',
        'lino4', 'lino5', 'lino6', 'lino7', 'lino8', 'lino9']);
      assert.ok(frames[0].bodyText.indexOf('"lino10"') < frames[0].bodyText.indexOf('"lino2"'));
    }
  }
  const orders31 = Array.from({ length: 31 }, () => ORDER);
  for (const call of [
    () => stock.batchPlaceOrder(ACCOUNT, orders31),
    () => stock.batchCancelOrder(ACCOUNT, Array.from({ length: 31 }, () => PLACED)),
    () => stock.batchModifyPrice(ACCOUNT, Array.from({ length: 31 }, () => stock.makeModifyPriceObj(PLACED, '67'))),
    () => stock.batchModifyQuantity(ACCOUNT, Array.from({ length: 31 }, () => stock.makeModifyQuantityObj(PLACED, 1000))),
  ]) {
    assert.deepStrictEqual(call(), { isSuccess: false, message: LIMIT_TEXT });
  }
  assert.strictEqual((await batchFrames()).length, 0);
});

test('user-defined texts follow the single-order rules, also in a refused batch', WATCHDOG, async () => {
  const events = [];
  sdk.innerSetOnEvent((err, value) => events.push(value));
  const result = stock.batchPlaceOrder(ACCOUNT, [{ ...ORDER, userDef: 'ABCDEFGHIJKL' },
    { ...ORDER, userDef: '單1' }]);
  assert.strictEqual(result.isSuccess, true, result.message);
  const body = verifiedBody((await batchFrames())[0].bodyText);
  assert.strictEqual(body.clor1, 'ABCDEFGHIJ');
  assert.ok(!('clor2' in body));
  const refused = stock.batchPlaceOrder(ACCOUNT,
    [{ ...ORDER, userDef: 'a b' }, ...Array.from({ length: 30 }, () => ORDER)]);
  assert.deepStrictEqual(refused, { isSuccess: false, message: LIMIT_TEXT });
  const notices = () => events.filter(([code]) => code === '400' || code === '401');
  const deadline = Date.now() + 5000;
  while (notices().length < 3 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 5));
  assert.deepStrictEqual(notices().map(([code]) => code), ['400', '401', '401']);
  assert.strictEqual((await batchFrames()).length, 0);
});

test('price changes and cancellations send their fixed keys and only their own entry keys', WATCHDOG, async () => {
  const price = stock.makeModifyPriceObj(PLACED, '67');
  const up = stock.makeModifyPriceObj({ ...PLACED, seqNo: '00000002', marketType: 'Odd' }, undefined, 'LimitUp');
  const bare = { ...price, txse: '00000003' };
  delete bare.newPriceType;
  for (const result of [stock.batchModifyPrice(ACCOUNT, [price, up, bare]),
    stock.batchCancelOrder(ACCOUNT, [PLACED, { ...PLACED, stockNo: undefined, seqNo: '00000009', marketType: 'Fixing' }])]) {
    assert.strictEqual(result.isSuccess, true, result.message);
  }
  const [prices, cancels] = (await batchFrames()).map((f) => verifiedBody(f.bodyText));
  const fixed = { _json: 1, clerk: '32800', comp: '6460', domn: '1', sbdm: '0', sess: '0', sett: '1234567' };
  assert.deepStrictEqual(prices, {
    ...fixed, _oxtp: '15',
    lino1: '0', txse1: '00000001', ttra1: '67', ttpt1: '0',
    lino2: '20', txse2: '00000002', ttpt2: '1',
    lino3: '0', txse3: '00000003', ttra3: '67',
  });
  assert.deepStrictEqual(cancels, {
    ...fixed, _oxtp: '30', txse1: '00000001', lino1: '0', txse2: '00000009', lino2: '30',
  });
  const refused = stock.batchModifyPrice(ACCOUNT, [price, stock.makeModifyPriceObj(PLACED)]);
  assert.deepStrictEqual(refused, { isSuccess: false, message: 'Not enough parameter to modify price' });
  assert.strictEqual((await batchFrames()).length, 0);
});

test('batchModifyQuantity: the quantity rules by market type, then one signed body', WATCHDOG, async () => {
  const change = (marketType, quantity, seqNo = '00000001') =>
    stock.makeModifyQuantityObj({ ...PLACED, marketType, seqNo }, quantity);
  const cases = [
    [[change('Odd', 999)], null],
    [[change('Odd', 1000)], 'Quantity must < 1000, input is 1000'],
    [[change('Emg', 999)], null],
    [[change('Emg', 2000)], null],
    [[change('Emg', 1500)], 'Quantity must < 1000, input is 1500'],
    [[change('Common', 1500)], 'Quantity must be multiply of 1000, input is 1500'],
    [[change('Common', 0)], null],
    [[change('IntradayOdd', -5)], 'Quantity must >= 0, input is -5'],
    [[change('Common', -1000)], 'Quantity must >= 0, input is -1000'],
    [[change('Common', 1000), change('Common', 2500), change('Odd', 1000)],
      'Quantity must be multiply of 1000, input is 2500'],
    [[], null],
  ];
  for (const [changes, message] of cases) {
    const result = stock.batchModifyQuantity(ACCOUNT, changes);
    const sent = await batchFrames();
    if (message === null) {
      assert.strictEqual(result.isSuccess, true, result.message);
      assert.strictEqual(sent.length, 1);
    } else {
      assert.deepStrictEqual(result, { isSuccess: false, message });
      assert.strictEqual(sent.length, 0, message);
    }
  }
  // The single change refuses a negative quantity in the same words.
  assert.deepStrictEqual(stock.modifyQuantity(ACCOUNT, change('Common', -5)),
    { isSuccess: false, message: 'Quantity must >= 0, input is -5' });

  assert.strictEqual(stock.batchModifyQuantity(ACCOUNT,
    [change('Common', 1000), change('Odd', 500, '00000002'), change('Emg', 3000, '00000003')]).isSuccess, true);
  const body = verifiedBody((await batchFrames())[0].bodyText);
  assert.deepStrictEqual(body, {
    _json: 1, _oxtp: '20', clerk: '32800', comp: '6460', domn: '1', sbdm: '0', sess: '0',
    sett: '1234567',
    txse1: '00000001', ttva1: 1000, lino1: '0',
    txse2: '00000002', ttva2: 500, lino2: '20',
    txse3: '00000003', ttva3: 3000, lino3: '0',
  });
  // Fractional quantities are refused before anything is sent, never cut.
  for (const newQuantity of [2000.9, NaN, Infinity]) {
    assert.throws(() => stock.batchModifyQuantity(ACCOUNT, [{ ...change('Common', 1000), newQuantity }]),
      (e) => e.message.endsWith(' on ModifyQuantity.newQuantity'));
  }
  assert.strictEqual((await batchFrames()).length, 0);
});

const FAILING = (cause) => ({ ...STATUS_OK, code: 9001, count: 0, erro: '1', cause });

test('an order-batch reply without its list, or with an unreadable one, is a failed result', WATCHDOG, async () => {
  const cases = [
    [{ TASystem: { oprn: BATCH }, XBFTXORDS: { TAStatus: STATUS_OK } }, '查無資料'],
    // Refused batches: the failing status block's cause, never 查無資料 or an empty success.
    [{ TASystem: { oprn: BATCH }, TAStatus: STATUS_OK, XBFTXORDS: { TAStatus: FAILING('[E1001]批次委託拒絕') } },
      '[E1001]批次委託拒絕'],
    [{ TASystem: { oprn: BATCH }, TAStatus: FAILING('[E8001]系統維護中'), XBFTXORDS: null }, '[E8001]系統維護中'],
    [{ TASystem: { oprn: BATCH }, TAStatus: FAILING('[E8001]系統維護中'), XBFTXORDS: { XBFTXORDS: [] } },
      '[E8001]系統維護中'],
    [{ TASystem: { oprn: BATCH }, XBFTXORDS: { XBFTXORDS: [{ ...WIRE_ORDER, date: undefined }] } },
      '回傳格式解析失敗: 原因 missing field `date` 請洽所屬營業員'],
    [{ TAStatus: { ...STATUS_OK, code: 1, erro: '1', cause: '[E01]系統忙碌' } }, '[E01]系統忙碌'],
  ];
  try {
    for (const [reply, message] of cases) {
      await script(sandbox, BATCH, reply);
      assert.deepStrictEqual(stock.batchCancelOrder(ACCOUNT, [PLACED]), { isSuccess: false, message });
    }
  } finally {
    await script(sandbox, BATCH, batchReply(['00000001', '00000002']));
  }
  await batchFrames();
});

test('batchOrderLists and batchOrderDetail are unsigned reads of today\'s batches', WATCHDOG, async () => {
  const record = { _oxtp: 10, date: '20261213', comp: 6460, sett: '1234567', txse: 'B0000001' };
  await script(sandbox, BATCH, { TASystem: { oprn: BATCH }, XBFTXORDS: { TAStatus: STATUS_OK, XBFTXORDS: [record] } });
  const lists = stock.batchOrderLists(ACCOUNT);
  assert.deepStrictEqual(lists, { isSuccess: true, data: [
    { functionType: 10, date: '20261213', branchNo: '6460', account: '1234567', batchSeqNo: 'B0000001' },
  ] });
  assert.deepStrictEqual(Object.keys(lists.data[0]), ['functionType', 'date', 'branchNo', 'account', 'batchSeqNo']);
  const [listFrame] = await batchFrames();
  assert.deepStrictEqual(unsignedBody(listFrame.bodyText), {
    _json: 1, _oxtp: '120', clerk: '32800', comp: '6460', date: localToday(), domn: '1', sbdm: '0',
    sett: '1234567',
  });

  await script(sandbox, BATCH, batchReply(['00000001']));
  const detail = stock.batchOrderDetail(ACCOUNT, lists.data[0]);
  assert.strictEqual(detail.isSuccess, true, detail.message);
  assert.deepStrictEqual(detail.data.map((o) => o.seqNo), ['00000001']);
  const [detailFrame] = await batchFrames();
  assert.deepStrictEqual(unsignedBody(detailFrame.bodyText), {
    _json: 1, _oxtp: '100', clerk: '32800', comp: '6460', date: '20261213', domn: '1', sbdm: '0',
    sett: '1234567', txse: 'B0000001',
  });

  // Without a list: empty, unless the batch's own status block reports a failure.
  const cases = [
    [{ TASystem: { oprn: BATCH }, XBFTXORDS: { TAStatus: STATUS_OK } }, { isSuccess: true, data: [] }],
    [{ TASystem: { oprn: BATCH } }, { isSuccess: true, data: [] }],
    [{ TASystem: { oprn: BATCH }, XBFTXORDS: { TAStatus: { ...STATUS_OK, code: 9001, erro: '1', cause: '查無此批次' } } },
      { isSuccess: false, message: '查無此批次' }],
    [{ TASystem: { oprn: BATCH }, XBFTXORDS: { XBFTXORDS: [{ ...record, comp: '6460' }] } },
      { isSuccess: false, message: '回傳格式解析失敗: 原因 invalid type: string "6460", expected f64 請洽所屬營業員' }],
    // A failing reply status with no batches is the gateway's refusal, never an empty list.
    [{ TASystem: { oprn: BATCH }, TAStatus: FAILING('[E8001]系統維護中'), XBFTXORDS: null },
      { isSuccess: false, message: '[E8001]系統維護中' }],
    [{ TASystem: { oprn: BATCH }, TAStatus: FAILING('[E8001]系統維護中'), XBFTXORDS: { XBFTXORDS: [] } },
      { isSuccess: false, message: '[E8001]系統維護中' }],
  ];
  try {
    for (const [reply, expected] of cases) {
      await script(sandbox, BATCH, reply);
      assert.deepStrictEqual(stock.batchOrderLists(ACCOUNT), expected);
      if (!expected.isSuccess && !expected.message.startsWith('回傳')) {
        assert.deepStrictEqual(stock.batchOrderDetail(ACCOUNT, lists.data[0]), expected);
      }
    }
  } finally {
    await script(sandbox, BATCH, batchReply(['00000001', '00000002']));
  }
  await batchFrames();
});

test('arguments that cannot be read throw before anything is sent', WATCHDOG, async () => {
  const batch = { functionType: 10, date: '20261213', branchNo: '6460', account: '1234567', batchSeqNo: 'B1' };
  const { batchSeqNo, ...noSeq } = batch;
  const cases = [
    [() => stock.batchPlaceOrder(ACCOUNT, ORDER), 'argument 2 `orders`: Given napi value is not an array'],
    [() => stock.batchCancelOrder(ACCOUNT, undefined), 'argument 2 `orders`: expected an array, got undefined'],
    [() => stock.batchOrderDetail(ACCOUNT, noSeq), 'argument 2 `batch`: Missing field `batchSeqNo`'],
    [() => stock.batchModifyPrice(ACCOUNT, [{}]), 'argument 2 `changes`: Missing field `txse`'],
    [() => stock.batchPlaceOrder(ACCOUNT, [ORDER, null]), 'argument 2 `orders`: expected an object, got null'],
    [() => stock.batchOrderDetail(ACCOUNT, null), 'argument 2 `batch`: expected an object, got null'],
    [() => stock.batchModifyQuantity(undefined, []), 'argument 1 `account`: expected an object, got undefined'],
  ];
  for (const [call, message] of cases) assert.throws(call, (err) => err.message === message, message);
  assert.throws(() => stock.batchOrderDetail(ACCOUNT, { ...batch, functionType: '10' }),
    (err) => err.message.endsWith(' on BatchResult.functionType'));
  assert.throws(() => stock.batchPlaceOrder(ACCOUNT, [ORDER, { ...ORDER, quantity: 2000.9 }]),
    (e) => e.message.endsWith(' on JsOrder.quantity'));
  assert.strictEqual((await batchFrames()).length, 0);
  assert.deepStrictEqual(stock.batchOrderLists({ ...ACCOUNT, account: '7654321' }),
    { isSuccess: false, message: '帳號類別錯誤' });
});

// Runs `body({gateway, live, login})` with a CoreSdk of the shipped addon
// logged in to a sandbox in gateway mode; logs out and stops it after.
async function withGatewaySession(clientText, body) {
  const gateway = await startSandbox({ args: ['--gateway'] });
  const { user } = await gateway.command({ cmd: 'gateway_user' });
  const live = new (require('../..').CoreSdk)(clientText, 30, 2,
    `ws://127.0.0.1:${gateway.wsPort}/TASP/XCPXWS`);
  try {
    const login = live.login(user.personalId, user.password, user.certPath, user.certPass);
    assert.strictEqual(login.isSuccess, true, login.message);
    await body({ gateway, live, login });
  } finally {
    live.logout();
    live.shutdown();
    await gateway.stop();
  }
}

// The sandbox's gateway mode refuses a whole batch on command, in each of
// the shapes a gateway answers one with; every order batch of both classes
// reports the cause.
test('a batch the gateway refuses is a failed result with its cause, in every shape', WATCHDOG, async () => {
  await withGatewaySession('batch-refusal-test', async ({ gateway, live, login }) => {
    const account = login.data.find((a) => a.accountType === 'stock');
    const futoptAccount = login.data.find((a) => a.accountType === 'futopt');
    const s = live.stock;
    const f = live.futopt;
    const placed = s.placeOrder(account, ORDER);
    assert.strictEqual(placed.isSuccess, true, placed.message);
    const calls = [
      ['Stock.batchPlaceOrder', () => s.batchPlaceOrder(account, [ORDER])],
      ['Stock.batchCancelOrder', () => s.batchCancelOrder(account, [placed.data])],
      ['Stock.batchModifyPrice', () => s.batchModifyPrice(account, [s.makeModifyPriceObj(placed.data, '67')])],
      ['Stock.batchModifyQuantity', () => s.batchModifyQuantity(account, [s.makeModifyQuantityObj(placed.data, 1000)])],
      ['FutOpt.batchPlaceOrder', () => f.batchPlaceOrder(futoptAccount, [])],
      ['FutOpt.batchCancelOrder', () => f.batchCancelOrder(futoptAccount, [])],
      ['FutOpt.batchModifyPrice', () => f.batchModifyPrice(futoptAccount, [])],
      ['FutOpt.batchModifyLot', () => f.batchModifyLot(futoptAccount, [])],
    ];
    for (const shape of ['batch', 'null', 'empty']) {
      for (const [name, call] of calls) {
        const cause = `[E9001]${name} 整批拒絕 (${shape})`;
        await gateway.command({ cmd: 'gateway_refuse_batches', cause, shape });
        await gateway.command({ cmd: 'clear' });
        assert.deepStrictEqual(call(), { isSuccess: false, message: cause }, `${name} ${shape}`);
        assert.strictEqual((await sentFrames(gateway, BATCH)).length, 1, `${name} ${shape}: one batch sent`);
      }
    }
    // With no refusal due, the same batches go through.
    const ok = s.batchCancelOrder(account, [placed.data]);
    assert.strictEqual(ok.isSuccess, true, ok.message);
    assert.deepStrictEqual(f.batchModifyLot(futoptAccount, []), { isSuccess: true, data: [] });
  });
});

// The sandbox's gateway mode answers every batch, list, detail and query
// request, so `npm run sandbox` users can call them.
test('the sandbox gateway answers batches, lists, details, order results and fills', WATCHDOG, async () => {
  await withGatewaySession('batch-gateway-test', async ({ live, login }) => {
    const account = login.data.find((a) => a.accountType === 'stock');
    const s = live.stock;
    const placed = s.batchPlaceOrder(account, [ORDER, { ...ORDER, symbol: '2330', price: '580' },
      { ...ORDER, quantity: 0 }]);
    assert.strictEqual(placed.isSuccess, false);  // the third order fails its check
    const ok = s.batchPlaceOrder(account, [ORDER, { ...ORDER, symbol: '2330', price: '580', quantity: 3000 }]);
    assert.strictEqual(ok.isSuccess, true, ok.message);
    assert.deepStrictEqual(ok.data.map((o) => o.stockNo), ['2881', '2330']);

    const lists = s.batchOrderLists(account);
    assert.strictEqual(lists.isSuccess, true, lists.message);
    assert.strictEqual(lists.data.length, 1);
    const detail = s.batchOrderDetail(account, lists.data[0]);
    assert.deepStrictEqual(detail.data.map((o) => o.seqNo), ok.data.map((o) => o.seqNo));

    const price = s.batchModifyPrice(account, [s.makeModifyPriceObj(ok.data[0], '67')]);
    assert.strictEqual(price.isSuccess, true, price.message);
    const quantity = s.batchModifyQuantity(account, [s.makeModifyQuantityObj(ok.data[1], 1000)]);
    assert.strictEqual(quantity.isSuccess, true, quantity.message);
    const cancel = s.batchCancelOrder(account, [ok.data[0]]);
    assert.strictEqual(cancel.isSuccess, true, cancel.message);
    assert.strictEqual(s.batchOrderLists(account).data.length, 4);

    const today = s.getOrderResults(account);
    assert.strictEqual(today.isSuccess, true, today.message);
    assert.strictEqual(today.data.length, 2);
    assert.strictEqual(s.getOrderResultsDetail(account).data.length, 2);
    const history = s.orderHistory(account, '2020/01/01', '2020/01/31');
    assert.deepStrictEqual(history, { isSuccess: true, data: [] });
    const deadline = Date.now() + 5000;
    let fills = s.filledHistory(account);
    while (fills.isSuccess && fills.data.length === 0 && Date.now() < deadline) {
      await new Promise((r) => setTimeout(r, 20));
      fills = s.filledHistory(account);
    }
    assert.strictEqual(fills.isSuccess, true, fills.message);
    assert.ok(fills.data.length >= 1);
    assert.strictEqual(fills.data[0].account, account.account);
  });
});
