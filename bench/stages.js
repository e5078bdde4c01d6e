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
// The orders meet the bench gateway (which answers at once) over TLS and over
// plain TCP, beside the floor client's own steps on the same gateway; the
// product's road is also shown in the four parts it controls (`ROAD`), each
// the median over the orders of that part's time.
const fs = require('fs');
const path = require('path');

const ORDER_STAGES = ['js_call', 'call', 'args_read', 'checked', 'body_made', 'signed', 'frame_written', 'reply_read',
  'reply_routed', 'caller_awake', 'reply_parsed', 'js_object', 'js_return'];
const FILL_STAGES = ['fill_sent', 'fill_written', 'fill_frame_read', 'fill_routed', 'fill_queued', 'fill_tsfn_called', 'fill_js_start',
  'fill_dequeued', 'fill_callback'];
// The floor client's marks, in µs from each order's start (floor.staged()).
const FLOOR_STAGES = ['start', 'written', 'read', 'parsed'];
// The parts of an order's road: [label, from, to] for the SDK, then the
// floor's part that does the same work, where it has one.
const ROAD = [
  ['JS arguments → body made', 'js_call', 'body_made', null],
  ['body made → frame written', 'body_made', 'frame_written', ['start', 'written']],
  ['frame written → reply read (gateway, wire)', 'frame_written', 'reply_read', ['written', 'read']],
  ['reply read → routed to its caller', 'reply_read', 'reply_routed', null],
  ['reply routed → JS result returned', 'reply_routed', 'js_return', ['read', 'parsed']],
];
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

// The median over `rows` of row[to] - row[from] (µs), for rows that have
// both; null when none has.
function part(rows, from, to) {
  const values = [];
  for (const row of rows) {
    const a = Number(row[from]);
    const b = Number(row[to]);
    if (Number.isFinite(a) && Number.isFinite(b) && row[from] !== undefined && row[to] !== undefined) values.push(b - a);
  }
  return values.length > 0 ? median(values) : null;
}

// The road of `sdkRows` (ns marks) beside the floor's `floorRows` (µs
// marks): [{label, sdkUs, floorUs}].
function road(sdkRows, floorRows) {
  return ROAD.map(([label, from, to, floorPart]) => ({
    label,
    sdkUs: part(sdkRows, from, to) === null ? null : part(sdkRows, from, to) / 1e3,
    floorUs: floorPart && floorRows ? part(floorRows, floorPart[0], floorPart[1]) : null,
  }));
}

function testingAddon() {
  const chosen = process.env.ZELAN_TESTING_ADDON;
  return chosen ? path.resolve(chosen) : path.join(__dirname, '..', 'build', 'Release', 'zelan_js_testing.node');
}

// Runs the pass with `startWorker({login, addon, stages, url})` (bench/run.js's):
// `gateways`: {wss, ws} URLs of the bench gateway, `floors`: {wss, ws} its
// unsigned floor clients (floor.js, with staged()). Gives the unsigned
// breakdowns by transport (`unsigned`, `unsignedWs`), the signed one (TLS),
// the fills' (on the sandbox itself), or {skipped: why}.
async function run({ startWorker, pacedFills, intervalUs, gateways = {}, floors = {} }) {
  const addon = testingAddon();
  if (!fs.existsSync(addon)) {
    return { skipped: `${path.relative(process.cwd(), addon)} is missing: \`npm test\` builds it (or configure `
      + 'build with -DZELAN_BUILD_TESTS=ON and build the target zelan_js_testing)' };
  }
  const out = { addon };
  // One worker at a time (each knows its connection as the newest one).
  const passes = [['unsigned', 'dma', 'wss'], ['unsignedWs', 'dma', 'ws'], ['signed', 'certificate', 'wss'],
    ['fills', 'certificate', null]];
  for (const [kind, login, transport] of passes) {
    const url = transport ? gateways[transport] : undefined;
    if (transport && !url && kind === 'unsignedWs') continue;
    const worker = startWorker({ login, addon, stages: true, url });
    try {
      const ready = await worker.ready;
      if (!ready.stages) {
        return { skipped: `${path.basename(addon)} has no stage hooks (stageTimes, takeStageTimes) yet` };
      }
      if (kind === 'fills') {
        const fills = await worker.run('paced-fills', { count: pacedFills, intervalUs });
        out.fills = breakdown(fills.stages, FILL_STAGES);
        out.slowFills = breakdown(slowest(fills.stages, 'fill_written', 'fill_callback', 0.02), FILL_STAGES);
        continue;
      }
      await worker.run('orders', { count: WARMUP });
      const orders = await worker.run('orders', { count: ORDERS });
      out[kind] = { ...breakdown(orders.stages, ORDER_STAGES), p50Us: median(orders.samples) };
      const floor = login === 'dma' ? floors[transport] : null;
      let floorRows = null;
      if (floor) {
        await floor.staged(WARMUP);
        floorRows = await floor.staged(ORDERS);
        out[kind].floor = { ...breakdown(floorRows.map((r) => ({ ...r, start: 0 })).map(toNs), FLOOR_STAGES),
          p50Us: median(floorRows.map((r) => r.parsed)) };
      }
      out[kind].road = road(orders.stages, floorRows);
    } finally {
      await worker.end();
    }
  }
  return out;
}

// A floor row's µs marks as ns, as breakdown() takes them.
function toNs(row) {
  const out = {};
  for (const [k, v] of Object.entries(row)) out[k] = v * 1e3;
  return out;
}

// The slowest `share` of `rows` by row[to] - row[from].
function slowest(rows, from, to, share) {
  const timed = rows.filter((r) => Number.isFinite(r[from]) && Number.isFinite(r[to]));
  timed.sort((a, b) => (b[to] - b[from]) - (a[to] - a[from]));
  return timed.slice(0, Math.max(1, Math.ceil(timed.length * share)));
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
  table('order (bench gateway)', [{ name: 'unsigned wss', b: s.unsigned }, { name: 'unsigned ws', b: s.unsignedWs },
    { name: 'signed wss', b: s.signed }]);
  for (const [key, name] of [['unsigned', 'wss'], ['unsignedWs', 'ws']]) {
    const x = s[key];
    if (!x || !x.road) continue;
    lines.push('', `  the unsigned road on ${name}: SDK p50 ${us(x.p50Us)}, floor p50 ${x.floor ? us(x.floor.p50Us) : '-'}`);
    const width = Math.max(...x.road.map((r) => r.label.length));
    for (const r of x.road) lines.push(`    ${r.label.padEnd(width)}   SDK ${us(r.sdkUs).padStart(9)}   floor ${us(r.floorUs).padStart(9)}`);
  }
  lines.push('');
  table('fill, 1 every 500 µs', [{ name: 'median', b: s.fills }, { name: 'slowest 2 %', b: s.slowFills }]);
  return lines.join('\n');
}

module.exports = { run, format, breakdown, road, slowest, ORDER_STAGES, FILL_STAGES, FLOOR_STAGES };
