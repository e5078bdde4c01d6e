#!/usr/bin/env node
'use strict';
// The batches of the unity build (CMakeLists.txt runs this at configure time):
//   node scripts/unity_batches.js <batch size> <source>...
// prints one line "<batch>\t<source>" per source, in the order given; the
// batch is "-" for a source that must be compiled on its own.
//
// Sources of one batch are compiled as one translation unit, so two of them
// may not both define a name of internal linkage (an anonymous namespace or
// `static`) in the same namespace, nor one define it there internally while
// the other defines it externally. A source whose using-directive or macro
// would reach the sources after it stays on its own, and so does one that
// defines a nested class out of line (`struct Stream::Tls {`) beside an
// anonymous namespace: GCC warns about such a class whose members use the
// anonymous namespace's types unless it is in the file being compiled.
//
// The sources are read as this code base writes them: namespace contents are
// not indented, so the declarations that count start in the first column,
// and a namespace ends with a line "}  // namespace ...".
const fs = require('fs');

// The names a source defines in the first column, by namespace:
// {internal: Set<"ns::name">, external: Set<"ns::name">, alone: reason|null}.
function scanSource(text) {
  const internal = new Set();
  const external = new Set();
  let alone = null;
  const stack = [];
  let anonymousNamespace = false;
  let nestedClass = false;
  for (const line of text.split(/\r?\n/)) {
    let m;
    if (/^(?:struct|class)\s+\w+::\w+[^;]*$/.test(line)) nestedClass = true;
    if (/^namespace\s*\{/.test(line)) anonymousNamespace = true;
    if ((m = /^namespace\s*([\w:]*)\s*\{/.exec(line))) {
      stack.push(m[1]);
      continue;
    }
    if (/^}\s*\/\/\s*namespace\b/.test(line)) {
      stack.pop();
      continue;
    }
    if (/^using\s+namespace\b/.test(line)) {
      alone = alone || 'a using-directive';
      continue;
    }
    if (/^#\s*define\b/.test(line)) {
      alone = alone || 'a macro';
      continue;
    }
    if (!/^[A-Za-z_]/.test(line) || /^(template|namespace|return|extern\s+"C"|public|private|protected)\b/.test(line)) {
      continue;
    }
    const name = declaredName(line);
    if (!name) continue;
    const anonymous = stack.includes('');
    const scope = stack.filter((s) => s !== '').join('::');
    const key = `${scope}::${name}`;
    if (anonymous || /^static\b/.test(line)) internal.add(key);
    else external.add(key);
  }
  if (nestedClass && anonymousNamespace) alone = alone || 'a nested class defined beside an anonymous namespace';
  return { internal, external, alone };
}

// The name a first-column declaration introduces, or null.
function declaredName(line) {
  let m;
  if ((m = /^(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(\w+)/.exec(line))) return m[1];
  if ((m = /^using\s+(\w+)\s*=/.exec(line))) return m[1];
  if (/^using\b|^typedef\b|^friend\b/.test(line)) return null;
  // Before the first "(", "{", "=", "[" or ";": the last identifier.
  const cut = line.search(/[({=[;]/);
  if (cut < 0) return null;
  m = /(\w+)\s*$/.exec(line.slice(0, cut));
  if (!m || /^operator/.test(m[1]) || /^\d/.test(m[1])) return null;
  return m[1];
}

function clash(a, b) {
  for (const key of a.internal) if (b.internal.has(key) || b.external.has(key)) return key;
  for (const key of b.internal) if (a.external.has(key)) return key;
  return null;
}

// Assigns each source to the first batch with room and no clash, in the
// order given (neighbouring sources read the same headers). Returns
// [{source, batch}] with batch null for a source compiled on its own.
function batches(sources, size, read = (f) => fs.readFileSync(f, 'utf8')) {
  const open = [];
  return sources.map((source) => {
    const scan = scanSource(read(source));
    if (scan.alone || size < 2) return { source, batch: null };
    let batch = open.findIndex((b) => b.length < size && b.every((other) => !clash(scan, other)));
    if (batch < 0) {
      open.push([]);
      batch = open.length - 1;
    }
    open[batch].push(scan);
    return { source, batch };
  });
}

function main(argv) {
  const size = Number.parseInt(argv[0], 10);
  if (!Number.isInteger(size) || size < 1) {
    process.stderr.write('usage: unity_batches.js <batch size> <source>...\n');
    process.exit(2);
  }
  const out = batches(argv.slice(1), size)
    .map(({ source, batch }) => `${batch === null ? '-' : batch}\t${source}`);
  process.stdout.write(out.length > 0 ? `${out.join('\n')}\n` : '');
}

if (require.main === module) main(process.argv.slice(2));
module.exports = { scanSource, declaredName, batches };
