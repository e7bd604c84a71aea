# The deployment's post-update script: ExecTorvik runs it (with /bin/sh) after an update,
# then deletes it.
echo "    Executar.bat: the post-update script ran"
date '+%Y-%m-%d %H:%M:%S post-update script ran' >> "$(dirname "$0")/post-update.log"
