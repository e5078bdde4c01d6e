#!/usr/bin/env node
'use strict';
// Prints the figures of bench-results.json as the markdown tables of bench/README.md.
//   node bench/markdown.js [bench-results.json]
const fs = require('fs');
const path = require('path');

const file = process.argv[2] || path.join(__dirname, '..', 'bench-results.json');
const r = JSON.parse(fs.readFileSync(file, 'utf8'));
const us = (v) => (v === undefined || v === null ? '-' : `${v >= 100 ? v.toFixed(0) : v.toFixed(1)} µs`);
const mib = (b) => `${(b / 1048576).toFixed(1)} MiB`;
const mb = (b) => `${(b / 1e6).toFixed(2)} MB`;
const count = (n) => Math.round(n).toLocaleString('en');
const pending = 'not measured';
// The verdict of the target whose text starts with `prefix` as a whole
// word: "(1a) ws" is not "(1a) wss: ...".
const verdict = (prefix) => {
  const v = (r.verdicts || []).find((x) => x.target.startsWith(prefix) && !/\w/.test(x.target.charAt(prefix.length)));
  return v ? (v.pass ? 'PASS' : '**FAIL**') : pending;
};

// The verdicts whose ids start with `prefix`, as one cell: PASS when all
// pass, else the failed ones named by the end of their ids.
const verdictsOf = (prefix) => {
  const found = (r.verdicts || []).filter((x) => x.id && x.id.startsWith(prefix));
  if (found.length === 0) return pending;
  const failed = found.filter((x) => !x.pass).map((x) => x.id.slice(x.id.lastIndexOf('/') + 1));
  return failed.length === 0 ? 'PASS' : `**FAIL** (${failed.join(', ')})`;
};
const ratioText = (v) => (typeof v === 'number' ? v.toFixed(2) : '-');

// The verdict rows (6) and (7) of each pass: per shape, each client's p50,
// p99 and CPU time per order, and placeOrder's ratios (each the median of
// the rounds' ratios).
const pacedLines = () => {
  const p = r.paced;
  if (!p) return [];
  const lines = ['| shape | C++ client | JS `ws` client | `placeOrder` | `placeOrder` p50 / C++, / JS; CPU / JS | goal | verdict |',
    '|---|---|---|---|---|---|---|'];
  const client = (c) => `${us(c.medianP50)} (p99 ${us(c.p99)}); CPU ${us(c.cpuPerOrderUs)}`;
  for (const pass of p.passes) {
    for (const [key, shape] of Object.entries(pass.shapes)) {
      const { clients, ratios } = shape.figures;
      const paced = shape.gapUs > 0;
      const goal = paced ? '≤ 1.3 × C++, ≤ 0.9 × JS; CPU ≤ 1.2 × JS' : '≤ 2 × C++, ≤ 0.9 × JS';
      lines.push(`| (6) ${shape.label}, ${pass.label} | ${client(clients.cpp)} | ${client(clients.js)} | ${client(clients.sdk)} | `
        + `${ratioText(ratios.toCpp)}, ${ratioText(ratios.toJs)}; ${paced ? ratioText(ratios.cpuToJs) : `(${ratioText(ratios.cpuToJs)})`} | `
        + `${goal} | ${verdictsOf(`${pass.key}/${key}/`)} |`);
    }
    // Calls that send nothing at the same pace: a reference, no verdict.
    const c = pass.coldCalls;
    if (c) {
      const p50 = (x) => `${us(x.p50)} (p99 ${us(x.p99)})`;
      lines.push(`| for reference: calls that send nothing, 1 per 1 ms, ${pass.label} | | empty call ${p50(c.empty)}; `
        + `object literal ${p50(c.object)} | getter \`sdk.stock\` ${p50(c.getter)}; \`placeOrder\` refused before sending `
        + `${p50(c.refused)} | | | reference, no verdict |`);
    }
    const s = pass.stream;
    if (s) {
      lines.push(`| (7) fill stream, 1 per ms, ${pass.label} | | | session CPU ${s.percentOfCore.toFixed(1)} % of a core `
        + `(${us(s.cpuPerFillUs)} per fill); fill written to callback p50 ${s.latency ? us(s.latency.p50) : '-'}, `
        + `p99 ${s.latency ? us(s.latency.p99) : '-'} | | ≤ 10 % of a core; p50 ≤ 50 µs, p99 ≤ 1 ms | ${verdictsOf(`${pass.key}/stream/`)} |`);
    }
    // The same fills to a plain JavaScript client, in its column: a
    // reference, without a goal or a verdict of its own.
    const j = pass.streamJs;
    if (j) {
      const cpu = typeof j.percentOfCore === 'number' ? `${j.percentOfCore.toFixed(1)} %` : '-';
      lines.push(`| (7) for reference: a plain JS \`ws\` client, the same fills, ${pass.label} | | client CPU ${cpu} of a core `
        + `(${us(j.cpuPerFillUs)} per fill); fill written to handler p50 ${j.latency ? us(j.latency.p50) : '-'}, `
        + `p99 ${j.latency ? us(j.latency.p99) : '-'}, ${j.delivered} of ${j.sent} | | | reference, no verdict | |`);
    }
  }
  if (p.narrow && p.narrow.skipped) lines.push(`| (6), (7) on 3 cores | skipped: ${p.narrow.skipped} | | | | | |`);
  return lines;
};

// The order rows of one transport ("wss" or "ws") against the bench gateway.
const orderRows = (transport, o) => {
  const rows = [];
  const u = o.unsigned;
  rows.push(u
    ? [`(1a) extra: \`placeOrder\`, \`dmaLogin\` (unsigned), ${transport}, p50`, `${us(u.medianP50.sdk)} (p99 ${us(u.sdk.p99)})`,
      us(u.medianP50.floor), (u.ratio ?? u.medianP50.sdk / u.medianP50.floor).toFixed(2), '', '']
    : [`(1a) extra: ${transport}`, pending, pending, '', '', '']);
  const g = o.signed;
  if (g && g.signingFloor) {
    rows.push([`(1b) \`placeOrder\`, \`login\` (signed), ${transport}, p50`, `${us(g.medianP50.sdk)} (p99 ${us(g.sdk.p99)})`,
      `${us(g.signingFloor.medianP50)} (signing each order)`,
      (g.signingFloor.ratio ?? g.medianP50.sdk / g.signingFloor.medianP50).toFixed(2), '≤ 1.1',
      verdict(`(1b) ${transport}`)]);
    const sum = g.medianP50.floor + r.signature.p50;
    rows.push([`(1b) for reference: the floor's signed request plus one signature, ${transport}`, us(g.medianP50.sdk),
      `${us(g.medianP50.floor)} + signature ${us(r.signature.p50)}`, (g.medianP50.sdk / sum).toFixed(2), '', '']);
  } else {
    rows.push([`(1b) ${transport}`, pending, pending, '', '≤ 1.1', verdict(`(1b) ${transport}`)]);
  }
  return rows;
};
const fl = r.fillLatency;
const ft = r.fillThroughput;
const rows = [
  ...Object.entries(r.orders || {}).flatMap(([transport, o]) => orderRows(transport, o)),
  // Results from before the write's end was recorded count from its call.
  [`(3a) extra: ${fl && fl.fromWriteCall ? 'fill written' : 'fill'} to JS callback, 1 every 500 µs, p50 / p99`,
    fl && fl.latency ? `${us(fl.latency.p50)} / ${us(fl.latency.p99)}` : pending,
    fl && fl.floor ? `${us(fl.floor.p50)} / ${us(fl.floor.p99)}` : '', '', '', ''],
  ...(fl && fl.fromWriteCall ? [[`(3a) for reference: from the sandbox's call to write (the write itself p50 ${us(fl.sandboxWrite.p50)})`,
    `${us(fl.fromWriteCall.p50)} / ${us(fl.fromWriteCall.p99)}`,
    fl.floorFromWriteCall ? `${us(fl.floorFromWriteCall.p50)} / ${us(fl.floorFromWriteCall.p99)}` : '', '', '', '']] : []),
  ...(fl && fl.outliers ? [[`(3a) the slowest 1 % (${fl.outliers.slow} fills ≥ ${us(fl.outliers.thresholdUs)})`,
    `ours ${fl.outliers.ours}, the collector's ${fl.outliers.collector}`, `the machine's ${fl.outliers.machine}`, '', '', '']] : []),
  ...(fl && fl.warmup && fl.warmup.latency ? [[`(3a) for reference: the ${count(fl.warmup.sent)} warm-up fills before them`,
    `${us(fl.warmup.latency.p50)} / ${us(fl.warmup.latency.p99)}`,
    fl.floorWarmup ? `${us(fl.floorWarmup.p50)} / ${us(fl.floorWarmup.p99)}` : '', '', '', '']] : []),
  ['(3b) pre-built fills to JS callback', ft ? `${count(ft.ratePerSecond)} /s, ${count(ft.delivered)} of ${count(ft.pushed)}` : pending,
    ft ? `sandbox wrote ${count(ft.pushed / (ft.pushMs / 1000))} /s` : '', '', '≥ 300,000 /s, none lost, in order', verdict('(3b)')],
  ['(4) idle CPU, logged in', r.idle ? `${r.idle.sdk.percentOfCore.toFixed(3)} % of a core` : pending,
    r.idle ? `bare node ${r.idle.bareNode.percentOfCore.toFixed(3)} %` : '', '', 'within 0.5 % of a core', verdict('(4)')],
  ...Object.entries(r.memory || {}).map(([kind, m]) => [`(5) ${kind}: anonymous memory, 1,000 → ${count(m.orders)} orders`,
    `${mib(m.after1000.anon ?? m.after1000.rss)} → ${mib(m.afterAll.anon ?? m.afterAll.rss)}; less the young generation`
      + ` (${mib(m.after1000.young)} → ${mib(m.afterAll.young)}): ${mb(m.growth)}`, '', '', '< 5 MB', verdict(`(5) ${kind}`)]),
];
const m = r.machine;
const awake = r.benchGateway ? r.benchGateway.awakeMicroseconds : undefined;
const gateway = awake === undefined ? ''
  : awake > 0 ? ` The bench gateway stayed awake ${count(awake)} µs after each request.`
    : ' The bench gateway slept whenever it waited.';
const pinned = !r.callerCore ? ''
  : r.callerCore.skipped ? ` The order rows' callers were not pinned (${r.callerCore.skipped}).`
    : ` The order rows' callers shared core ${r.callerCore.caller}.`;
const extraLines = r.orders || r.fillThroughput || r.idle ? [
  `Rows (1) to (5); (1a) and (3a) are extra rows, without a verdict.${gateway}${pinned}`,
  '',
  '| figure | zelan_js | floor | ratio | goal | verdict |',
  '|---|---|---|---|---|---|',
  ...rows.map((row) => `| ${row.join(' | ')} |`),
] : [];
const lines = [
  `Measured ${r.date.slice(0, 10)} on ${m.cpu}, ${m.cores} cores, ${m.memory}, ${m.os}, Node ${m.node}`
    + ` (a shared machine: load average ${m.loadAverage.join(', ')} at the start).`
    + (r.signature ? ` RSA SHA-1 signature p50 ${us(r.signature.p50)}.` : ''),
  '',
  ...(r.paced ? ['Rows (6) and (7): p50 (p99); CPU time of the process per order. Ratios are the medians of the rounds\' ratios.',
    '', ...pacedLines(), ''] : []),
  ...extraLines,
];
// The stages pass, when the run made one.
const s = r.stages;
if (s && !s.skipped) {
  const steps = (b) => new Map((b ? b.steps : []).map((x) => [`${x.from} → ${x.to}`, x.medianUs]));
  const u = steps(s.unsigned);
  const w = steps(s.unsignedWs);
  const g = steps(s.signed);
  const f = steps(s.fills);
  lines.push('', '| order step | unsigned wss | unsigned ws | signed wss |', '|---|---|---|---|');
  for (const key of [...new Set([...u.keys(), ...w.keys(), ...g.keys()])]) {
    lines.push(`| ${key} | ${us(u.get(key))} | ${us(w.get(key))} | ${us(g.get(key))} |`);
  }
  for (const [key, name] of [['unsigned', 'wss'], ['unsignedWs', 'ws']]) {
    if (!s[key] || !s[key].road) continue;
    lines.push('', `| the unsigned road, ${name} | zelan_js | floor |`, '|---|---|---|');
    for (const x of s[key].road) lines.push(`| ${x.label} | ${us(x.sdkUs)} | ${us(x.floorUs)} |`);
  }
  lines.push('', '| fill step | median |', '|---|---|');
  for (const [key, v] of f) lines.push(`| ${key} | ${us(v)} |`);
}
process.stdout.write(`${lines.join('\n')}\n`);
