#!/bin/sh
# Fails when the Japanese catalogue lags the sources: a text without a translation, or one left behind.
# Usage: translations-complete.sh <lupdate> <source dir>
set -u
lupdate=$1
root=$2
ts=$root/translations/pelmora_ja.ts
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
cp "$ts" "$tmp/pelmora_ja.ts" || exit 1
(cd "$root" && find src \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort > "$tmp/files.lst") || exit 1
(cd "$root" && "$lupdate" -silent -no-obsolete -locations none -I src @"$tmp/files.lst" \
    -ts "$tmp/pelmora_ja.ts") || { echo "lupdate failed"; exit 1; }
status=0
if ! diff -u "$ts" "$tmp/pelmora_ja.ts"; then
    echo "FAIL: the catalogue is out of step with the sources: new or dropped texts (run update_translations)"
    status=1
fi
if grep -n 'type="\(unfinished\|vanished\|obsolete\)"' "$tmp/pelmora_ja.ts"; then
    echo "FAIL: messages above are untranslated or no longer in the sources"
    status=1
fi
[ $status -eq 0 ] && echo "pelmora_ja.ts: every message translated"
exit $status
