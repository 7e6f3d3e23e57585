#!/bin/sh
# needs_folder.sh FOLDER COMMAND [ARGUMENT...]
# Runs the command when FOLDER is there. Without it, says so and exits 77,
# CTest's skip: the test vectors are not part of the repository, and a clone
# without them beside it still passes its tests.
folder=$1
shift
if [ ! -d "$folder" ]; then
  echo "skipped: $folder is not there (the test vectors come beside the repository, in ../shared)"
  exit 77
fi
exec "$@"
