# What ./run and ./test share. They source it in the project's root.

fail() {
    echo "error: $*" >&2
    exit 1
}

# install_packages run|test
install_packages() {
    local wanted package missing=() as_root=()
    wanted=$(sed -e '/^#/d' -e "$([ "$1" = run ] && echo '/^\[test\]/,$d' || echo '/^\[/d')" tools/packages.txt)
    command -v dpkg-query >/dev/null || fail "this needs Debian 12, with the packages of tools/packages.txt"
    for package in $wanted; do
        [ "$(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null)" = installed ] || missing+=("$package")
    done
    [ ${#missing[@]} -gt 0 ] || return 0

    echo "Installing ${missing[*]}; the first time this takes a few minutes, and build/install.log follows it"
    [ "$(id -u)" = 0 ] || as_root=(sudo)
    mkdir -p build
    { "${as_root[@]}" apt-get update || true; } >build/install.log 2>&1
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" \
        >>build/install.log 2>&1 || fail "cannot install the packages: $(tail -n 1 build/install.log) (see build/install.log)"
}

# build PRESET
build() {
    tools/fetch-sources "${XDG_CACHE_HOME:-$HOME/.cache}/velk-setup/sources" || exit 1
    [ -f "build/$1/build.ninja" ] || cmake --preset "$1" >/dev/null || fail "cannot configure build/$1"
    cmake --build "build/$1" || fail "the $1 build failed"
}
