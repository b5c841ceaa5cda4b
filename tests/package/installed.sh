#!/usr/bin/env bash
# installed.sh BUILD_DIR BINDIR LIBDIR
#
# Installs, moves the prefix, and builds and runs programs against it as an application would.
here=$(dirname "$0")
source "$here/../harness/keldrind.sh"
readonly prefix=$scratch/moved
readonly bindir=$prefix/$2 libdir=$prefix/$3

cmake --install "$1" --prefix "$scratch/installed"
mv "$scratch/installed" "$prefix"
expect_output 'soname: \[libjxhist\.so\.[0-9]*\]' env LC_ALL=C readelf -d "$libdir/libjxhist.so"
start_keldrind "$bindir/keldrind"

cmake -S "$here/application" -B "$scratch/cmake" -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$scratch/cmake"
expect_output '^pressure = 4.2$' "$scratch/cmake/traces" "$server"
"$scratch/cmake/exceptions" || fail "the exceptions of the value types were not caught"

read -ra flags < <(PKG_CONFIG_LIBDIR=$libdir/pkgconfig pkg-config --cflags --libs jxhist)
"$CXX" -std=c++20 "$here/../../examples/traces.cpp" "${flags[@]}" -o "$scratch/traces"
expect_output '^pressure = 4.2$' env LD_LIBRARY_PATH="$libdir" "$scratch/traces" "$server"
