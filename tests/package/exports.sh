#!/usr/bin/env bash
# exports.sh LIBRARY LAYER...
set -euo pipefail
export LC_ALL=C
readonly library=$1 layers=("${@:2}")

readonly functions=(ZeltoTraceStartup ZeltoTraceCleanup NewZeltoTrace NewZeltoTraceEx
  NewZeltoTraceLogger NewZeltoTraceLoggerEx NewZeltoEventLogger NewZeltoEvents NewZeltoEventsEx
  NewKeldrinEdit NewZeltoODBCHistoricalSession NewZeltoDirectSession VQGetModuleInfo
  VQSetGwClassCreator CallBackToU CallBackToUOpenContext CallBackFromU CallBackFromUOpenContext)
readonly classes='AString(_Base|Allocator)?|NamedTable|VarData(DictionaryIterator)?'
readonly types="(jxhist::($classes|(Type|Deserialization)ErrorException)|vq::rpx::AbsTime)"
readonly of_value_types=(
  -e "^$types::(operator[^(]+|[^:( ]+|\w+\[abi:cxx11\])(\(|$)"
  -e "^(vtable|typeinfo|typeinfo name) for $types$"
  -e '^jxhist::(operator\+|compareNoCase)\(.*AString')

exported() { nm --dynamic --defined-only --demangle --just-symbols "$library" | sort -u; }

# What JXHIST_API marks, other than the inline functions, which an application compiles itself.
marked() {
  readelf --syms --wide "${layers[@]}" |
    awk '$5 != "LOCAL" && $6 == "DEFAULT" && $7 != "UND" &&
      ($5 == "GLOBAL" || $8 ~ /^_ZT[VIS]N6jxhist/) {print $8}' |
    c++filt --no-verbose | sort -u
}

echo "Beside the value types, the library exports its functions and nothing else."
diff <(printf '%s\n' "${functions[@]}" | sort) <(exported | grep -Ev "${of_value_types[@]}")

echo "The version script hides nothing that is marked for export."
marked_symbols=$(marked)
diff /dev/null <(comm -23 - <(exported) <<<"$marked_symbols")
