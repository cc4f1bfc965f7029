#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes a run's rows (run.sh's tab-separated measure, figure, target,
# verdict) as a Markdown table between the "<!-- bench:begin -->" and
# "<!-- bench:end -->" lines of a document, with a line saying where and
# when the run was made. Leaves the document as it was when it has no such
# markers.
#   bench/write_table.sh ROWS DOCUMENT
set -euo pipefail

rows=$1 document=$2
if ! grep -q '^<!-- bench:begin -->$' "$document" || ! grep -q '^<!-- bench:end -->$' "$document"; then
  echo "write_table: no bench markers in $(basename "$document"): left as it was" >&2
  exit 1
fi

processor=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
compiler=$(${CXX:-c++} --version 2>/dev/null | head -n 1)
sdl=$(pkg-config --modversion sdl2 2>/dev/null || echo unknown)
table=$(mktemp)
trap 'rm -f "$table"' EXIT
{
  echo "Written by \`make bench\` on $(date -u '+%Y-%m-%d %H:%M UTC'): $(nproc) cores (${processor:-unknown}),"
  echo "${compiler:-unknown compiler}, SDL $sdl, Xvfb."
  echo
  echo "| measure | figure | target | verdict |"
  echo "|---|---|---|---|"
  awk -F'\t' '{
    for (i = 1; i <= 4; i++) gsub(/\|/, "\\|", $i)
    printf "| %s | %s | %s | %s |\n", $1, $2, $3, ($4 == "MISS" ? "**MISS**" : $4)
  }' "$rows"
} >"$table"

# The lines up to the begin marker, the table, the end marker and after.
updated=$(mktemp)
awk -v table="$table" '
  /^<!-- bench:begin -->$/ { print; while ((getline line < table) > 0) print line; skipping = 1; next }
  /^<!-- bench:end -->$/ { skipping = 0 }
  !skipping
' "$document" >"$updated"
cat "$updated" >"$document"
rm -f "$updated"
