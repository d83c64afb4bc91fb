# Shared set-up of ./run, ./test and ./bench: installs the Debian packages that are missing.
# Sourced, not run; defines zarn_setup.

zarn_packages="cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libgmock-dev \
libbenchmark-dev uuid-dev libstb-dev fonts-liberation libxml2-utils emf2svg poppler-utils \
unixodbc-dev odbcinst libsqliteodbc postgresql odbc-postgresql"

zarn_setup() {
  local missing="" p
  for p in $zarn_packages "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "These packages are missing:$missing" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends$missing" >&2
    exit 1
  fi
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update && apt-get install -y --no-install-recommends $missing || exit 1
}

# Configures (once) and builds one tree. $1 the folder, the rest extra CMake options.
zarn_build() {
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@" || exit 1
  fi
  cmake --build "$dir" || exit 1
}

# Makes a locale with a decimal comma for the tests that check number texts ignore the process
# locale (they skip without one). Only as root; otherwise those tests skip.
zarn_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  [ "$(id -u)" = 0 ] || return 0
  zarn_setup locales
  localedef -i de_DE -c -f UTF-8 de_DE.UTF-8 || echo "The de_DE.UTF-8 locale could not be made." >&2
}
