#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL server on 127.0.0.1, stopped when the command ends.
# The command sees TESSARO_TEST_PG_HOST, TESSARO_TEST_PG_PORT and TESSARO_TEST_PG_USER.
set -euo pipefail

pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
pg_dir=$(mktemp -d /tmp/tessaro-pg.XXXXXX)
chown postgres:postgres "$pg_dir"

runuser -u postgres -- "$pg_bin/initdb" -D "$pg_dir/data" -A trust -U postgres --no-sync \
    -E UTF8 --locale=C.UTF-8 >/dev/null
stop() {
    runuser -u postgres -- "$pg_bin/pg_ctl" -D "$pg_dir/data" -m fast -w stop >/dev/null || true
    rm -rf "$pg_dir"
}
trap stop EXIT
# A port below the ephemeral range, so that no outgoing connection holds it; the next one when
# another server has it.
port=${TESSARO_TEST_PG_PORT:-15432}
for attempt in 1 2 3 4 5; do
    if runuser -u postgres -- "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/log" -w \
        -o "-p $port -k $pg_dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=400" \
        start >/dev/null; then
        break
    fi
    if [ "$attempt" = 5 ]; then
        cat "$pg_dir/log" >&2
        exit 1
    fi
    port=$((port + 1))
done

export TESSARO_TEST_PG_HOST=127.0.0.1 TESSARO_TEST_PG_PORT=$port TESSARO_TEST_PG_USER=postgres
"$@"
