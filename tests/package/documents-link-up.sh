#!/usr/bin/env bash
# Stages the documents the release archives carry into a temporary folder and follows their links.
#   documents-link-up.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
bash "$source_dir/scripts/stage-docs.sh" "$folder"
bash "$source_dir/tests/package/check-links.sh" "$folder"
