#!/usr/bin/env bash
# Runs the README's two commands, `make demo` then `make test`, as a newcomer
# would: on minimal Debian roots (debootstrap --variant=minbase, plus git and
# make only), each holding a fresh clone of this checkout's committed HEAD.
# Run it before resolving any change to the build or its dependencies.
#
#   tools/fresh_check.sh            (make fresh-check; needs root and debootstrap)
#
# Environment:
#   RELEASES     Debian releases to try (default "12 13 testing"; 12, 13,
#                bookworm, trixie, testing, sid)
#   JOBS         build jobs in all, split between the roots, which run side by
#                side (default: the number of CPUs)
#   MIRROR       default http://deb.debian.org/debian
#   FRESH_CACHE  where the base root of each release is kept as a tarball, so
#                reruns skip debootstrap (default ~/.cache/mapmex-fresh)
#   FRESH_DIR    where the roots are unpacked (default $FRESH_CACHE/roots: not
#                under build/, which `make clean` deletes whole)
#   TAIL_LINES   final lines of each command shown (default 12)
#   FRESH_KEEP=1 keep every root after the run (default: only those where a
#                command failed, to look into; each holds some 5 GB)
#   FRESH_REFRESH=1  debootstrap the base roots again (testing moves on)
#   FRESH_ALLOW_EXPIRED=1  let apt in the roots take a Release file past its
#                Valid-Until date (a mirror of testing that is no longer
#                refreshed); off by default, as apt's replay check should be
#
# Every run unpacks each root afresh from its tarball: nothing an earlier run
# installed is left. Logs: $FRESH_DIR/<release>/{demo,test}.log. Exits non-zero
# when any command fails in any root. Mounts (/proc, /sys, /dev, /dev/pts,
# /dev/shm) are taken down on every exit, Ctrl-C and failures included.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
releases=(${RELEASES:-12 13 testing})
total_jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
mirror=${MIRROR:-http://deb.debian.org/debian}
cache=${FRESH_CACHE:-${HOME:-/root}/.cache/mapmex-fresh}
workdir=${FRESH_DIR:-$cache/roots}
tail_lines=${TAIL_LINES:-12}

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh_check: needs root (debootstrap, chroot and mounts); run: sudo make fresh-check" >&2
  exit 1
fi
command -v debootstrap >/dev/null || { echo "fresh_check: needs debootstrap (apt-get install debootstrap)" >&2; exit 1; }

codename_of() {
  case "$1" in
    12|bookworm) echo bookworm ;;
    13|trixie) echo trixie ;;
    testing|sid|unstable) echo "$1" ;;
    *) echo "fresh_check: unknown release '$1' (12, 13, bookworm, trixie, testing, sid)" >&2; return 1 ;;
  esac
}
for rel in "${releases[@]}"; do codename_of "$rel" >/dev/null; done

head_commit=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "fresh_check: uncommitted changes are not checked: the roots get commit ${head_commit:0:12}" >&2
fi

case "$workdir" in
  */) workdir=${workdir%/} ;;
esac
case "$workdir" in
  *' '*|*'\'*) echo "fresh_check: FRESH_DIR must hold no spaces or backslashes: $workdir" >&2; exit 1 ;;
esac
mkdir -p "$cache" "$workdir"
workdir=$(cd "$workdir" && pwd -P)
# One run at a time per FRESH_DIR: a second would take down the first's mounts.
exec 9>"$workdir/.lock"
if ! flock -n 9; then
  echo "fresh_check: another run is using $workdir (set FRESH_DIR for a second one)" >&2
  exit 1
fi

per_root_jobs=$(( total_jobs / ${#releases[@]} ))
[ "$per_root_jobs" -ge 1 ] || per_root_jobs=1

# mounts_under <dir>: mount points at or below <dir>, deepest first.
mounts_under() {
  awk -v d="$1" '$5 == d || index($5, d "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

# Processes whose root directory lies in <dir>: what a command left running
# in the chroot (wineserver lingers after wine, for one). They would keep its
# mounts busy.
kill_inside() {
  local dir=$1 sig=$2 pid link found=1
  for pid in /proc/[0-9]*; do
    link=$(readlink "$pid/root" 2>/dev/null) || continue
    case "$link" in
      "$dir"|"$dir"/*) kill "-$sig" "${pid#/proc/}" 2>/dev/null && found=0 ;;
    esac
  done
  return $found
}

# take_down <root>: end what runs inside it, then unmount everything below it.
take_down() {
  local root=$1 m tries
  [ -d "$root" ] || return 0
  if kill_inside "$root" TERM; then
    sleep 2
    kill_inside "$root" KILL && sleep 1
  fi
  for tries in 1 2 3; do
    [ -z "$(mounts_under "$root")" ] && return 0
    for m in $(mounts_under "$root"); do
      umount "$m" 2>/dev/null || { kill_inside "$root" KILL; sleep 1; umount "$m" 2>/dev/null; } || true
    done
  done
  for m in $(mounts_under "$root"); do umount -l "$m" 2>/dev/null || true; done
  if [ -n "$(mounts_under "$root")" ]; then
    echo "fresh_check: could not unmount below $root:" >&2
    mounts_under "$root" >&2
    return 1
  fi
}

# remove_root <root>: deletes a root, only once nothing is mounted below it.
remove_root() {
  local root=$1
  [ -e "$root" ] || return 0
  take_down "$root" || { echo "fresh_check: left $root in place (still mounted)" >&2; return 1; }
  rm -rf --one-file-system "$root"
}

pids=()
cleanup() {
  local status=$? pid rel
  trap - EXIT INT TERM HUP
  # The roots' own children (debootstrap, tar, git) first, then whatever
  # runs inside each chroot.
  for pid in "${pids[@]}"; do
    pkill -TERM -P "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  done
  for rel in "${releases[@]}"; do
    take_down "$workdir/$rel/bootstrap" || status=1
    take_down "$workdir/$rel/root" || status=1
  done
  wait 2>/dev/null || true
  for rel in "${releases[@]}"; do
    take_down "$workdir/$rel/bootstrap" || status=1
    take_down "$workdir/$rel/root" || status=1
  done
  exit "$status"
}
trap cleanup EXIT
trap 'echo "fresh_check: interrupted" >&2; exit 130' INT TERM HUP

# base_tarball <release>: the cached minimal root, debootstrapped once.
base_tarball() {
  local rel=$1 code tarball tmp
  code=$(codename_of "$rel")
  tarball=$cache/$code-minbase.tar
  [ "${FRESH_REFRESH:-0}" = 0 ] || rm -f "$tarball"
  if [ ! -s "$tarball" ]; then
    tmp=$workdir/$rel/bootstrap
    remove_root "$tmp"
    mkdir -p "$tmp"
    echo "[$rel] debootstrap $code (minbase, git and make) from $mirror ..." >&2
    if ! debootstrap --variant=minbase --include=git,make "$code" "$tmp" "$mirror" \
          > "$workdir/$rel/debootstrap.log" 2>&1; then
      tail -n 20 "$workdir/$rel/debootstrap.log" >&2
      echo "[$rel] debootstrap failed; the whole log is $workdir/$rel/debootstrap.log" >&2
      take_down "$tmp" || true
      return 1
    fi
    take_down "$tmp"
    # Cleaning apt's download cache keeps the tarball small; the root stays as
    # debootstrap left it otherwise.
    rm -f "$tmp"/var/cache/apt/archives/*.deb
    tar --numeric-owner -C "$tmp" -cf "$tarball.part" .
    mv "$tarball.part" "$tarball"
    remove_root "$tmp"
  fi
  echo "$tarball"
}

# mount_root <root>: what Octave, wine, qemu and the sanitizers need from the
# kernel inside a chroot.
mount_root() {
  local root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  # The control groups a real machine has mounted (systemd does it); slurmd
  # will not start without them. A recursive bind, kept from passing mounts
  # back to the host.
  if mountpoint -q /sys/fs/cgroup && [ -d "$root/sys/fs/cgroup" ]; then
    mount --rbind /sys/fs/cgroup "$root/sys/fs/cgroup"
    mount --make-rslave "$root/sys/fs/cgroup"
  fi
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mkdir -p "$root/dev/shm"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  chmod 1777 "$root/tmp"
}

# run_in <root> <log> <command>: one command as root in the chroot, with a
# clean environment, as on a new machine's console.
run_in() {
  local root=$1 log=$2 cmd=$3
  chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/mapmex && $cmd" < /dev/null > "$log" 2>&1
}

# check_release <release>: writes $workdir/<release>/result, one line per command.
check_release() {
  local rel=$1 dir=$workdir/$1 root tarball cmd name start status
  root=$dir/root
  : > "$dir/result"
  if ! tarball=$(base_tarball "$rel") || [ ! -s "$tarball" ]; then
    echo "debootstrap FAILED 0" >> "$dir/result"
    return 1
  fi
  remove_root "$root"
  mkdir -p "$root"
  tar --numeric-owner -C "$root" -xf "$tarball"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  # No service starts inside the chroot while packages are installed.
  printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  if [ "${FRESH_ALLOW_EXPIRED:-0}" = 1 ]; then
    echo "[$rel] apt takes expired Release files (FRESH_ALLOW_EXPIRED=1)"
    echo 'Acquire::Check-Valid-Until "false";' > "$root/etc/apt/apt.conf.d/99fresh-check-valid-until"
  fi
  git clone -q --no-hardlinks "$repo" "$root/root/mapmex"
  git -C "$root/root/mapmex" checkout -q --detach "$head_commit"
  mount_root "$root"
  for name in demo test; do
    cmd="make $name JOBS=$per_root_jobs"
    echo "[$rel] $cmd ..."
    start=$(date +%s)
    status=0
    run_in "$root" "$dir/$name.log" "$cmd" || status=$?
    echo "$name $([ $status -eq 0 ] && echo passed || echo "FAILED($status)") $(( $(date +%s) - start ))" >> "$dir/result"
    [ $status -eq 0 ] || break
  done
  take_down "$root"
  if [ $status -eq 0 ] && [ "${FRESH_KEEP:-0}" = 0 ]; then
    remove_root "$root"
  else
    echo "[$rel] the root is kept: $root (chroot into it to look)"
  fi
}

echo "fresh_check: commit ${head_commit:0:12}; releases ${releases[*]}; $per_root_jobs jobs each; roots in $workdir"
for rel in "${releases[@]}"; do
  mkdir -p "$workdir/$rel"
  check_release "$rel" > "$workdir/$rel/progress.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
pids=()

minutes() { printf '%dm%02ds' $(( $1 / 60 )) $(( $1 % 60 )); }

failed=0
for rel in "${releases[@]}"; do
  dir=$workdir/$rel
  echo
  echo "=== Debian $rel ($(codename_of "$rel")) ==="
  cat "$dir/progress.log"
  while read -r name outcome seconds; do
    echo "--- make $name: $outcome in $(minutes "$seconds"); last $tail_lines lines of $dir/$name.log:"
    [ -f "$dir/$name.log" ] && tail -n "$tail_lines" "$dir/$name.log"
  done < "$dir/result"
done

echo
# Compiler warnings fail no build, but a new compiler's are worth a look:
# the lines of both logs that hold "warning:".
printf '%-10s %-10s %-18s %-18s %s\n' release codename "make demo" "make test" "warning lines"
for rel in "${releases[@]}"; do
  demo="not run"; test="not run"
  while read -r name outcome seconds; do
    case "$name" in
      demo) demo="$outcome $(minutes "$seconds")" ;;
      test) test="$outcome $(minutes "$seconds")" ;;
      debootstrap) demo="debootstrap FAILED" ;;
    esac
    [ "$outcome" = passed ] || failed=1
  done < "$workdir/$rel/result"
  [ "$test" != "not run" ] || failed=1
  warnings=$(cat "$workdir/$rel"/demo.log "$workdir/$rel"/test.log 2>/dev/null | grep -c 'warning:' || true)
  printf '%-10s %-10s %-18s %-18s %s\n' "$rel" "$(codename_of "$rel")" "$demo" "$test" "$warnings"
done
# For each failure, its first telling line (apt's error, a failed check, make's stop).
for rel in "${releases[@]}"; do
  while read -r name outcome seconds; do
    [ "$outcome" = passed ] && continue
    first=
    for pattern in '^E: ' 'FAIL  +[^ 0-9]' '[1-9][0-9]* (tests )?failed' '[Ee]rror:' '\*\*\*Failed' '^make(\[[0-9]+\])?: \*\*\*'; do
      first=$(grep -m 1 -E "$pattern" "$workdir/$rel/$name.log" 2>/dev/null || true)
      [ -z "$first" ] || break
    done
    echo "$rel: make $name failed: ${first:-see $workdir/$rel/$name.log}"
  done < "$workdir/$rel/result"
done
[ $failed -eq 0 ] && echo "fresh_check: both commands passed on every root" || echo "fresh_check: a command failed; see the logs above"
exit $failed
