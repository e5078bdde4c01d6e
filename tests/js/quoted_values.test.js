'use strict';
// A value the caller gave that a message quotes (a refused price, a mode, an
// argument that does not convert, a user-defined text an event reports) is
// quoted byte for byte up to 256 bytes; a longer one is cut there, at a
// character boundary, and marked as a cut gateway text is, with the number
// of bytes cut off. Every such message, whichever method refuses the value.
const test = require('node:test');
const assert = require('node:assert');

const zelan = require('../..');
const { until } = require('./until');
const { ACCOUNT, LOGIN_PARTY, FUTOPT_PARTY, startScriptedSession, endScriptedSession, script, utcDate } =
  require('./gateway_frames');

const WATCHDOG = { timeout: 60000 };
const PRICE = 'Price should be numbers with up to 2 decimal places, input is ';

const FUTOPT = { name: 'Tester', branchNo: '1590', account: '9876543', accountType: 'futopt' };
const DIGIT = String(new Date().getFullYear()).slice(-1);
const ORDER = {
  buySell: 'Buy', symbol: '2881', price: '66.5', quantity: 2000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
};
const FUTOPT_ORDER = {
  buySell: 'Buy', symbol: `TXFL${DIGIT}`, price: '22000', lot: 2, marketType: 'Future',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'New',
};
const CONDITION = {
  marketType: 'Reference', symbol: '2881', trigger: 'MatchedPrice', triggerValue: '66.5',
  comparison: 'GreaterThanOrEqual',
};
const TPSL = {
  stopSign: 'UntilEnd',
  tp: { timeInForce: 'ROD', priceType: 'Limit', orderType: 'Stock', targetPrice: '70', price: '70' },
  sl: { timeInForce: 'ROD', priceType: 'Market', orderType: 'Stock', targetPrice: '60' },
};

// The values, each with the bytes a message keeps of it and the number of
// bytes it leaves out (0: quoted whole). '價' takes three bytes: the limit
// falls inside the 86th, so 85 of them (255 bytes) are kept.
const VALUES = [
  { name: '1 MiB', value: 'x'.repeat(1 << 20), kept: 'x'.repeat(256), leftOut: (1 << 20) - 256 },
  { name: '257 bytes', value: 'x'.repeat(257), kept: 'x'.repeat(256), leftOut: 1 },
  { name: 'at the limit', value: 'x'.repeat(256), kept: 'x'.repeat(256), leftOut: 0 },
  { name: 'Chinese, cut', value: '價'.repeat(100000), kept: '價'.repeat(85), leftOut: 300000 - 255,
    multiByte: true },
  { name: 'Chinese, within', value: '價'.repeat(85), kept: '價'.repeat(85), leftOut: 0, multiByte: true },
];

// A value as a message shows it: bare, or in the debug form of a string.
const marker = (v) => (v.leftOut ? `\u2026 (${v.leftOut} bytes left out)` : '');
const bare = (v) => v.kept + marker(v);
const quoted = (v) => `"${v.kept}"${marker(v)}`;

let sandbox;
let sdk;
const events = [];

test.before(async () => {
  ({ sandbox, sdk } = await startScriptedSession('quoted-values-test',
    { parties: [LOGIN_PARTY, FUTOPT_PARTY] }));
  // An order with a user-defined text is sent: the gateway refuses it.
  await script(sandbox, 'SetXBFTXOrd',
    { TAStatus: { date: '20261213', time: '093000', code: 1, count: 0, erro: '1', cause: 'refused' } });
  sdk.innerSetOnEvent((err, value) => events.push(value));
});

test.after(async () => {
  await endScriptedSession(sandbox, sdk);
});

// The message of a call that returns a refusal, of one that throws, and of
// the event a call posts.
function refused(call) {
  const result = call();
  assert.strictEqual(result.isSuccess, false);
  return result.message;
}
function thrown(call) {
  try {
    call();
  } catch (err) {
    return err.message;
  }
  assert.fail('no throw');
}
async function posted(call) {
  const before = events.length;
  call();
  await until(() => events.length > before, 'the event');
  return events[before].join(' ');
}

// Each site: the message it gives for `v`; `ascii` for a site whose value
// can only be ASCII (a URL's scheme).
const SITES = [
  ['Stock.placeOrder price', (v) => refused(() => sdk.stock.placeOrder(ACCOUNT, { ...ORDER, price: v.value })),
    (v) => PRICE + bare(v)],
  ['FutOpt.placeOrder price',
    (v) => refused(() => sdk.futopt.placeOrder(FUTOPT, { ...FUTOPT_ORDER, price: v.value })),
    (v) => PRICE + bare(v)],
  ['Stock.singleCondition stop-loss target price',
    (v) => refused(() => sdk.stock.singleCondition(ACCOUNT, utcDate(), utcDate(30), 'Full', CONDITION, ORDER,
      { ...TPSL, sl: { ...TPSL.sl, targetPrice: v.value } })),
    (v) => PRICE + bare(v)],
  ['realtimeWsUrl mode', (v) => thrown(() => sdk.realtimeWsUrl(v.value)),
    (v) => `invalid mode: ${bare(v)}, expected 'speed' or 'normal'`],
  ['a string where a boolean belongs', (v) => thrown(() => sdk.stock.placeOrder(ACCOUNT, ORDER, v.value)),
    (v) => `argument 3 \`unblock\`: expected a boolean, received String(${quoted(v)})`],
  ['an enumeration value', (v) => thrown(() => sdk.stock.placeOrder(ACCOUNT, { ...ORDER, marketType: v.value })),
    (v) => `argument 2 \`order\`: value \`${quoted(v)}\` does not match any variant of enum \`MarketType\``
      + ' on JsOrder.marketType'],
  ['an object where a string belongs',
    (v) => thrown(() => sdk.stock.placeOrder(ACCOUNT, { ...ORDER, price: { [v.value]: 1 } })),
    (v) => `argument 2 \`order\`: expected a string, received Object {${bare(v)}} on JsOrder.price`],
  ['the user-defined text an event reports',
    (v) => posted(() => sdk.stock.placeOrder(ACCOUNT, { ...ORDER, userDef: v.value })),
    (v) => (v.multiByte
      ? `401 [委託單資訊] 自訂欄位包含無效字元[${bare(v)}]，已清空該欄位；請使用英數字 (a-z, A-Z, 0-9)。`
      : `400 [委託單資訊] 自訂欄位長度超過10位元，您的文字[${bare(v)}]，系統將進行自動截取；請檢視自訂欄位的長度。`)],
  ['the gateway URL scheme',
    (v) => thrown(() => new zelan.CoreSdk('quoted-values-test', 30, 2, `${v.value}://127.0.0.1/`)),
    (v) => `URL error: unsupported URL scheme: ${bare(v)}`, { ascii: true }],
];

test('a quoted value is cut at 256 bytes, at a character, with the bytes left out; a shorter one is whole',
  WATCHDOG, async () => {
    for (const [site, message, expected, { ascii } = {}] of SITES) {
      for (const v of VALUES) {
        if (ascii && v.multiByte) continue;
        const got = await message(v);
        const want = expected(v);
        assert.ok(got === want, `${site}, ${v.name}: got ${Buffer.byteLength(got)} bytes `
          + `${JSON.stringify(got.slice(0, 60))}…${JSON.stringify(got.slice(-60))}, expected `
          + `${Buffer.byteLength(want)} bytes ${JSON.stringify(want.slice(-60))}`);
      }
    }
  });
