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

  return (ws, header, body) => {
    if (header._intf !== INTERFACE) return null;
    if (header._oprn === PLACE && LAYOUTS[body.webapi]) return place(ws, body);
    return null;
  };
};

module.exports.store = store;
