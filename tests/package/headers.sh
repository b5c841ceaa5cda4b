#!/usr/bin/env bash
# headers.sh INCLUDE_DIR
set -euo pipefail
cd "$1"

echo "The public headers include only each other and the standard library."
diff /dev/null <(grep -E '^\s*#\s*include' jxhist/*.h | grep -Ev '#include ("jxhist/\w+\.h"|<\w+>)$')

echo "jxhist.h brings in all the others."
diff <(printf '%s\n' jxhist/*.h | sort) \
  <("$CXX" -std=c++20 -I. -MM -x c++ jxhist/jxhist.h | grep -Eo 'jxhist/\w+\.h' | sort -u)

for header in jxhist/*.h; do
  echo "$header compiles alone."
  "$CXX" -std=c++20 -Wall -Wextra -Wpedantic -Werror -I. -fsyntax-only -x c++ - \
    <<<"#include <$header>"
done
