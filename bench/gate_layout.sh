#!/usr/bin/env bash
# The gate linked with its hot-code order: the functions that gate/hot_order.txt names lie
# at the front of its code, ahead of the library code it never runs. When the order is lost
# (another linker, a flag dropped) or its names no longer match (a renamed function, another
# compiler or C library), the gate still works but holds more memory while the module runs;
# bench/run.sh reports this beside the memory figure. Remake the list with tools/gate_order.sh.
#   bench/gate_layout.sh GATE [ORDER-FILE]
# Prints one line; exits 1 when the order is lost, 77 when the gate was not linked with lld.
set -euo pipefail
gate=$1 order=${2:-$(dirname "$0")/../gate/hot_order.txt}
if ! readelf -p .comment "$gate" 2>/dev/null | grep -q LLD; then
  echo "the gate was not linked with lld: no order to check"
  exit 77
fi
sections=$(readelf -SW "$gate")
address_of() { awk -v s="$1" '{ for (i = 1; i < NF; i++) if ($i == s) print $(i + 2) }' <<<"$sections"; }
# The stubs and the start-up code stand in front of the code, not after it.
text=$(address_of .text)
for section in .init .iplt; do
  before=$(address_of "$section")
  if [[ -n $before ]] && ((0x$before > 0x$text)); then
    echo "$section lies after the code"
    exit 1
  fi
done
read -r start size < <(awk '{ for (i = 1; i < NF; i++) if ($i == ".text") print $(i + 2), $(i + 4) }' <<<"$sections")
nm "$gate" | awk -v order="$order" -v start=$((0x$start)) -v size=$((0x$size)) '
  function value(hex,    i, v) {
    v = 0
    for (i = 1; i <= length(hex); i++) v = v * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1
    return v
  }
  BEGIN { while ((getline name < order) > 0) if (!(name in wanted)) { wanted[name] = 1; listed++ } }
  NF == 3 && ($3 in wanted) && !($3 in present) { present[$3] = 1; found++ }
  NF == 3 && $2 ~ /^[tT]$/ && ($3 in wanted) {
    a = value($1)
    if (a >= start && a < start + size) { hot++; if (a > last) last = a }
  }
  END {
    if (hot < 100) { printf "only %d of the ordered functions are in the gate'"'"'s code\n", hot; exit 1 }
    share = (last - start) / size
    printf "%d ordered functions, the last %.0f%% of the way into the code; %d of the list'"'"'s %d names are in the gate\n", hot, share * 100, found, listed
    # Packed, they take about two fifths of it; left in the link'"'"'s own order, they spread to its end.
    if (share > 0.6) exit 1
  }'
