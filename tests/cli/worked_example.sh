#!/usr/bin/env bash
# The worked example of the dialog run, made with vexlon-cli and solved with
# it: a starting question with a text, a question with a correct answer, a
# known bad answer numbered 2, an error answer with two texts and a final
# vertex with remarks numbered 0 and 3. The answers are s2, three
# unrecognised drawings and s1; the run ends with mark 990.
#
# Usage: worked_example.sh VEXLON-CLI FOLDER   (SYSLIB=PATH picks the system library)
set -euo pipefail
cli=$1
dir=$2
lib=()
[ -n "${SYSLIB:-}" ] && lib=(--system-library "$SYSLIB")
cd "$dir"

"$cli" new example.str --force

# The dialog graph: letters in the dialog colour 4, record names right of
# them, "/" and a number after a name, plain bonds to data, arrows onwards.
"$cli" draw graph.stu <<'EOF'
TEXT 2 1 У 4
TEXT 10 1 ТA 4
TEXT 2 5 ?1 4
TEXT 10 5 ТQ 4
TEXT 2 9 П 4
TEXT 10 9 СS1 4
TEXT 16 9 ТR 4
TEXT 2 13 О2 4
TEXT 10 13 СS2 4
TEXT 16 13 ТW 4
TEXT 2 17 Н 4
TEXT 10 17 ТE1/1 4
TEXT 18 17 ТE2/2 4
TEXT 2 21 И 4
TEXT 10 21 ТR0/0 4
TEXT 18 21 ТR3/3 4
BOND 2 1 10 1 1 4
BOND 2 1 2 5 -1 4
BOND 2 5 10 5 1 4
BOND 2 5 2 9 -1 4
BOND 2 9 10 9 1 4
BOND 2 9 16 9 1 4
BOND 2 5 2 13 -1 4
BOND 2 13 10 13 1 4
BOND 2 13 16 13 1 4
BOND 2 5 2 17 -1 4
BOND 2 17 10 17 1 4
BOND 2 17 18 17 1 4
BOND 2 5 2 21 -1 4
BOND 2 21 10 21 1 4
BOND 2 21 18 21 1 4
EOF
"$cli" put example.str +++ graph.stu "${lib[@]}"

# Ethanol is right, methylamine a foreseen wrong answer.
"$cli" draw s1.stu <<'EOF'
TEXT 10 10 CH3
TEXT 16 10 CH2
TEXT 22 10 OH
BOND 12 10 16 10 1
BOND 18 10 22 10 1
EOF
"$cli" draw s2.stu <<'EOF'
TEXT 10 10 CH3
TEXT 16 10 NH2
BOND 12 10 16 10 1
EOF
"$cli" draw other.stu <<'EOF'
TEXT 10 10 CH3
TEXT 16 10 OH
BOND 12 10 16 10 1
EOF
"$cli" put example.str S1 s1.stu "${lib[@]}"
"$cli" put example.str S2 s2.stu "${lib[@]}"

text() { printf '%s\n' "${@:2}" > "$1.txt"; "$cli" put-text example.str "$1" "$1.txt"; }
text A "Ethanol is C_2H_5OH."
text Q "Draw ethanol."
text R "@50" "Right: ethanol."
text W "@-10" "That is methylamine."
text E1 "Not quite."
text E2 "Try again: two carbons and a hydroxyl."
text R0 "Perfect."
text R3 "Done, after some trouble."

"$cli" solve example.str --answer s2.stu --answer other.stu --answer other.stu --answer other.stu \
  --answer s1.stu --json "${lib[@]}"
