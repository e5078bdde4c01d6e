'use strict';
// The TypeScript declarations: a typed example compiles under
// `tsc --noEmit --strict`, and index.d.ts declares every method and getter
// that the addon's classes carry, and every enumeration with its variants.
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { zelan } = require('./helpers');
const { CLASSES } = require('../../scripts/methods');

const ROOT = path.join(__dirname, '..', '..');
const DTS = fs.readFileSync(path.join(ROOT, 'index.d.ts'), 'utf8');

test('the typed example passes tsc --noEmit --strict', { timeout: 120000 }, () => {
  const tsc = require.resolve('typescript/bin/tsc', { paths: [ROOT] });
  const r = spawnSync(process.execPath, [tsc, '--noEmit', '--strict', '-p', path.join(ROOT, 'tests', 'types')],
    { cwd: ROOT, encoding: 'utf8' });
  assert.strictEqual(r.status, 0, `${r.stdout}${r.stderr}`);
});

// The body of `declare class Name { ... }` in index.d.ts.
function classBody(name) {
  const start = DTS.indexOf(`export declare class ${name} {`);
  assert.ok(start >= 0, `index.d.ts declares class ${name}`);
  return DTS.slice(start, DTS.indexOf('\n}\n', start));
}

test('index.d.ts declares every property of every class, and no other', () => {
  for (const name of CLASSES) {
    const body = classBody(name);
    const declared = [...body.matchAll(/^ {2}(?:readonly )?(\w+)[(:]/gm)].map((m) => m[1]).filter((n) => n !== 'constructor').sort();
    const actual = Object.getOwnPropertyNames(zelan[name].prototype).filter((n) => n !== 'constructor').sort();
    assert.deepStrictEqual(declared, actual, name);
  }
});

test('index.d.ts declares every enumeration with its variants in order', () => {
  const enums = Object.keys(zelan).filter((k) => !CLASSES.includes(k));
  assert.strictEqual(enums.length, 26);
  for (const name of enums) {
    const m = new RegExp(`export type ${name} =([^;]+);`).exec(DTS);
    assert.ok(m, `index.d.ts declares type ${name}`);
    assert.ok(DTS.includes(`export declare const ${name}: EnumObject<${name}>;`), `const ${name}`);
    let variants = [...m[1].matchAll(/'(\w+)'/g)].map((v) => v[1]);
    // A union that starts from another enumeration's type.
    const base = /^\s*(\w+) \|/.exec(m[1]);
    if (base) variants = [...Object.keys(zelan[base[1]]), ...variants];
    assert.deepStrictEqual(variants, Object.keys(zelan[name]), name);
  }
});
