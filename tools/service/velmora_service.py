#!/usr/bin/env python3
"""Velmora's local web service.

Speaks every path of the service API that the application uses, on
127.0.0.1, with the Python standard library only:

  POST api/login_check              JSON {"username", "password"} -> {"token"}
  POST api/private/user_info        the signed-in user's details
  POST api/private/log              usage report (recorded)
  POST api/private/logExport        export report (recorded)
  POST api/private/push_crashlog    crash log (recorded)
  POST api/latest_version           {"build": ...}; needs no sign-in
  POST api/v2/private/packages      the catalogue's five arrays
  POST api/v2/private/assets        the asset addresses
  POST api/private/assets           the same (an older path)
  GET  files/...                    the asset files, served statically

Every "api/private" and "api/v2/private" path needs "Authorization: Bearer
TOKEN" with a token handed out by api/login_check; anything else gets 401.

The catalogue is a folder (--catalogue DIR) holding catalogue.json (the
arrays "packages", "samples", "tagCollections", "fxPacks", "fxSamples"),
assets.json (the arrays "packages", "samples", "fxSamples") and files/. Every
"{{BASE_URL}}" in the two JSON files is replaced by this service's base URL.

For tests, and only when started with --test-control, control paths under
/__test/ (never recorded); without that option they do not exist. They answer
only a request whose "X-Test-Control" header holds the secret that the service
makes as it starts and writes, readable by its user alone (mode 0600), into
the file named by --control-secret (needed with --test-control); any other
request gets 403:

  GET  /__test/ping                 "ok" once the service answers
  GET  /__test/requests             the request log: [{method, path, headers, body,
                                    token}], token being the number of the sign-in
                                    that handed out the request's bearer token
                                    (1 for the first), or null
  POST /__test/token                the number of the sign-in that handed out the
                                    token in the body: {"number": N}, 0 for none
  POST /__test/reset                forget the log, the scripts and the tokens
  POST /__test/revoke               forget every token handed out (next use: 401)
  POST /__test/script               {"path": "api/private/log", ...} queues a scripted
                                    answer for that path (without a leading "/"):
                                      "status": HTTP status (default 200)
                                      "json": a JSON value sent as the body
                                      "body": a raw text body (e.g. malformed JSON)
                                      "delay": seconds to wait before answering
                                      "times": how many requests it answers
                                               (default 1; 0 or null = every one)
                                      "close": true drops the connection unanswered
                                      "partial": N sends the status, headers for the
                                               whole body and only its first N bytes,
                                               then drops the connection (a transfer
                                               broken off under that status)
                                      "stall": seconds to wait after those N bytes
                                               before dropping (a slow transfer)
                                      "endless": true sends the status and zeros
                                               for ever, until the client goes; no
                                               length is stated unless "length": N
                                               states one (which is never reached)
                                    e.g. "401 once": {"path": P, "status": 401}
                                    and an application error: {"json": {"errCode": null}}

Passwords and tokens are never recorded: in the request log (in memory and
in --request-log) every "password" member of a JSON body shows as
"********", a sign-in body that is not a JSON object is left out, and the
credentials of an "Authorization" header show as "Bearer ********".

Proof of ownership: with --owner-key FILE (a secret only its user can read,
in a folder only that user can enter, mode 0700), "POST /__owner" with a
challenge of 64 hexadecimal digits as its body writes the HMAC-SHA256, under
that key, of the challenge and the port the service listens on into the file
".owner-answer-<challenge>" of the key's folder, and answers only that it did;
the proof never travels over the socket, and goes after a few seconds.
"--check-owner --port P --owner-key FILE" starts no service: it sends the
service on port P a fresh challenge and exits with 0 only when the answer
for that challenge and port P then lies in its own folder. Only the user's
own service can write there, and one on another port, reached through a
relay on P, proves its own port instead. scripts/run.sh uses it to tell a
service of its own user from anyone else's on the same port.

Options: --port (0 picks a free one), --port-file FILE (the chosen port is
written there once the service listens), --users FILE, --catalogue DIR,
--request-log FILE (JSON lines, appended), --base-url URL,
--latest-version TEXT, --parent-pid PID (stop when that process has gone),
--test-control (the /__test/ paths), --control-secret FILE, --owner-key FILE,
--check-owner.

The files it writes (the port file, the request log, the control secret, the
owner proofs) are readable by their owner alone (mode 0600), whatever was at
their paths before and whatever the umask. It never writes through a link: a
link at the path of the port file, the request log or the control secret, or
anything else that is not a plain file of this user (and for the request log,
which is appended to, one with another name as well), makes it stop before
it starts serving, and stays as it was.
"""

import argparse
import base64
import hashlib
import hmac
import json
import os
import re
import secrets
import stat
import sys
import threading
import time
import urllib.error
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

DEFAULT_PORT = 47815
BASE_URL_MARK = "{{BASE_URL}}"
PASSWORD_MASK = "********"
LOGIN_PATH = "api/login_check"
CONTROL_HEADER = "X-Test-Control"
SECRET_HEADERS = ("authorization", "proxy-authorization", CONTROL_HEADER.lower())
OWNER_ANSWER_PREFIX = ".owner-answer-"
OWNER_ANSWER_LIFETIME = 10.0
OWNER_ANSWERS_AT_ONCE = 16
CHALLENGE_PATTERN = re.compile(rb"[0-9a-f]{64}")


def masked_body(path, body):
    """The body as the request log may keep it: without any password."""
    try:
        value = json.loads(body.decode("utf-8"))
    except (ValueError, RecursionError):
        value = None
    if isinstance(value, dict):
        if "password" not in value:
            return body
        value["password"] = PASSWORD_MASK
        return json.dumps(value).encode("utf-8")
    # A sign-in body of any other form may still hold a password.
    return b"" if path == LOGIN_PATH else body


def masked_header(name, value):
    """A header as the request log may keep it: without any credentials."""
    if name.lower() not in SECRET_HEADERS:
        return value
    scheme, _, credentials = value.partition(" ")
    if name.lower() == CONTROL_HEADER.lower():
        return PASSWORD_MASK
    return scheme + " " + PASSWORD_MASK if credentials.strip() else value


def bearer_token(headers):
    header = headers.get("Authorization", "")
    return header[len("Bearer "):] if header.startswith("Bearer ") else None


def refuse_unless_own_file(path):
    """Raises ValueError when anything but a plain file of this user lies at
    path: a link of any kind (never followed), a folder, a pipe, another
    user's file. Nothing there is touched."""
    try:
        info = os.lstat(path)
    except FileNotFoundError:
        return
    if not stat.S_ISREG(info.st_mode) or info.st_uid != os.geteuid():
        raise ValueError("%s is not a plain file of this user (a link, a folder or a pipe?); "
                         "it is left as it is" % path)


def write_private_file(path, text):
    """Writes text into path as a new file readable by this user alone (mode
    0600, whatever the umask), in place of a plain file of this user there.
    Anything else at path is refused (see refuse_unless_own_file): a link is
    never written through nor replaced."""
    refuse_unless_own_file(path)
    temporary = "%s.%s.part" % (path, secrets.token_hex(8))
    descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
    try:
        with open(descriptor, "w", encoding="utf-8") as out:
            os.fchmod(out.fileno(), 0o600)
            out.write(text)
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def open_request_log(path):
    """The request log's descriptor, for appending: a new file or a plain
    file of this user with no other name, made readable by this user alone
    (mode 0600, whatever it was and whatever the umask). A link (never
    followed), a hard-linked file, a folder or a pipe is refused with
    ValueError or OSError and left as it is."""
    descriptor = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC,
                         0o600)
    try:
        info = os.fstat(descriptor)
        if not stat.S_ISREG(info.st_mode) or info.st_uid != os.geteuid() or info.st_nlink != 1:
            raise ValueError("%s is not a plain file of this user with no other name; it is left as it is" % path)
        os.fchmod(descriptor, 0o600)
    except BaseException:
        os.close(descriptor)
        raise
    return descriptor


def owner_folder(key_path):
    """The folder of the owner's key, when only this user can enter it."""
    folder = os.path.dirname(os.path.realpath(key_path))
    info = os.stat(folder)
    if not stat.S_ISDIR(info.st_mode) or info.st_uid != os.geteuid() or info.st_mode & 0o077:
        raise ValueError("%s must be a folder only its owner can enter (mode 0700)" % folder)
    return folder


def owner_proof(key, challenge, port):
    return hmac.new(key, b"velmora-owner|%s|%d" % (challenge, port), hashlib.sha256).hexdigest()


class ServiceState:
    """Everything the request threads share, under one lock."""

    def __init__(self, users, catalogue_dir, request_log, latest_version,
                 test_control=False, owner_key=None, control_secret=None, owner_dir=None):
        self.lock = threading.Lock()
        self.test_control = test_control
        self.control_secret = control_secret
        self.owner_key = owner_key
        self.owner_dir = owner_dir
        self.owner_answers = 0
        self.users = users
        self.catalogue_dir = catalogue_dir
        self.request_log = request_log  # a descriptor from open_request_log, or None
        self.latest_version = latest_version
        self.base_url = ""
        self.tokens = {}
        self.issued = {}
        self.scripts = {}
        self.requests = []

    def record(self, entry):
        with self.lock:
            # Kept in memory only for /__test/requests.
            if self.test_control:
                self.requests.append(entry)
            if self.request_log is not None:
                line = memoryview((json.dumps(entry) + "\n").encode("utf-8"))
                while line:
                    line = line[os.write(self.request_log, line):]

    def take_script(self, path):
        with self.lock:
            queue = self.scripts.get(path)
            if not queue:
                return None
            script = queue[0]
            times = script.get("times", 1)
            if times:
                script["times"] = times - 1
                if script["times"] <= 0:
                    queue.pop(0)
            return script

    def add_script(self, script):
        path = script.get("path", "").lstrip("/")
        with self.lock:
            self.scripts.setdefault(path, []).append(script)

    def reset(self):
        with self.lock:
            self.scripts.clear()
            self.requests.clear()
            self.tokens.clear()

    def revoke(self):
        with self.lock:
            self.tokens.clear()

    def sign_in(self, mail, password):
        for user in self.users:
            if user.get("mail") == mail and user.get("password") == password:
                token = secrets.token_hex(24)
                with self.lock:
                    self.tokens[token] = user
                    self.issued[token] = len(self.issued) + 1
                return token
        return None

    def user_for(self, token):
        with self.lock:
            return self.tokens.get(token)

    def token_number(self, token):
        """Which sign-in handed the token out (1 for the first), or None."""
        with self.lock:
            return self.issued.get(token)

    def allows_control(self, headers):
        given = headers.get(CONTROL_HEADER, "")
        return (self.test_control and self.control_secret is not None
                and hmac.compare_digest(given.encode("utf-8", errors="replace"), self.control_secret.encode("ascii")))

    def take_owner_answer(self):
        with self.lock:
            if self.owner_answers >= OWNER_ANSWERS_AT_ONCE:
                return False
            self.owner_answers += 1
            return True

    def drop_owner_answer(self, path):
        try:
            os.unlink(path)
        except OSError:
            pass
        with self.lock:
            self.owner_answers -= 1

    def catalogue_json(self, name):
        if not self.catalogue_dir:
            return {}
        path = os.path.join(self.catalogue_dir, name)
        if not os.path.isfile(path):
            return {}
        with open(path, encoding="utf-8") as source:
            text = source.read()
        return json.loads(text.replace(BASE_URL_MARK, self.base_url))


def load_users(path):
    if not path:
        return []
    with open(path, encoding="utf-8") as source:
        data = json.load(source)
    return data.get("users", []) if isinstance(data, dict) else data


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True
    server_version = "VelmoraLocalService/1.0"

    # -------------------------------------------------------------------------
    def log_message(self, format, *args):
        if self.server.verbose:
            sys.stderr.write("%s - %s\n" % (self.address_string(), format % args))

    def finish(self):
        # A scripted "close" has already shut the connection down.
        try:
            super().finish()
        except OSError:
            pass

    @property
    def state(self):
        return self.server.state

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def send(self, status, body=b"", content_type="application/json"):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_json(self, status, value):
        self.send(status, json.dumps(value))

    def route(self):
        return urllib.parse.unquote(urllib.parse.urlsplit(self.path).path).lstrip("/")

    # -------------------------------------------------------------------------
    def do_GET(self):
        self.handle_any("GET")

    def do_HEAD(self):
        self.handle_any("HEAD")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def handle_any(self, method):
        path = self.route()
        body = self.read_body()

        if path.startswith("__test/") and self.state.test_control:
            if self.state.allows_control(self.headers):
                self.control(method, path[len("__test/"):], body)
            else:
                self.send_json(403, {"message": "the test controls need their secret"})
            return

        if path == "__owner" and self.state.owner_key is not None:
            self.prove_owner(method, body)
            return

        logged = masked_body(path, body)
        token = bearer_token(self.headers)
        self.state.record({
            "method": method,
            "path": path,
            "headers": [[name, masked_header(name, value)] for name, value in self.headers.items()],
            "body": logged.decode("utf-8", errors="replace"),
            "bodyBase64": base64.b64encode(logged).decode("ascii"),
            "token": self.state.token_number(token) if token else None,
            "time": time.time(),
        })

        script = self.state.take_script(path)
        if script is not None:
            self.scripted(script)
            return

        # The pages the program links to (help, forms, the download): plain
        # HTML, made by web_pages.py beside this script.
        if path.startswith("pages/") and method in ("GET", "HEAD"):
            from web_pages import page_html
            page = page_html(path[len("pages/"):], urllib.parse.urlsplit(self.path).query,
                             self.state.latest_version)
            if page is None:
                self.send(404, b"not found", "text/plain")
            else:
                self.send(200, page, "text/html; charset=utf-8")
            return

        if path.startswith("files/"):
            self.static_file(path[len("files/"):])
        elif method == "POST":
            self.api(path, body)
        else:
            self.send_json(405, {"code": 405, "message": "Method not allowed"})

    def scripted(self, script):
        delay = float(script.get("delay") or 0)
        if delay > 0:
            time.sleep(delay)
        if script.get("close"):
            self.close_connection = True
            self.wfile.flush()
            self.connection.shutdown(2)
            return
        status = int(script.get("status", 200))
        if script.get("endless"):
            self.send_endless(status, script.get("length"))
        elif script.get("partial") is not None:
            self.send_partial(status, self.scripted_body(script, status), int(script["partial"]),
                              float(script.get("stall") or 0))
        elif "body" in script:
            self.send(status, script["body"])
        elif "json" in script:
            self.send_json(status, script["json"])
        elif "path" in script and script["path"].startswith("files/"):
            if status == 200:
                self.static_file(script["path"][len("files/"):])
            else:
                self.send(status, b"scripted failure", "text/plain")
        else:
            self.send_json(status, {"code": status})

    def scripted_body(self, script, status):
        if "body" in script:
            return script["body"].encode("utf-8")
        if "json" in script:
            return json.dumps(script["json"]).encode("utf-8")
        path = script.get("path", "").lstrip("/")
        if path.startswith("files/") and status == 200:
            data = self.file_data(path[len("files/"):])
            if data is not None:
                return data
        return b"scripted failure"

    def send_partial(self, status, body, count, stall):
        self.close_connection = True
        try:
            self.send_response(status)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:max(0, count)])
            self.wfile.flush()
            if stall > 0:
                time.sleep(stall)
            self.connection.shutdown(2)
        except OSError:
            pass

    def send_endless(self, status, length):
        self.close_connection = True
        block = bytes(65536)
        try:
            self.send_response(status)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Connection", "close")
            if length is not None:
                self.send_header("Content-Length", str(int(length)))
            self.end_headers()
            while True:
                self.wfile.write(block)
        except OSError:
            pass

    # -------------------------------------------------------------------------
    def prove_owner(self, method, challenge):
        # The proof goes into the owner's own folder, never over the socket:
        # only a service of that user can put it there, and it names the
        # port this service listens on, which a relay cannot change.
        if method != "POST" or not CHALLENGE_PATTERN.fullmatch(challenge):
            self.send_json(400, {"message": "a challenge of 64 hexadecimal digits is needed"})
            return
        if not self.state.take_owner_answer():
            self.send_json(503, {"message": "too many proofs waiting"})
            return
        port = self.server.server_address[1]
        path = os.path.join(self.state.owner_dir, OWNER_ANSWER_PREFIX + challenge.decode("ascii"))
        try:
            descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
            os.fchmod(descriptor, 0o600)
        except OSError:
            with self.state.lock:
                self.state.owner_answers -= 1
            self.send_json(409, {"message": "that challenge was answered before"})
            return
        with open(descriptor, "w", encoding="ascii") as out:
            out.write(owner_proof(self.state.owner_key, challenge, port))
        expiry = threading.Timer(OWNER_ANSWER_LIFETIME, self.state.drop_owner_answer, args=(path,))
        expiry.daemon = True
        expiry.start()
        self.send(200, "written", "text/plain")

    def control(self, method, what, body):
        if what == "ping":
            self.send(200, "ok", "text/plain")
        elif what == "requests":
            with self.state.lock:
                self.send_json(200, list(self.state.requests))
        elif what == "reset":
            self.state.reset()
            self.send_json(200, {})
        elif what == "revoke":
            self.state.revoke()
            self.send_json(200, {})
        elif what == "token" and method == "POST":
            number = self.state.token_number(body.decode("utf-8", errors="replace").strip())
            self.send_json(200, {"number": number or 0})
        elif what == "script" and method == "POST":
            try:
                script = json.loads(body.decode("utf-8"))
            except ValueError:
                self.send_json(400, {"message": "script is not JSON"})
                return
            self.state.add_script(script)
            self.send_json(200, {})
        else:
            self.send_json(404, {"message": "unknown control path"})

    # -------------------------------------------------------------------------
    def bearer_user(self):
        token = bearer_token(self.headers)
        return self.state.user_for(token) if token is not None else None

    def unauthorized(self):
        self.send_json(401, {"code": 401, "message": "JWT Token not found"})

    def api(self, path, body):
        if path == "api/login_check":
            self.login(body)
            return

        if path == "api/latest_version":
            self.send_json(200, {"build": self.state.latest_version})
            return

        private = path.startswith("api/private/") or path.startswith("api/v2/private/")
        if not private:
            self.send_json(404, {"code": 404, "message": "No route found"})
            return

        user = self.bearer_user()
        if user is None:
            self.unauthorized()
            return

        if path == "api/private/user_info":
            details = {key: user[key] for key in ("firstName", "lastName", "isSuperUser") if key in user}
            details["email"] = user.get("mail", "")
            self.send_json(200, details)
        elif path in ("api/private/log", "api/private/logExport", "api/private/push_crashlog"):
            self.send_json(200, {"status": "recorded"})
        elif path == "api/v2/private/packages":
            catalogue = self.state.catalogue_json("catalogue.json")
            self.send_json(200, {name: catalogue.get(name, []) for name in
                                 ("packages", "samples", "tagCollections", "fxPacks", "fxSamples")})
        elif path in ("api/v2/private/assets", "api/private/assets"):
            assets = self.state.catalogue_json("assets.json")
            self.send_json(200, {name: assets.get(name, []) for name in ("packages", "samples", "fxSamples")})
        else:
            self.send_json(404, {"code": 404, "message": "No route found"})

    def login(self, body):
        try:
            credentials = json.loads(body.decode("utf-8"))
            mail = credentials["username"]
            password = credentials["password"]
        except (ValueError, KeyError, TypeError, RecursionError):
            self.send_json(400, {"code": 400, "message": "Invalid JSON."})
            return
        token = self.state.sign_in(mail, password)
        if token is None:
            self.send_json(401, {"code": 401, "message": "Invalid credentials."})
        else:
            self.send_json(200, {"token": token})

    # -------------------------------------------------------------------------
    def file_data(self, relative):
        """The bytes of a file under the catalogue's files/, or None."""
        root = self.state.catalogue_dir
        if not root:
            return None
        files = os.path.realpath(os.path.join(root, "files"))
        target = os.path.realpath(os.path.join(files, relative))
        if not target.startswith(files + os.sep) or not os.path.isfile(target):
            return None
        with open(target, "rb") as source:
            return source.read()

    def static_file(self, relative):
        data = self.file_data(relative)
        if data is None:
            self.send(404, b"not found", "text/plain")
            return
        self.send(200, data, "application/octet-stream")


def read_owner_key(path):
    with open(path, "rb") as source:
        return source.read().strip()


def read_owner_answer(path):
    """The answer file's text, when this user made it and it is a plain file."""
    descriptor = os.open(path, os.O_RDONLY | os.O_NOFOLLOW)
    with open(descriptor, "rb") as source:
        info = os.fstat(source.fileno())
        if not stat.S_ISREG(info.st_mode) or info.st_uid != os.geteuid() or info.st_mode & 0o077:
            return ""
        return source.read(256).decode("ascii", errors="replace").strip()


def check_owner(host, port, key, folder):
    """0 when the service on host:port is this user's own, holding key, else 1."""
    challenge = secrets.token_hex(32).encode("ascii")
    expected = owner_proof(key, challenge, port)
    answer_path = os.path.join(folder, OWNER_ANSWER_PREFIX + challenge.decode("ascii"))
    # Straight to the address: never through a proxy of the environment.
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    request = urllib.request.Request("http://%s:%d/__owner" % (host, port), data=challenge, method="POST")
    try:
        with opener.open(request, timeout=2) as response:
            response.read(256)
        answer = read_owner_answer(answer_path)
    except (OSError, urllib.error.URLError, ValueError):
        return 1
    finally:
        try:
            os.unlink(answer_path)
        except OSError:
            pass
    return 0 if hmac.compare_digest(answer, expected) else 1


def watch_parent(parent_pid, server):
    while True:
        time.sleep(0.5)
        try:
            os.kill(parent_pid, 0)
        except OSError:
            server.shutdown()
            return


def main():
    parser = argparse.ArgumentParser(description="Velmora's local web service")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=DEFAULT_PORT)
    parser.add_argument("--port-file")
    parser.add_argument("--users")
    parser.add_argument("--catalogue")
    parser.add_argument("--request-log")
    parser.add_argument("--base-url")
    parser.add_argument("--latest-version", default="1.2.24")
    parser.add_argument("--parent-pid", type=int)
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--test-control", action="store_true",
                        help="serve the /__test/ paths that script answers and read the request log")
    parser.add_argument("--control-secret",
                        help="file that receives the secret the /__test/ paths need (mode 0600)")
    parser.add_argument("--owner-key", help="file holding the secret that /__owner proves")
    parser.add_argument("--check-owner", action="store_true",
                        help="start nothing: exit 0 when the service on --port proves --owner-key, else 1")
    args = parser.parse_args()

    owner_key = None
    owner_dir = None
    if args.owner_key:
        owner_key = read_owner_key(args.owner_key)
        if len(owner_key) < 16:
            parser.error("--owner-key: the key file holds fewer than 16 bytes")
        try:
            owner_dir = owner_folder(args.owner_key)
        except (OSError, ValueError) as error:
            if args.check_owner:
                sys.exit(1)
            parser.error("--owner-key: %s" % error)

    if args.check_owner:
        if owner_key is None:
            parser.error("--check-owner needs --owner-key")
        sys.exit(check_owner(args.host, args.port, owner_key, owner_dir))

    # The files this service writes are its user's alone: anything at their
    # paths that could lead elsewhere is refused before the service starts.
    for option, path in (("--port-file", args.port_file), ("--control-secret", args.control_secret)):
        try:
            if path:
                refuse_unless_own_file(path)
        except (OSError, ValueError) as error:
            parser.error("%s: %s" % (option, error))

    request_log = None
    if args.request_log:
        try:
            request_log = open_request_log(args.request_log)
        except (OSError, ValueError) as error:
            parser.error("--request-log: %s" % error)

    control_secret = None
    if args.test_control:
        if not args.control_secret:
            parser.error("--test-control needs --control-secret")
        control_secret = secrets.token_hex(32)
        write_private_file(args.control_secret, control_secret + "\n")

    state = ServiceState(load_users(args.users), args.catalogue, request_log, args.latest_version,
                         args.test_control, owner_key, control_secret, owner_dir)

    ThreadingHTTPServer.daemon_threads = True
    server = ThreadingHTTPServer((args.host, args.port), Handler)
    server.state = state
    server.verbose = args.verbose

    port = server.server_address[1]
    base_url = args.base_url or "http://%s:%d/" % (args.host, port)
    state.base_url = base_url if base_url.endswith("/") else base_url + "/"

    if args.port_file:
        write_private_file(args.port_file, "%d\n" % port)

    if args.parent_pid:
        threading.Thread(target=watch_parent, args=(args.parent_pid, server), daemon=True).start()

    print("Velmora local service on %s" % state.base_url, flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
