'use strict';
// Test certificates for the sandbox gateway, made with the `openssl` command
// at first use and kept in tools/sandbox/.certs/set/ (never committed):
//   ca.pem                the test CA that tests trust (through SSL_CERT_FILE)
//   server.pem/.key       a server certificate for the name "localhost", signed by the test CA
//   rogue-ca.pem          a second CA that nobody trusts
//   rogue.pem/.key        a certificate for "localhost" signed by the rogue CA
// Several sandboxes may start at once: each makes its set in a private folder
// beside it and renames that folder into place, so a reader sees either no set
// or a whole one, never a mix of two.
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const ROOT = path.join(__dirname, '.certs');
const CERT_DIR = path.join(ROOT, 'set');
const FILES = ['ca.pem', 'server.pem', 'server.key', 'rogue-ca.pem', 'rogue.pem', 'rogue.key'];

function openssl(args, cwd) {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

function makeCa(dir, name, subject) {
  openssl(['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', `${name}.key`, '-out', `${name}.pem`, '-days', '3650', '-subj', subject,
    '-addext', 'basicConstraints=critical,CA:TRUE',
    '-addext', 'keyUsage=critical,keyCertSign,cRLSign'], dir);
}

function makeLeaf(dir, name, caName) {
  fs.writeFileSync(path.join(dir, `${name}.ext`),
    'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n' +
    'keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n');
  openssl(['req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', `${name}.key`, '-out', `${name}.csr`, '-subj', '/CN=localhost'], dir);
  openssl(['x509', '-req', '-in', `${name}.csr`, '-CA', `${caName}.pem`, '-CAkey', `${caName}.key`,
    '-CAcreateserial', '-out', `${name}.pem`, '-days', '825', '-extfile', `${name}.ext`], dir);
}

function complete(dir) {
  return FILES.every((f) => fs.existsSync(path.join(dir, f)));
}

// Returns the paths of the certificate set, making it first when missing.
function ensureCerts() {
  if (!complete(CERT_DIR)) {
    fs.mkdirSync(ROOT, { recursive: true });
    const work = fs.mkdtempSync(path.join(ROOT, 'making-'));
    try {
      makeCa(work, 'ca', '/CN=zelan sandbox test CA');
      makeLeaf(work, 'server', 'ca');
      makeCa(work, 'rogue-ca', '/CN=zelan sandbox rogue CA');
      makeLeaf(work, 'rogue', 'rogue-ca');
      try {
        fs.renameSync(work, CERT_DIR);
      } catch (e) {
        // Another sandbox put its set in place first: keep that one. A stale
        // partial set (from an interrupted run) is replaced.
        if (!complete(CERT_DIR)) {
          fs.rmSync(CERT_DIR, { recursive: true, force: true });
          fs.renameSync(work, CERT_DIR);
        }
      }
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  }
  const file = (f) => path.join(CERT_DIR, f);
  return {
    caFile: file('ca.pem'),
    server: { cert: fs.readFileSync(file('server.pem')), key: fs.readFileSync(file('server.key')) },
    rogue: { cert: fs.readFileSync(file('rogue.pem')), key: fs.readFileSync(file('rogue.key')) },
  };
}

module.exports = { ensureCerts };
