'use strict';
// The log files: a session whose log files cannot take a byte (a full disk)
// goes on as if they could. Each of today's three files in ./log is a link to
// /dev/full, whose every write fails with ENOSPC as a full file system's does;
// a process in that working directory logs in, places orders, takes their
// reports and fills and a run of fills more, and nothing of it fails.
const test = require('node:test');
const assert = require('node:assert');
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const CHILD = path.join(__dirname, 'log_files_child.js');
const ORDERS = 600;
const EXTRA_FILLS = 60000;

// The names the logger gives a day's files: "{program,client,notify}.log."
// and the local date as YYYYMMDD.
function logNames(date) {
  const pad = (n) => String(n).padStart(2, '0');
  const day = `${date.getFullYear()}${pad(date.getMonth() + 1)}${pad(date.getDate())}`;
  return ['program', 'client', 'notify'].map((kind) => `${kind}.log.${day}`);
}

function runChild(cwd, args) {
  return new Promise((resolve) => {
    execFile(process.execPath, [CHILD, ...args], { cwd, timeout: 60000, maxBuffer: 16 << 20 },
      (error, stdout, stderr) => resolve({ error, stdout, stderr }));
  });
}

test('with every log file on a full disk, calls and callbacks go on and nothing is thrown', { timeout: 90000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelan-log-full-'));
  try {
    const logDir = path.join(dir, 'log');
    fs.mkdirSync(logDir);
    // Today's files, and tomorrow's in case the run passes midnight.
    const names = [...logNames(new Date()), ...logNames(new Date(Date.now() + 86400000))];
    for (const name of new Set(names)) fs.symlinkSync('/dev/full', path.join(logDir, name));
    // The fixture fails as a full disk does.
    assert.throws(() => fs.appendFileSync(path.join(logDir, names[0]), 'x'), { code: 'ENOSPC' });

    const { error, stdout, stderr } = await runChild(dir, [String(ORDERS), String(EXTRA_FILLS)]);
    assert.strictEqual(error, null, `the child failed: ${stderr}\n${stdout}`);
    assert.strictEqual(stderr, '');
    const result = JSON.parse(stdout.trim().split('\n').pop());
    assert.deepStrictEqual(result, {
      refused: [],
      inventories: true,
      reports: ORDERS,
      fills: ORDERS + EXTRA_FILLS,
      callbackErrors: [],
      events: ['100', '200'],
      // The logger wrote to the three files: it holds them open.
      openOnDevFull: 3,
      logout: true,
    });
    // Nothing else was made in ./log: the links stay the only files.
    assert.deepStrictEqual(fs.readdirSync(logDir).sort(), [...new Set(names)].sort());
    for (const name of names) assert.strictEqual(fs.readlinkSync(path.join(logDir, name)), '/dev/full');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
