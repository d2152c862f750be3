#!/usr/bin/env bash
# Kills vexlon-cli put and put-text at random moments: the task file must hold
# either its old content or the content the save gives, never anything else.
# Usage: kill_during_save.sh VEXLON_CLI [SECONDS]
set -u
cli=$1
seconds=${2:-8}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
task=$dir/T.str
"$cli" new "$task" >/dev/null || exit 1
# An answer file with a picture, and texts of several sizes (some make the file grow).
printf 'TEXT 2 2 CH3-CH2-OH\nBOND 2 4 8 4 1\n' | "$cli" draw "$dir/a.stu" - >/dev/null || exit 1
for n in 1 5 30 70; do
    for ((i = 0; i < n; i++)); do echo "line $i of a text that takes $n lines, written while it may be killed"; done >"$dir/t$n.txt"
done

end=$((SECONDS + seconds))
runs=0 old=0 new=0
while ((SECONDS < end)); do
    runs=$((runs + 1))
    cp "$task" "$dir/old.str"
    case $((RANDOM % 5)) in
        0) args=(put "$task" "P$((RANDOM % 8))" "$dir/a.stu") ;;
        1) args=(put "$task" +++ "$dir/a.stu") ;;
        2) args=(put-text "$task" "$((RANDOM % 20))" "$dir/t70.txt") ;;
        3) args=(put-text "$task" "$((RANDOM % 20))" "$dir/t30.txt") ;;
        *) args=(put-text "$task" "$((RANDOM % 20))" "$dir/t$((RANDOM % 2 ? 1 : 5)).txt") ;;
    esac
    # What the save gives when it is not interrupted.
    cp "$dir/old.str" "$dir/ref.str"
    ref=("${args[@]}")
    ref[1]=$dir/ref.str
    "$cli" "${ref[@]}" >/dev/null 2>&1
    "$cli" "${args[@]}" >/dev/null 2>&1 &
    pid=$!
    sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if cmp -s "$task" "$dir/old.str"; then
        old=$((old + 1))
    elif cmp -s "$task" "$dir/ref.str"; then
        new=$((new + 1))
    else
        echo "run $runs (${args[*]}): the task file is neither the old nor the new content" >&2
        exit 1
    fi
    "$cli" check "$task" >/dev/null || { echo "run $runs: the task file fails the check" >&2; exit 1; }
    # Once the file is large, start again from the template.
    if (($(stat -c %s "$task") > 200000)); then "$cli" new "$task" --force >/dev/null; fi
done
echo "$runs saves killed at random moments: $old left the old file, $new the new one; none damaged"
