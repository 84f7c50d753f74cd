#!/usr/bin/env bash
# Fetches Debian's source package PACKAGE at VERSION and unpacks it, with Debian's patches, into
# DIR, which holds it whole once it exists. apt checks the archive's signature and the files' hashes, dpkg-source the hashes again.
# The system's apt set-up is left as it is: the source lines (the system's own archives, as
# deb-src), the package lists and the downloads are private to this run, and removed after it.
#   scripts/debian-source.sh PACKAGE VERSION DIR
set -euo pipefail
package=$1 version=$2 dir=$3
work=$dir.fetch
rm -rf "$work" "$dir"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sources.list.d" "$work/state/lists/partial" "$work/cache/archives/partial" \
  "$work/download"
shopt -s nullglob
for file in /etc/apt/sources.list.d/*.sources; do
  sed 's/^Types:.*/Types: deb-src/' "$file"
  echo
done >"$work/sources.list.d/system.sources"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ ! -e "$file" ] || sed -n 's/^deb\s/deb-src /p' "$file"
done >"$work/sources.list.d/system.list"
apt=(apt-get -qq -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/sources.list.d"
  -o Dir::State="$work/state" -o Dir::Cache="$work/cache" -o Debug::NoLocking=1
  -o Acquire::Retries=0 -o APT::Sandbox::User="$(id -un)")
"${apt[@]}" update
(cd "$work/download" && "${apt[@]}" source --download-only "$package=$version" >/dev/null)
dsc=("$work"/download/*.dsc)
# The .dsc's own signature is its uploader's, whose key only the debian-keyring package has:
# dpkg-source's warning about it is kept back, as apt has checked the file.
if ! dpkg-source --no-copy -x "${dsc[0]}" "$work/source" >"$work/unpack.log" 2>&1; then
  cat "$work/unpack.log" >&2
  exit 1
fi
mv "$work/source" "$dir"
