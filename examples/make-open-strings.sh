#!/usr/bin/env bash
# Rebuilds examples/open-strings.flac from make-open-strings.cpp (needs g++ and
# libsndfile1-dev, both in scripts/install-deps).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++17 -O2 -Wall -Wextra -o "$work/make-open-strings" make-open-strings.cpp \
    $(pkg-config --cflags --libs sndfile)
"$work/make-open-strings" open-strings.flac
echo "Wrote $(pwd)/open-strings.flac"
