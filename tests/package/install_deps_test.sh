#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/install-deps.sh against stand-ins on PATH: a system without dpkg
# (tools and libraries looked for directly), and a Debian one as a user
# whose sudo may or may not be used.
#   install_deps_test.sh path/to/install-deps.sh
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

fail() { echo "FAIL [$case_name]: $*"; failures=$((failures + 1)); }

# A fresh PATH with only sed (which the script uses) and the stand-ins the
# case adds.
new_case() {
  case_name=$1
  bin=$work/$case_name/bin
  mkdir -p "$bin"
  ln -s "$(command -v sed)" "$bin/sed"
  : >"$work/$case_name/calls"
}
# stand_in NAME BODY: a program that logs its arguments, then runs BODY.
stand_in() {
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n%s\n' "$1" "$work/$case_name/calls" "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
run() {  # run TARGET: status, stdout, stderr into variables
  status=0
  PATH=$bin /bin/bash "$script" "$1" </dev/null >"$work/$case_name/out" 2>"$work/$case_name/err" || status=$?
  out=$(cat "$work/$case_name/out")
  err=$(cat "$work/$case_name/err")
  calls=$(cat "$work/$case_name/calls")
}
expect_status() { [[ $status -eq $1 ]] || fail "status $status, not $1; stderr: $err"; }
expect_in() { [[ $2 == *"$1"* ]] || fail "no '$1' in: $2"; }
expect_not_in() { [[ $2 != *"$1"* ]] || fail "'$1' should not be in: $2"; }
failed_cases=0
done_case() {
  if [[ $failures -eq $1 ]]; then passes=$((passes + 1)); else failed_cases=$((failed_cases + 1)); fi
}

# A working build machine without dpkg.
build_tools() {
  stand_in c++ 'exit 0'
  stand_in make 'exit 0'
  stand_in cmake "echo 'cmake version ${1:-3.25.1}'"
  stand_in pkg-config "case \"\$*\" in
    *atleast-version=2.0.22*) [ '${2:-2.26.5}' != 2.0.20 ] ;;
    *modversion*) echo ${2:-2.26.5} ;;
    *) exit 0 ;;
  esac"
}

before=$failures; new_case no-dpkg-all-there; build_tools
run run
expect_status 0
[[ -z $err ]] || fail "stderr not empty: $err"
done_case $before

before=$failures; new_case no-dpkg-old-sdl; build_tools 3.25.1 2.0.20
run run
expect_status 1
expect_in "SDL2 2.0.22 or newer" "$err"
expect_in "2.0.20" "$err"
expect_not_in "make" "$err"
done_case $before

before=$failures; new_case no-dpkg-old-cmake; build_tools 3.10.2
run run
expect_status 1
expect_in "CMake 3.16 or newer (cmake is 3.10)" "$err"
done_case $before

before=$failures; new_case no-dpkg-nothing
run run
expect_status 1
for what in "C++17 compiler" "CMake 3.16" "make" "pkg-config"; do expect_in "$what" "$err"; done
done_case $before

# Debian, as a user: libsdl2-dev missing, the rest installed.
debian_user() {
  stand_in id 'echo 1000'
  stand_in dpkg-query 'case "$*" in *libsdl2-dev*) exit 1 ;; *) printf "install ok installed" ;; esac'
  stand_in apt-get 'exit 0'
  stand_in env 'shift; exec "$@"'
}

before=$failures; new_case sudo-not-allowed; debian_user
stand_in sudo 'echo "user is not in the sudoers file." >&2; exit 1'
run run
expect_status 1
expect_in "  apt-get install --no-install-recommends libsdl2-dev" "$err"
expect_not_in "sudoers" "$err"
expect_not_in "apt-get " "$calls"
done_case $before

before=$failures; new_case sudo-allowed; debian_user
stand_in sudo '[ "$1" = -n ] && shift; [ "$1" = true ] && exit 0; exec "$@"'
run run
expect_status 0
expect_in "apt-get update -q" "$calls"
expect_in "apt-get install -y -q --no-install-recommends libsdl2-dev" "$calls"
done_case $before

before=$failures; new_case no-sudo; debian_user
run test
expect_status 1
expect_in "apt-get install --no-install-recommends libsdl2-dev" "$err"
expect_not_in "apt-get " "$calls"
done_case $before

before=$failures; new_case all-installed; debian_user
stand_in dpkg-query 'printf "install ok installed"'
stand_in sudo 'exit 1'
run test
expect_status 0
expect_not_in "apt-get" "$calls"
expect_not_in "sudo" "$calls"
done_case $before

before=$failures; new_case root-install-fails
stand_in id 'echo 0'
stand_in dpkg-query 'exit 1'
stand_in apt-get 'case "$*" in *install*) exit 100 ;; esac'
stand_in env 'shift; exec "$@"'
run run
expect_status 1
expect_in "Could not install" "$err"
expect_in "apt-get install --no-install-recommends g++ cmake make pkg-config libsdl2-dev" "$err"
done_case $before

before=$failures; new_case unknown-target; build_tools
run nonsense
expect_status 2
expect_in "usage" "$err"
done_case $before

echo "install-deps: $passes passed, $failed_cases failed"
[[ $failures -eq 0 ]]
