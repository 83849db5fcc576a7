# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that work in a root of another Debian release
# (test-debian, build-web): finding the mirror, making the root with
# debootstrap, mounting what programs inside need, and taking it all down.
# Each function names the script in its messages by $debian_root_user.
debian_root_user=${debian_root_user:-$(basename "$0")}

# The mirror apt uses here: the one that serves this release's own suite
# (not its security or updates suites), from the one-line .list files and
# the deb822 .sources files alike.
apt_entries() {
  local list=/etc/apt/sources.list parts=/etc/apt/sources.list.d file
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  for file in "$list" "${parts%/}"/*.list; do
    [ -f "$file" ] || continue
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$file" | awk '$1 == "deb" { print $2, $3 }'
  done
  for file in "${parts%/}"/*.sources; do
    [ -f "$file" ] || continue
    awk '
      function flush(  i, j, n, m, u, s) {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j]
        }
        types = uris = suites = field = ""; enabled = "yes"
      }
      BEGIN { enabled = "yes" }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ {
        if (field == "types") types = types " " $0
        else if (field == "uris") uris = uris " " $0
        else if (field == "suites") suites = suites " " $0
        next
      }
      {
        field = tolower($0); sub(/:.*/, "", field)
        value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        if (field == "types") types = value
        else if (field == "uris") uris = value
        else if (field == "suites") suites = value
        else if (field == "enabled") enabled = tolower(value)
      }
      END { flush() }' "$file"
  done
}

# debootstrap and Debian's archive keys, installed when missing; then the
# mirror (DEBIAN_MIRROR or apt's own) in $mirror, and apt's proxy, if any,
# in http_proxy.  Needs root.
debian_prepare() {
  PATH=$PATH:/usr/sbin:/sbin
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  if ! command -v debootstrap >/dev/null || [ ! -e "$keyring" ]; then
    if command -v apt-get >/dev/null; then
      echo "Installing: debootstrap debian-archive-keyring"
      DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq
      DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends debootstrap debian-archive-keyring
    fi
    if ! command -v debootstrap >/dev/null || [ ! -e "$keyring" ]; then
      echo "$debian_root_user: needs debootstrap and Debian's archive keys" \
        "(Debian packages debootstrap and debian-archive-keyring)" >&2
      exit 1
    fi
  fi

  mirror=${DEBIAN_MIRROR:-}
  if [ -z "$mirror" ]; then
    local codename entries
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    entries=$(apt_entries)
    mirror=$(awk -v codename="$codename" '$2 == codename { print $1; exit }' <<<"$entries")
    [ -n "$mirror" ] || mirror=$(awk '$2 !~ /[-\/]/ { print $1; exit }' <<<"$entries")
  fi
  if [ -z "$mirror" ]; then
    echo "$debian_root_user: found no Debian mirror in apt's sources; name one: DEBIAN_MIRROR=URL" >&2
    exit 1
  fi
  mirror=${mirror%/}
  # A proxy that apt is told to use is the one to reach the mirror through.
  if [ -z "${http_proxy:-}" ]; then
    eval "$(apt-config shell http_proxy Acquire::http::Proxy 2>/dev/null)" || true
    [ -n "${http_proxy:-}" ] && export http_proxy
  fi
  return 0
}

# debian_bootstrap ROOT SUITE MIRROR: a minimal root of SUITE in the empty
# folder ROOT, set up to install packages into.
debian_bootstrap() {
  local root=$1 suite=$2 mirror=$3
  local -a bootstrap=(debootstrap --variant=minbase --components=main)
  # The mirror may be an https one; minbase has no certificates otherwise.
  [[ $mirror == https:* ]] && bootstrap+=(--include=ca-certificates)
  local script=/usr/share/debootstrap/scripts/$suite
  # A debootstrap older than the release has no script by its name; Debian's
  # releases since bookworm are all made the same way, as unstable is.
  [ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
  "${bootstrap[@]}" "$suite" "$root" "$mirror" "$script" >"$root.debootstrap.log" 2>&1 || {
    tail -n 30 "$root.debootstrap.log" >&2
    [ -f "$root/debootstrap/debootstrap.log" ] && tail -n 30 "$root/debootstrap/debootstrap.log" >&2
    echo "$debian_root_user: debootstrap of $suite from $mirror failed" >&2
    exit 1
  }
  rm -f "$root.debootstrap.log"
  # The network's names as here; no service starts in the root; dpkg does not
  # sync every file of a root that is thrown away afterwards.
  rm -f "$root/etc/resolv.conf"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/zumbarok-test-unsafe-io"
  echo "   Debian $(cat "$root/etc/debian_version")"
}

# debian_mount_system ROOT: what programs inside need of the system:
# processes, devices, pseudo-terminals and shared memory, each a file system
# of the root's own but the devices.  Meant for a mount namespace of the
# caller's own (unshare --mount --propagation private), so that nothing
# mounted here is seen outside it, and none outlives it.
debian_mount_system() {
  local root=$1 node
  mount -t proc proc "$root/proc"
  mount -t sysfs -o ro sysfs "$root/sys"
  mount -t tmpfs -o mode=755,nosuid tmpfs "$root/dev"
  # FUSE too, for the tests' file system that hangs or fails on demand.
  for node in null zero full random urandom tty fuse; do
    [ -e "/dev/$node" ] || continue
    touch "$root/dev/$node"
    mount --bind "/dev/$node" "$root/dev/$node"
  done
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
}

# debian_end_processes ROOT: processes still running in the root (a daemon a
# test started) would keep its mounts busy: they are ours, end them.
debian_end_processes() {
  local root=$1 signal pid link found
  for signal in TERM KILL; do
    found=
    for link in /proc/[0-9]*/root; do
      [ "$(readlink "$link" 2>/dev/null)" = "$root" ] || continue
      pid=${link#/proc/}
      pid=${pid%/root}
      kill -"$signal" "$pid" 2>/dev/null && found=1
    done
    [ -z "$found" ] && return
    sleep 1
  done
}

# debian_unmount_all ROOT: every mount point under the root, deepest first.
debian_unmount_all() {
  local root=$1 point
  awk -v root="$root" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo |
    sort -r | while read -r point; do
    umount "$point" 2>/dev/null || umount -l "$point"
  done
}

# debian_apt_update ROOT SUITE: apt's index inside the root.  The index of
# testing or unstable is valid for a week only; a mirror that is a frozen
# copy may hold one past that date.  Its signature still counts.
debian_apt_update() {
  local root=$1 suite=$2 update
  local -a env=(PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8)
  [ -n "${http_proxy:-}" ] && env+=("http_proxy=$http_proxy")
  [ -n "${https_proxy:-}" ] && env+=("https_proxy=$https_proxy")
  if ! update=$(chroot "$root" /usr/bin/env -i "${env[@]}" apt-get update -qq 2>&1); then
    echo "$update" >&2
    grep -q 'is expired' <<<"$update" || exit 1
    echo "   the mirror's index of $suite has expired: its date is not enforced in this root"
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/zumbarok-test-expired-index"
  fi
}
