# The compiler cache's settings for the scripts that build; sourced from the
# checkout's root.
# - Entries are keyed by paths relative to the checkout's parent folder, so
#   that a clone elsewhere finds what another clone compiled.
# - Depend mode: on a miss the compiler runs once, and the cache learns the
#   headers from the dependency file the build asks of it (-MD), instead of
#   running the preprocessor as well to key the entry. From an empty cache,
#   as on a fresh CI machine, that is one preprocessing pass less for every
#   source; a hit is found as before.
if [ -z "${CCACHE_BASEDIR:-}" ]; then
  CCACHE_BASEDIR=$(dirname "$PWD")
  export CCACHE_BASEDIR
fi
# CCACHE_NODEPEND=1 in the environment turns it off.
if [ -z "${CCACHE_NODEPEND:-}" ]; then
  export CCACHE_DEPEND=1
fi
