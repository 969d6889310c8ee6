#!/usr/bin/env bash
# The Debian packages as a fresh machine receives them: built with CPack from
# this build, unpacked into an empty folder (dpkg -x), and run from there:
# the programs' --help and --version, the desktop entries, and a C host built
# against the installed library through its pkg-config file.
# Usage: test_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
versao=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falhar() { echo "FALHOU: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$tmp/pacotes" > "$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; falhar "cpack"; }
for nome in quarvo libvantilink1 libvantilink-dev quarvo-tools; do
  [[ -f "$tmp/pacotes/${nome}_${versao}_amd64.deb" ]] || falhar "pacote $nome ausente: $(ls "$tmp/pacotes")"
done

depende=$(dpkg-deb -f "$tmp/pacotes/quarvo_${versao}_amd64.deb" Depends)
for d in "libvantilink1 (= $versao)" libqt6sql6-mysql qt6-qpa-plugins libmariadb3 libcurl4 libxlsxwriter4 libowcapi libqt6widgets6; do
  [[ "$depende" == *"$d"* ]] || falhar "quarvo não depende de $d: $depende"
done
[[ "$(dpkg-deb -f "$tmp/pacotes/libvantilink1_${versao}_amd64.deb" Depends)" == *libqt6serialport6* ]] || falhar "libvantilink1 sem libqt6serialport6"

raiz=$tmp/raiz
for deb in "$tmp"/pacotes/*.deb; do dpkg -x "$deb" "$raiz"; done
biblioteca=$(dirname "$(find "$raiz/usr/lib" -name 'libvantilink.so.1' | head -1)")
[[ "$biblioteca" == "$raiz/usr/lib/x86_64-linux-gnu" ]] || falhar "biblioteca fora da pasta multiarch: $biblioteca"
export LD_LIBRARY_PATH=$biblioteca
sem_tela=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

[[ "$("${sem_tela[@]}" "$raiz/usr/bin/quarvo-cli" --help)" == "uso: quarvo-cli"* ]] || falhar "quarvo-cli --help"
[[ "$("${sem_tela[@]}" "$raiz/usr/bin/quarvo-cli" --versao)" == "quarvo-cli $versao" ]] || falhar "quarvo-cli --versao"
[[ "$("${sem_tela[@]}" "$raiz/usr/bin/quarvo" --version)" == "quarvo $versao" ]] || falhar "quarvo --version"
[[ "$("${sem_tela[@]}" "$raiz/usr/bin/fieldcol" --version)" == "fieldcol $versao" ]] || falhar "fieldcol --version"
"${sem_tela[@]}" "$raiz/usr/bin/vantilo-sim" --help > /dev/null || falhar "vantilo-sim --help"
desktop-file-validate "$raiz"/usr/share/applications/*.desktop || falhar "entradas de menu"
for icone in quarvo fieldcol; do
  [[ -s "$raiz/usr/share/icons/hicolor/scalable/apps/$icone.svg" ]] || falhar "ícone $icone"
done
[[ -s "$raiz/usr/share/doc/quarvo/README.md" ]] || falhar "README"

cat > "$tmp/hospedeiro.c" <<'FIM'
#include <stdio.h>
#include <vantilink/vantilink.h>
/* A port that leads nowhere: the library must load, run and answer 2. */
int main(void)
{
    printf("%d\n", (int)QV_TestarCom(97));
    return 0;
}
FIM
export PKG_CONFIG_PATH=$biblioteca/pkgconfig
[[ "$(pkg-config --modversion vantilink)" == "$versao" ]] || falhar "pkg-config --modversion"
[[ "$(pkg-config --variable=includedir vantilink)" -ef "$raiz/usr/include" ]] || falhar "includedir do vantilink.pc"
cc "$tmp/hospedeiro.c" -o "$tmp/hospedeiro" $(pkg-config --cflags --libs vantilink) || falhar "compilar o hospedeiro C"
# Read whole, not piped to grep -q: grep stops at the match, and with
# pipefail the SIGPIPE the writer may then get fails the check.
bibliotecas=$(ldd "$tmp/hospedeiro")
[[ "$bibliotecas" == *"$biblioteca/libvantilink.so.1"* ]] || falhar "o hospedeiro não usa a biblioteca instalada: $bibliotecas"
[[ "$("${sem_tela[@]}" "$tmp/hospedeiro" 2>/dev/null)" == 2 ]] || falhar "QV_TestarCom numa porta inexistente"
echo "pacotes ok"
