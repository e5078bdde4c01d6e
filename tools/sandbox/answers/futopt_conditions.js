'use strict';
// Futures and options time-slice orders of the sandbox gateway, through the
// web-API tunnel ("_intf" "LTWKAVRED", "_oprn" "AtxXBFTXORD", signed on a
// certificate session): "webapi" "SplitSmartOrder" with "domn" "2" and the
// request {"pso": {"Description": split, "po": contract}}. The contract's
// order content must name the futures and options test account ("unit" the
// branch, "acno" the account) and the split a known method ("41", "46",
// "47", "16" to "19"). An accepted order gets a GUID and joins the
// conditional store of conditions.js (its `split` kept beside the
// contract); the answer is that of every placing, {"RESPONSE":
// {"SmartOrderResponse": {"GUID"}, "reply": {"replyCode": "0",
// "advisory"}}}. Trailing-profit orders travel as "Subscribe" contracts,
// which conditions.js answers.
const crypto = require('crypto');
const { store } = require('./conditions');

const INTERFACE = 'LTWKAVRED';
const PLACE = 'AtxXBFTXORD';
const WEBAPI = 'SplitSmartOrder';
const METHODS = new Set(['41', '46', '47', '16', '17', '18', '19']);
// The tunnel body names no account; the guard then checks the login and
// the signature only.
const NO_ACCOUNT = { comp: undefined, ptid: undefined };

module.exports = (ctx) => {
  const account = ctx.FUTOPT_ACCOUNT;

  function reply(replyCode, advisory, guid) {
    const answer = guid === undefined ? {} : { GUID: guid };
    return ctx.ok(PLACE, { RESPONSE: { SmartOrderResponse: answer, reply: { replyCode, advisory } } });
  }

  // The request's contract and split, or an error reply.
  function readRequest(text) {
    let request;
    try {
      request = JSON.parse(text);
    } catch {
      return { error: reply('9002', 'request 格式錯誤') };
    }
    const pso = request !== null && typeof request === 'object' ? request.pso : undefined;
    if (!pso || typeof pso !== 'object' || !pso.po || !pso.Description) {
      return { error: reply('9002', 'request 格式錯誤') };
    }
    return { contract: pso.po, split: pso.Description };
  }

  function place(ws, body) {
    const failed = ctx.guard(ws, PLACE, body, true, NO_ACCOUNT);
    if (failed) return failed;
    const { error, contract, split } = readRequest(body.request);
    if (error) return error;
    const content = contract.si1;
    if (!content || content.unit !== String(account.comp) || content.acno !== account.ptid) {
      return reply('9003', '帳號錯誤');
    }
    if (!METHODS.has(split.method)) return reply('9004', '拆單方式錯誤');
    const guid = crypto.randomUUID();
    store.push({
      guid, webapi: WEBAPI, lino: body.lino ?? null, contracts: { main: contract }, split,
      placedAt: new Date().toISOString(),
      account: { branchNo: String(account.comp), account: account.ptid, domain: '2' },
    });
    ctx.log(`time-slice order ${guid} for ${account.comp}-${account.ptid}`);
    return reply('0', '委託成功', guid);
  }

  return (ws, header, body) => {
    if (header._intf !== INTERFACE || header._oprn !== PLACE) return null;
    if (body.webapi !== WEBAPI || String(body.domn) !== '2') return null;
    return place(ws, body);
  };
};
