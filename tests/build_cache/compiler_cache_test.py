#!/usr/bin/env python3
"""The compiler cache's settings (cmake/VtCompilerCache.cmake) in build trees that lie differently.

Each case makes two clones of a small project that compiles through the checkout's own cache modules, with
a ccache folder of its own, and builds a configuration in three trees in turn: the first clone's build/<config>,
the second clone's (the same place beside a checkout in a folder of another depth, which takes the first
clone's objects from the cache) and a tree beside the first checkout. No object may name the folders of
another tree, neither in the text the program holds (__FILE__) nor in its debug info.

compiler_cache_test.py --modules <cmake folder> --cmake <cmake> --generator <generator> --cxx <compiler>
                       --ccache <ccache>
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(CacheProbe CXX)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake)
include(VtBuildTypes)
include(VtCompilerCache)
add_library(probe OBJECT src/probe.cpp)
target_include_directories(probe PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_compile_options(probe PRIVATE ${PROBE_OPTIONS})
"""
PROBE_HEADER = """#pragma once
inline const char* probeHeaderFile() { return "header:" __FILE__; }
"""
PROBE_SOURCE = """#include "probe.h"
const char* probeFile() { return "source:" __FILE__; }
const char* probeHeader() { return probeHeaderFile(); }
"""
MODULES = ("VtBuildTypes.cmake", "VtCompilerCache.cmake")

options = None


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class CompilerCacheTest(unittest.TestCase):
    def setUp(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="compiler-cache-test-"))
        self.addCleanup(shutil.rmtree, self.root)
        self.environment = dict(os.environ, CCACHE_DIR=os.path.join(self.root, "ccache"))
        # The cases read the hits of their own cache folder only: no shared or remote storage.
        self.environment.pop("CCACHE_REMOTE_STORAGE", None)
        self.environment.pop("CCACHE_SECONDARY_STORAGE", None)

    def clone(self, relative):
        path = os.path.join(self.root, relative)
        write(os.path.join(path, "CMakeLists.txt"), PROJECT)
        write(os.path.join(path, "include", "probe.h"), PROBE_HEADER)
        write(os.path.join(path, "src", "probe.cpp"), PROBE_SOURCE)
        for module in MODULES:
            os.makedirs(os.path.join(path, "cmake"), exist_ok=True)
            shutil.copy(os.path.join(options.modules, module), os.path.join(path, "cmake", module))
        return path

    def run_tool(self, command, cwd=None):
        done = subprocess.run(command, cwd=cwd, env=self.environment, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, "%s\n%s%s" % (" ".join(command), done.stdout, done.stderr))
        return done.stdout

    def build(self, checkout, tree, config, target_options):
        """Configures and builds the tree; returns its object's bytes and the cache hits the build had."""
        self.run_tool([options.cmake, "-S", checkout, "-B", tree, "-G", options.generator,
                       "-DCMAKE_BUILD_TYPE=" + config, "-DCMAKE_CXX_COMPILER=" + options.cxx,
                       "-DPROBE_OPTIONS=" + target_options])
        self.run_tool([options.ccache, "--zero-stats"])
        self.run_tool([options.cmake, "--build", tree])
        stats = dict(line.split("\t") for line in self.run_tool([options.ccache, "--print-stats"]).splitlines()
                     if line.count("\t") == 1)
        hits = int(stats.get("direct_cache_hit", 0)) + int(stats.get("preprocessed_cache_hit", 0))
        objects = [os.path.join(folder, name) for folder, _, names in os.walk(tree) for name in names
                   if name.endswith(".o")]
        self.assertEqual(len(objects), 1, objects)
        with open(objects[0], "rb") as f:
            return f.read(), hits

    def test_no_object_names_another_trees_folders_and_clones_share_them(self):
        # Release has no debug info; Debug has it in full, the sanitizer trees as line tables. A target may
        # ask for debug info of its own, which the configuration's settings do not know of: its objects
        # need not be shared, but must not come from another tree either.
        cases = [
            ("Release", "", True),
            ("Debug", "", True),
            ("Asan", "", True),
            ("Release", "-g", False),
        ]
        for config, target_options, shared in cases:
            name = config + target_options
            with self.subTest(name):
                first = self.clone(os.path.join(name, "a", "morvella"))
                second = self.clone(os.path.join(name, "b", "deeper", "clone"))
                # (checkout, tree, the hits its build has; None: either)
                trees = [
                    (first, os.path.join(first, "build", config.lower()), 0),
                    (second, os.path.join(second, "build", config.lower()), 1 if shared else None),
                    (first, os.path.join(self.root, name, "a", "elsewhere-out"), 0),
                ]
                for checkout, tree, expected_hits in trees:
                    code, hits = self.build(checkout, tree, config, target_options)
                    if expected_hits is not None:
                        self.assertEqual(hits, expected_hits, tree)
                    for other_checkout, other_tree, _ in trees:
                        if other_tree != tree:
                            self.assertNotIn(other_tree.encode(), code, tree)
                        if other_checkout != checkout:
                            self.assertNotIn(other_checkout.encode(), code, tree)
                    # __FILE__ names the sources from the checkout's root in every tree.
                    self.assertIn(b"source:src/probe.cpp\0", code)
                    self.assertIn(b"header:include/probe.h\0", code)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--modules", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--ccache", required=True)
    options, rest = parser.parse_known_args()
    options.modules = os.path.abspath(options.modules)
    unittest.main(argv=[sys.argv[0]] + rest)
