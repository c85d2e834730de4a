# The steps that scripts/test.sh and scripts/test_sanitize.sh take, read from
# the argument given (their first): --build-only stops after the build,
# --no-build runs the tests of the build already there. Sets build and run.
build=true
run=true
case ${1:-} in
  --build-only) run=false ;;
  --no-build) build=false ;;
esac
