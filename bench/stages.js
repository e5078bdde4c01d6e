'use strict';
// The stages pass of `npm run bench -- --stages`: where the time of one order
// and of one fill goes. It loads the test build of the addon
// (build/Release/zelan_js_testing.node, built by `npm test`), whose test hooks
//   stageTimes(on)      switch the recording on or off
//   takeStageTimes()    {stage name: ns of the monotonic clock} of the stages
//                       marked since the last take; clears them
// mark each stage as it is passed. The workers add their own marks: the JS
// call and return around placeOrder, the sandbox's send time of a fill and
// the first statement of the fill callback. For each sample the steps
// between consecutive marked stages are taken (a stage not marked is skipped:
// its step joins the next), and the median of each step is reported.
const fs = require('fs');
const path = require('path');

const ORDER_STAGES = ['js_call', 'call', 'args_read', 'checked', 'body_made', 'signed', 'frame_written', 'reply_read',
  'reply_routed', 'caller_awake', 'reply_parsed', 'js_object', 'js_return'];
const FILL_STAGES = ['fill_sent', 'fill_frame_read', 'fill_routed', 'fill_queued', 'fill_tsfn_called', 'fill_js_start',
  'fill_dequeued', 'fill_callback'];
const WARMUP = 300;
const ORDERS = Number(process.env.BENCH_STAGE_ORDERS || 2000);

function median(values) {
  const s = Float64Array.from(values).sort();
  const mid = Math.floor(s.length / 2);
  return s.length % 2 === 1 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

// The steps of `rows` (each {stage: ns}) along `order`:
// {steps: [{from, to, n, medianUs}], total: {from, to, n, medianUs} | null,
//  samples, unknown: [names marked that `order` does not list]}.
function breakdown(rows, order) {
  const steps = new Map();
  const totals = [];
  const unknown = new Set();
  for (const given of rows) {
    // Times as Numbers (a BigInt is taken too).
    const row = {};
    for (const [name, t] of Object.entries(given)) row[name] = typeof t === 'bigint' ? Number(t) : t;
    for (const name of Object.keys(row)) if (!order.includes(name)) unknown.add(name);
    const marked = order.filter((name) => typeof row[name] === 'number' && Number.isFinite(row[name]));
    for (let i = 1; i < marked.length; i++) {
      const key = `${marked[i - 1]}\u0000${marked[i]}`;
      if (!steps.has(key)) steps.set(key, []);
      steps.get(key).push((row[marked[i]] - row[marked[i - 1]]) / 1e3);
    }
    if (marked.length >= 2 && marked[0] === order[0] && marked[marked.length - 1] === order[order.length - 1]) {
      totals.push((row[marked[marked.length - 1]] - row[marked[0]]) / 1e3);
    }
  }
  const rank = (name) => order.indexOf(name);
  const list = [...steps.entries()].map(([key, values]) => {
    const [from, to] = key.split('\u0000');
    return { from, to, n: values.length, medianUs: median(values) };
  }).sort((a, b) => rank(a.from) - rank(b.from) || rank(a.to) - rank(b.to));
  return {
    steps: list,
    total: totals.length > 0 ? { from: order[0], to: order[order.length - 1], n: totals.length, medianUs: median(totals) } : null,
    samples: rows.length,
    unknown: [...unknown].sort(),
  };
}

function testingAddon() {
  const chosen = process.env.ZELAN_TESTING_ADDON;
  return chosen ? path.resolve(chosen) : path.join(__dirname, '..', 'build', 'Release', 'zelan_js_testing.node');
}

// Runs the pass with `startWorker({login, addon, stages})` (bench/run.js's):
// {unsigned, signed, fills} breakdowns, or {skipped: why}.
async function run({ startWorker, pacedFills, intervalUs }) {
  const addon = testingAddon();
  if (!fs.existsSync(addon)) {
    return { skipped: `${path.relative(process.cwd(), addon)} is missing: \`npm test\` builds it (or configure `
      + 'build with -DZELAN_BUILD_TESTS=ON and build the target zelan_js_testing)' };
  }
  const out = { addon };
  // One worker at a time (each knows its connection as the newest one).
  for (const [kind, login] of [['unsigned', 'dma'], ['signed', 'certificate']]) {
    const worker = startWorker({ login, addon, stages: true });
    try {
      const ready = await worker.ready;
      if (!ready.stages) {
        return { skipped: `${path.basename(addon)} has no stage hooks (stageTimes, takeStageTimes) yet` };
      }
      await worker.run('orders', { count: WARMUP });
      const orders = await worker.run('orders', { count: ORDERS });
      out[kind] = { ...breakdown(orders.stages, ORDER_STAGES), p50Us: median(orders.samples) };
      if (login === 'certificate') {
        const fills = await worker.run('paced-fills', { count: pacedFills, intervalUs });
        out.fills = breakdown(fills.stages, FILL_STAGES);
      }
    } finally {
      await worker.end();
    }
  }
  return out;
}

const us = (v) => (v === undefined || v === null ? '-' : `${v.toFixed(1)} µs`);

// The pass as printed tables.
function format(s) {
  if (s.skipped) return `stages pass skipped: ${s.skipped}`;
  const lines = ['stages (median of each step between consecutive marked stages):'];
  const table = (title, columns) => {
    const keys = [];
    for (const c of columns) {
      for (const st of (c.b ? c.b.steps : [])) {
        const key = `${st.from} → ${st.to}`;
        if (!keys.includes(key)) keys.push(key);
      }
    }
    const rows = [[title, ...columns.map((c) => c.name)]];
    for (const key of keys) {
      rows.push([`  ${key}`, ...columns.map((c) => {
        const st = c.b && c.b.steps.find((x) => `${x.from} → ${x.to}` === key);
        return st ? us(st.medianUs) : '-';
      })]);
    }
    rows.push(['  total (median of the whole)', ...columns.map((c) => (c.b && c.b.total ? us(c.b.total.medianUs) : '-'))]);
    rows.push(['  samples', ...columns.map((c) => (c.b ? String(c.b.samples) : '-'))]);
    const widths = rows[0].map((_, i) => Math.max(...rows.map((row) => row[i].length)));
    for (const row of rows) lines.push(`  ${row.map((cell, i) => (i === 0 ? cell.padEnd(widths[i]) : cell.padStart(widths[i]))).join('   ')}`);
    const unknown = [...new Set(columns.flatMap((c) => (c.b ? c.b.unknown : [])))];
    if (unknown.length > 0) lines.push(`  (marked but not listed, left out: ${unknown.join(', ')})`);
  };
  table('order', [{ name: 'unsigned', b: s.unsigned }, { name: 'signed', b: s.signed }]);
  lines.push('');
  table('fill, 1 every 500 µs', [{ name: 'median', b: s.fills }]);
  return lines.join('\n');
}

module.exports = { run, format, breakdown, ORDER_STAGES, FILL_STAGES };
