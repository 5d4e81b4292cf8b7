#!/usr/bin/env python3
"""Sets up a facility's CouchDB for Kettavo in one command (Python 3, standard library only).

    scripts/facility-setup.py --server https://server.example:6984 --admin admin \\
        --origin https://kettavo.example --devices 10 --settings-dir ./device-settings

Against the server's admin account it creates, each only if missing:
  - the database (--database, default "kettavo");
  - the device users (--devices N: device-01 ... device-NN, or --device-names
    a,b,c), role kettavo-device, each with a new random password written,
    with the server and database, to <settings-dir>/<user>.kettavo-hub.json
    (mode 0600): the settings a device takes (docs/facility-hub.md);
  - the caregiver user (--caregiver, default "caregiver"), role kettavo-caregiver;
  - the database's _security: members are those two roles, so nobody else
    reads it; the design document (hub/design_document.py) keeps everyone
    but a device from writing;
and it uploads the design document _design/kettavo (again only when it
changed) and lets the site's origin (--origin) call the server from a
browser with credentials (CORS). Running it again changes nothing that is
already right; an existing user keeps their password.

Passwords never go on the command line and are never printed: the admin's
is read from KETTAVO_ADMIN_PASSWORD or asked for, the caregiver's from
KETTAVO_CAREGIVER_PASSWORD or asked for (twice); devices' are made here and
only written to their settings files. The server's address must be https://,
except to this computer.
"""
import argparse
import base64
import getpass
import json
import os
import secrets
import ssl
import sys
import urllib.error
import urllib.parse
import urllib.request
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "hub"))
from design_document import design_document  # noqa: E402

DEVICE_ROLE = "kettavo-device"
CAREGIVER_ROLE = "kettavo-caregiver"
LOCAL_HOSTS = {"localhost", "127.0.0.1", "::1"}
CORS_METHODS = "GET, PUT, POST, HEAD, DELETE"
CORS_HEADERS = "accept, authorization, content-type, origin, referer"


class SetupError(Exception):
    pass


class Server:
    """The server's HTTP API as its admin, with JSON in and out."""

    def __init__(self, url, admin, password, cafile=None):
        self.url = url.rstrip("/")
        token = base64.b64encode(f"{admin}:{password}".encode("utf-8")).decode("ascii")
        self.auth = "Basic " + token
        self.context = ssl.create_default_context(cafile=cafile) if cafile else None

    def call(self, method, path, body=None, ok=(200, 201, 202)):
        """(status, JSON answer); a status outside ok and the expected ones raises SetupError."""
        data = None if body is None else json.dumps(body).encode("utf-8")
        request = urllib.request.Request(self.url + path, data=data, method=method)
        request.add_header("Authorization", self.auth)
        request.add_header("Accept", "application/json")
        if data is not None:
            request.add_header("Content-Type", "application/json")
        try:
            with urllib.request.urlopen(request, timeout=30, context=self.context) as answer:
                status, text = answer.status, answer.read()
        except urllib.error.HTTPError as e:
            status, text = e.code, e.read()
        except (urllib.error.URLError, OSError) as e:
            raise SetupError(f"cannot reach {self.url}: {getattr(e, 'reason', e)}") from None
        try:
            value = json.loads(text) if text else None
        except ValueError:
            value = None
        if status not in ok:
            reason = value.get("reason") or value.get("error") if isinstance(value, dict) else ""
            raise SetupError(f"{method} {path.split('?')[0]}: HTTP {status} {reason}".rstrip())
        return status, value


def quoted(name):
    return urllib.parse.quote(name, safe="")


def check_admin(server):
    status, session = server.call("GET", "/_session", ok=(200, 401))
    roles = ((session or {}).get("userCtx") or {}).get("roles") or []
    if status == 401 or "_admin" not in roles:
        raise SetupError("the admin name or password is not right (the server does not take them as its admin)")


def ensure_database(server, database):
    status, _ = server.call("PUT", "/" + quoted(database), ok=(201, 202, 412))
    return "created" if status != 412 else "already there"


def ensure_user(server, name, role, password):
    """Creates the user with that role, or adds the role to an existing user
    (whose password stays). Returns True when the user was created."""
    path = "/_users/" + quoted("org.couchdb.user:" + name)
    status, existing = server.call("GET", path, ok=(200, 404))
    if status == 200:
        if role not in existing.get("roles", []):
            existing["roles"] = existing.get("roles", []) + [role]
            server.call("PUT", path, existing)
        return False
    server.call("PUT", path, {"_id": "org.couchdb.user:" + name, "name": name, "type": "user",
                              "roles": [role], "password": password})
    return True


def ensure_security(server, database):
    path = "/" + quoted(database) + "/_security"
    _, security = server.call("GET", path)
    security = security or {}
    members = security.setdefault("members", {})
    roles = members.setdefault("roles", [])
    changed = False
    for role in (DEVICE_ROLE, CAREGIVER_ROLE):
        if role not in roles:
            roles.append(role)
            changed = True
    members.setdefault("names", [])
    security.setdefault("admins", {"names": [], "roles": []})
    if changed:
        server.call("PUT", path, security)
    return changed


def ensure_design(server, database, design):
    path = "/" + quoted(database) + "/" + design["_id"]
    status, existing = server.call("GET", path, ok=(200, 404))
    if status == 200:
        rev = existing.pop("_rev")
        if existing == design:
            return False
        design = dict(design, _rev=rev)
    server.call("PUT", path, design)
    return True


def config_prefix(server):
    """Where the server keeps its configuration: /_node/_local/_config on
    CouchDB 2 and 3, /_config on older servers (pouchdb-server among them)."""
    status, _ = server.call("GET", "/_node/_local/_config", ok=(200, 400, 404))
    return "/_node/_local/_config/" if status == 200 else "/_config/"


def config_value(server, prefix, section, key):
    status, value = server.call("GET", prefix + quoted(section) + "/" + quoted(key), ok=(200, 404))
    return value if status == 200 else None


def set_config(server, prefix, section, key, value):
    if config_value(server, prefix, section, key) != value:
        server.call("PUT", prefix + quoted(section) + "/" + quoted(key), value)


def ensure_cors(server, origin):
    """Lets the site's origin call the server with its session cookie,
    keeping the origins already allowed."""
    prefix = config_prefix(server)
    # CouchDB 3 reads enable_cors from [chttpd], CouchDB 2 and pouchdb-server from [httpd].
    set_config(server, prefix, "chttpd" if prefix.startswith("/_node") else "httpd", "enable_cors", "true")
    origins = [o.strip() for o in (config_value(server, prefix, "cors", "origins") or "").split(",")
               if o.strip()]
    if "*" in origins:
        # A wildcard cannot go with credentials: the site's own origin replaces it.
        origins.remove("*")
    if origin not in origins:
        origins.append(origin)
    set_config(server, prefix, "cors", "origins", ", ".join(origins))
    set_config(server, prefix, "cors", "credentials", "true")
    set_config(server, prefix, "cors", "methods", CORS_METHODS)
    set_config(server, prefix, "cors", "headers", CORS_HEADERS)


def write_settings(folder, server_url, database, user, password):
    folder.mkdir(mode=0o700, parents=True, exist_ok=True)
    path = folder / f"{user}.kettavo-hub.json"
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        json.dump({"url": server_url, "database": database, "user": user, "password": password,
                   "device_name": user}, f, ensure_ascii=False)
        f.write("\n")
    os.chmod(path, 0o600)
    return path


def checked_url(url):
    parts = urllib.parse.urlsplit(url)
    if parts.scheme not in ("http", "https") or not parts.hostname:
        raise SetupError(f"not a server address: {url}")
    if parts.scheme == "http" and parts.hostname not in LOCAL_HOSTS:
        raise SetupError("the server's address must be https:// (only a server on this computer may use http://)")
    return url.rstrip("/")


def checked_origin(origin):
    parts = urllib.parse.urlsplit(origin)
    if parts.scheme not in ("http", "https") or not parts.hostname or parts.path not in ("", "/"):
        raise SetupError(f"--origin is the site's scheme, host and port only, e.g. https://kettavo.example: {origin}")
    return f"{parts.scheme}://{parts.netloc}"


def password_from(variable, prompt, confirm=False):
    value = os.environ.get(variable)
    if value:
        return value
    if not sys.stdin.isatty():
        raise SetupError(f"set {variable} or run this in a terminal to be asked")
    value = getpass.getpass(prompt)
    if confirm and getpass.getpass("Once more: ") != value:
        raise SetupError("the two passwords differ")
    if not value:
        raise SetupError("an empty password")
    return value


def device_names(args):
    if args.device_names:
        names = [n.strip() for n in args.device_names.split(",") if n.strip()]
    else:
        names = [f"device-{i:02d}" for i in range(1, args.devices + 1)]
    for name in names + [args.caregiver]:
        if not name or name.startswith("_") or ":" in name or len(name) > 64:
            raise SetupError(f"not a user name CouchDB takes: {name!r}")
    if args.caregiver in names:
        raise SetupError("the caregiver's user cannot also be a device's")
    return names


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--server", required=True, help="the CouchDB address, e.g. https://server.example:6984")
    ap.add_argument("--admin", required=True, help="the server admin's name (password: KETTAVO_ADMIN_PASSWORD or asked)")
    ap.add_argument("--database", default="kettavo")
    ap.add_argument("--devices", type=int, default=0, help="how many device users device-01 ...")
    ap.add_argument("--device-names", help="device user names, comma-separated, instead of --devices")
    ap.add_argument("--caregiver", default="caregiver", help="the caregivers' user (reads only)")
    ap.add_argument("--origin", required=True, help="where the site with hub.html is served, e.g. https://kettavo.example")
    ap.add_argument("--settings-dir", type=Path, default=Path("kettavo-device-settings"),
                    help="where each new device user's settings file goes (mode 0600)")
    ap.add_argument("--cafile", help="the facility's certificate (PEM), when the server's is not trusted otherwise")
    args = ap.parse_args()
    try:
        url = checked_url(args.server)
        origin = checked_origin(args.origin)
        if not 0 <= args.devices <= 999:
            raise SetupError("--devices is 0 to 999")
        names = device_names(args)
        if not args.database or args.database.startswith("_"):
            raise SetupError(f"not a database name CouchDB takes: {args.database!r}")
        server = Server(url, args.admin, password_from("KETTAVO_ADMIN_PASSWORD", "The server admin's password: "),
                        args.cafile)
        check_admin(server)
        print(f"database {args.database}: {ensure_database(server, args.database)}")
        for name in names:
            password = secrets.token_urlsafe(18)
            if ensure_user(server, name, DEVICE_ROLE, password):
                path = write_settings(args.settings_dir, url, args.database, name, password)
                print(f"device user {name}: created, its settings in {path}")
            else:
                print(f"device user {name}: already there (password unchanged, no settings file written)")
        status, _ = server.call("GET", "/_users/" + quoted("org.couchdb.user:" + args.caregiver), ok=(200, 404))
        caregiver_password = None if status == 200 else password_from(
            "KETTAVO_CAREGIVER_PASSWORD", f"A password for the caregivers' user {args.caregiver}: ", confirm=True)
        created = ensure_user(server, args.caregiver, CAREGIVER_ROLE, caregiver_password)
        print(f"caregiver user {args.caregiver}: {'created' if created else 'already there (password unchanged)'}")
        print(f"members of {args.database}: {'set' if ensure_security(server, args.database) else 'already right'}")
        changed = ensure_design(server, args.database, design_document())
        print(f"design document _design/kettavo: {'uploaded' if changed else 'already the same'}")
        ensure_cors(server, origin)
        print(f"CORS: {origin} may call the server with credentials")
    except SetupError as e:
        print(f"facility-setup: {e}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130
    return 0


if __name__ == "__main__":
    sys.exit(main())
