#!/usr/bin/env bash
# Checks that the README and the guides of doc/ under DIR point only at what is there: every
# relative link names a file under DIR, and every #anchor a heading of the file it names
# (the anchor as the repository's web view makes it from the heading).
# Usage: tests/package/doc_links.sh DIR   (the source tree, or an installed doc directory)
set -euo pipefail
export LC_ALL=C
dir=${1:?usage: tests/package/doc_links.sh DIR}
cd "$dir"
anchors() { grep -E '^#+ ' "$1" | sed -E 's/^#+ +//' | tr 'A-Z' 'a-z' | sed -E 's/[^a-z0-9 _-]//g; s/ /-/g'; }
bad=0 links=0
for page in README.md doc/*.md; do
  base=$(dirname "$page")
  # Links in the text, not in the indented or fenced commands.
  while IFS= read -r target; do
    links=$((links + 1))
    file=${target%%#*} anchor=
    [[ $target == *#* ]] && anchor=${target#*#}
    [ -n "$file" ] && path="$base/$file" || path=$page
    if [ ! -e "$path" ]; then
      echo "$page: the link to $target names no file ($path)"; bad=1; continue
    fi
    if [ -n "$anchor" ] && ! anchors "$path" | grep -qxF "$anchor"; then
      echo "$page: the link to $target names no heading of $path"; bad=1
    fi
  done < <(awk '/^```/ { fenced = !fenced; next } !fenced && !/^    /' "$page" |
           grep -oE '\]\([^)]+\)' | sed -E 's/^\]\(//; s/\)$//' | grep -vE '^[a-z]+:' || true)
done
[ "$links" -gt 0 ] || { echo "doc links: no link found under $dir"; exit 1; }
[ "$bad" -eq 0 ] || exit 1
echo "doc links: $links links, all found"
