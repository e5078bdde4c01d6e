'use strict';
// The gateway's wire form, written by hand for the benchmark's floor client:
// a request is its header JSON immediately followed by its body JSON, both
// with their keys in byte order; a signed body also carries "_sigs" (the
// certificate serial), "_sigf" (its keys joined by ",") and "_sign" (Base64
// RSA PKCS#1 v1.5 SHA-1 signature of its values joined by ",").
const crypto = require('crypto');
const { signedText } = require('../tools/sandbox/gateway_script');

function sorted(object) {
  const out = {};
  for (const key of Object.keys(object).sort()) out[key] = object[key];
  return out;
}

function frame(header, body) {
  return JSON.stringify(sorted(header)) + JSON.stringify(sorted(body));
}

// Splits a gateway text into its header and body (the header holds no nested
// object, so it ends at its first "}").
function parseFrame(text) {
  const end = text.indexOf('}') + 1;
  return { header: JSON.parse(text.slice(0, end)), body: JSON.parse(text.slice(end)) };
}

function sign(key, text) {
  return crypto.sign('sha1', Buffer.from(text, 'utf8'), key).toString('base64');
}

// Returns the body with the three signature members added.
function signBody(body, key, serial) {
  const { keys, text } = signedText(body);
  return { ...body, _sigs: serial, _sigf: keys, _sign: sign(key, text) };
}

// The body of a new stock order as the SDK sends it after a certificate login.
function stockOrderBody(account, order) {
  const body = {
    comp: account.branchNo, sett: account.account,
    clerk: '32800', domn: '1', sbdm: '0', _oxtp: '0',
    lino: '0', losh: order.buySell === 'Sell' ? '2' : '1', symb: order.symbol,
    txpt: '0', txpr: order.price, txsh: order.quantity, txcn: '0', txtr: '0', _json: 1,
  };
  if (order.userDef) body.clor = order.userDef;
  return body;
}

function clientId(clientText) {
  return `Tovik_Js_API,${clientText}`;
}

function loginPhaseOne(user, clientText) {
  return {
    domn: 0, mode: 0, auca: 0, ptid: user.personalId, auno: 0, auin: user.password,
    _clid: clientId(clientText), clerk: '32800', _json: 1,
  };
}

function loginPhaseTwo(user, key) {
  return {
    domn: 0, mode: 0, auca: 100, ptid: user.personalId, auno: 0, auin: user.personalId,
    auth: sign(key, user.personalId), clerk: '32800', ause: user.serial, _json: 1,
  };
}

module.exports = { frame, parseFrame, sign, signBody, stockOrderBody, loginPhaseOne, loginPhaseTwo };
