#!/bin/sh
# Writes a .def file of the external functions and data that an archive's
# objects define, leaving out the C++ library's code instantiated in them
# (namespace std and __gnu_cxx, and their vtables, type data and guards).
#   exports_def.sh <nm> <archive> <output.def>
set -eu
{
  echo "EXPORTS"
  "$1" -g --defined-only "$2" |
    awk 'NF == 3 && $2 ~ /^[TDRB]$/ { print $3, ($2 == "T" ? "" : "DATA") }' |
    grep -v -E '^_Z(N|NK|T[VIS]|GVZ|GVZN|GVZNK)?(St|Sa|Ss|Si|So|Sd|9__gnu_cxx|N9__gnu_cxx)' |
    grep -v -E '^(\.|__)' | sort -u | sed 's/^/    /'
} >"$3.new"
mv "$3.new" "$3"
