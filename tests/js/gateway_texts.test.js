'use strict';
// Texts of the gateway's that come back as a result's message, against a
// scripted sandbox gateway: kept byte for byte up to 4,096 bytes, cut at a
// character boundary past that and marked with the number of bytes cut off,
// whichever method the refusal answers.
const test = require('node:test');
const assert = require('node:assert');

const { ACCOUNT, startScriptedSession, endScriptedSession, script } = require('./gateway_frames');

const WATCHDOG = { timeout: 30000 };

const ORDER = {
  buySell: 'Buy', symbol: '2881', price: '66.5', quantity: 2000, marketType: 'Common',
  priceType: 'Limit', timeInForce: 'ROD', orderType: 'Stock',
};

function refusal(cause) {
  return { TAStatus: { date: '20261213', time: '093000', code: 1, count: 0, erro: '1', cause } };
}

function advisoryRefusal(advisory) {
  return { RESPONSE: { reply: { replyCode: 'E01', advisory } } };
}

// A text of at least `bytes` bytes: "[E99]" and then three-byte characters.
function longText(bytes) {
  return `[E99]${'忙'.repeat(Math.ceil((bytes - 5) / 3))}`;
}

let sandbox;
let sdk;

test.before(async () => {
  ({ sandbox, sdk } = await startScriptedSession('gateway-texts-test'));
});

test.after(async () => {
  await endScriptedSession(sandbox, sdk);
});

// Each method with the gateway method that answers it and the answer that
// refuses it with a given text.
const METHODS = [
  ['Stock.placeOrder', 'SetXBFTXOrd', refusal, () => sdk.stock.placeOrder(ACCOUNT, ORDER)],
  ['Accounting.inventories', 'WktXBFTXAcc', refusal, () => sdk.accounting.inventories(ACCOUNT)],
  ['Stock.getConditionOrder (cause)', 'GetXBFTXOrd', refusal, () => sdk.stock.getConditionOrder(ACCOUNT)],
  ['Stock.getConditionOrder (advisory)', 'GetXBFTXOrd', advisoryRefusal,
    () => sdk.stock.getConditionOrder(ACCOUNT)],
];

test('a gateway text over 4,096 bytes comes back cut and marked; one of 4,096 whole', WATCHDOG, async () => {
  const long = longText(1 << 20);                      // 1,048,577 bytes
  const atLimit = `[E99]${'x'.repeat(4091)}`;          // 4,096 bytes
  // The limit falls inside the 1,364th character: 4,094 bytes are kept.
  const kept = Buffer.from(long).subarray(0, 4094).toString();
  const cases = [
    [long, `${kept}\u2026 (1044483 bytes left out)`],
    [atLimit, atLimit],
  ];
  for (const [name, oprn, answer, call] of METHODS) {
    for (const [text, message] of cases) {
      await script(sandbox, oprn, answer(text));
      assert.deepStrictEqual(call(), { isSuccess: false, message }, `${name}, ${Buffer.byteLength(text)} bytes`);
    }
  }
});

// One limit for a frame and a message, 64 MiB: a reply of 20 MiB is read as
// any other; one over the limit is read through and dropped, fails its own
// call with both sizes, and the session goes on answering.
test('a reply over 64 MiB fails its own call and the session lives on', { timeout: 120000 }, async () => {
  await script(sandbox, 'SetXBFTXOrd', refusal(`[E99]${'x'.repeat(20 << 20)}`));
  const within = sdk.stock.placeOrder(ACCOUNT, ORDER);
  assert.strictEqual(within.isSuccess, false);
  assert.match(within.message, /^\[E99\]x+\u2026 \(\d+ bytes left out\)$/);

  await script(sandbox, 'SetXBFTXOrd', refusal(`[E99]${'x'.repeat(70 << 20)}`));
  const over = sdk.stock.placeOrder(ACCOUNT, ORDER);
  assert.strictEqual(over.isSuccess, false);
  const [, size] = /^the reply was too large: (\d+) bytes, the limit is 67108864 bytes$/.exec(over.message) ?? [];
  assert.ok(Number(size) > 70 << 20, over.message);

  await script(sandbox, 'SetXBFTXOrd', refusal('[E99]fine'));
  assert.deepStrictEqual(sdk.stock.placeOrder(ACCOUNT, ORDER), { isSuccess: false, message: '[E99]fine' });
});
