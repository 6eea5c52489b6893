#!/usr/bin/env bash
# Rebuilds examples/guitar-a2.flac from make-guitar-a2.cpp (needs g++ and
# libsndfile1-dev, both in scripts/install-deps).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++17 -O2 -Wall -Wextra -o "$work/make-guitar-a2" make-guitar-a2.cpp \
    $(pkg-config --cflags --libs sndfile)
"$work/make-guitar-a2" guitar-a2.flac
echo "Wrote $(pwd)/guitar-a2.flac"
