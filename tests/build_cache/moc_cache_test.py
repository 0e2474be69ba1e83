#!/usr/bin/env python3
"""The moc cache (cmake/moc_cache.py) run as CMake's automatic moc runs it.

Each case makes checkouts with a small header declaring a Qt object and build trees that lie differently
beside them (inside the checkout one or two folders down, beside it, deeper elsewhere), runs the cache for
each tree in turn with a cache folder of its own, and compares what each tree got with what moc itself
writes for that tree. The moc the cache runs is a script that counts its runs before it starts the real one.

moc_cache_test.py --script <moc_cache.py> --moc <moc> --cxx <compiler> -- <Qt include options...>
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HEADER = """#pragma once
#include <QtCore/QObject>

class ColorView : public QObject {
    Q_OBJECT
    Q_PROPERTY(int hue READ hue WRITE setHue NOTIFY hueChanged)

public:
    int hue() const { return hue_; }
    void setHue(int hue) { hue_ = hue; emit hueChanged(hue); }

signals:
    void hueChanged(int hue);

private:
    int hue_ = 0;
};
"""
HEADER_PATH = os.path.join("frameworks", "Widgets", "ColorView.h")
# Where the automatic moc writes, below the build tree: <target folder>/<target>_autogen/<hash>/.
AUTOGEN_DIR = os.path.join("frameworks", "Widgets", "Widgets_autogen")
OUTPUT_PATH = os.path.join(AUTOGEN_DIR, "EWIEGA46WW", "moc_ColorView.cpp")

options = None


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class MocCacheTest(unittest.TestCase):
    def setUp(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="moc-cache-test-"))
        self.addCleanup(shutil.rmtree, self.root)
        self.cache = os.path.join(self.root, "cache")
        self.runs = os.path.join(self.root, "moc-runs")
        self.counting_moc = os.path.join(self.root, "tools", "moc")
        write(self.counting_moc, '#!/bin/sh\necho run >> "%s"\nexec "%s" "$@"\n' % (self.runs, options.moc))
        os.chmod(self.counting_moc, 0o755)
        # The compiler's predefined macros, as the automatic moc hands them to every run.
        self.predefs = subprocess.run([options.cxx, "-std=c++20", "-dM", "-E", "-x", "c++", os.devnull],
                                      check=True, capture_output=True, text=True).stdout

    def checkout(self, relative):
        path = os.path.join(self.root, relative)
        write(os.path.join(path, HEADER_PATH), HEADER)
        return path

    def moc_arguments(self, checkout, tree):
        predefs = os.path.join(tree, AUTOGEN_DIR, "moc_predefs.h")
        write(predefs, self.predefs)
        os.makedirs(os.path.dirname(os.path.join(tree, OUTPUT_PATH)), exist_ok=True)
        includes = ["-I" + checkout] + [o for o in options.compile_options if o.startswith("-I")]
        return (["-DQT_CORE_LIB", "-DQT_NO_DEBUG"] + includes +
                ["--include", predefs, "--output-dep-file", "-o", os.path.join(tree, OUTPUT_PATH),
                 os.path.join(checkout, HEADER_PATH)])

    def run_cached(self, checkout, tree, extra=()):
        """Runs the cache as the tree's build would; returns what the tree's output and dependency file hold."""
        arguments = list(extra) + self.moc_arguments(checkout, tree)
        subprocess.run([sys.executable, options.script, self.counting_moc, checkout, tree, self.cache] + arguments,
                       check=True, cwd=tree)
        output = os.path.join(tree, OUTPUT_PATH)
        return read(output), read(output + ".d")

    def run_moc_itself(self, checkout, tree):
        arguments = self.moc_arguments(checkout, tree)
        output = os.path.join(tree, OUTPUT_PATH)
        for path in (output, output + ".d"):
            if os.path.exists(path):
                os.remove(path)
        subprocess.run([options.moc] + arguments, check=True, cwd=tree)
        return read(output), read(output + ".d")

    def moc_runs(self):
        return len(read(self.runs).splitlines()) if os.path.exists(self.runs) else 0

    def test_every_tree_gets_what_moc_writes_for_it_whichever_tree_filled_the_cache(self):
        first = self.checkout(os.path.join("a", "morvella"))
        second = self.checkout(os.path.join("b", "deeper", "clone"))
        trees = [
            ("inside the checkout, two folders down", first, os.path.join(first, "build", "release")),
            ("beside the checkout", first, os.path.join(self.root, "a", "elsewhere-out")),
            ("inside the checkout, one folder down", first, os.path.join(first, "build-x")),
            ("another clone, two folders down", second, os.path.join(second, "build", "release")),
            ("another clone's tree three folders off", second, os.path.join(self.root, "b", "out", "x", "y")),
        ]
        for name, checkout, tree in trees:
            with self.subTest(name):
                cached = self.run_cached(checkout, tree)
                self.assertEqual(cached, self.run_moc_itself(checkout, tree))
        # Only the first tree ran moc: the header's include is written for the tree that reads the entry.
        self.assertEqual(self.moc_runs(), 1)

    def test_output_from_the_cache_compiles_in_a_tree_beside_the_checkout(self):
        checkout = self.checkout("morvella")
        self.run_cached(checkout, os.path.join(checkout, "build", "release"))
        tree = os.path.join(self.root, "elsewhere", "out")
        self.run_cached(checkout, tree)
        self.assertEqual(self.moc_runs(), 1)
        # From another folder, so the header is found through the path the output names it by.
        compiled = subprocess.run([options.cxx, "-std=c++20", "-fPIC", "-fsyntax-only"] + options.compile_options +
                                  [os.path.join(tree, OUTPUT_PATH)], cwd=self.root, capture_output=True, text=True)
        self.assertEqual(compiled.returncode, 0, compiled.stderr)

    def test_a_run_asked_for_a_json_description_writes_it_in_every_tree(self):
        checkout = self.checkout("morvella")
        for tree in (os.path.join(checkout, "build", "release"), os.path.join(self.root, "elsewhere")):
            with self.subTest(tree):
                description = os.path.join(tree, OUTPUT_PATH + ".json")
                self.run_cached(checkout, tree, extra=["--output-json"])
                self.assertTrue(os.path.isfile(description), "no description beside the output")
                self.assertIn(b'"className": "ColorView"', read(description))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--moc", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("compile_options", nargs="*")
    options, rest = parser.parse_known_args()
    options.script = os.path.abspath(options.script)
    unittest.main(argv=[sys.argv[0]] + rest)
