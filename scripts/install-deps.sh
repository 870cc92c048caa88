#!/usr/bin/env bash
# Installs every Debian 12 package the project builds, tests and fuzzes with.
# Idempotent: when everything is already there it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache clang-format
  qt6-base-dev libgl-dev
  libcurl4-openssl-dev libjsoncpp-dev libssl-dev
  libfreexl-dev libzip-dev libexpat1-dev libsqlite3-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev libxlsxwriter-dev
  libx11-dev libxtst-dev
  fonts-noto-cjk qt6-translations-l10n xvfb clang libclang-rt-14-dev
  python3-openpyxl python3-xlrd python3-xlwt locales
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# A comma-decimal locale for the tests of locale-independent number texts.
ensure_locale() {
  if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then return 0; fi
  command -v locale-gen >/dev/null || return 0
  if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen de_DE.UTF-8 >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  ensure_locale
  exit 0
fi

echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_locale
