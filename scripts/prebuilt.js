'use strict';
// Where the prebuilt binary for this platform lives in a packed zelan_js:
// prebuilds/<platform>-<arch>/zelan_js.node. The addon is an N-API 8 build,
// so one binary serves every Node.js version from 18 on.
const path = require('path');

function platformTag(platform = process.platform, arch = process.arch) {
  return `${platform}-${arch}`;
}

function prebuiltFile(root, platform, arch) {
  return path.join(root, 'prebuilds', platformTag(platform, arch), 'zelan_js.node');
}

module.exports = { platformTag, prebuiltFile };
