// What a board started by a browser test needs to start: as root, the user it runs as (a board
// must be told one), the folder of its SQLite file made that user's; as anyone else, nothing.
import { spawnSync } from 'node:child_process';
import { chownSync } from 'node:fs';

const boardUser = 'nobody';

export function asBoardUser(databaseFolder) {
  if (process.getuid() !== 0) return [];
  const id = (flag) => Number(spawnSync('id', [flag, boardUser], { encoding: 'utf8' }).stdout);
  chownSync(databaseFolder, id('-u'), id('-g'));
  return ['--user', boardUser];
}
