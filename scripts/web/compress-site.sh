#!/usr/bin/env bash
# Writes a brotli (.br) and a gzip (.gz) copy beside each file of the built
# site (PNG pictures, already compressed, left alone), for hosts that send a
# file's copy to a browser that accepts its encoding (nginx's gzip_static and
# brotli_static, Apache's MultiViews; docs/building.md). Copies of files that
# are gone are removed.
#   compress-site.sh SITE_DIR
set -euo pipefail
site=${1:?usage: compress-site.sh SITE_DIR}
cd "$site"
find . -type f \( -name '*.br' -o -name '*.gz' \) -print0 | while IFS= read -r -d '' copy; do
  [ -f "${copy%.*}" ] || rm -f "$copy"
done
find . -type f ! -name '*.br' ! -name '*.gz' ! -name '*.png' ! -name '.*' -print0 |
  while IFS= read -r -d '' file; do
    # Written beside and moved in place: a host never sends half a copy.
    gzip -9 -n -c "$file" >"$file.gz.tmp"
    brotli -q 11 -f -o "$file.br.tmp" "$file"
    mv -f "$file.gz.tmp" "$file.gz"
    mv -f "$file.br.tmp" "$file.br"
  done
