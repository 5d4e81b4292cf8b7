#!/usr/bin/env python3
"""Checks that the source folders depend on each other one way only.

Every quoted #include is resolved to the folder holding that file; a folder
may include only from itself and the folders listed for it below, so the
graph has no cycle. The game's content and its flow must not see SDL at all,
and only the folders at the edge (platform/, storage/, sync/) make
operating-system calls or use a network client: no other folder includes a
system's own headers or the HTTP library's. The layer table of
docs/architecture.md must name every folder and list each one above all the
folders it may use, since the table says so.
Prints each offending line and exits 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()

# Each folder with the folders below it that it may use.
ALLOWED = {
    "platform": [],
    "storage": [],
    "sync": [],
    "shared": ["platform", "storage", "sync"],
    "content": ["shared"],
    "core": ["content", "shared"],
    "render": ["core", "content", "shared", "platform"],
    "frontends/sdl": ["render", "core", "content", "shared", "platform"],
    "frontends/desktop": ["frontends/sdl", "render", "core", "content", "shared", "platform",
                          "storage", "sync"],
    "frontends/web": ["frontends/sdl", "render", "core", "content", "shared", "platform",
                      "storage"],
}
NO_SDL = {"content", "core"}
# The systems' own interfaces (POSIX, Win32): only at the edge. The browser's
# page is reached from the web front end too.
EDGE = {"platform", "storage", "sync"}
SYSTEM_HEADER = re.compile(
    r"^(unistd|fcntl|dirent|dlfcn|pthread|windows|io|direct|shlobj|knownfolders|"
    r"sys/.*|emscripten.*|curl/.*|winhttp)\.h$", re.IGNORECASE)
PAGE_HEADER = re.compile(r"^emscripten.*\.h$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
LAYER_TABLE = pathlib.Path("docs/architecture.md")
TABLE_ROW = re.compile(r"^\|\s*`([^`]+?)/?`\s*\|")


def folder_of(path):
    rel = path.relative_to(ROOT).as_posix()
    for folder in sorted(ALLOWED, key=len, reverse=True):
        if rel.startswith(folder + "/"):
            return folder
    return None


def table_faults(text):
    """What the layer table gets wrong: a folder missing, or listed below one it uses."""
    place = {}
    for line in text.splitlines():
        m = TABLE_ROW.match(line)
        if m and m.group(1) in ALLOWED:
            place.setdefault(m.group(1), len(place))
    faults = []
    for folder, uses in ALLOWED.items():
        if folder not in place:
            faults.append(f"{LAYER_TABLE}: the layer table lacks {folder}/")
            continue
        for used in uses:
            if used in place and place[used] < place[folder]:
                faults.append(f"{LAYER_TABLE}: the layer table lists {used}/ above {folder}/, "
                              f"which uses it")
    return faults


def main():
    owner = {}
    sources = []
    for folder in ALLOWED:
        for path in (ROOT / folder).rglob("*"):
            if path.suffix in (".h", ".cpp"):
                sources.append(path)
                if path.suffix == ".h":
                    owner.setdefault(path.name, set()).add(folder_of(path))
    faults = []
    for path in sources:
        here = folder_of(path)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quoted, name = m.group(1) == '"', m.group(2)
            where = f"{path.relative_to(ROOT)}:{number}"
            if not quoted:
                if (here not in EDGE and SYSTEM_HEADER.match(name)
                        and not (here == "frontends/web" and PAGE_HEADER.match(name))):
                    faults.append(f"{where}: {here}/ makes no system calls ({name})")
                if here in NO_SDL and name.split("/")[-1].startswith("SDL"):
                    faults.append(f"{where}: {here}/ must not use SDL ({name})")
                continue
            folders = owner.get(pathlib.PurePosixPath(name).name)
            if not folders:
                continue  # a generated or third-party header
            if here in folders:
                continue
            if not folders & set(ALLOWED[here]):
                faults.append(f"{where}: {here}/ may not include {name} from {'/'.join(folders)}/")
    table = ROOT / LAYER_TABLE
    if table.is_file():
        faults += table_faults(table.read_text(encoding="utf-8"))
    else:
        faults.append(f"{LAYER_TABLE}: missing")
    for fault in faults:
        print(fault)
    print(f"{len(sources)} files checked, {len(faults)} layering faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
