'use strict';
// Small helpers shared by the examples: their settings (from the environment,
// as `npm run demo` or `npm run sandbox` give them), readable printing, and a
// recorder that lets a script wait for the callbacks it expects.

// The settings of an example. Each comes from one environment variable.
function settings(needed) {
  const names = {
    gatewayUrl: 'ZELAN_GATEWAY_URL',
    personalId: 'ZELAN_PERSONAL_ID',
    password: 'ZELAN_PASSWORD',
    apiKey: 'ZELAN_API_KEY',
    certPath: 'ZELAN_CERT_PATH',
    certPass: 'ZELAN_CERT_PASS',
  };
  const out = {};
  const missing = [];
  for (const key of needed) {
    out[key] = process.env[names[key]];
    if (!out[key]) missing.push(names[key]);
  }
  if (missing.length > 0) {
    process.stderr.write(`missing ${missing.join(', ')}: run "npm run demo", or start "npm run sandbox" `
      + 'and export the variables it prints.\n');
    process.exit(2);
  }
  return out;
}

let stepNo = 0;
function step(text) {
  stepNo += 1;
  process.stdout.write(`\n${stepNo}. ${text}\n`);
}

// One line "  label  value", objects as compact JSON.
function show(label, value) {
  const text = typeof value === 'string' ? value : JSON.stringify(value);
  process.stdout.write(`   ${label.padEnd(16)} ${text}\n`);
}

// The fields of an order result worth reading at a glance.
function orderLine(order) {
  if (!order) return '(no order record)';
  const parts = [`seq ${order.seqNo}`, `order ${order.orderNo ?? '-'}`, `${order.buySell} ${order.stockNo}`,
    `${order.quantity} @ ${order.price ?? order.priceType}`, `status ${order.status}`,
    `left ${order.afterQty}`, `filled ${order.filledQty ?? 0}`];
  if (order.userDef) parts.push(`userDef ${order.userDef}`);
  return parts.join(', ');
}

function fillLine(fill) {
  return `fill ${fill.filledNo}: ${fill.buySell} ${fill.stockNo} ${fill.filledQty} @ ${fill.filledPrice}`
    + ` (order ${fill.orderNo}, ${fill.filledTime})`;
}

// Records callback values by kind and lets the script wait for one.
function recorder() {
  const seen = { event: [], order: [], changed: [], fill: [] };
  const waiting = [];
  return {
    seen,
    record(kind, value) {
      seen[kind].push(value);
      for (const w of [...waiting]) {
        if (w.kind === kind && w.test(value)) {
          waiting.splice(waiting.indexOf(w), 1);
          clearTimeout(w.timer);
          w.resolve(value);
        }
      }
    },
    // Resolves with the first value of `kind` (already seen or still to come)
    // that passes `test`; rejects after `timeoutMs`.
    next(kind, test = () => true, timeoutMs = 10000) {
      const found = seen[kind].find(test);
      if (found !== undefined) return Promise.resolve(found);
      return new Promise((resolve, reject) => {
        const w = { kind, test, resolve };
        w.timer = setTimeout(() => {
          waiting.splice(waiting.indexOf(w), 1);
          reject(new Error(`no ${kind} callback within ${timeoutMs} ms`));
        }, timeoutMs);
        waiting.push(w);
      });
    },
  };
}

// Throws with the result's message when a JsResult reports a failure.
function mustSucceed(what, result) {
  if (!result || !result.isSuccess) throw new Error(`${what} failed: ${result ? result.message : result}`);
  return result.data;
}

module.exports = { settings, step, show, orderLine, fillLine, recorder, mustSucceed };
