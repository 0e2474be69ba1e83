#!/usr/bin/env python3
"""A cache in front of Qt's moc, as the compiler cache stands in front of the compiler.

moc_cache.py <moc> <source folder> <build folder> <cache folder> <moc arguments...>

The automatic moc runs moc once per header with Qt objects in every fresh build tree, about half a second
each, and ccache cannot help: moc is no compiler. Its output follows from its arguments, the file it reads
and every file that file includes (moc lists them all in the dependency file it writes beside its output).
So an entry is found by the arguments and the input's bytes, and is used only while each file the stored
run read still holds what it held then: files of the checkout and of the build tree by their bytes, the
system's and Qt's own by size and modification time. The folders of the checkout and the build tree are
written into the entries as placeholders, and so is the one path moc writes relative to its output (the
include of the header it read, which names the header from the output's folder and so depends on where the
build tree lies beside the checkout): another clone or another build tree of the same sources, wherever it
lies, finds them and gets the output moc would have written for it. A miss runs moc and stores what it
wrote. Anything unexpected runs moc as it stands.
"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import time

SOURCE_MARK = "@VT_SOURCE@"
BUILD_MARK = "@VT_BUILD@"
INPUT_FROM_OUTPUT_MARK = "@VT_INPUT_FROM_OUTPUT@"
# Entries of version 1 hold the header's include as written for the tree that stored them.
VERSION = "2"
# A run that also writes a machine-readable description beside its output (Qt's metatype extraction asks
# for one) goes to moc every time: an entry holds the output and its dependency file only.
UNCACHED_OPTIONS = {"--output-json"}


def digest(data):
    return hashlib.sha256(data).hexdigest()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def prune(cache, days=30):
    # Now and then, entries unused for a month go (each new version of a header adds one).
    if os.urandom(1)[0] >= 4:
        return
    limit = time.time() - days * 86400
    for folder, _, names in os.walk(cache):
        for name in names:
            path = os.path.join(folder, name)
            try:
                if os.stat(path).st_mtime < limit:
                    os.remove(path)
            except OSError:
                pass


def run_moc(moc, args):
    return subprocess.call([moc] + args)


def main():
    moc, source, build, cache = sys.argv[1:5]
    args = sys.argv[5:]
    given_source, given_build = source.rstrip(os.sep), build.rstrip(os.sep)
    source = os.path.realpath(source)
    build = os.path.realpath(build)

    def mark(text):
        # The build folder first: it may lie inside the checkout.
        for folder, placeholder in ((build, BUILD_MARK), (given_build, BUILD_MARK), (source, SOURCE_MARK),
                                    (given_source, SOURCE_MARK)):
            text = text.replace(folder, placeholder)
        return text

    def unmark(text):
        return text.replace(BUILD_MARK, build).replace(SOURCE_MARK, source)

    # What the run reads and writes: -o <output>, --output-dep-file (beside the output), --include <file>
    # and the input, the last argument.
    if "-o" not in args or not args or args[-1].startswith("-") or UNCACHED_OPTIONS.intersection(args):
        return run_moc(moc, args)
    output = args[args.index("-o") + 1]
    input_file = args[-1]
    # moc includes the header it reads by its path from the output's folder (QDir::relativeFilePath of the
    # two absolute paths): six folders up and down into frameworks/ from build/release's
    # frameworks/ZQCommonUtils/ZQCommonUtils_autogen/<hash>/, through the checkout's own name from a tree
    # beside the checkout. Stored entries hold a placeholder in its place.
    include_line = '#include "%s"\n' % os.path.relpath(os.path.abspath(input_file),
                                                      os.path.dirname(os.path.abspath(output)))
    marked_include_line = '#include "%s"\n' % INPUT_FROM_OUTPUT_MARK
    source_from_output = os.path.relpath(source, os.path.dirname(os.path.realpath(output))) + os.sep
    dep_file = output + ".d" if "--output-dep-file" in args else None
    included = [args[i + 1] for i, a in enumerate(args[:-1]) if a == "--include"]
    try:
        key_parts = [VERSION, digest(read(moc)), mark(json.dumps(args))]
        for path in [input_file] + included:
            key_parts.append(digest(read(path)))
    except OSError:
        return run_moc(moc, args)
    key = digest("\n".join(key_parts).encode())
    entry_dir = os.path.join(cache, key[:2])
    entry_path = os.path.join(entry_dir, key + ".json")

    def file_state(path):
        # Files of the checkout and the build tree by their bytes; the system's by size and time.
        real = os.path.realpath(path)
        if real.startswith(source + os.sep) or real.startswith(build + os.sep):
            return "b:" + digest(read(real))
        status = os.stat(real)
        return "t:%d:%d" % (status.st_size, status.st_mtime_ns)

    try:
        entry = json.loads(read(entry_path))
        for marked, state in entry["reads"]:
            if file_state(unmark(marked)) != state:
                raise ValueError("changed")
        with open(output, "w", encoding="utf-8") as f:
            f.write(unmark(entry["output"]).replace(marked_include_line, include_line))
        if dep_file is not None:
            with open(dep_file, "w", encoding="utf-8") as f:
                f.write(unmark(entry["dep"]))
        os.utime(entry_path)  # in use: kept by the pruning below
        return 0
    except (OSError, ValueError, KeyError, TypeError):
        pass

    result = run_moc(moc, args)
    if result != 0 or dep_file is None:
        return result
    try:
        text = read(output).decode("utf-8").replace(include_line, marked_include_line)
        if source_from_output in text:
            return 0  # another path from the output's folder into the checkout: this tree's layout only
        dep = read(dep_file).decode("utf-8")
        # "output: input \\\n  file \\\n ..." (paths with spaces are escaped; such a run is left uncached).
        body = dep.split(":", 1)[1].replace("\\\n", " ")
        reads = [p for p in body.split() if p]
        if any("\\" in p for p in reads):
            return 0
        entry = {
            "output": mark(text),
            "dep": mark(dep),
            "reads": [[mark(os.path.realpath(p)), file_state(p)] for p in reads],
        }
        os.makedirs(entry_dir, exist_ok=True)
        fd, part = tempfile.mkstemp(dir=entry_dir, prefix=".part-")
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            json.dump(entry, f)
        os.replace(part, entry_path)
        prune(cache)
    except (OSError, ValueError, IndexError, UnicodeDecodeError):
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
