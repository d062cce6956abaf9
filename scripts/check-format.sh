#!/usr/bin/env bash
# Checks that the C++ sources are as the repository's .clang-format lays them out; names each
# file that is not, and how to mend it. Reads the tree, changes nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mapfile -d '' sources < <(find src tools tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
unformatted=()
for source in "${sources[@]}"; do
    if ! clang-format --dry-run --Werror "$source" > /dev/null 2>&1; then
        unformatted+=("$source")
    fi
done
if [ ${#unformatted[@]} -ne 0 ]; then
    echo "Not formatted as .clang-format says (clang-format -i FILE mends it):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "format: ${#sources[@]} C++ files as .clang-format lays them out" >&2
