# A folder at a fixed name in the shared temporary folder, taken under a lock
# beside it (DIR.lock): another user of the machine can take either name
# first, so the lock is never opened through a link, and a lock or a folder
# that is not this user's is left as it is and refused.
# Sourced by the scripts; not run on its own.

# owner_of PATH: the user that owns PATH (itself, not what a link leads to),
# as "name (uid)", or the uid alone for a user the machine does not name.
owner_of() {
  local uid name
  uid=$(stat -c %u -- "$1" 2>/dev/null) || { echo "an unknown user"; return; }
  name=$(getent passwd "$uid" | cut -d: -f1)
  echo "${name:+$name (}$uid${name:+)}"
}

# lock_holders LOCK: who holds the lock on the file LOCK, from /proc/locks.
lock_holders() {
  local inode pid who=""
  inode=$(stat -c %i -- "$1") || return 0
  for pid in $(awk -v i=":$inode" '$2 == "FLOCK" && substr($6, length($6) - length(i) + 1) == i { print $5 }' /proc/locks); do
    who+="${who:+, }process $pid of $(owner_of "/proc/$pid")"
  done
  echo "${who:-another process}"
}

# take_fixed_folder DIR: holds DIR.lock on descriptor 9 (waiting, and saying
# who holds it, while another process does); false, with one line on
# standard error naming what was refused and its owner, when the lock or DIR
# is not this user's.
take_fixed_folder() {
  local dir=$1 lock=$1.lock
  # noclobber makes a missing lock with O_EXCL, which follows no link.
  if [ ! -e "$lock" ] && [ ! -L "$lock" ]; then
    (set -o noclobber; : >"$lock") 2>/dev/null || true
  fi
  if [ -L "$lock" ] || [ ! -f "$lock" ] || [ ! -O "$lock" ]; then
    echo "$lock is not this user's lock ($( [ -L "$lock" ] && echo a link || echo a file ) of $(owner_of "$lock")): refused" >&2
    return 1
  fi
  # The lock is this user's file: in the sticky temporary folder no other
  # user can put a link in its place, and a lock needs no write access.
  exec 9<"$lock"
  if ! flock -n 9; then
    echo "waiting for $lock, held by $(lock_holders "$lock")" >&2
    flock 9
  fi
  if { [ -e "$dir" ] || [ -L "$dir" ]; } && [ "$(stat -c %u -- "$dir")" != "$(id -u)" ]; then
    echo "$dir is not this user's (it belongs to $(owner_of "$dir")): left as it is, refused" >&2
    exec 9<&-
    return 1
  fi
}
