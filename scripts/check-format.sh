#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a C++ source is not formatted as .clang-format says; prints the places.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
