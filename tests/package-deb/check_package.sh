#!/usr/bin/env bash
# The Debian package as Debian's tools and software centres judge it, then packed twice more into
# folders of this test's own: lintian, with its pedantic and experimental checks, must report
# nothing that the package does not override; the AppStream metainfo, the desktop entry and both
# manual pages must pass their own validators; the package must carry its documents and its
# dependencies; and the two packings must be the same bytes.
#     check_package.sh CPACK_CONFIG PACKAGE WORK_FOLDER
set -euo pipefail
config=$1 package=$2 work=$3

lintian -I -E --pedantic --fail-on error,warning,info,pedantic,experimental "$package"

contents=$(dpkg-deb -c "$package")
for path in ./usr/share/doc/tambrel/copyright ./usr/share/doc/tambrel/changelog.gz ./usr/share/doc/tambrel/LISEZMOI \
            ./usr/share/man/man1/tambrel.1.gz ./usr/share/man/fr/man1/tambrel.1.gz \
            ./usr/share/applications/tambrel.desktop ./usr/share/metainfo/invalid.example.tambrel.metainfo.xml; do
  grep -q " $path\$" <<<"$contents" || { echo "missing from the package: $path" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$package" Depends)
for name in fonts-liberation qt6-translations-l10n libqt6widgets6; do
  grep -Eq "(^|, )$name( |,|\$)" <<<"$depends" || { echo "not in Depends: $name ($depends)" >&2; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"
dpkg-deb -x "$package" "$work/unpacked"
share=$work/unpacked/usr/share
# The screenshot and home page addresses are not checked: the test runs without a network.
appstreamcli validate --no-net --explain "$share"/metainfo/*.metainfo.xml
# desktop-file-validate fails on errors only: its warnings and hints count here too.
report=$(desktop-file-validate "$share/applications/tambrel.desktop")
[[ -z $report ]] || { echo "$report" >&2; exit 1; }
for page in "$share/man/man1/tambrel.1.gz" "$share/man/fr/man1/tambrel.1.gz"; do
  mandoc -Tlint -W style "$page"
done
# The metainfo names the desktop entry that the package installs, and the licence of the copyright file.
metainfo=$(cat "$share"/metainfo/*.metainfo.xml)
grep -q '<launchable type="desktop-id">tambrel.desktop</launchable>' <<<"$metainfo" \
  || { echo "the metainfo does not name tambrel.desktop" >&2; exit 1; }
grep -q '<project_license>MIT</project_license>' <<<"$metainfo" \
  && grep -q '^License: Expat$' "$work/unpacked/usr/share/doc/tambrel/copyright" \
  || { echo "the metainfo and the copyright file do not both give the MIT licence" >&2; exit 1; }

# A second apart, so that a time stamp taken from the clock would show; under umask 022, as the
# archives' modes follow it.
umask 022
sums=()
for n in 1 2; do
  ((n == 1)) || sleep 1.1
  cpack --config "$config" -B "$work/$n" >/dev/null
  sums+=("$(sha256sum <"$(echo "$work/$n"/*.deb)" | cut -d' ' -f1)")
  echo "packing $n: ${sums[-1]}"
done
[[ ${sums[0]} == "${sums[1]}" ]] || { echo "two packings differ" >&2; exit 1; }
