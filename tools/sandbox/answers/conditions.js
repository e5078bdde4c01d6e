'use strict';
// Conditional orders of the sandbox gateway, through the web-API tunnel
// ("_intf" "LTWKAVRED"):
//   AtxXBFTXORD   placing (signed on a certificate session): "webapi" names
//                 the web API, "request" carries its request as JSON text;
//                 "Subscribe" holds one contract, "Subscribe2" a main
//                 contract "sO_P" and its take-profit/stop-loss contract
//                 "sO_C"
// Every contract's order content must name one of the test accounts ("unit"
// the branch, "acno" the account) and the contents of one request the same
// one. An accepted order gets a GUID and is kept in `store` (exported: the
// queries read it); the answer is {"RESPONSE": {"SmartOrderResponse":
// {"GUID"}, "reply": {"replyCode": "0", "advisory"}}}. A request the sandbox
// cannot read is answered with a reply code other than "0" and the reason
// as its advisory.
const crypto = require('crypto');

const INTERFACE = 'LTWKAVRED';
const PLACE = 'AtxXBFTXORD';
// The tunnel body names no account; the guard then checks the login and
// the signature only.
const NO_ACCOUNT = { comp: undefined, ptid: undefined };

// Every accepted conditional order, in arrival order: {guid, webapi, account:
// {branchNo, account, domain}, contracts: {name: contract}, lino, placedAt}.
const store = [];

// The contracts of a placing request by name; null for an unknown layout.
const LAYOUTS = {
  Subscribe: (request) => ({ main: request }),
  Subscribe2: (request) => (request.sO_P && request.sO_C ? { main: request.sO_P, tpsl: request.sO_C } : null),
};

// ---------------------------------------------------------------- held orders
// The placings with exit conditions ("SubscribeAPI"), of day trades
// ("SubscribeDT") and of time slices ("SplitSmartOrder") are kept like the
// others. The queries ("GetXBFTXOrd", never signed) answer from the kept
// orders: "QCT01".."QCT11" the open ones of an account, "QCH01".."QCH06"
// those placed in a date range, "QMT01"/"QMH01" the same for trailing-profit
// orders, "QByBatchNo" a time-slice batch, "QByGuid"/"QByGuidDT" one order
// (of any account: the SDK keeps its own). "CancelSubScribe" (signed) marks
// an order cancelled and answers with an advisory text; the queries then
// show it as "已刪除".
// The contracts of a request by name, the contracts it does not carry left out.
function present(contracts) {
  return Object.fromEntries(Object.entries(contracts).filter(([, c]) => c !== undefined && c !== null));
}

Object.assign(LAYOUTS, {
  // A conditional order with exit conditions: "sO_P", "sO_PEO", "sO_C" with a wrapper.
  SubscribeAPI: (request) => (request.sO_P && request.sO_PEO
    ? present({ main: request.sO_P, tpsl: request.sO_C, exit: request.sO_PEO }) : null),
  // A day-trade conditional order: "sO_P", "sO_DT", "sO_C" and "sO_DTF" when asked.
  SubscribeDT: (request) => (request.sO_P && request.sO_DT
    ? present({ main: request.sO_P, tpsl: request.sO_C, close: request.sO_DT, finalClose: request.sO_DTF })
    : null),
  // A time-slice order: {"pso": {"Description": split, "po": contract}}.
  SplitSmartOrder: (request) => (request.pso && request.pso.po && request.pso.Description
    ? { main: request.pso.po, split: request.pso.Description } : null),
});

// ---------------------------------------------------------------- queries and cancellation

const QUERY = 'GetXBFTXOrd';
const CANCEL_API = 'CancelSubScribe';
const SUBSCRIBE_CHANNEL = '32802';
const TRAIL_KINDS = new Set(['1308', '2305']);

// GUID -> the time its order was cancelled.
const cancelled = new Map();

// The text of a "%Y/%m/%d" date an order was placed on.
const placedDate = (order) => order.placedAt.slice(0, 10).replace(/-/g, '/');
// The time-slice batch number of an order.
const batchNo = (order) => `B${order.guid.slice(0, 8).toUpperCase()}`;

const SIDES = { B: '買進', S: '賣出' };
const ORDER_KINDS = { 0: '現股', 1: '融資', 2: '融券', 9: '現股當沖' };
const KIND_NAMES = {
  1301: '觸價單', 1303: '分時分量', 1304: '多條件觸價單', 1305: '盤中零股觸價單', 1308: '移動鎖利',
  1309: '當沖條件單', 1310: '停損停利條件單', 2305: '期貨移動鎖利',
};

// A condition text as a reader sees it: "MP >= 580.5" style, one per condition.
function conditionWords(sc) {
  if (!sc) return '';
  const ops = { 1: '>=', 2: '<=', 5: '>', 6: '<' };
  return sc.split(';').map((text) => {
    const [flag, symbol, trigger, value, op] = text.split(',');
    if (flag === 'A') {
      const [price, pct] = value.split('?');
      return `${symbol} 基準價 ${Number(price) / 100} 移動 ${Number(pct) / 100}% ${op === 'U' ? '上漲' : '下跌'}`;
    }
    const shown = ['BP', 'SP', 'MP'].includes(trigger) ? String(Number(value) / 100) : value;
    return `${symbol} ${trigger} ${ops[op] || op} ${shown}`;
  }).join(' 且 ');
}

// The child record of one contract of an order.
function childRecord(order, contract, status) {
  const c = contract.si1 || {};
  return {
    guid: `${order.guid}-${contract.orderLevel}`,
    acno: order.account.account,
    contentConvert: conditionWords(contract.sc1),
    notifyConvert: c.notify === 'C' ? '出場' : '進場',
    buySellConvert: SIDES[c.buySell] || '',
    productConvert: ORDER_KINDS[c.orderKind] || '期權',
    priceConvert: String((c.price || 0) / 100),
    stockNosConvert: String(c.stockNos ?? 0),
    matchNosConvert: '0',
    stDate: contract.stDate,
    statusCodeConvert: status,
    statusErrorConvert: '',
  };
}

// One held order as the queries answer it.
function conditionDetail(order) {
  const main = order.contracts.main;
  const c = main.si1 || {};
  const status = cancelled.has(order.guid) ? '已刪除' : '洗價中';
  const children = Object.entries(order.contracts)
    .filter(([name, contract]) => name !== 'main' && name !== 'tpsl' && contract.si1)
    .map(([, contract]) => childRecord(order, contract, status));
  const tpsl = order.contracts.tpsl ? [childRecord(order, order.contracts.tpsl, status)] : [];
  const detail = {
    guid: order.guid,
    batchNo: batchNo(order),
    sOrderLevel: main.orderLevel,
    statusTime: cancelled.get(order.guid) || order.placedAt,
    orderkindNoName: KIND_NAMES[main.orderKindNo] || main.orderKindNo,
    ticketID: c.ticketID,
    amount: String(c.stockNos ?? 0),
    childBatchNo: '',
    acno: order.account.account,
    contentConvert: conditionWords(main.sc1),
    notifyConvert: '進場',
    buySellConvert: SIDES[c.buySell] || '',
    productConvert: ORDER_KINDS[c.orderKind] || '期權',
    priceConvert: String((c.price || 0) / 100),
    stockNosConvert: String(c.stockNos ?? 0),
    matchNosConvert: '0',
    subscribeTime: order.placedAt,
    stDate: main.stDate,
    statusCodeConvert: status,
    detailRecordsCount: String(children.length),
    detailRecords: children,
    parentChildRecordsCount: String(tpsl.length),
    parentChildRecords: tpsl,
  };
  return detail;
}

function heldOrders(ctx) {
  const NO_ACCOUNT = { comp: undefined, ptid: undefined };
  const MARKET_DOMAINS = { T: '1', F: '2', O: '2', G: '2', P: '2' };

  const answer = (oprn, members) => ctx.ok(oprn, { RESPONSE: members });
  const details = (oprn, orders) => answer(oprn, {
    responses: orders.map(conditionDetail), reply: { replyCode: '0', advisory: '查詢成功' },
  });
  const refuse = (oprn, replyCode, advisory) => answer(oprn, { reply: { replyCode, advisory } });

  // The held orders of the account a query names ("unit", "acno",
  // "marketType").
  const ofAccount = (request) => store.filter((o) => o.account.branchNo === request.unit
    && o.account.account === request.acno && o.account.domain === MARKET_DOMAINS[request.marketType]);
  const isTrail = (o) => TRAIL_KINDS.has(o.contracts.main.orderKindNo);
  const isOpen = (o) => !cancelled.has(o.guid);
  const inRange = (request) => (o) => placedDate(o) >= request.stDate && placedDate(o) <= request.endDate;

  const QUERIES = {
    QCT: (r) => ofAccount(r).filter((o) => isOpen(o) && !isTrail(o)),
    QCH: (r) => ofAccount(r).filter((o) => !isTrail(o)).filter(inRange(r)),
    QMT01: (r) => ofAccount(r).filter((o) => isOpen(o) && isTrail(o)
      && o.contracts.main.orderKindNo === r.orderKindNo),
    QMH01: (r) => ofAccount(r).filter(isTrail).filter(inRange(r)),
    // By batch and by GUID every account's orders are answered; the SDK keeps
    // those of its account.
    QByBatchNo: (r) => store.filter((o) => o.webapi === 'SplitSmartOrder' && batchNo(o) === r.batchNo),
    QByGuid: (r) => store.filter((o) => o.guid === r.guid),
    QByGuidDT: (r) => store.filter((o) => o.webapi === 'SubscribeDT' && o.guid === r.guid),
  };

  function query(ws, body) {
    const failed = ctx.guard(ws, QUERY, body, false, NO_ACCOUNT);
    if (failed) return failed;
    let request;
    try {
      request = JSON.parse(body.request);
    } catch {
      return refuse(QUERY, '9002', 'request 格式錯誤');
    }
    const webapi = String(body.webapi);
    const name = /^QC[TH]\d\d$/.test(webapi) ? webapi.slice(0, 3) : webapi;
    const select = QUERIES[name];
    if (!select || request === null || typeof request !== 'object') return refuse(QUERY, '9002', '不支援的查詢');
    return details(QUERY, select(request));
  }

  function cancel(ws, body) {
    const oprn = 'AtxXBFTXORD';
    const failed = ctx.guard(ws, oprn, body, true, NO_ACCOUNT);
    if (failed) return failed;
    let request;
    try {
      request = JSON.parse(body.request);
    } catch {
      return refuse(oprn, '9002', 'request 格式錯誤');
    }
    if (request.cancelCH !== SUBSCRIBE_CHANNEL || request.cancelUser !== ctx.user.personalId) {
      return refuse(oprn, '9003', '刪單資料錯誤');
    }
    const order = store.find((o) => o.guid === request.guid);
    if (!order) return refuse(oprn, '9004', '查無此條件單');
    if (cancelled.has(order.guid)) return refuse(oprn, '9005', '此條件單已刪除');
    cancelled.set(order.guid, new Date().toISOString());
    ctx.log(`conditional order ${order.guid} cancelled`);
    return refuse(oprn, '0', `條件單 ${order.guid} 刪除成功`);
  }

  return (ws, header, body) => {
    if (header._oprn === QUERY) return query(ws, body);
    if (header._oprn === 'AtxXBFTXORD' && body.webapi === CANCEL_API) return cancel(ws, body);
    return null;
  };
}

module.exports = (ctx) => {
  const accounts = [
    { ...ctx.STOCK_ACCOUNT, domain: '1' },
    { ...ctx.FUTOPT_ACCOUNT, domain: '2' },
  ];

  function reply(oprn, replyCode, advisory, guid) {
    const answer = guid === undefined ? {} : { GUID: guid };
    return ctx.ok(oprn, { RESPONSE: { SmartOrderResponse: answer, reply: { replyCode, advisory } } });
  }

  // The test account every content of `contracts` names, or an error text.
  function contractAccount(contracts, domain) {
    let found = null;
    for (const contract of Object.values(contracts)) {
      for (const content of [contract.si1, contract.si2]) {
        if (content === undefined) continue;
        const account = accounts.find((a) => String(a.comp) === content.unit && a.ptid === content.acno);
        if (!account || account.domain !== domain) return { error: '帳號錯誤' };
        if (found && found !== account) return { error: '委託帳號不一致' };
        found = account;
      }
    }
    return found ? { account: found } : { error: '委託內容錯誤' };
  }

  function place(ws, body) {
    const failed = ctx.guard(ws, PLACE, body, true, NO_ACCOUNT);
    if (failed) return failed;
    const layout = LAYOUTS[body.webapi];
    let request;
    try {
      request = JSON.parse(body.request);
    } catch {
      return reply(PLACE, '9002', 'request 格式錯誤');
    }
    const contracts = request !== null && typeof request === 'object' ? layout(request) : null;
    if (!contracts) return reply(PLACE, '9002', 'request 格式錯誤');
    const { account, error } = contractAccount(contracts, String(body.domn));
    if (error) return reply(PLACE, '9003', error);
    const guid = crypto.randomUUID();
    store.push({
      guid, webapi: body.webapi, lino: body.lino ?? null, contracts, placedAt: new Date().toISOString(),
      account: { branchNo: String(account.comp), account: account.ptid, domain: account.domain },
    });
    ctx.log(`conditional order ${guid} (${body.webapi}) for ${account.comp}-${account.ptid}`);
    return reply(PLACE, '0', '委託成功', guid);
  }

  const held = heldOrders(ctx);

  return (ws, header, body) => {
    if (header._intf !== INTERFACE) return null;
    if (header._oprn === PLACE && LAYOUTS[body.webapi]) return place(ws, body);
    return held(ws, header, body);
  };
};

module.exports.store = store;
