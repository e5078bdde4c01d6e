'use strict';
// Shared pieces of the JavaScript tests that log in to a scripted sandbox
// gateway and read back what the addon sent: the test certificate and
// account, the request frames split into header and body, and the check of
// a body's signature with the certificate's public key.
const assert = require('node:assert');
const crypto = require('node:crypto');
const { execFileSync } = require('node:child_process');
const path = require('node:path');

const zelan = require('../..');
const { startSandbox } = require('../../tools/sandbox/client');

const CERT_FILE = path.join(__dirname, '..', 'fixtures', 'cert', 'aes256.p12');
const CERT_PASS = 'zelan-pass';
const PERSONAL_ID = 'A123456789';
const ACCOUNT = { name: 'Tester', branchNo: '6460', account: '1234567', accountType: 'stock' };

// The certificate's public key, for checking request signatures.
const PUBLIC_KEY = crypto.createPublicKey(execFileSync('openssl',
  ['pkcs12', '-in', CERT_FILE, '-nokeys', '-clcerts', '-passin', `pass:${CERT_PASS}`]));

// The login's account entries: the stock account above, and a futures and
// options one for the tests that pass `parties`.
const LOGIN_PARTY = { comp: 6460, ptid: '1234567', domn: 1, mode: 0, chst_25: 0, name: 'Tester' };
const FUTOPT_PARTY = { comp: 1590, ptid: '9876543', domn: 2, mode: 0, chst_25: 0, name: 'Tester' };

// Splits a request frame into its header object and its body text.
function splitFrame(text) {
  let depth = 0;
  let inString = false;
  let escaped = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c === '\\') escaped = true;
      else if (c === '"') inString = false;
    } else if (c === '"') {
      inString = true;
    } else if (c === '{') {
      depth++;
    } else if (c === '}' && --depth === 0) {
      return { header: JSON.parse(text.slice(0, i + 1)), bodyText: text.slice(i + 1) };
    }
  }
  throw new Error(`not a request frame: ${text}`);
}

// A body's signature fields checked against the certificate; returns the
// body without them.
function verifiedBody(bodyText) {
  const body = JSON.parse(bodyText);
  const { _sigs: sigs, _sigf: sigf, _sign: sign, ...rest } = body;
  assert.ok(sigs && sigf && sign, `body is not signed: ${bodyText}`);
  const keys = Object.keys(rest).sort((a, b) => (Buffer.from(a) < Buffer.from(b) ? -1 : 1));
  assert.strictEqual(sigf, keys.join(','));
  const values = keys.map((k) => (typeof rest[k] === 'string' ? rest[k] : JSON.stringify(rest[k])));
  assert.ok(crypto.verify('sha1', Buffer.from(values.join(',')), PUBLIC_KEY,
    Buffer.from(sign, 'base64')), 'signature does not verify');
  return rest;
}

// A body that must carry no signature field.
function unsignedBody(bodyText) {
  const body = JSON.parse(bodyText);
  for (const key of ['_sigs', '_sigf', '_sign']) assert.ok(!(key in body), `${key} in ${bodyText}`);
  return body;
}

// The requests of `oprn` received since the last call, as {header, bodyText}.
async function sentFrames(sandbox, oprn) {
  const { frames } = await sandbox.command({ cmd: 'records' });
  await sandbox.command({ cmd: 'clear' });
  return frames.filter((f) => f.type === 'text')
    .map((f) => splitFrame(f.data))
    .filter((f) => f.header._oprn === oprn);
}

// A CoreSdk logged in with the test certificate on a scripted sandbox
// (one stock account, 6460-1234567).
async function scriptedLogin(sandbox, clientText, parties = [LOGIN_PARTY], seriesBody = undefined,
  addon = zelan) {
  await sandbox.command({
    cmd: 'script',
    oprn: 'AthMFAAUTHN',
    header: { Z: 0, _code: 0 },
    body: {
      XPSAUTHN: { ptid: PERSONAL_ID, lmor: 'wss://127.0.0.1' },
      XPPPARTYS: { XPPPARTYS: parties },
    },
  });
  await sandbox.command({ cmd: 'script', oprn: 'GetNFOMacomExt', header: { Z: 0, _code: 0 },
    body: seriesBody ?? { TAStatus: { date: '', time: '', code: 1, count: 0, cause: 'none', erro: '1' } } });
  const sdk = new addon.CoreSdk(clientText, 30, 2, `ws://127.0.0.1:${sandbox.wsPort}/TASP/XCPXWS`);
  const login = sdk.login(PERSONAL_ID, 'password', CERT_FILE, CERT_PASS);
  assert.strictEqual(login.isSuccess, true, login.message);
  await sandbox.command({ cmd: 'clear' });
  return sdk;
}

// Answers every request of `oprn` with `body`.
function script(sandbox, oprn, body) {
  return sandbox.command({ cmd: 'script', oprn, header: { Z: 0, _code: 0 }, body });
}

// Pushes `body` on `topic` to the latest connection of the sandbox gateway.
function push(sandbox, topic, body) {
  return sandbox.command({ cmd: 'push',
    text: JSON.stringify({ _c: 'c', _t: topic, U: 'u' }) + JSON.stringify(body) });
}

// A sandbox gateway with a session logged in on it (see scriptedLogin):
// `answers` ({oprn: body}) are scripted first, so that no request of the
// tests waits for an answer that never comes; `addon` is the module whose
// CoreSdk is made (the shipped one unless given). Resolves to {sandbox, sdk}.
async function startScriptedSession(clientText, { parties, series, answers = {}, addon } = {}) {
  const sandbox = await startSandbox();
  for (const [oprn, body] of Object.entries(answers)) await script(sandbox, oprn, body);
  const sdk = await scriptedLogin(sandbox, clientText, parties, series, addon);
  return { sandbox, sdk };
}

// Logs the session out and stops the sandbox (either may be missing when
// the start failed).
async function endScriptedSession(sandbox, sdk) {
  if (sdk) {
    sdk.logout();
    sdk.shutdown();
  }
  if (sandbox) await sandbox.stop();
}

// A UTC date `days` from today, "%Y/%m/%d" (a conditional order's dates).
function utcDate(days = 0) {
  return new Date(Date.now() + days * 86400000).toISOString().slice(0, 10).replace(/-/g, '/');
}

// Today's date in the host's time zone, "%Y%m%d".
function localToday(now = new Date()) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}${pad(now.getMonth() + 1)}${pad(now.getDate())}`;
}

// The order-result properties in the order JavaScript sees them.
const ORDER_RESULT_KEYS = ['functionType', 'date', 'seqNo', 'branchNo', 'account', 'orderNo',
  'assetType', 'market', 'marketType', 'stockNo', 'buySell', 'priceType', 'price', 'quantity',
  'timeInForce', 'orderType', 'isPreOrder', 'status', 'afterPriceType', 'afterPrice', 'unit',
  'afterQty', 'filledQty', 'filledMoney', 'beforeQty', 'beforePrice', 'userDef', 'lastTime',
  'details', 'errorMessage'];

// Asserts that an object's keys come in the order of `ordered` (absent ones skipped).
function assertKeyOrder(object, ordered) {
  const keys = Object.keys(object);
  assert.deepStrictEqual(keys, ordered.filter((k) => keys.includes(k)));
  for (const k of keys) assert.ok(ordered.includes(k), `unexpected property ${k}`);
}

module.exports = {
  CERT_FILE, CERT_PASS, PERSONAL_ID, ACCOUNT, LOGIN_PARTY, FUTOPT_PARTY, ORDER_RESULT_KEYS, splitFrame, verifiedBody,
  unsignedBody, sentFrames, scriptedLogin, startScriptedSession, endScriptedSession, script, push,
  utcDate, localToday, assertKeyOrder,
};
