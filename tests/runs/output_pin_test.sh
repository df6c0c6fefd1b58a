#!/usr/bin/env bash
# The output pin: what the two committed tours write (screens at fixed machine times, the WAVs,
# the score files, the recordings' keys) hashes to tests/data/output-hashes.txt.
# Usage: tests/runs/output_pin_test.sh BINARY
set -euo pipefail
cd "$(dirname "$0")/../.."
pinned=tests/data/output-hashes.txt
if ! now=$(tools/output-hashes "$1"); then
  echo "tools/output-hashes failed"
  exit 1
fi
if ! diff -u "$pinned" <(printf '%s\n' "$now"); then
  echo
  echo "The game's screens or sound changed: update the hashes and say why in the note"
  echo "(tools/output-hashes build/release/skordavane > $pinned, and the reason in the commit)."
  echo "A change of screens or sound alone never raises the rules version."
  exit 1
fi
echo "the tours' output matches $pinned"
