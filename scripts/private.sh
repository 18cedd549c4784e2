# What scripts/dbserver and scripts/dbcluster share: the OS user a server runs as, its private
# folders, the secrets it keeps and the settings that keep its root account, its files and its
# log to itself. Sourced; the caller defines die().

# The checkout's user, or mysql when that is root: a server that runs as root can write, through
# SQL, any file of the machine.
if [ "$(id -u)" -eq 0 ]; then
    SERVER_USER=mysql
    getent passwd "$SERVER_USER" >/dev/null ||
        die "the user $SERVER_USER is missing (mariadb-server makes it; scripts/install-deps)"
else
    SERVER_USER=$(id -un)
fi
RUN_AS=(--user="$SERVER_USER")

# A folder the server writes to: its user's, mode 0700, and reachable by that user through the
# folders above it.
server_folder() {
    local d
    for d in "$@"; do
        mkdir -p "$d"
        chown "$SERVER_USER" "$d"
        chmod 700 "$d"
        [ "$(id -u)" -ne 0 ] || runuser -u "$SERVER_USER" -- test -w "$d" ||
            die "the server's user $SERVER_USER cannot reach $d: a folder above it is closed to other users (chmod o+x)"
    done
}

# A folder of a predictable name under /tmp (a socket folder of a deep checkout): made here with
# mode 0700, or, when it exists, the server user's with mode 0700; anything else may be another
# account's trap, and is refused.
private_tmp_folder() {
    local d=$1
    if mkdir -m 700 "$d" 2>/dev/null; then
        chown "$SERVER_USER" "$d"
    fi
    [ ! -L "$d" ] && [ "$(stat -c '%U %a' "$d")" = "$SERVER_USER 700" ] ||
        die "$d is not private (owner $(stat -c %U "$d" 2>/dev/null), mode $(stat -c %a "$d" 2>/dev/null), wanted $SERVER_USER 700): remove it and start again"
}

# The secret kept in file $1, made at the first call; only this user may read it.
secret() {
    if [ ! -s "$1" ]; then
        (umask 077 && head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$1")
    fi
    cat "$1"
}

# A client options file (user $2, password $3, socket $4 and, for a node of a cluster, the TCP
# port $5 that names the node), private from its first byte.
write_client_file() {
    (
        umask 077
        {
            printf '[client]\nuser=%s\npassword=%s\nsocket=%s\n' "$2" "$3" "$4"
            [ -z "${5:-}" ] || printf 'port=%s\n' "$5"
            printf 'default-character-set=utf8mb4\n'
        } >"$1.new"
    )
    mv "$1.new" "$1"
}

# The server's own settings, as my.cnf lines, for server folder $1: no table through a symbolic
# link (which would let a data file stand anywhere), no file of a client's sent with LOAD DATA
# LOCAL (the client sends none); files it may read or write through SQL only in $1/files; the audit log of connections and of every statement that writes
# (trantab, harian, tabungan, protab and petugas among them) in $1/audit, which the plugin keeps
# from being switched off while the server runs.
server_settings() {
    cat <<EOF
symbolic-links=0
local-infile=0
secure-file-priv=$1/files
plugin-load-add=server_audit
server-audit=FORCE_PLUS_PERMANENT
server-audit-logging=ON
server-audit-events=CONNECT,QUERY_DML_NO_SELECT
server-audit-output-type=file
server-audit-file-path=$1/audit/audit.log
EOF
}

# Runs the server's start command with files it makes private to its user (UMASK is the
# server's own setting for the files it creates: the audit log among them).
start_private() {
    server_folder "$1/files" "$1/audit"
    shift
    UMASK=0600 UMASK_DIR=0700 setsid "$@" </dev/null >/dev/null 2>&1 &
}

# Leaves root@localhost alone, with the password $3 and reached over socket $2 only (a TCP client
# is never "localhost" with skip-name-resolve), and no anonymous account; client file $1 holds
# that password.
secure_root() {
    local cnf=$1 socket=$2 password=$3
    local others="FROM mysql.user WHERE user IN ('root', '') AND host <> 'localhost'"
    local admin=(mariadb --defaults-file="$cnf")
    if "${admin[@]}" -e 'SELECT 1' >/dev/null 2>&1; then
        [ "$("${admin[@]}" -N -B -e "SELECT COUNT(*) $others")" -gt 0 ] || return 0
    else
        admin=(root_without_secret "$socket")
    fi
    echo "setting the credentials of root (socket only)"
    {
        "${admin[@]}" -N -B -e "SELECT CONCAT('DROP USER IF EXISTS ''', user, '''@''', host,
            ''';') $others"
        echo "ALTER USER 'root'@'localhost' IDENTIFIED VIA mysql_native_password
            USING PASSWORD('$password');"
        echo "FLUSH PRIVILEGES;"
    } | "${admin[@]}"
    mariadb --defaults-file="$cnf" -e 'SELECT 1' >/dev/null ||
        die "cannot log in as root with its password after setting it"
}

# The workstation account tabungan, made by the administrator's command when file $2 (the one
# the command wrote) or the account is missing: over the socket and over TCP (with
# skip-name-resolve a loopback client is not "localhost"). $1 is the client options file of
# root; the rest go to the command (--connections).
ensure_workstation_account() {
    local cnf=$1 file=$2
    shift 2
    local admin=("$ROOT/scripts/tabungan-admin" --defaults-file "$cnf")
    if [ -s "$file" ] && [ "$(mariadb --defaults-file="$cnf" -N -B -e \
        "SELECT COUNT(*) FROM mysql.user WHERE user = 'tabungan'")" -eq 2 ]; then
        return 0
    fi
    "${admin[@]}" remove tabungan >/dev/null 2>&1 || true
    "${admin[@]}" add tabungan "$file" localhost 127.0.0.1 "$@" >/dev/null
}

# The account's lines of the workstation file $1 the command wrote.
account_lines() {
    grep -E '^(user|password)=' "$1"
}

# The ways root could log in before its password was set: none (a new data folder) or the
# password the scripts used to give it. Each runs the mariadb client on socket $1 with the
# password in a private file, never on the command line.
LEGACY_ROOT_PASSWORD='zlgcqc!'
root_without_secret() {
    local socket=$1 cnf password
    shift
    cnf=$(umask 077 && mktemp)
    for password in "" "$LEGACY_ROOT_PASSWORD"; do
        printf '[client]\nuser=root\npassword=%s\nsocket=%s\n' "$password" "$socket" >"$cnf"
        if mariadb --defaults-file="$cnf" -e 'SELECT 1' >/dev/null 2>&1; then
            mariadb --defaults-file="$cnf" "$@"
            local status=$?
            rm -f "$cnf"
            return $status
        fi
    done
    rm -f "$cnf"
    return 1
}
