// Writes the site's service worker from its template: each of the site's files with the SHA-256
// of its content, which the worker checks every file it keeps against, and a version made of
// them all, so that any change to any file is a new version.
// Usage: node write_service_worker.mjs TEMPLATE SITE_DIRECTORY FILE...
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [template, site, ...files] = process.argv.slice(2);
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
// The site's address itself is its index page.
const hashes = { './': sha256(readFileSync(join(site, 'index.html'))) };
for (const file of files.sort()) hashes[file] = sha256(readFileSync(join(site, file)));
const version = sha256(JSON.stringify(hashes)).slice(0, 16);
const text = readFileSync(template, 'utf8').replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(hashes, null, 2));
writeFileSync(join(site, 'service-worker.js'), text);
