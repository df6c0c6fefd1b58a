// Writes the site's service worker from its template: the list of the site's files, and a
// version that is the SHA-256 of their content, so that any change to any file is a new version.
// Usage: node write_service_worker.mjs TEMPLATE SITE_DIRECTORY FILE...
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [template, site, ...files] = process.argv.slice(2);
const hash = createHash('sha256');
for (const file of files.sort()) {
  hash.update(file).update('\0').update(readFileSync(join(site, file))).update('\0');
}
const version = hash.digest('hex').slice(0, 16);
// The site's address itself is its index page.
const text = readFileSync(template, 'utf8').replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(['./', ...files]));
writeFileSync(join(site, 'service-worker.js'), text);
