#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a packager and a new user do, from a fresh clone of this commit in a
# folder whose name has a space:
#   scripts/check-any-folder.sh [REFERENCE_BUILD]   (default build-package)
# runs make test and make package there under umask 002 and another time
# zone, checks that the .debs are byte for byte those of REFERENCE_BUILD
# (make package here, umask 022), that lintian is clean on them, and that
# the builds left the clone's tree as it was. Uncommitted changes are not
# in the clone: it tests what was committed.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
reference=$(cd "${1:-build-package}" && pwd)
jobs=${JOBS:-$(nproc)}
scripts/install-deps.sh package-check

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
clone="$scratch/a folder with spaces/tvhost"
mkdir -p "$(dirname "$clone")"
git clone -q --no-hardlinks "$top" "$clone"
git -C "$clone" checkout -q "$(git rev-parse HEAD)"

(cd "$clone" && make test JOBS="$jobs")
(cd "$clone" && umask 002 && TZ=Asia/Tokyo make package JOBS="$jobs")

for deb in "$reference"/*.deb; do
  if ! cmp -s "$deb" "$clone/build-package/$(basename "$deb")"; then
    echo "Not reproducible: $(basename "$deb") differs when built from another folder, umask and time zone" >&2
    exit 1
  fi
done
echo "Reproducible: the .debs are the same from a folder with a space, under umask 002, in another time zone"

if command -v lintian >/dev/null 2>&1; then
  # One informational tag stays: the .comment section CPack's strip leaves.
  tags=$(lintian -E --pedantic "$clone"/build-package/*.deb 2>&1 | grep -v '^running with root privileges' || true)
  if [[ -n $tags ]]; then
    echo "lintian on the .debs:" >&2
    echo "$tags" >&2
    exit 1
  fi
  echo "lintian: no errors, warnings or pedantic tags"
else
  echo "lintian is missing: scripts/install-deps.sh package-check installs it" >&2
  exit 1
fi

changed=$(git -C "$clone" status --porcelain)
if [[ -n $changed ]]; then
  echo "The builds changed the tree:" >&2
  echo "$changed" >&2
  exit 1
fi
echo "The tree is as it was after make test and make package"
