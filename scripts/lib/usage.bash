# What every shell script of scripts/ does with its arguments before it does
# anything else: its usage is its opening comment, printed for --help; an
# option it does not know is refused with that usage and exit code 2.
# Sourced by the scripts; not run on its own.

# usage: the calling script's opening comment, without its "# ".
usage() { awk 'NR > 1 && /^#/ { print substr($0, 3); next } NR > 1 { exit }' "$0"; }

# refuse MESSAGE: the message and the usage on standard error, exit code 2.
refuse() {
  echo "$(basename "$0"): $1" >&2
  usage >&2
  exit 2
}

# help_or_refuse ARG: exits for --help (0) and for any other option (2).
help_or_refuse() {
  case $1 in
    -h | --help) usage; exit 0 ;;
    -*) refuse "unknown option $1" ;;
  esac
}

# no_arguments "$@": for a script that takes none.
no_arguments() {
  if [ $# -gt 0 ]; then
    help_or_refuse "$1"
    refuse "unexpected argument $1"
  fi
}
