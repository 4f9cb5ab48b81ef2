# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The appointment files the benchmark scripts load: upcoming lines in random order over twenty
# years from a given year, a given share of them with accented descriptions (code page 1252).

# diary_file <lines> <accented percent> <first year>: writes the file to standard output.
diary_file() {
  LC_ALL=C awk -v n="$1" -v accented="$2" -v first="$3" 'BEGIN {
    srand(11)
    for (i = 0; i < n; i++) {
      d = sprintf("%04d-%02d-%02d;", first + int(rand() * 20), 1 + int(rand() * 12), 1 + int(rand() * 28))
      if (rand() * 100 < accented)
        printf "%sM\351dico n\372mero %06d con una descripci\363n corriente\r\n", d, int(rand() * 1000000)
      else
        printf "%sCita numero %06d con una descripcion corriente\r\n", d, int(rand() * 1000000)
    }
  }'
}
