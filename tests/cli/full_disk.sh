#!/usr/bin/env bash
# A real full disk: a small tmpfs mounted in a private mount namespace. A save
# that does not fit must leave the task file whole and say "disk full"; a full
# temporary folder must be reported as such. Exits 77 (skipped) where mounting
# is not allowed.
# Usage: full_disk.sh VEXLON_CLI
set -u
cli=$1
if [[ ${VEXLON_IN_NAMESPACE:-} != 1 ]]; then
    command -v unshare >/dev/null || exit 77
    VEXLON_IN_NAMESPACE=1 exec unshare -m --propagation private "$0" "$@" 2>/dev/null || exit 77
fi
dir=$(mktemp -d)
trap 'umount "$dir/disk" 2>/dev/null; rm -rf "$dir"' EXIT
mkdir "$dir/disk"
mount -t tmpfs -o size=64k tmpfs "$dir/disk" 2>/dev/null || exit 77
fail() { echo "$*" >&2; exit 1; }

task=$dir/disk/T.str
"$cli" new "$task" >/dev/null || fail "no task file"
for ((i = 0; i < 40; i++)); do echo "a line of the first text, number $i"; done >"$dir/small.txt"
"$cli" put-text "$task" 1 "$dir/small.txt" >/dev/null || fail "the first save failed"
# Fill the disk to the last block.
dd if=/dev/zero of="$dir/disk/filler" bs=1k 2>/dev/null
cp "$task" "$dir/before.str"
for ((i = 0; i < 400; i++)); do echo "a much longer text that cannot fit any more, line $i"; done >"$dir/big.txt"

out=$("$cli" put-text "$task" 1 "$dir/big.txt" 2>&1)
code=$?
[[ $code == 2 ]] || fail "put-text on a full disk exited $code: $out"
[[ $out == *"disk full"* ]] || fail "put-text on a full disk did not say so: $out"
[[ $out != *succesfully* ]] || fail "a failed save printed success: $out"
cmp -s "$task" "$dir/before.str" || fail "the task file changed on a full disk"
"$cli" text "$task" 1 | cmp -s - <(sed 's/$//' "$dir/small.txt") || fail "the old text does not read back"
ls -A "$dir/disk" | grep -q '^\.T\.str\.' && fail "a temporary file was left on the full disk"

# A full temporary folder: the run's scratch files do not fit.
out=$(TMPDIR=$dir/disk "$cli" solve "$(dirname "$cli")/zaitsev.str" 2>&1)
[[ $out == *"disk full"* ]] || fail "a full temporary folder was not reported as a full disk: $out"
echo "full disk: the save was refused with \"disk full\" and the task file kept its old content"
